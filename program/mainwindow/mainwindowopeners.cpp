#include "frmmain.h"

#include "openers.h"
#include "shared/ui/windowregistry.h"

QList<Opener> SubsystemOpeners::mainWindow()
{
    return {{{}, [] { WindowRegistry::open<frmMain>(); }, Opener::When::AfterLogin}};
}
