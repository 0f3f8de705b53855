#include "kvmain.h"

#include "openers.h"
#include "shared/ui/windowregistry.h"

QList<Opener> SubsystemOpeners::callerId()
{
    return {
        // Loaded hidden with the main window, so that calls are seen from the start.
        {{}, [] { WindowRegistry::load<KvMain>(); }, Opener::When::MainWindowLoads},
        {QStringLiteral("mnuCallList"), [] { WindowRegistry::open<KvMain>(); }},
    };
}
