// The purchase order as an operator uses it: how it opens, grows its lines
// from the product list, keeps its totals and saves (one row per outcome);
// where the main window opens the windows of purchasing and stock, and the
// whole road from a new supplier to the raised stock in the report.

#include "stockfixture.h"

#include "mainwindow/frmmain.h"
#include "openers.h"
#include "sales/productmgr.h"
#include "stock/frmgys.h"
#include "stock/frmgysadd.h"
#include "stock/frmjhd.h"
#include "stock/purchaselinerows.h"
#include "stock/repkc.h"

#include "shared/data/values/clock.h"
#include "shared/ui/twips.h"
#include "shared/ui/windowregistry.h"

#include "support/formdriver.h"
#include "support/messagerecorder.h"
#include "support/testenvironment.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

using namespace StockFixture;

namespace {

// Every test pins the clock to this moment, so a new order proposes JH2435972 and shows the date
// 2024/3/5.
const QDateTime moment(QDate(2024, 3, 5), QTime(9, 7, 2));

// Chooses the row of `product` in the open product list and picks it.
void pickFromList(const QString &product)
{
    // The list must already be open and visible. The product is found by the text in column 1 of
    // the list's grid, that row is made current and command2 is clicked; a name that is not found
    // fails the test.
    productmgr *list = WindowRegistry::find<productmgr>();
    QVERIFY(list && list->isVisible());
    auto *grid = list->findChild<QTableView *>(QStringLiteral("DataGrid1"));
    for (int row = 0; row < grid->model()->rowCount(); ++row) {
        if (grid->model()->index(row, 1).data().toString() == product) {
            grid->setCurrentIndex(grid->model()->index(row, 1));
            Kit::click(list, QStringLiteral("command2"));
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("no product ") + product));
}

void pick(QWidget *order, int line, const QString &product)
{
    // Clicking the line's Command3_<line> image opens the product list for that line, and the pick
    // then lands in it.
    Kit::click(order, QStringLiteral("Command3_%1").arg(line));
    pickFromList(product);
}

QRect twips(int left, int top, int width, int height)
{
    // Converts each value through Twips::px, so layout expectations can be written in twips.
    return {Twips::px(left), Twips::px(top), Twips::px(width), Twips::px(height)};
}

QStringList lineOf(QWidget *order, int line)
{
    QStringList out;
    for (const char *array : {"product", "description", "Price", "num", "TotalSM"})
        out << Kit::textOf(order, QStringLiteral("%1_%2").arg(QLatin1String(array)).arg(line));
    return out;
}

} // namespace

// init gives each test a fresh environment, a local database, a login and the pinned clock, and
// cleanup tears them down again.
class TestFrmJHd : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    // Held for the whole test and released in cleanup, so the order number and the date do not
    // depend on the real time.
    std::unique_ptr<Clock::Pinned> pinned;
    Db::Connection db;
    qint64 supplier = 0;

