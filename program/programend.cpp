#include "programend.h"

#include "shared/data/aside/asidework.h"
#include "shared/data/sessions/database.h"
#include "smsqueue/gatewaylibrary.h"
#include "smsqueue/gatewayprompt.h"

#include <cstdio>
#include <cstdlib>

namespace ProgramEnd {

int leave(int code)
{
    // A password change is never dropped: its answer is stored and said first.
    GatewayPrompt::awaitBeforeLeaving();
    // A call that ends by itself in a moment is let end, and so is a work
    // away from the windows, each stopped as the program quit.
    if (GatewayLibrary::waitForBackground(1000) && AsideWork::waitForAll(1000))
        return code;
    // The library keeps nothing of the program's, nor a work still waiting
    // for a server (a save in doubt asked about on a dead path): the
    // sessions are closed and the process ends here, without the static
    // clean-up that would wait for them.
    Db::closeAll();
    std::fflush(nullptr);
    std::_Exit(code);
}

} // namespace ProgramEnd
