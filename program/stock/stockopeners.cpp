#include "frmgys.h"
#include "frmgysadd.h"
#include "frmjhd.h"
#include "repkc.h"
#include "stockreportkind.h"

#include "openers.h"
#include "shared/data/state/rights.h"
#include "shared/ui/windowregistry.h"

namespace {

// A stock-report command: the report to show, then the window. An open
// window only comes to the front with the report it shows.
Opener stockReport(const char *command, const char *kind)
{
    return {QLatin1String(command),
            [kind] {
                StockReportKind() = QLatin1String(kind);
                WindowRegistry::open<repKC>();
            },
            Opener::When::Command, Rights::reports};
}

} // namespace

// The windows of this subsystem that other windows and the menus open.
QList<Opener> SubsystemOpeners::stock()
{
    return {
        // "新建进货单" and "新建供应商" of the member management menu.
        {QStringLiteral("mnuJHD"), [] { WindowRegistry::open<frmJHd>(); }},
        {QStringLiteral("mnugys"), [] { WindowRegistry::open<frmGysAdd>(); }},
        // "供应商列表" of the view menu.
        {QStringLiteral("mnugyslist"), [] { WindowRegistry::open<frmGYS>(); }},
        // The report menu's "当前库存报表", "出库统计", "入库统计表" and "入库明细表".
        stockReport("mnukcrep", "6"),
        stockReport("mnuckmx", "7"),
        stockReport("mnulktj", "8"),
        stockReport("mnulkmx", "9"),
    };
}