private slots:
    void init()
    {
        env = std::make_unique<TestEnvironment>();
        pinned = std::make_unique<Clock::Pinned>(moment);
        db = env->useLocalDatabase();
        env->loginAs(QStringLiteral("anna"), TestEnvironment::rights(QStringLiteral("1"), {"b_rept", "e_conn"}, true));
        // 茶杯 has stock 10 and price 0.333, and 碗 has stock 0 and price 2.5. Supplier 甲 starts at
        // 100, 1000 and 50; only its id is kept, because save reads its totals back.
        addProduct(db, QStringLiteral("茶杯"), 10, 2, 0.333, QStringLiteral("大号"));
        addProduct(db, QStringLiteral("碗"), 0, 1, 2.5);
        supplier = addSupplier(db, QStringLiteral("甲"), QStringLiteral("月结"), 100, 1000, 50);
        addSupplier(db, QStringLiteral("乙"), QStringLiteral("现金"), 0, 0, 0);
    }
    void cleanup()
    {
        // The connection is dropped first, then the environment that supplied it, then the pinned
        // clock.
        db = Db::Connection();
        env.reset();
        pinned.reset();
    }

    void opensAsDesigned()
    {
        frmJHd *order = WindowRegistry::open<frmJHd>();
        QCOMPARE(order->windowTitle(), QStringLiteral("进货单"));
        QCOMPARE(Kit::textOf(order, "Sal_NO"), QStringLiteral("JH2435972"));
        QCOMPARE(Kit::textOf(order, "Sal_Date"), QStringLiteral("2024/3/5"));
        QCOMPARE(Kit::items(order, "GYS_MC"), (QStringList{"甲", "乙"}));
        auto *suppliers = order->findChild<QComboBox *>(QStringLiteral("GYS_MC"));
        // No supplier is preselected and none can be typed in, so a save made without a choice
        // gets the empty-supplier refusal.
        QCOMPARE(suppliers->currentIndex(), -1);
        QVERIFY(!suppliers->isEditable());
        QCOMPARE(Kit::textOf(order, "totalMx"), QStringLiteral("0"));
        QCOMPARE(Kit::textOf(order, "receivemoney"), QStringLiteral("0"));
        auto *selIndex = order->findChild<QLineEdit *>(QStringLiteral("SelIndex"));
        QVERIFY(selIndex && !selIndex->isVisible());

        auto *frame = order->findChild<QGroupBox *>(QStringLiteral("Frame1"));
        QCOMPARE(frame->title(), QStringLiteral("进货商品"));
        QCOMPARE(frame->size(), twips(0, 0, 6855, 4200).size());
        QCOMPARE(lineOf(order, 0), (QStringList{"", "", "", "", ""}));
        QVERIFY(!frame->findChild<QLineEdit *>(QStringLiteral("Yfprice_0")));
        QVERIFY(!frame->findChild<QLineEdit *>(QStringLiteral("product_1")));
        for (const char *locked : {"product_0", "description_0"})
            QVERIFY2(frame->findChild<QLineEdit *>(QLatin1String(locked))->isReadOnly(), locked);
        for (const char *typed : {"Price_0", "num_0"})
            QVERIFY2(!frame->findChild<QLineEdit *>(QLatin1String(typed))->isReadOnly(), typed);
        QCOMPARE(frame->findChild<QLineEdit *>(QStringLiteral("num_0"))->geometry().top(), Twips::px(480));
        QCOMPARE(frame->findChild<QLineEdit *>(QStringLiteral("num_0"))->height(), Twips::px(285));
        auto *image = frame->findChild<QToolButton *>(QStringLiteral("Command3_0"));
        QCOMPARE(image->toolTip(), QStringLiteral("点击选择商品"));
        QCOMPARE(image->size(), twips(0, 0, 195, 195).size());
    }

    void picksGrowTheLines()
    {
        frmJHd *order = WindowRegistry::open<frmJHd>();
        pick(order, 0, QStringLiteral("茶杯"));
        // Picking closes the list and writes the picked line into the hidden SelIndex box.
        QVERIFY(!WindowRegistry::isOpen<productmgr>());
        QCOMPARE(Kit::textOf(order, "SelIndex"), QStringLiteral("0"));
        // The sale price, quantity 1, the subtotal; no preferential price or points.
        QCOMPARE(lineOf(order, 0), (QStringList{"茶杯", "大号", "0.333", "1", "0.33"}));
        QCOMPARE(lineOf(order, 1), (QStringList{"", "", "", "", ""}));
        QCOMPARE(Kit::textOf(order, "totalMx"), QStringLiteral("0.33"));
        pick(order, 1, QStringLiteral("茶杯"));
        pick(order, 2, QStringLiteral("碗"));
        // 0.333 + 0.333 + 2.5 = 3.166 is rounded once, to 3.17; adding the rounded subtotals 0.33
        // + 0.33 + 2.5 would give 3.16.
        QCOMPARE(Kit::textOf(order, "totalMx"), QStringLiteral("3.17"));
        Kit::type(order, {{"num_2", "3"}});
        QCOMPARE(lineOf(order, 2), (QStringList{"碗", "", "2.5", "3", "7.5"}));
        // With 3 bowls the sum is 0.333 + 0.333 + 7.5 = 8.166, shown as 8.17.
        QCOMPARE(Kit::textOf(order, "totalMx"), QStringLiteral("8.17"));

        // Boxes touch; pick images step 290 twips.
        auto *frame = order->findChild<QGroupBox *>(QStringLiteral("Frame1"));
        auto top = [frame](const QString &name) { return frame->findChild<QWidget *>(name)->geometry().top(); };
        // num_0 to num_3 is three steps of 285 twips, the height of a box, and the images move
        // three steps of 290.
        QCOMPARE(top("num_3") - top("num_0"), Twips::px(855));
        QCOMPARE(top("Command3_3") - top("Command3_0"), Twips::px(870));
        QVERIFY(frame->findChild<QWidget *>(QStringLiteral("num_3"))->isVisible());

        // Picking an earlier line again replaces it and appends nothing.
        Kit::type(order, {{"num_0", "4"}});
        // The typed 4 does not survive: the new product comes in with quantity 1 and its own
        // price.
        pick(order, 0, QStringLiteral("碗"));
        QCOMPARE(lineOf(order, 0), (QStringList{"碗", "", "2.5", "1", "2.5"}));
        QVERIFY(!frame->findChild<QLineEdit *>(QStringLiteral("product_4")));
        // 2.5 + 0.333 + 7.5 = 10.333, shown as 10.33.
        QCOMPARE(Kit::textOf(order, "totalMx"), QStringLiteral("10.33"));

        // A price that is no number shows "Err" and counts for nothing.
        Kit::type(order, {{"Price_1", "abc"}});
        QCOMPARE(Kit::textOf(order, "TotalSM_1"), QStringLiteral("Err"));
        QCOMPARE(Kit::textOf(order, "totalMx"), QStringLiteral("10"));
    }

    void save_data()
    {
        QTest::addColumn<QString>("supplierName");
        QTest::addColumn<bool>("refuseWrites");
        QTest::addColumn<QString>("said");
        QTest::addColumn<bool>("closed");
        // Each row gives the supplier to choose ("" for none), whether supplier updates are
        // refused, the start of the one message shown and whether the order closes.
        QTest::newRow("saved") << "甲" << false << "销售单录入操作成功！\n进货单号：JH2435972" << true;
        QTest::newRow("no supplier") << "" << false << "供应商不能为空" << false;
        QTest::newRow("refused write") << "甲" << true << "保存失败：数据库拒绝写入" << false;
        QTest::newRow("a typed number an order holds") << "甲" << false << "进货单号已存在，请换一个" << false;
    }
    void save()
    {
        QFETCH(QString, supplierName);
        QFETCH(bool, refuseWrites);
        QFETCH(QString, said);
        QFETCH(bool, closed);
        if (refuseWrites)
            breakSupplierUpdates(db);
        frmJHd *order = WindowRegistry::open<frmJHd>();
        pick(order, 0, QStringLiteral("茶杯"));
        pick(order, 1, QStringLiteral("碗"));
        // One 茶杯 at 0.333 and three 碗 at 2.5 give 7.833, shown as 7.83, and 8 is paid.
        Kit::type(order, {{"num_1", "3"}, {"receivemoney", "8"}, {"Sal_BZ", "送货上门"}});
        if (!supplierName.isEmpty())
            Kit::type(order, {{"GYS_MC", supplierName}});
        // Only the held-number row's message starts with 进货单号. For that row an order JH-7 is
        // stored first, and JH-7 is typed over the proposed number.
        const bool typedHeld = said.startsWith(QStringLiteral("进货单号"));
        if (typedHeld) {
            QVERIFY(Db::run(db, {QStringLiteral("insert into Jhd (JHD_NO) values ('JH-7')"), {}}));
            Kit::type(order, {{"Sal_NO", "JH-7"}});
        }
        // The QPointer becomes null if the window is deleted, so the lines are read through it
        // only in the rows where the order stays open.
        QPointer<frmJHd> watched = order;
        Kit::click(order, QStringLiteral("command1"));

        const Messages::Box last = env->messages().last();
        QVERIFY2(last.text.startsWith(said), qPrintable(last.text));
        // Exactly one box is shown, so no refusal is followed by a second message.
        QCOMPARE(env->messages().shown().size(), 1);
        QCOMPARE(WindowRegistry::isOpen<frmJHd>(), !closed);
        // After a save Jhd holds one order; in the held-number row it holds the JH-7 row stored
        // beforehand; otherwise nothing is written.
        QCOMPARE(count(db, QStringLiteral("Jhd")), closed || typedHeld ? 1 : 0);
        QCOMPARE(count(db, QStringLiteral("JhMX")), closed ? 2 : 0);
        // A save raises 茶杯 from 10 to 11 and 碗 from 0 to 3, and sets 甲's unpaid amount to 100 +
        // 7.83 − 8 = 99.83. Every refusal leaves 10, 0 and 100.
        QCOMPARE(stocks(db), closed ? (QList<double>{11, 3}) : (QList<double>{10, 0}));
        QCOMPARE(supplierTotals(db, supplier).at(0).toDouble(), closed ? 99.83 : 100.0);
        // A refused order keeps what was typed, the three bowls included.
        if (!closed)
            QCOMPARE(lineOf(watched, 1), (QStringList{"碗", "", "2.5", "3", "7.5"}));
        if (typedHeld)
            QCOMPARE(Kit::textOf(watched, QStringLiteral("Sal_NO")), QStringLiteral("JH-7"));
    }

    // Every refusal comes under the order's own title, in words about a
    // purchase, and the order stays as typed.
    void refusalsComeUnderTheOrdersTitle_data()
    {
        QTest::addColumn<QString>("change"); // what the operator leaves wrong
        QTest::addColumn<QString>("said");
        QTest::newRow("no supplier") << "supplier" << "供应商不能为空";
        QTest::newRow("no product") << "lines" << "进货商品输入有错误，不能保存进货单：总金额为 0";
        QTest::newRow("a price no number") << "price" << "第2行单价不是数值";
        QTest::newRow("no date") << "date" << "日期输入有错误，请输入正确的日期";
        QTest::newRow("a typed number an order holds") << "number" << "进货单号已存在，请换一个";
        // Picked in the list, then deleted at another counter.
        QTest::newRow("supplier gone") << "gone" << "供应商“甲”已在其他工作站删除，没有保存；请重新选择";
    }
    void refusalsComeUnderTheOrdersTitle()
    {
        QFETCH(QString, change);
        QFETCH(QString, said);
        frmJHd *order = WindowRegistry::open<frmJHd>();
        // With nothing picked the total is 0, which gives the zero-total refusal.
        if (change != QLatin1String("lines")) {
            pick(order, 0, QStringLiteral("茶杯"));
            pick(order, 1, QStringLiteral("碗"));
        }
        if (change != QLatin1String("supplier"))
            Kit::type(order, {{"GYS_MC", "甲"}});
        if (change == QLatin1String("price"))
            Kit::type(order, {{"Price_1", "abc"}, {"totalMx", "20"}});
        if (change == QLatin1String("date"))
            Kit::type(order, {{"Sal_Date", "明天"}});
        if (change == QLatin1String("number")) {
            QVERIFY(Db::run(db, {QStringLiteral("insert into Jhd (JHD_NO) values ('JH-7')"), {}}));
            Kit::type(order, {{"Sal_NO", "JH-7"}});
        }
        // The supplier is deleted after it was chosen in the box, so the order still names it when
        // it is saved.
        if (change == QLatin1String("gone"))
            QVERIFY(Db::run(db, {QStringLiteral("delete from GYS where GYS_MC = ?"), {QStringLiteral("甲")}}));
        // Counted after the JH-7 row may have been stored, so the check is that the refused save
        // adds no order.
        const qint64 ordersBefore = count(db, QStringLiteral("Jhd"));
        Kit::click(order, QStringLiteral("command1"));

        QCOMPARE(env->messages().shown().size(), 1);
        const Messages::Box last = env->messages().last();
        QCOMPARE(last.text, said);
        QCOMPARE(last.title, QStringLiteral("进货单"));
        QCOMPARE(last.icon, Messages::Icon::Critical);
        QVERIFY(!last.text.contains(QStringLiteral("销售")));
        QVERIFY(WindowRegistry::isOpen<frmJHd>());
        QCOMPARE(count(db, QStringLiteral("Jhd")), ordersBefore);
        QCOMPARE(count(db, QStringLiteral("JhMX")), 0);
    }

    void pickIntoClosedOrderWritesNothing()
    {
        frmJHd *first = WindowRegistry::open<frmJHd>();
        Kit::click(first, QStringLiteral("Command3_0"));
        first->close();
        Kit::closeAllWindows();
        QVERIFY(!WindowRegistry::isOpen<frmJHd>());
        // The product list is opened again from the menu; a new order is open meanwhile.
        Openers::run(QStringLiteral("mnuFileRename"));
        frmJHd *second = WindowRegistry::open<frmJHd>();
        // Nothing opened this list from the new order. The pick must neither reach the closed
        // order nor fill the new one, and the list must still close.
        pickFromList(QStringLiteral("茶杯"));
        QVERIFY(!WindowRegistry::isOpen<productmgr>());
        QCOMPARE(lineOf(second, 0), (QStringList{"", "", "", "", ""}));
        QCOMPARE(Kit::textOf(second, "totalMx"), QStringLiteral("0"));
    }

    void mainWindowOpensTheWindows_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("option");
        // option is the index of the Option1_<n> radio button that the report must open with
        // checked; -1 stands for windows that have none.
        QTest::newRow("new order") << "mnuAddNew" << "mnuJHD" << "新建进货单" << "frmJHd" << -1;
        QTest::newRow("new supplier") << "mnuAddNew" << "mnugys" << "新建供应商" << "frmGysAdd" << -1;
        QTest::newRow("supplier list") << "mnuView" << "mnugyslist" << "供应商列表" << "frmGYS" << -1;
        QTest::newRow("stock") << "salesanaly" << "mnukcrep" << "当前库存报表" << "repKC" << 0;
        QTest::newRow("outgoing") << "salesanaly" << "mnuckmx" << "出库统计" << "repKC" << 1;
        QTest::newRow("incoming totals") << "salesanaly" << "mnulktj" << "入库统计表" << "repKC" << 2;
        QTest::newRow("incoming details") << "salesanaly" << "mnulkmx" << "入库明细表" << "repKC" << 3;
    }
    void mainWindowOpensTheWindows()
    {
        QFETCH(QString, menu);
        QFETCH(QString, item);
        QFETCH(QString, caption);
        QFETCH(QString, window);
        QFETCH(int, option);
        auto *main = WindowRegistry::load<frmMain>();
        // Each item is looked up inside its own menu, so the row also checks which menu holds it.
        auto *action = main->findChild<QMenu *>(menu)->findChild<QAction *>(item);
        QVERIFY(action && action->isEnabled());
        QCOMPARE(action->text(), caption);
        action->trigger();
        QWidget *opened = nullptr;
        // The opened window is found as a visible top-level widget whose object name is the class
        // name given in the row.
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->objectName() == window && w->isVisible())
                opened = w;
        }
        QVERIFY(opened);
        if (option >= 0) {
            auto *chosen = opened->findChild<QRadioButton *>(QStringLiteral("Option1_%1").arg(option));
            QVERIFY(chosen->isChecked());
        }
    }

    void fromSupplierToStockReport()
    {
        auto *main = WindowRegistry::load<frmMain>();
        // Looks the action up anywhere under the main window, not inside any particular menu.
        auto run = [main](const char *item) { main->findChild<QAction *>(QLatin1String(item))->trigger(); };

        run("mnugys");
        frmGysAdd *add = WindowRegistry::find<frmGysAdd>();
        // A supplier whose name has an apostrophe, paying cash and owing nothing.
        Kit::type(add, {{"GYS_MC", "O'Neil"}, {"GYS_FKFS", "现金"}, {"GYS_WFJE", "0"}});
        Kit::click(add, QStringLiteral("command1"));
        // Saving the new supplier shows the supplier list, which is closed before the test goes
        // on.
        QVERIFY(WindowRegistry::isShown<frmGYS>());
        WindowRegistry::close<frmGYS>();

        run("mnuJHD");
        frmJHd *order = WindowRegistry::find<frmJHd>();
        Kit::type(order, {{"GYS_MC", "O'Neil"}});
        pick(order, 0, QStringLiteral("碗"));
        // One bowl at 2.5, changed to 4 bowls: a total of 10, with 6 paid.
        Kit::type(order, {{"num_0", "4"}, {"receivemoney", "6"}});
        const QString number = Kit::textOf(order, QStringLiteral("Sal_NO"));
        Kit::click(order, QStringLiteral("command1"));
        // The success message names the number that the order proposed when it opened.
        QCOMPARE(env->messages().last().text, QStringLiteral("销售单录入操作成功！\n进货单号：") + number);
        QVERIFY(!WindowRegistry::isOpen<frmJHd>());

        run("mnukcrep");
        QVERIFY(Kit::waitForWork(WindowRegistry::find<repKC>()));
        auto *report = WindowRegistry::find<repKC>()->findChild<QTreeWidget *>(QStringLiteral("ListView3"));
        // Row 1 of the stock report is 碗, after 茶杯, and its stock has risen from 0 to 4.
        QCOMPARE(report->topLevelItem(1)->text(1), QStringLiteral("碗"));
        QCOMPARE(report->topLevelItem(1)->text(4), QStringLiteral("4"));
        WindowRegistry::close<repKC>();

        run("mnugyslist");
        frmGYS *list = WindowRegistry::find<frmGYS>();
        QVERIFY(Kit::waitForWork(list));
        // The labels show sums over all suppliers. The unpaid sum is 100 + 0 + 4 = 104, where
        // O'Neil owes 10 − 6 = 4, and the purchases sum is 1000 + 0 + 10 = 1010.
        QCOMPARE(Kit::textOf(list, "Label3"), QStringLiteral("104"));
        QCOMPARE(Kit::textOf(list, "Label4"), QStringLiteral("1010"));

        run("mnulkmx");
        QVERIFY(Kit::waitForWork(WindowRegistry::find<repKC>()));
        report = WindowRegistry::find<repKC>()->findChild<QTreeWidget *>(QStringLiteral("ListView3"));
        // The incoming details hold only this purchase, with the supplier in column 2 and the
        // quantity 4 in column 5.
        QCOMPARE(report->topLevelItemCount(), 1);
        QCOMPARE(report->topLevelItem(0)->text(2), QStringLiteral("O'Neil"));
        QCOMPARE(report->topLevelItem(0)->text(5), QStringLiteral("4"));
    }
};

QTEST_MAIN(TestFrmJHd)
#include "tst_frmjhd.moc"
