#include "openers.h"
#include "shared/data/state/rights.h"

#include "reports/analysalesgc.h"
#include "reports/analysalesqs.h"
#include "reports/memberprintout.h"
#include "reports/reportwindows.h"

#include "shared/ui/windowregistry.h"

// The windows of this subsystem that other windows and the menus open. The
// main window checks the list mode before it runs the two printouts.
QList<Opener> SubsystemOpeners::reports()
{
    return {
        {QStringLiteral("analyqs"), [] { WindowRegistry::open<AnalySalesQs>(); }, Opener::When::Command, Rights::reports},
        {QStringLiteral("salesGc"), [] { WindowRegistry::open<AnalySalesGc>(); }, Opener::When::Command, Rights::reports},
        {QStringLiteral("mnuCzrep"), [] { WindowRegistry::open<RepCZ>(); }, Opener::When::Command, Rights::reports},
        {QStringLiteral("mnuContectList"), [] { WindowRegistry::open<RepCZ>(); }, Opener::When::Command, Rights::reports},
        {QStringLiteral("mnuhyxf"), [] { WindowRegistry::open<RepHYSal>(); }, Opener::When::Command, Rights::reports},
        {QStringLiteral("DataReport1"), MemberPrintoutOpeners::openLabels, Opener::When::Command, Rights::settings},
        {QStringLiteral("DataReport2"), MemberPrintoutOpeners::openList, Opener::When::Command, Rights::settings},
    };
}
