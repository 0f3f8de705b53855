#include "frmcustadd.h"
#include "frmcustdetail.h"
#include "frmselectkh.h"
#include "lookupeditors.h"

#include "openers.h"
#include "shared/data/state/rights.h"
#include "shared/ui/windowregistry.h"

QList<Opener> SubsystemOpeners::members()
{
    return {
        {QStringLiteral("mnuAddCust"), [] { WindowRegistry::open<frmCustAdd>(); }},
        // The member named by CurrentRecordId.
        {QStringLiteral("frmCustDetail"), [] { frmCustDetail::openCurrent(); }},
        // The member of an incoming call: a window of its own for each call.
        {QStringLiteral("frmCustDetail:call"), [] { frmCustDetail::openForCall(); }},
        {QStringLiteral("frmSelectKH"), [] { WindowRegistry::open<frmSelectKH>(); }},
        // The lookup list editors of the settings menu.
        {QStringLiteral("mnuFileOpen"), [] { WindowRegistry::open<setclient_type>(); }, Opener::When::Command, Rights::settings},
        {QStringLiteral("mnuKalx"), [] { WindowRegistry::open<setclientsource>(); }, Opener::When::Command, Rights::settings},
        {QStringLiteral("mnuactiontyp"), [] { WindowRegistry::open<setregarding>(); }, Opener::When::Command, Rights::settings},
        {QStringLiteral("mnuservicetype"), [] { WindowRegistry::open<SetServiceType>(); }, Opener::When::Command, Rights::settings},
    };
}
