/*
 * Drives the main window, frmMain, through Qt Test against a fresh local database for each test.
 * Each test logs in with chosen rights, builds the window, waits for its list loading, and then
 * checks the grid's model, the labels, the tree nodes, the actions and the search chooser. init
 * creates a TestEnvironment and a connection. cleanup closes every other top-level window before
 * it drops the connection and the environment, so no window outlives the database. initTestCase
 * swaps the single-instance end-of-program hook for a counter, programEnds, which tests read to
 * see whether a window was told to end. Small helpers find children by object name and turn
 * headers, combo entries and tree children into string lists for whole-list comparison.
 */
#include "fixture.h"

#include "callerid/kvmain.h"
#include "mainwindow/frmmain.h"
#include "members/frmcustadd.h"
#include "mainwindow/listqueries.h"
#include "mainwindow/singleinstance.h"

#include "shared/data/state/appstate.h"
#include "shared/data/state/notifier.h"
#include "shared/data/values/clock.h"
#include "shared/data/schema/drivesettings.h"
#include "shared/data/files/folders.h"
#include "shared/ui/twips.h"
#include "shared/ui/windowregistry.h"

#include "support/desktoprecorder.h"
#include "support/fixturefiles.h"
#include "support/formdriver.h"
#include "support/messagerecorder.h"
#include "support/readfailure.h"
#include "support/tablerows.h"
#include "support/testenvironment.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLockFile>
#include <QMenu>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QSet>

#include <sys/stat.h>

