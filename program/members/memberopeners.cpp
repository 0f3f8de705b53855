#include "frmcustadd.h"
#include "frmcustdetail.h"
#include "frmselectkh.h"

#include "openers.h"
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
    };
}
