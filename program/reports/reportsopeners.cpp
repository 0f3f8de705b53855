#include "openers.h"

#include "reports/analysalesgc.h"
#include "reports/analysalesqs.h"
#include "reports/memberprintout.h"
#include "reports/reportwindows.h"

#include "shared/ui/windowregistry.h"

// The windows of this subsystem that other windows and the menus open. The
// main window checks the reports right before it runs the two analyses, and
// the list mode before it runs the two printouts.
QList<Opener> SubsystemOpeners::reports()
{
    return {
        {QStringLiteral("analyqs"), [] { WindowRegistry::open<AnalySalesQs>(); }},
        {QStringLiteral("salesGc"), [] { WindowRegistry::open<AnalySalesGc>(); }},
        {QStringLiteral("mnuCzrep"), [] { WindowRegistry::open<RepCZ>(); }},
        {QStringLiteral("mnuContectList"), [] { WindowRegistry::open<RepCZ>(); }},
        {QStringLiteral("mnuhyxf"), [] { WindowRegistry::open<RepHYSal>(); }},
        {QStringLiteral("DataReport1"), MemberPrintoutOpeners::openLabels},
        {QStringLiteral("DataReport2"), MemberPrintoutOpeners::openList},
    };
}