namespace {

// Counts calls to the end-program hook installed in initTestCase. The hook stays for the whole
// run, so init sets this back to zero before every test.
int programEnds = 0;

// Horizontal header text of every column, left to right. Comparing the whole list catches a
// missing, extra or reordered caption.
QStringList captions(const QAbstractItemModel *model)
{
    QStringList out;
    for (int i = 0; i < model->columnCount(); ++i)
        out << model->headerData(i, Qt::Horizontal).toString();
    return out;
}

// Texts of all entries of a combo box, in order. A refill that appended instead of replacing would
// leave duplicates, and the list would then compare unequal.
QStringList items(const QComboBox *box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

// First item anywhere in the tree whose text matches exactly, or nullptr when there is none. When
// two nodes share a text, only the first is returned.
QTreeWidgetItem *node(QTreeWidget *tree, const QString &text)
{
    const auto found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

// Column-0 texts of an item's direct children. A null item gives an empty list, so a branch that
// is absent compares as empty instead of crashing.
QStringList childTexts(QTreeWidgetItem *item)
{
    QStringList out;
    for (int i = 0; item && i < item->childCount(); ++i)
        out << item->child(i)->text(0);
    return out;
}

// Closes the windows the main window opened (they are top-level) and lets
// Qt delete them before the environment closes the database.
void closeOtherWindows()
{
    Kit::closeAllWindows();
}

} // namespace

// Qt Test calls initTestCase once, init and cleanup around each private slot, and each *_data slot
// first to supply the rows of its test.
class TestFrmMain : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    // Connection to the local database made in init. cleanup resets it before the environment is
    // destroyed.
    Db::Connection db;

    // Returns nullptr when the window has no grid, which is how a copy told to end is recognised.
    QTableView *grid(frmMain &w) { return w.findChild<QTableView *>(QStringLiteral("DataGrid1")); }
    QTreeWidget *tree(frmMain &w) { return w.findChild<QTreeWidget *>(QStringLiteral("tvTreeView")); }
    QString label(frmMain &w, const char *name) { return w.findChild<QLabel *>(QLatin1String(name))->text(); }
    // Column `column` of every row of the grid, fetching all of them.
    QStringList column(frmMain &w, int column)
    {
        QAbstractItemModel *m = grid(w)->model();
        QStringList out;
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->index(r, column).data().toString();
        return out;
    }
    // Emits itemClicked directly, so the window's handler runs at once without the tree being
    // shown or hit by the mouse. QVERIFY2 returns only from this helper: a missing node marks the
    // test failed, but the caller goes on.
    void click(frmMain &w, const QString &text)
    {
        QTreeWidgetItem *item = node(tree(w), text);
        QVERIFY2(item, qPrintable(text));
        emit tree(w)->itemClicked(item, 0);
    }

private slots:
    // Set once for the whole run, so a window that decides to end the program only bumps
    // programEnds and the test process keeps running.
    void initTestCase()
    {
        SingleInstance::setEndProgram([] { ++programEnds; });
    }
    // Every test gets its own environment and local database. programEnds is zeroed here because
    // the hook keeps counting across tests.
    void init()
    {
        env = std::make_unique<TestEnvironment>();
        db = env->useLocalDatabase();
        programEnds = 0;
    }
    // Windows close first, then the connection is released, then the environment goes. This order
    // keeps any window from using the database after it is closed.
    void cleanup()
    {
        closeOtherWindows();
        db = Db::Connection();
        env.reset();
    }

    // A window on an empty database opens the member list with 22 columns and no rows. The
    // caller-id window exists but stays hidden, the timer is off, no program is started and the
    // program is not ended. Once the window is shown, the operator label, the label size, the
    // minimum width and the placing of tree and grid are checked.
    void startsOnTheMemberListOfAFreshDatabase()
    {
        // Holds the clock at a fixed moment while it is in scope, so the date label has a known
        // text.
        Clock::Pinned now(QDateTime(QDate(2026, 5, 31), QTime(9, 0)));
        env->loginAs(QStringLiteral("system"), TestEnvironment::rights("1", {}, true));
        frmMain w;
        QVERIFY(Kit::waitForWork(&w));
        QCOMPARE(w.windowTitle(), QStringLiteral("澄岚会员管理系统"));
        QVERIFY(w.windowState() & Qt::WindowMaximized);
        QCOMPARE(w.SelectFun(), QStringLiteral("CustList"));
        QCOMPARE(w.findChild<QLineEdit *>(QStringLiteral("SelectFun"))->text(), QStringLiteral("CustList"));
        QCOMPARE(grid(w)->model()->rowCount(), 0);
        QCOMPARE(grid(w)->model()->columnCount(), 22);
        QCOMPARE(label(w, "Label2"), QStringLiteral("0 条记录"));
        QCOMPARE(label(w, "Label4"), QStringLiteral("当前日期：2026/5/31"));
        QCOMPARE(label(w, "Label16"), QStringLiteral("工作模式：单机运行"));
        QCOMPARE(label(w, "Label15"), QStringLiteral("来电时间："));
        QCOMPARE(label(w, "Label8"), QStringLiteral("新增操作"));
        QCOMPARE(label(w, "Label3"), QStringLiteral("来电记录"));
        // KvMain is registered as soon as the main window is built, but it is not shown until
        // someone asks for it.
        QVERIFY(WindowRegistry::isOpen<KvMain>());
        QVERIFY(!WindowRegistry::isShown<KvMain>());
        QVERIFY(!w.findChild<QTimer *>(QStringLiteral("Timer1"))->isActive());
        // The window keeps the member query it ran in the shared app state, as the same text
        // ListQueries builds for the members mode.
        QCOMPARE(appState().LastMemberQuery, ListQueries::list(ListMode::Members));
        QCOMPARE(programEnds, 0);
        QVERIFY(env->desktop().started.isEmpty());

        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(label(w, "Label6"), QStringLiteral("操作员：system"));
        QCOMPARE(w.findChild<QLabel *>(QStringLiteral("Label6"))->size(), QSize(Twips::px(1815), Twips::px(300)));
        // The smallest width is the whole window's, its border included.
        QCOMPARE(w.minimumWidth() + Twips::frameWidth, Twips::px(3000));
        // QRect::right() is left plus width minus 1, so this allows the tree to overlap the grid
        // by at most two pixels and never by more.
        QVERIFY(tree(w)->geometry().right() < grid(w)->geometry().left() + 3);
        QVERIFY(grid(w)->width() > 0 && grid(w)->height() > 0);
    }

    // One row per menu action: the mode it sets, the grid captions, a least width per column
    // passed through Twips::px (entry 0 belongs to the hidden key), and the chooser's fields in
    // order.
    void listsShowTheirColumns_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QList<int>>("widths");
        QTest::addColumn<QStringList>("searchFields");
        QTest::newRow("mnuCustList") << "mnuCustList" << "CustList"
            << QStringList{"id", "编号", "姓名", "姓别", "电话", "手机", "消费模式", "卡类型", "余额", "积分", "总消费",
                           "次数", "到期时间", "卡状态", "地址", "证件名", "证件号", "备注", "email", "邮编", "推荐人", "操作者"}
            << QList<int>{0, 1000, 1500, 500, 1400, 1500, 1000, 1000, 1000, 700, 700, 700, 1300, 700, 2000, 800, 2000, 3000, 1500, 900, 900, 800}
            << QStringList{"会员编号", "会员姓名", "会员类别", "卡类型", "会员地址", "电话", "手机", "email", "卡类型", "到期日期", "证件号", "操作者"};
        QTest::newRow("mnuActionList") << "mnuActionList" << "ActionList"
            << QStringList{"id", "交往时间", "会员姓名", "交往类型", "联系人", "交往描述", "状态", "交往地点", "自定义字段2", "自定义字段3", "自定义字段4", "操作者"}
            << QList<int>{0, 2300, 1500, 1000, 1000, 3000, 700, 1200, 1200, 1200, 1200, 800}
            << QStringList{"会员姓名", "联系人", "交往类型", "开始时间", "优先级", "交往细节", "交往地点", "自定义字段2", "自定义字段3", "自定义字段4", "操作者"};
        QTest::newRow("mnuChanceList") << "mnuChanceList" << "ChanceList"
            << QStringList{"id", "兑换时间", "会员姓名", "兑换奖品", "消耗积分", "备注", "操作者"}
            << QList<int>{0, 1000, 1500, 1500, 1000, 3000, 1500}
            << QStringList{"兑换奖品", "会员姓名", "消耗积分", "兑换时间", "备注", "操作者"};
        const QStringList salesCaptions = {"id", "消费日期", "会员姓名", "消费单号", "市场价总额", "折后金额", "优惠金额", "消费次数", "使用积分", "备注", "操作者"};
        const QList<int> salesWidths = {0, 1000, 1500, 1200, 1000, 800, 800, 800, 1100, 3000, 800};
        const QStringList salesFields = {"消费日期", "会员姓名", "消费单号", "总金额", "折后金额", "消费次数", "优惠金额", "备注", "操作者", "使用积分"};
        // The sales row and the mnuViewStatusBar row share captions and widths. Their choosers
        // differ only by the 自定义字段2 field, which is appended here for mnuSalesList alone.
        QTest::newRow("mnuSalesList") << "mnuSalesList" << "SalesList" << salesCaptions << salesWidths
                                      << salesFields + QStringList{"自定义字段2"};
        QTest::newRow("mnuViewStatusBar") << "mnuViewStatusBar" << "SalesList" << salesCaptions << salesWidths << salesFields;
        QTest::newRow("mnuServiceList") << "mnuServiceList" << "ServiceList"
            << QStringList{"id", "反馈时间", "会员姓名", "反馈类型", "相关产品", "状态", "结束时间", "反馈内容", "操作者", "服务地点", "自定义字段2", "自定义字段3", "自定义字段4"}
            << QList<int>{0, 2000, 1000, 1000, 1000, 1000, 1000, 1000, 800, 1500, 1500, 1500, 1500}
            << QStringList{"会员姓名", "相关产品", "反馈类型", "反馈日期", "是否完成", "完成日期", "反馈内容", "操作者", "服务地点", "自定义字段2", "自定义字段3", "自定义字段4"};
    }
    void listsShowTheirColumns()
    {
        QFETCH(QString, item);
        QFETCH(QString, mode);
        QFETCH(QStringList, captions);
        QFETCH(QList<int>, widths);
        QFETCH(QStringList, searchFields);
        Fixture::fill(db);
        env->loginAs(QStringLiteral("anna"), TestEnvironment::rights("1", {}, true));
        frmMain w;
        w.findChild<QAction *>(item)->trigger();
        w.findChild<QAction *>(item)->trigger(); // twice: the chooser is refilled, not added to
        QVERIFY(Kit::waitForWork(&w));
        QCOMPARE(w.SelectFun(), mode);
        QCOMPARE(::captions(grid(w)->model()), captions);
        QVERIFY(grid(w)->isColumnHidden(0));
        // Column 0 is skipped because it is the hidden key. Widths are lower bounds, so a column
        // the grid made wider still passes.
        for (int i = 1; i < widths.size(); ++i) {
            QVERIFY(!grid(w)->isColumnHidden(i));
            QVERIFY(grid(w)->columnWidth(i) >= Twips::px(widths.at(i)));
        }
        QCOMPARE(items(w.findChild<QComboBox *>(QStringLiteral("ComboSearch"))), searchFields);
        // Fixture::fill leaves five rows visible in each of these lists for this operator, and the
        // count label must agree.
        QCOMPARE(grid(w)->model()->rowCount(), 5);
        QCOMPARE(label(w, "Label2"), QStringLiteral("5 条记录"));
    }

