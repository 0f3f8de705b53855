#include "hycz.h"
#include "productmgr.h"
#include "salesadd.h"
#include "salesdetail.h"
#include "setjifen.h"

#include "openers.h"
#include "shared/data/state/rights.h"
#include "shared/data/state/appstate.h"
#include "shared/ui/windowregistry.h"

// The windows of this subsystem that other windows and the menus open.
QList<Opener> SubsystemOpeners::sales()
{
    return {
        // "新建消费记录" of the menu and the navigation tree.
        {QStringLiteral("mnu56577"), [] { WindowRegistry::open<SalesAdd>(); }},
        // The same item of the pop-up menu; the window that popped it up
        // closes the member detail dialog afterwards.
        {QStringLiteral("frmsal"), [] { WindowRegistry::open<SalesAdd>(); }},
        // "商品设置": the catalogue.
        {QStringLiteral("mnuFileRename"), [] { WindowRegistry::open<productmgr>(); }, Opener::When::Command, Rights::settings},
        // The product list as the picker of the dialogs with product lines.
        {QStringLiteral("productmgr"), [] { WindowRegistry::open<productmgr>(); }},
        // "积分规则设置".
        {QStringLiteral("mnuFileFind"), [] { WindowRegistry::open<SetJiFen>(); }, Opener::When::Command, Rights::settings},
        // "会员充值" of the menu and the navigation tree.
        {QStringLiteral("mnuhycz"), [] { WindowRegistry::open<HYCZ>(); }},
        // The same item of the pop-up menu: the dialog takes the member of the
        // detail dialog, which the window that popped the menu up then closes.
        {QStringLiteral("mnuNewCZ"), [] { WindowRegistry::open<HYCZ>(); }},
        {QStringLiteral("HYCZ"), [] { WindowRegistry::open<HYCZ>(); }},
        // The consumption editor on the sale that CurrentRecordId names; an
        // open editor comes to the front with the record it loaded.
        {QStringLiteral("SalesDetail"),
         [] {
             if (appState().CurrentRecordId.kind == RecordKind::Sale)
                 WindowRegistry::open<SalesDetail>();
         }},
    };
}
