/*
 * Describes the main window's menu bar and its "新建" pop-up as static tables, and
 * frmMain::buildMenus turns them into QMenus. Each QAction gets its item's object name, the same
 * names the opener lists key on, such as "mnuHelpContents". Table order is the order of menus on
 * the bar and of items within each menu.
 */
#include "frmmain.h"

#include <QMenu>
#include <QMenuBar>

namespace {

// One menu item: object name, caption and shortcut; a null name is a separator.
struct Item
{
    // A null name marks a separator; no other field of a separator is read.
    const char *name;
    // Caption and shortcut default to null, so a two-field entry has no shortcut.
    const char *caption = nullptr;
    const char *shortcut = nullptr;
};

struct Menu
{
    const char *name;
    const char *caption;
    QList<Item> items;
};

// Only the name is given, so all three fields are null.
const Item separator{nullptr};

const QList<Menu> &menus()
{
    // Built once, on the first call, and returned by reference for every later call.
    static const QList<Menu> all = {
        {"mnuFile",
         "数据操作[&F] ",
         {{"mnuinpordata", "导入数据"},
          {"mnuExporttoexcel", "查询导出到Excel"},
          separator,
          {"mnudatabak", "数据备份"},
          {"mnudatares", "数据恢复"},
          separator,
          {"prtList", "列表打印"},
          {"mnuMailPrint", "打印信封标签"},
          separator,
          {"mnuddfasdfa", "更改操作员密码"},
          separator,
          {"mnuExit", " 退  出"}}},
        {"mnuSysSet",
         "系统设置[&S]",
         {{"mnuFileOpen", "会员类型设置"},
          {"mnuKalx", "消费模式设置"},
          {"mnuactiontyp", "交往类型设置"},
          {"mnuservicetype", "反馈类型设置"},
          separator,
          {"mnuFileRename", "商品设置"},
          separator,
          {"mnuTX", "提醒设置"},
          {"mnuFileFind", "积分规则设置"},
          separator,
          {"mnuWorkmodel", "联网设置"},
          {"mnuPrint", "打印设置"},
          {"frmuser", "操作员设置"},
          {"mnuother", "录音及外线设置"}}},
        {"mnuAddNew",
         "会员管理中心[&N]",
         {{"mnuAddCust", "新建会员", "Ctrl+K"},
          {"mnuhyzltpgj", "会员资料管理"},
          separator,
          {"mnu56577", "新建消费记录"},
          {"mnuViewStatusBar", "会员消费管理"},
          separator,
          {"mnujiaowan", "新建会员交往"},
          {"mnuAddAction", "会员交往记录"},
          separator,
          {"mnufankui", "新建会员反馈"},
          {"mnuAddChance", "会员反馈管理"},
          separator,
          {"mnuhycz", "会员充值"},
          separator,
          {"mnuAddSales", "新建积分兑换记录"},
          {"mnuAddService", "积分兑换列表管理"},
          separator,
          {"mnuJHD", "新建进货单"},
          {"mnugys", "新建供应商"}}},
        {"mnuView",
         "  视  图[&V]",
         {{"mnuCustList", "会员列表", "Ctrl+C"},
          {"mnuContectList", "充值列表", "Ctrl+N"},
          {"mnuActionList", "交往列表", "Ctrl+A"},
          {"mnuChanceList", "积分兑换列表", "Ctrl+J"},
          {"mnuSalesList", "消费记录列表", "Ctrl+O"},
          {"mnuServiceList", "会员反馈列表", "Ctrl+S"},
          {"mnugyslist", "供应商列表"}}},
        {"mnuCallMan", "来电管理[&C]", {{"mnuCallList", "来电记录"}}},
        {"salesanaly",
         "分析报表[&A]",
         {{"analyqs", "销售趋势分析"},
          {"salesGc", "销售构成分析"},
          {"mnuCzrep", "充值报表"},
          {"mnuhyxf", "会员消费报表"},
          separator,
          {"mnukcrep", "当前库存报表"},
          {"mnuckmx", "出库统计"},
          {"mnulkmx", "入库明细表"},
          {"mnulktj", "入库统计表"}}},
        {"mnusms",
         "手机短讯操作[&S]",
         {{"mnusendsms", "发送手机短讯"},
          separator,
          {"mnusmsCZ", "短讯帐户充值"},
          {"mnuggwg", "更改网关密码"},
          {"mnusmsset", "短讯端口设置"}}},
        {"mnuHelponline", " 帮  助[&H]", {{"mnuHelpContents", "关  于"}, {"mnuHelp", "在线帮助"}}},
    };
    return all;
}

// The pop-up of the grid and of the member detail window's history lists.
const Menu popup = {"mnunew",
                    "新建",
                    {{"frmsal", "新建消费记录"},
                     {"mnuaction", "新建交往记录"},
                     {"mnuNewCZ", "会员充值"},
                     {"mnuhyfk", "新建会员反馈"}}};

// Fills one menu from a table entry: it names the menu, then adds a separator or an action for
// each item, in order.
void fill(QMenu *menu, const Menu &def)
{
    menu->setObjectName(QLatin1String(def.name));
    for (const Item &item : def.items) {
        // This is checked before the caption is read, because a separator's caption is null.
        if (!item.name) {
            menu->addSeparator();
            continue;
        }
        // The captions are UTF-8 literals, so they are decoded as UTF-8 and not as Latin-1.
        QAction *action = menu->addAction(QString::fromUtf8(item.caption));
        action->setObjectName(QLatin1String(item.name));
        // A shortcut is parsed from portable text such as "Ctrl+K". Items without one get no key.
        if (item.shortcut)
            action->setShortcut(QKeySequence(QLatin1String(item.shortcut)));
    }
}

} // namespace

// Adds one menu bar menu per table entry, then builds the pop-up separately; the pop-up is not on
// the bar.
void frmMain::buildMenus()
{
    for (const Menu &def : menus())
        fill(menuBar()->addMenu(QString::fromUtf8(def.caption)), def);
    // The window is the pop-up's parent, so the pop-up is deleted with the window.
    m_popup = new QMenu(QString::fromUtf8(popup.caption), this);
    fill(m_popup, popup);
}