    // A column shows its longest usual value whole, in the font the grid
    // shows: the cell looks the same as when the column is much wider.
    void listColumnsShowTheirLongestValuesWhole_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("insert"); // the newest row of the list, holding the longest values
        QTest::addColumn<QStringList>("columns");
        // Subquery giving the newest member's key, so each inserted record belongs to a member
        // that exists after Fixture::fill.
        const QString member = QStringLiteral("(select max(HY_ID) from company)");
        // Values at the widest these columns are meant to show whole: amounts with six integer
        // digits and two decimals, four- and five-digit counts, and full date-times.
        QTest::newRow("consumptions") << "mnuSalesList"
            << "insert into sales (companyid, Sal_NO, Sal_date, Sal_ZJE, Sal_SKJE, Sal_ZHJE, field1, Sal_CS, sal_gk, sal_CZZ) "
               "values (" + member + ", 'XF261228-0001', '2026-12-28', 999999.99, 999999.99, 999999.99, 99999, 9999, '1', 'anna')"
            << QStringList{"消费日期", "消费单号", "市场价总额", "折后金额", "优惠金额", "消费次数", "使用积分"};
        QTest::newRow("members") << "mnuCustList"
            << "insert into company (HY_NO, HY_XM, HY_DH, HY_Mobil, HY_YE, HY_JF, HY_ZJE, HY_CS, HY_DQRQ, HY_ZJH, HY_YB, HY_GK, HY_CZZ) "
               "values ('A1', '张三', '0571-88888888', '13966660004', 999999.99, 99999, 999999.99, 9999, '2026-12-28', "
               "'330102199012281234', '310000', '1', 'anna')"
            << QStringList{"电话", "手机", "余额", "积分", "总消费", "次数", "到期时间", "证件号", "邮编"};
        QTest::newRow("points exchanges") << "mnuChanceList"
            << "insert into chance (companyid, chance_title, Chance_No, createtime, chance_GK, chance_CZZ) "
               "values (" + member + ", 'cup', '99999', '2026-12-28', '1', 'anna')"
            << QStringList{"兑换时间", "消耗积分"};
        QTest::newRow("interactions") << "mnuActionList"
            << "insert into KH_ACT (companyid, BeginTime, public, Action_CZZ) "
               "values (" + member + ", '2026-12-28 23:58:58', '1', 'anna')"
            << QStringList{"交往时间"};
        QTest::newRow("feedback") << "mnuServiceList"
            << "insert into service (companyid, service_Begintime, service_endtime, service_gk, service_CZZ) "
               "values (" + member + ", '2026-12-28 23:58:58', '2026-12-28 23:58:58', '1', 'anna')"
            << QStringList{"反馈时间", "结束时间"};
    }
    // The inserted record is the newest, so it is row 0 and holds the long values. For each named
    // column, the cell is grabbed at the column's own width and again 200 pixels wider. Equal
    // images mean nothing was elided or clipped at the normal width.
    void listColumnsShowTheirLongestValuesWhole()
    {
        QFETCH(QString, item);
        QFETCH(QString, insert);
        QFETCH(QStringList, columns);
        Fixture::fill(db);
        QVERIFY(Db::run(db, {insert, {}}));
        env->loginAs(QStringLiteral("anna"), TestEnvironment::rights("1", {}, true));
        frmMain w;
        w.findChild<QAction *>(item)->trigger();
        QVERIFY(Kit::waitForWork(&w));
        QTableView *view = grid(w);
        const QStringList shown = ::captions(view->model());
        for (const QString &caption : columns) {
            const int c = int(shown.indexOf(caption));
            // c > 0 rejects both a caption that was not found (-1) and column 0, the hidden key.
            QVERIFY2(c > 0, qPrintable(caption));
            const QRect cell = view->visualRect(view->model()->index(0, c));
            // The cell without the grid line at its right edge.
            const QRect text(cell.topLeft(), QSize(view->columnWidth(c) - 1, cell.height()));
            const QImage asShown = view->viewport()->grab(text).toImage();
            const int width = view->columnWidth(c);
            // Widening keeps the cell's left edge where it was. The same rect inside a wider cell
            // would therefore reveal any text the normal width had cut off. The width is restored
            // before the next column is measured.
            view->setColumnWidth(c, width + 200);
            const QImage wide = view->viewport()->grab(text).toImage();
            view->setColumnWidth(c, width);
            QVERIFY2(asShown == wide, qPrintable(caption + QStringLiteral(": ") + view->model()->index(0, c).data().toString()));
        }
    }

    // Rights scope "2" limits what the operator sees. The member list shows three names and the
    // sales list two receipts, and the rest of the fixture's records stay out. The login name
    // contains an apostrophe, and the records it owns are still found.
    void recordListsUnderScopeInTheWindow()
    {
        Fixture::fill(db);
        env->loginAs(QStringLiteral("O'Brien"), TestEnvironment::rights("2"));
        frmMain w;
        QVERIFY(Kit::waitForWork(&w));
        QCOMPARE(column(w, 2), (QStringList{"quote-own", "bob-public", "anna-public"}));
        w.findChild<QAction *>(QStringLiteral("mnuSalesList"))->trigger();
        QVERIFY(Kit::waitForWork(&w));
        QCOMPARE(column(w, 3), (QStringList{"r5", "r2"}));
        QCOMPARE(column(w, 2), (QStringList{"quote-own", "anna-own"}));
        // The hidden first column holds each record's key.
        const QStringList keys = column(w, 0);
        QCOMPARE(keys.size(), 2);
        // Checks that the hidden column really holds the table key: looking up the first key in
        // sales gives back r5, which is the first row shown.
        QCOMPARE(Db::scalar(db, {QStringLiteral("select Sal_NO from sales where Sal_ID = ?"), {keys.first().toInt()}})->toString(),
                 QStringLiteral("r5"));
        QCOMPARE(label(w, "Label2"), QStringLiteral("2 条记录"));
    }

    // 3000 members are inserted in one transaction through a single prepared statement, rebound
    // for each row. The grid must reach all of them, and the count label must agree.
    void manyMembersOpenAtOnce()
    {
        {
            Db::Transaction t(db);
            Db::Query q(db);
            QVERIFY(q.prepare(QStringLiteral("insert into company (HY_NO, HY_XM, HY_CZZ, HY_YE, HY_DQRQ) values (?, ?, 'anna', 12.5, '2027-01-31')")));
            for (int i = 0; i < 3000; ++i) {
                q.addBindValue(QString::number(i));
                q.addBindValue(QStringLiteral("member %1").arg(i));
                QVERIFY(q.exec());
            }
            QVERIFY(t.commit());
        }
        env->loginAs(QStringLiteral("anna"), TestEnvironment::rights("3"));
        frmMain w;
        QAbstractItemModel *m = grid(w)->model();
        // The first page at once, the count a moment later.
        QTRY_COMPARE(m->rowCount(), 3000);
        QCOMPARE(label(w, "Label2"), QStringLiteral("3000 条记录"));
        // Newest first, so the last member inserted, number 2999, is row 0. The balance shows as
        // 12.5, and the expiry date shows in year/month/day form without zero padding.
        QCOMPARE(m->index(0, 2).data().toString(), QStringLiteral("member 2999"));
        QCOMPARE(m->index(0, 8).data().toString(), QStringLiteral("12.5"));
        QCOMPARE(m->index(0, 12).data().toString(), QStringLiteral("2027/1/31"));
    }

    // Four combinations of the d_cust and b_rept rights with the administrator flag. perOnly
    // controls follow the administrator flag. deleteOnly and reportOnly controls, and the analysis
    // branch, follow the two rights, which these rows always grant together. The always controls
    // stay enabled in every row.
    void rightsSwitchCommandsOff_data()
    {
        QTest::addColumn<QStringList>("granted");
        QTest::addColumn<bool>("administrator");
        QTest::addColumn<QStringList>("off");
        QTest::addColumn<QStringList>("on");
        QTest::addColumn<bool>("analysisBranch");
        const QStringList perOnly = {"mnuFileOpen", "mnuFileFind", "frmuser", "mnuExporttoexcel", "prtList", "mnuMailPrint",
                                     "mnuFileRename", "mnuSysSet", "Image15", "Label12", "Image17", "Label11", "Image7", "Label13"};
        const QStringList deleteOnly = {"image16", "Label9"};
        const QStringList reportOnly = {"analyqs", "salesGc", "salesanaly"};
        const QStringList always = {"mnuinpordata", "mnudatabak", "mnuddfasdfa", "mnuContectList", "mnuAddCust",
                                    "Image5", "Label8", "image14", "Label10", "Image13", "Label3", "mnuCallList"};
        QTest::newRow("nothing granted") << QStringList{} << false << perOnly + deleteOnly + reportOnly << always << false;
        QTest::newRow("everything") << QStringList{"d_cust", "b_rept"} << true << QStringList{}
                                    << always + perOnly + deleteOnly + reportOnly << true;
        QTest::newRow("administrator only") << QStringList{} << true << deleteOnly + reportOnly << always + perOnly << false;
        QTest::newRow("delete and reports") << QStringList{"d_cust", "b_rept"} << false << perOnly
                                            << always + deleteOnly + reportOnly << true;
    }
    void rightsSwitchCommandsOff()
    {
        QFETCH(QStringList, granted);
        QFETCH(bool, administrator);
        QFETCH(QStringList, off);
        QFETCH(QStringList, on);
        QFETCH(bool, analysisBranch);
        env->loginAs(QStringLiteral("anna"), TestEnvironment::rights("1", granted, administrator));
        frmMain w;
        // A QMenu is also a QWidget, so menus are tried first. A menu counts as on only when both
        // the menu and its menu action are enabled. An unknown name gives nullopt, which fails
        // both loops instead of passing unnoticed.
        auto enabled = [&w](const QString &name) -> std::optional<bool> {
            if (auto *menu = w.findChild<QMenu *>(name))
                return menu->menuAction()->isEnabled() && menu->isEnabled();
            if (auto *action = w.findChild<QAction *>(name))
                return action->isEnabled();
            if (auto *widget = w.findChild<QWidget *>(name))
                return widget->isEnabled();
            return std::nullopt;
        };
        for (const QString &name : off)
            QVERIFY2(enabled(name) == std::optional<bool>(false), qPrintable(name));
        for (const QString &name : on)
            QVERIFY2(enabled(name) == std::optional<bool>(true), qPrintable(name));
        // Both analysis nodes must appear or vanish together, following the report right.
        QCOMPARE(node(tree(w), QStringLiteral("销售分析")) != nullptr, analysisBranch);
        QCOMPARE(node(tree(w), QStringLiteral("销售趋势分析")) != nullptr, analysisBranch);
    }

    // 充值列表 opens the recharge report: by its menu item, Ctrl+N and the
    // tree, it checks the report right itself, whatever state its menu is in.
    void rechargeListChecksTheReportRight_data()
    {
        QTest::addColumn<QString>("road");
        QTest::newRow("menu") << "menu";
        QTest::newRow("Ctrl+N") << "keys";
        QTest::newRow("tree") << "tree";
    }
    void rechargeListChecksTheReportRight()
    {
        QFETCH(QString, road);
        // Looks for the report by its window title among the visible top-level windows, since it
        // opens as a window of its own.
        auto reportShown = [] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (w->isVisible() && w->windowTitle() == QStringLiteral("充值报表"))
                    return true;
            }
            return false;
        };
        // Runs without b_rept and then with it in one test. Messages are cleared and other windows
        // closed each round, so the second round sees only its own outcome.
        for (const bool granted : {false, true}) {
            env->messages().clear();
            env->loginAs(QStringLiteral("anna"), TestEnvironment::rights("1", granted ? QStringList{"b_rept"} : QStringList{}));
            frmMain w;
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            auto *item = w.findChild<QAction *>(QStringLiteral("mnuContectList"));
            // The menu item is enabled even without the right, so any refusal has to come from the
            // handler itself.
            QVERIFY(item && item->isEnabled());
            if (road == QLatin1String("menu")) {
                item->trigger();
            } else if (road == QLatin1String("keys")) {
                // Ctrl+N is sent only once the window is active, because a shortcut with the
                // default window context fires only in the active window.
                w.activateWindow();
                QTRY_VERIFY(w.isActiveWindow());
                QTest::keySequence(&w, QKeySequence(QStringLiteral("Ctrl+N")));
            } else {
                click(w, QStringLiteral("充值列表"));
            }
            // With the right, the report may appear only after the event loop turns, so
            // QTRY_VERIFY waits. Without it, a single critical message must be recorded and no
            // report shown.
            if (granted) {
                QTRY_VERIFY(reportShown());
                QCOMPARE(env->messages().texts(), QStringList{});
            } else {
                QCOMPARE(env->messages().texts(), QStringList{QStringLiteral("您无权查看报表")});
                QCOMPARE(env->messages().last().icon, Messages::Icon::Critical);
                QVERIFY(!reportShown());
            }
            closeOtherWindows();
        }
    }

    void reportNodeRefusedWithoutTheRight()
    {
        // A member type named like an analysis node shows as a type, and
        // refuses for an operator without the report right.
        QVERIFY(Db::run(db, {QStringLiteral("insert into client_type (client_type) values ('销售趋势分析')"), {}}));
        env->loginAs(QStringLiteral("anna"), TestEnvironment::rights("1"));
        frmMain w;
        // The clashing type appears as the only child of 会员类别.
        QCOMPARE(childTexts(node(tree(w), QStringLiteral("会员类别"))), QStringList{"销售趋势分析"});
        click(w, QStringLiteral("销售趋势分析"));
        // Exactly one message is shown for the click.
        QCOMPARE(env->messages().shown().size(), 1);
        QCOMPARE(env->messages().last().text, QStringLiteral("您无权查看报表"));
        QCOMPARE(env->messages().last().title, QStringLiteral("资料"));
        QCOMPARE(env->messages().last().icon, Messages::Icon::Critical);
    }

    // All copies here run in one process. The first takes the single-instance lock. Each later
    // copy made while the first lives calls the end hook once and builds no grid. After the first
    // copy is destroyed the lock is free, and a new copy does not end.
    void secondCopyEnds()
    {
        env->loginAs(QStringLiteral("system"), TestEnvironment::rights("1", {}, true));
        {
            frmMain first;
            QCOMPARE(programEnds, 0);
            frmMain second;
            QCOMPARE(programEnds, 1);
            QVERIFY(!second.findChild<QTableView *>(QStringLiteral("DataGrid1")));
            // The first copy keeps its lock: a third still ends.
            frmMain third;
            QCOMPARE(programEnds, 2);
            // Closes the windows the first copy opened before it leaves scope.
            closeOtherWindows();
        }
        // Once the first copy is gone, a new one starts.
        frmMain again;
        QCOMPARE(programEnds, 2);
    }

    void lockThatCannotBeWrittenDoesNotEndTheProgram()
    {
        // A data folder that cannot be made or written (beneath a file).
        FixtureFiles::write(env->path(QStringLiteral("afile")), "not a folder");
        // CLCRM_HOME points beneath a regular file, so the data folder cannot be created. The
        // window must still start, with its grid, and not call the end hook.
        qputenv("CLCRM_HOME", env->path(QStringLiteral("afile/data")).toUtf8());
        env->loginAs(QStringLiteral("system"), TestEnvironment::rights("1", {}, true));
        {
            frmMain w;
            QCOMPARE(programEnds, 0);
            QVERIFY(w.findChild<QTableView *>(QStringLiteral("DataGrid1")));
        }
        // Set back to the environment's home, so cleanup and later tests use the real folder.
        qputenv("CLCRM_HOME", env->home().toUtf8());
    }

    // The lock lies in the private data folder: its owner's alone, whatever the umask.
    void lockIsTheOwnersAlone()
    {
        // A umask of 002 would leave group write on new files. The lock must still come out as
        // 0600, so its mode cannot depend on the umask. The old umask is restored at the end.
        const mode_t before = ::umask(002);
        env->loginAs(QStringLiteral("system"), TestEnvironment::rights("1", {}, true));
        {
            frmMain w;
            struct stat st{};
            QCOMPARE(::stat(QFile::encodeName(DataFolder::file(QStringLiteral("Cl_HY.lock"))).constData(), &st), 0);
            // Only the permission bits are compared. The 0777 mask drops the file-type bits of
            // st_mode.
            QCOMPARE(st.st_mode & 0777, mode_t(0600));
        }
        ::umask(before);
    }

    void copyOfAnotherProcessHoldsTheLock()
    {
        // The lock is taken first through a separate QLockFile, the way another running process
        // would hold it. tryLock(0) does not wait.
        QLockFile other(DataFolder::file(QStringLiteral("Cl_HY.lock")));
        QVERIFY(other.tryLock(0));
        frmMain w;
        // The window calls the end hook once and starts no outside program.
        QCOMPARE(programEnds, 1);
        QVERIFY(env->desktop().started.isEmpty());
    }

    // StarSMS and Sys_alert as stored in the drive settings. StarSMS "1" starts the SMS program
    // once. Sys_alert turns the timer on for "1", and for " 1.0" read as a number, but not for
    // "2", "0" or empty.
    void startSwitches_data()
    {
        QTest::addColumn<QString>("starSms");
        QTest::addColumn<QString>("sysAlert");
        QTest::addColumn<bool>("smsStarted");
        QTest::addColumn<bool>("timerOn");
        QTest::newRow("both on") << "1" << "1" << true << true;
        QTest::newRow("both off") << "0" << "0" << false << false;
        QTest::newRow("empty") << "" << "" << false << false;
        QTest::newRow("alert as a number") << "0" << " 1.0" << false << true;
        QTest::newRow("alert 2") << "1" << "2" << true << false;
    }
    void startSwitches()
    {
        QFETCH(QString, starSms);
        QFETCH(QString, sysAlert);
        QFETCH(bool, smsStarted);
        QFETCH(bool, timerOn);
        // Written before login, so the window reads these values while it is being built.
        QVERIFY(DriveInfo::write(db, {{QStringLiteral("StarSMS"), starSms}, {QStringLiteral("Sys_alert"), sysAlert}}));
        env->loginAs(QStringLiteral("anna"), TestEnvironment::rights("1"));
        frmMain w;
        const auto &started = env->desktop().started;
        QCOMPARE(started.size(), smsStarted ? 1 : 0);
        if (smsStarted) {
            // The program is Clsms from the program folder, started with no arguments.
            QCOMPARE(started.first().program, ProgramFiles::file(QStringLiteral("Clsms")));
            QVERIFY(started.first().arguments.isEmpty());
        }
        auto *timer = w.findChild<QTimer *>(QStringLiteral("Timer1"));
        QCOMPARE(timer->isActive(), timerOn);
        // A running timer fires every 60000 ms, that is, once a minute.
        if (timerOn)
            QCOMPARE(timer->interval(), 60000);
    }

    // With the unique index dropped, a type can be stored twice. The tree shows 金卡 once and leaves
    // out the type named 全部会员. 会员充值 is listed as a member type but is not added under 消费管理.
    void memberTypeNodes()
    {
        Fixture::fill(db);
        // A shop from before types were kept apart: one of them twice.
        QVERIFY(Db::run(db, {QStringLiteral("drop index client_type_name_key"), {}}));
        for (const char *type : {"金卡", "银卡", "金卡", "全部会员", "会员充值"})
            QVERIFY(Db::run(db, {QStringLiteral("insert into client_type (client_type) values (?)"), {QString::fromUtf8(type)}}));
        env->loginAs(QStringLiteral("anna"), TestEnvironment::rights("2"));
        frmMain w;
        QCOMPARE(childTexts(node(tree(w), QStringLiteral("会员类别"))), (QStringList{"金卡", "银卡", "会员充值"}));
        QVERIFY(!childTexts(node(tree(w), QStringLiteral("消费管理"))).contains(QStringLiteral("会员充值")));

        // Switching to the interactions list first shows that clicking a type node brings the
        // window back to the member list.
        w.findChild<QAction *>(QStringLiteral("mnuActionList"))->trigger();
        click(w, QStringLiteral("金卡"));
        QVERIFY(Kit::waitForWork(&w));
        QCOMPARE(w.SelectFun(), QStringLiteral("CustList"));
        QCOMPARE(column(w, 2), (QStringList{"bob-public", "anna-own"}));
        // The member query kept in app state is the one for that type.
        QCOMPARE(appState().LastMemberQuery, ListQueries::membersOfType(QStringLiteral("金卡")));
        // Twelve entries, the member search fields, the same count as the mnuCustList row of the
        // columns test.
        QCOMPARE(w.findChild<QComboBox *>(QStringLiteral("ComboSearch"))->count(), 12);

        // A branch node does nothing.
        click(w, QStringLiteral("消费管理"));
        QCOMPARE(w.SelectFun(), QStringLiteral("CustList"));
        // Mode and rows stay as they were: still two rows.
        QCOMPARE(column(w, 2).size(), 2);
    }

    // An old shop's twin types, "gold" and "GOLD": each has a node, which
    // lists the members of its own spelling; members of a spelling of
    // neither are under neither.
    void memberTypeNodesOfTwins()
    {
        QVERIFY(Db::run(db, {QStringLiteral("drop index client_type_name_key"), {}}));
        for (const char *type : {"gold", "GOLD"})
            QVERIFY(Db::run(db, {QStringLiteral("insert into client_type (client_type) values (?)"), {QLatin1String(type)}}));
        for (const char *type : {"gold", "GOLD", "Gold"})
            QVERIFY(TableRows::addMember(db, {{"HY_LB", type}, {"HY_XM", QStringLiteral("of ") + QLatin1String(type)}}) > 0);
        env->loginAs(QStringLiteral("anna"), TestEnvironment::rights("1"));
        frmMain w;
        QCOMPARE(childTexts(node(tree(w), QStringLiteral("会员类别"))), (QStringList{"gold", "GOLD"}));
        for (const char *type : {"gold", "GOLD"}) {
            // A case-sensitive search, so each spelling finds only its own node.
            const auto found = tree(w)->findItems(QLatin1String(type), Qt::MatchExactly | Qt::MatchRecursive | Qt::MatchCaseSensitive);
            QCOMPARE(found.size(), 1);
            emit tree(w)->itemClicked(found.first(), 0);
            QVERIFY(Kit::waitForWork(&w));
            QCOMPARE(w.SelectFun(), QStringLiteral("CustList"));
            QCOMPARE(column(w, 2), QStringList{QStringLiteral("of ") + QLatin1String(type)});
        }
    }

    // Each node, the mode it sets, the first field of its chooser, and the rows expected after
    // Fixture::fill.
    void everyListReachableFromTheTree_data()
    {
        QTest::addColumn<QString>("node");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("firstSearchField");
        QTest::addColumn<int>("rows");
        QTest::newRow("全部会员") << "全部会员" << "CustList" << "会员编号" << 5;
        QTest::newRow("交往列表") << "交往列表" << "ActionList" << "会员姓名" << 5;
        QTest::newRow("积分兑换记录") << "积分兑换记录" << "ChanceList" << "兑换奖品" << 5;
        QTest::newRow("消费列表") << "消费列表" << "SalesList" << "消费日期" << 5;
        QTest::newRow("投诉建议记录") << "投诉建议记录" << "ServiceList" << "会员姓名" << 5;
    }
    void everyListReachableFromTheTree()
    {
        QFETCH(QString, node);
        QFETCH(QString, mode);
        QFETCH(QString, firstSearchField);
        QFETCH(int, rows);
        Fixture::fill(db);
        env->loginAs(QStringLiteral("anna"), TestEnvironment::rights("1"));
        frmMain w;
        // The window starts in a mode other than the default member list, so a member row that
        // still passes shows the click itself set the mode.
        w.setSelectFun(QStringLiteral("ChanceList"));
        click(w, node);
        QVERIFY(Kit::waitForWork(&w));
        QCOMPARE(w.SelectFun(), mode);
        QCOMPARE(grid(w)->model()->rowCount(), rows);
        auto *chooser = w.findChild<QComboBox *>(QStringLiteral("ComboSearch"));
        QCOMPARE(chooser->itemText(0), firstSearchField);
        // The tree's sales list gets the shorter chooser without 自定义字段2, like mnuViewStatusBar in
        // the columns test.
        if (mode == QLatin1String("SalesList"))
            QVERIFY(!items(chooser).contains(QStringLiteral("自定义字段2")));
        if (mode == QLatin1String("CustList"))
            QCOMPARE(appState().LastMemberQuery, ListQueries::allMembers());
    }

    void refreshAfterASaveElsewhere()
    {
        Fixture::fill(db);
        env->loginAs(QStringLiteral("anna"), TestEnvironment::rights("1"));
        frmMain w;
        click(w, QStringLiteral("投诉建议记录"));
        const QStringList feedbackFields = items(w.findChild<QComboBox *>(QStringLiteral("ComboSearch")));
        // The new-member dialog's refresh: the mode is members whatever the
        // caller set, and the chooser keeps the fields it had.
        w.CompanyList();
        QVERIFY(Kit::waitForWork(&w));
        QCOMPARE(w.SelectFun(), QStringLiteral("CustList"));
        QCOMPARE(column(w, 2).size(), 5);
        QCOMPARE(items(w.findChild<QComboBox *>(QStringLiteral("ComboSearch"))), feedbackFields);
        // Called directly with the sales query, SalesList switches the mode and lists the five
        // receipts in the order given.
        w.SalesList(ListQueries::list(ListMode::Sales));
        QVERIFY(Kit::waitForWork(&w));
        QCOMPARE(w.SelectFun(), QStringLiteral("SalesList"));
        QCOMPARE(column(w, 3), (QStringList{"r6", "r5", "r3", "r2", "r1"}));
    }

    // A list that cannot be read says so, rather than showing no rows under
    // the count of the list before.
    void failedStatementSaysSo()
    {
        Fixture::fill(db);
        env->loginAs(QStringLiteral("anna"), TestEnvironment::rights("1"));
        frmMain w;
        // In its key's order, read a page at a time, and in another, read whole.
        for (const QString &order : {QStringLiteral("nothing desc"), QStringLiteral("somewhere")}) {
            Kit::click(&w, QStringLiteral("mnuCustList"));
            QVERIFY(Kit::waitForWork(&w));
            QCOMPARE(label(w, "Label2"), QStringLiteral("5 条记录"));
            env->messages().clear();
            // Table and field names that match nothing, so the read must fail in both orders.
            w.ActionList({QStringLiteral("nothing"), QStringLiteral("nowhere"), {}, order, QStringLiteral("nothing")});
            QVERIFY(Kit::waitForWork(&w));
            QCOMPARE(grid(w)->model()->rowCount(), 0);
            // The count label reports the failure instead of keeping the earlier 5, and the grid
            // is empty.
            QCOMPARE(label(w, "Label2"), QStringLiteral("读取数据失败"));
            QCOMPARE(env->messages().shown().size(), 1);
            // saysWhyNot must accept the message text. On failure the text is printed, to show
            // what was said.
            QVERIFY2(saysWhyNot(env->messages().last().text),
                     qPrintable(env->messages().last().text));
            QCOMPARE(env->messages().last().icon, Messages::Icon::Critical);
            // The mode still becomes ActionList, even though nothing was read.
            QCOMPARE(w.SelectFun(), QStringLiteral("ActionList"));
        }
    }

    // A list is read as of the moment it is asked for. Members added afterwards through another
    // connection do not appear while scrolling, and each of the 300 shows exactly once. Asking for
    // the list again shows 310, with the new numbers first.
    void listIsASnapshot()
    {
        env->loginAs(QStringLiteral("anna"), TestEnvironment::rights("1"));
        QVERIFY(TableRows::addNumberedMembers(db, 300));
        frmMain w;
        QTRY_COMPARE(label(w, "Label2"), QStringLiteral("300 条记录"));
        QCOMPARE(grid(w)->model()->index(0, 1).data().toString(), QStringLiteral("300"));

        // Another workstation adds ten members while the list is shown.
        {
            // A second connection, so the inserts do not go through the window's own reads.
            const Db::Connection other = db.another();
            QVERIFY(other.isValid());
            Db::Query q(other);
            for (int i = 301; i <= 310; ++i)
                QVERIFY(q.exec({QStringLiteral("insert into company (HY_NO, HY_XM) values (?, 'new')"), {QString::number(i)}}));
        }

        // Scrolled to the end: each of the 300 exactly once, nothing new.
        QStringList numbers = column(w, 1);
        QCOMPARE(numbers.size(), 300);
        // The set of numbers has the same size as the list, so no row appears twice.
        QCOMPARE(QSet<QString>(numbers.begin(), numbers.end()).size(), 300);
        QVERIFY(!numbers.contains(QStringLiteral("301")));
        QCOMPARE(numbers.last(), QStringLiteral("1"));
        QCOMPARE(label(w, "Label2"), QStringLiteral("300 条记录"));

        // The list asked for again (Ctrl+C) shows the new ones first.
        Kit::click(&w, QStringLiteral("mnuCustList"));
        QTRY_COMPARE(label(w, "Label2"), QStringLiteral("310 条记录"));
        numbers = column(w, 1);
        QCOMPARE(numbers.mid(0, 2), (QStringList{"310", "309"}));
    }

    // Ctrl+End goes to the list's last row at once, before its count is
    // known: the last page, in the list's order; the rows between come
    // later (a page of "…" stands for them meanwhile), and the list then ends with the same rows, the last one current.
    void ctrlEndGoesToTheLastRow()
    {
        env->loginAs(QStringLiteral("anna"), TestEnvironment::rights("1"));
        QVERIFY(TableRows::addNumberedMembers(db, 300));
        frmMain w;
        // Its first page, the rest of the keys not begun.
        QVERIFY(Kit::takeWork(&w));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QAbstractItemModel *m = grid(w)->model();
        QCOMPARE(m->rowCount(), 64); // the first page; the rest follows
        // An empty count label: the total is not known yet.
        QCOMPARE(label(w, "Label2"), QString());
        grid(w)->setFocus();
        QTest::keyClick(grid(w), Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(label(w, "Label2"), QString());
        // True when the current cell's centre lies inside the viewport, that is, the row is
        // scrolled into view.
        const auto lastRowShown = [&] {
            QTableView *view = grid(w);
            return view->viewport()->rect().contains(view->visualRect(view->currentIndex()).center());
        };
        QVERIFY(lastRowShown());
        // Between the first page and the last stands a page of "…" for the
        // rows not read yet: the two are never shown as neighbours.
        QCOMPARE(m->rowCount(), 192);
        // 192 = 64 first-page rows + 64 placeholder rows + 64 last-page rows. The current row,
        // 191, is the last of them.
        QCOMPARE(grid(w)->currentIndex().row(), 191);
        for (int row = 64; row < 128; ++row)
            QCOMPARE(m->index(row, 1).data().toString(), QStringLiteral("…"));
        QStringList end;
        for (int row = 128; row < 192; ++row)
            end << m->index(row, 1).data().toString();
        // The last page in list order runs from 64 down to 1, because numbers are listed newest
        // first.
        QStringList expected;
        for (int number = 64; number >= 1; --number)
            expected << QString::number(number);
        QCOMPARE(end, expected);

        QTRY_COMPARE(label(w, "Label2"), QStringLiteral("300 条记录"));
        QCOMPARE(m->rowCount(), 300);
        // Once all 300 rows are in, the current index has moved with its row, to 299.
        QCOMPARE(grid(w)->currentIndex().row(), 299);
        // The rows shown stay in view as the rows between come in above them.
        QTRY_VERIFY(lastRowShown());
        // The bottom row of the viewport is the last row, so the view followed the rows as they
        // came in above.
        QCOMPARE(grid(w)->rowAt(grid(w)->viewport()->height() - 1), 299);
        QStringList after;
        // Rows 236 to 299 hold the same 64 numbers as the last page did, since 300 − 64 = 236.
        for (int row = 236; row < 300; ++row)
            after << m->index(row, 1).data().toString();
        QCOMPARE(after, expected);
        // Row 64 now holds 236, the 65th newest, where a placeholder stood before.
        QCOMPARE(m->index(64, 1).data().toString(), QStringLiteral("236"));
    }

    void rightsWithoutAScopeListNothing()
    {
        Fixture::fill(db);
        env->loginAs(QStringLiteral("anna"), TestEnvironment::rights("1"));
        frmMain w;
        QVERIFY(Kit::waitForWork(&w));
        QCOMPARE(label(w, "Label2"), QStringLiteral("5 条记录"));
        // The rights are changed after the window is up, to ones without a scope.
        appState().UserRights = QStringLiteral("per=0;Uright=0;");
        Kit::click(&w, QStringLiteral("mnuSalesList"));
        // No wait is needed. The sales list has no rows at once, the count label keeps its earlier
        // 5, and the mode still changes.
        QCOMPARE(grid(w)->model()->rowCount(), 0);
        QCOMPARE(label(w, "Label2"), QStringLiteral("5 条记录"));
        QCOMPARE(w.SelectFun(), QStringLiteral("SalesList"));
    }

    // Signals on the shared notifier reach the window. A list request switches the list, and an
    // incoming call fills the number, time and name labels.
    void otherWindowsAskForListsThroughTheNotifier()
    {
        Fixture::fill(db);
        env->loginAs(QStringLiteral("anna"), TestEnvironment::rights("1"));
        frmMain w;
        notifier().listRequested(QStringLiteral("ServiceList"), {});
        QVERIFY(Kit::waitForWork(&w));
        QCOMPARE(w.SelectFun(), QStringLiteral("ServiceList"));
        QCOMPARE(grid(w)->model()->rowCount(), 5);
        notifier().incomingCall(QStringLiteral("13800001111"), QStringLiteral("09:05"), QStringLiteral("张三"));
        QCOMPARE(label(w, "RecTel"), QStringLiteral("13800001111"));
        QCOMPARE(label(w, "Label15"), QStringLiteral("来电时间:09:05"));
        QCOMPARE(label(w, "Label14"), QStringLiteral("张三"));
    }

    // Three ways to the new-member dialog: the tree node, the mnuAddCust action (bound to Ctrl+K),
    // and the Label8 toolbar label, which acts only while the member list is shown.
    void newMemberOpensTheNewMemberDialog()
    {
        env->loginAs(QStringLiteral("anna"), TestEnvironment::rights("1"));
        frmMain w;
        click(w, QStringLiteral("新建会员"));
        QVERIFY(WindowRegistry::isShown<frmCustAdd>());
        // Closed between ways, so each check sees a dialog that was newly opened.
        closeOtherWindows();

        w.findChild<QAction *>(QStringLiteral("mnuAddCust"))->trigger();
        QVERIFY(WindowRegistry::isShown<frmCustAdd>());
        QCOMPARE(w.findChild<QAction *>(QStringLiteral("mnuAddCust"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+K")));
        closeOtherWindows();

        // The toolbar's "新增操作" opens it in the member list only.
        auto *newRecord = w.findChild<QLabel *>(QStringLiteral("Label8"));
        w.findChild<QAction *>(QStringLiteral("mnuActionList"))->trigger();
        QTest::mouseClick(newRecord, Qt::LeftButton);
        // isOpen rather than isShown: in the interactions list the click creates no dialog at all.
        QVERIFY(!WindowRegistry::isOpen<frmCustAdd>());
        w.findChild<QAction *>(QStringLiteral("mnuCustList"))->trigger();
        QTest::mouseClick(newRecord, Qt::LeftButton);
        QVERIFY(WindowRegistry::isShown<frmCustAdd>());
    }

    void callListShowsTheCallerIdWindow()
    {
        env->loginAs(QStringLiteral("anna"), TestEnvironment::rights("1"));
        frmMain w;
        QTest::mouseClick(w.findChild<QLabel *>(QStringLiteral("Image13")), Qt::LeftButton);
        // The KvMain window made at start but kept hidden is now shown.
        QVERIFY(WindowRegistry::isShown<KvMain>());
    }

    // Drop points in twips, with the tree width expected after each. A drop far to the left is
    // raised to 2600, a middle drop is kept, and a drop past the right edge leaves 1700 twips of
    // the outer width beyond the tree.
    void splitterDragClamps_data()
    {
        QTest::addColumn<int>("dropAtTwips"); // from the window's left edge
        QTest::addColumn<int>("treeTwips");   // -1: outer width less 1700
        QTest::newRow("far left") << 100 << 2600;
        QTest::newRow("middle") << 5000 << 5000;
        QTest::newRow("far right") << 1000000 << -1;
    }
    void splitterDragClamps()
    {
        QFETCH(int, dropAtTwips);
        QFETCH(int, treeTwips);
        env->loginAs(QStringLiteral("anna"), TestEnvironment::rights("1"));
        frmMain w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto *splitter = w.findChild<QWidget *>(QStringLiteral("imgSplitter"));
        auto *tree = this->tree(w);
        // The frame is added so the limit is measured on the whole window, as the startup test
        // measures the minimum width.
        const int outerTwips = (w.centralWidget()->width() + Twips::frameWidth) * Twips::perPixel;
        const int expected = treeTwips < 0 ? outerTwips - 1700 : treeTwips;
        // Press, then one move sent straight to the splitter with the left button held, then
        // release. picSplitter is visible only during the drag.
        QTest::mousePress(splitter, Qt::LeftButton, {}, QPoint(1, 5));
        QVERIFY(w.findChild<QWidget *>(QStringLiteral("picSplitter"))->isVisible());
        // The local x puts the cursor at the drop point counted from the window's left: the drop
        // in pixels less the splitter's own x.
        QMouseEvent move(QEvent::MouseMove, QPointF(Twips::px(dropAtTwips) - splitter->x(), 5),
                         splitter->mapToGlobal(QPointF(0, 5)), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(splitter, &move);
        QTest::mouseRelease(splitter, Qt::LeftButton, {}, QPoint(1, 5));
        QVERIFY(!w.findChild<QWidget *>(QStringLiteral("picSplitter"))->isVisible());
        // One pixel of slack allows for rounding between twips and pixels.
        QVERIFY(qAbs(tree->width() - Twips::px(expected)) <= 1);
        float width = 0;
        // In every row, SizeControls reports 2600 through its argument, whatever the drop point.
        w.SizeControls(width);
        QCOMPARE(width, 2600.0f);
    }
};

// QTEST_MAIN makes the QApplication and runs the slots. The moc include follows because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestFrmMain)
#include "tst_frmmain.moc"
