#include "frmcomeing.h"
#include "kvmain.h"
#include "sysother.h"

#include "openers.h"
#include "shared/data/state/rights.h"
#include "shared/data/state/appstate.h"
#include "shared/ui/windowregistry.h"

QList<Opener> SubsystemOpeners::callerId()
{
    return {
        // Loaded hidden with the main window, so that calls are seen from the start.
        {{}, [] { WindowRegistry::load<KvMain>(); }, Opener::When::MainWindowLoads},
        {QStringLiteral("mnuCallList"), [] { WindowRegistry::open<KvMain>(); }},
        {QStringLiteral("mnuother"), [] { WindowRegistry::open<sysOther>(); }, Opener::When::Command, Rights::settings},
        // A call handed over by its ID shows that call, not a row still
        // pending from a click in the caller-ID window's list.
        {QStringLiteral("frmComeing"),
         [] {
             if (appState().CurrentRecordId.idOf(RecordKind::Call))
                 appState().Openitem = 0;
             WindowRegistry::open<frmComeing>();
         }},
    };
}
