// The supplier list and its two dialogs as an operator uses them: rights,
// totals, adding, editing and deleting, one row per outcome.

#include "stockfixture.h"

#include "stock/frmgys.h"
#include "stock/frmgysadd.h"
#include "stock/frmgysedit.h"
#include "stock/purchaseorder.h"

#include "shared/ui/imagebutton.h"
#include "shared/ui/twips.h"
#include "shared/ui/windowregistry.h"

#include "support/formdriver.h"
#include "support/messagerecorder.h"
#include "support/testenvironment.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

using namespace StockFixture;

namespace {

// Finds the list's table view by its object name. findChild returns nullptr if no such child
// exists.
QTableView *gridOf(frmGYS *list)
{
    return list->findChild<QTableView *>(QStringLiteral("DataGrid1"));
}

// Makes the given row current, using column 1 because column 0 is hidden. The edit command works
// on the current row.
void selectRow(frmGYS *list, int row)
{
    QTableView *grid = gridOf(list);
    grid->setCurrentIndex(grid->model()->index(row, 1));
}

// Collects the display text of every row in one model column, in model order, after any load the
// caller has waited for.
QStringList column(frmGYS *list, int column)
{
    QStringList out;
    QAbstractItemModel *model = gridOf(list)->model();
    for (int r = 0; r < model->rowCount(); ++r)
        out << model->index(r, column).data().toString();
    return out;
}

// The three total labels, in the order unpaid, purchases and quantity.
QStringList totalsOf(frmGYS *list)
{
    return {Kit::textOf(list, "Label3"), Kit::textOf(list, "Label4"), Kit::textOf(list, "Label5")};
}

} // namespace

class TestSupplierWindows : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    Db::Connection db;

    // Logs in again with exactly the listed right names, replacing the previous login.
    void login(const QStringList &rights)
    {
        env->loginAs(QStringLiteral("anna"), TestEnvironment::rights(QStringLiteral("1"), rights));
    }

private slots:
    void init()
    {
        env = std::make_unique<TestEnvironment>();
        db = env->useLocalDatabase();
        // Both edit and delete rights by default, so every test except rights can use every
        // command.
        login({"e_conn", "d_conn"});
    }
    void cleanup()
    {
        db = Db::Connection();
        env.reset();
    }

    // Rows written straight to the database appear only after DataGridFresh reloads the list.
    // waitForWork waits for that load to finish before anything is read.
    void listShowsSuppliersAndTotals()
    {
        frmGYS *empty = WindowRegistry::open<frmGYS>();
        QVERIFY(Kit::waitForWork(empty));
        QCOMPARE(empty->windowTitle(), QStringLiteral("供应商管理"));
        QCOMPARE(totalsOf(empty), (QStringList{"0", "0", "0"}));
        QCOMPARE(Kit::textOf(empty, "Label1"), QStringLiteral("总计："));

        addSupplier(db, QStringLiteral("甲"), QStringLiteral("月结"), 100.25, 1000, 30000);
        addSupplier(db, QStringLiteral("乙"), QStringLiteral("现金"), QVariant(), 0.5, 30000);
        const qint64 blank = addSupplier(db, QStringLiteral("丙"), QString(), 1, QVariant(), QVariant());
        empty->DataGridFresh();
        QVERIFY(Kit::waitForWork(empty));
        frmGYS *list = empty;
        QTableView *grid = gridOf(list);
        // The id column stays hidden, so headings are read from column 1 onward.
        QVERIFY(grid->isColumnHidden(0));
        QStringList headings;
        for (int c = 1; c < grid->model()->columnCount(); ++c)
            headings << grid->model()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(headings, (QStringList{"供应商", "电话", "付款方式", "欠瓶", "未付金额", "累计进货", "总数量", "地址", "经营范围"}));
        // Widths are defined in twips and converted to pixels by Twips::px.
        QCOMPARE(grid->columnWidth(1), Twips::px(1500));
        QCOMPARE(grid->columnWidth(5), Twips::px(800));
        QCOMPARE(column(list, 1), (QStringList{"甲", "乙", "丙"}));
        // A null unpaid amount shows as an empty cell, not as "0".
        QCOMPARE(column(list, 5), (QStringList{"100.25", "", "1"}));
        // Sums past 16 bits, empty values adding nothing.
        QCOMPARE(totalsOf(list), (QStringList{"101.25", "1000.5", "60000"}));

        // An order adds to the empty totals; the list shows them when refreshed.
        PurchaseEntry order;
        order.supplier = QStringLiteral("丙");
        order.date = QStringLiteral("2024-3-5");
        order.total = QStringLiteral("20");
        order.paid = QStringLiteral("0");
        order.lines = {{QStringLiteral("杯"), {}, QStringLiteral("10"), QStringLiteral("2"), QStringLiteral("20")}};
        QCOMPARE(PurchaseOrder::save(db, order).outcome, PurchaseOrder::Outcome::Saved);
        // Saving the order does not touch the window: the labels change only on the next refresh.
        QCOMPARE(totalsOf(list), (QStringList{"101.25", "1000.5", "60000"}));
        list->DataGridFresh();
        QVERIFY(Kit::waitForWork(list));
        QCOMPARE(column(list, 6).at(2), QStringLiteral("20"));
        QCOMPARE(column(list, 7).at(2), QStringLiteral("2"));
        // After the refresh the supplier shows purchases 20 and quantity 2. The totals become
        // 1000.5 + 20 and 60000 + 2.
        QCOMPARE(totalsOf(list), (QStringList{"101.25", "1020.5", "60002"}));
        // The supplier's unpaid amount stays 1 after the unpaid order is saved.
        QCOMPARE(value(db, QStringLiteral("select GYS_WFJE from GYS where GYS_ID = ?"), {blank}).toDouble(), 1.0);
    }

    void rights_data()
    {
        QTest::addColumn<QStringList>("granted");
        QTest::addColumn<bool>("mayEdit");
        QTest::addColumn<bool>("mayDelete");
        QTest::newRow("neither") << QStringList{} << false << false;
        QTest::newRow("edit") << QStringList{"e_conn"} << true << false;
        QTest::newRow("delete") << QStringList{"d_conn"} << false << true;
        QTest::newRow("both") << QStringList{"e_conn", "d_conn"} << true << true;
    }
    // The add button is always enabled, while edit and delete follow e_conn and d_conn. The row
    // also checks that double-click and a direct deleteSupplier call enforce the same rights as
    // the buttons.
    void rights()
    {
        QFETCH(QStringList, granted);
        QFETCH(bool, mayEdit);
        QFETCH(bool, mayDelete);
        login(granted);
        addSupplier(db, QStringLiteral("甲"));
        frmGYS *list = WindowRegistry::open<frmGYS>();
        QVERIFY(Kit::waitForWork(list));
        QCOMPARE(list->findChild<ImageButton *>(QStringLiteral("command1"))->isEnabled(), true);
        QCOMPARE(list->findChild<ImageButton *>(QStringLiteral("command2"))->isEnabled(), mayEdit);
        QCOMPARE(list->findChild<ImageButton *>(QStringLiteral("command3"))->isEnabled(), mayDelete);

        // A double-click asks for the same right as the edit button.
        emit gridOf(list)->doubleClicked(gridOf(list)->model()->index(0, 1));
        QCOMPARE(WindowRegistry::isShown<frmGysEdit>(), mayEdit);
        // Closes any editor the double-click opened, so the delete step starts without one.
        WindowRegistry::close<frmGysEdit>();

        // The delete command itself refuses without the right.
        list->deleteSupplier();
        // With the right, the confirmation is asked and the row is deleted with the recorder's
        // default answer. The grid is empty once the reload finishes.
        if (mayDelete) {
            QCOMPARE(env->messages().last().text, QStringLiteral("真要删除当前记录吗？"));
            QCOMPARE(count(db, QStringLiteral("GYS")), 0);
            QVERIFY(Kit::waitForWork(list));
            QCOMPARE(gridOf(list)->model()->rowCount(), 0);
        } else {
            // Without the right, a single critical box refuses the delete before any confirmation
            // is asked, and the row remains.
            const Messages::Box box = env->messages().last();
            QCOMPARE(box.text, QStringLiteral("您无权删除供应商资料"));
            QCOMPARE(box.title, QStringLiteral("供应商资料"));
            QCOMPARE(box.icon, Messages::Icon::Critical);
            QCOMPARE(env->messages().shown().size(), 1);
            QCOMPARE(count(db, QStringLiteral("GYS")), 1);
        }
    }

    void deleteAsks_data()
    {
        QTest::addColumn<bool>("withRow");
        QTest::addColumn<Messages::Answer>("answer");
        QTest::addColumn<QStringList>("said");
        QTest::addColumn<int>("left");
        QTest::newRow("No keeps the row") << true << Messages::Answer::No << QStringList{"真要删除当前记录吗？"} << 1;
        QTest::newRow("an empty list") << false << Messages::Answer::Yes
                                       << QStringList{"真要删除当前记录吗？", "记录不存在，可能已经被删除"} << 0;
    }
    // answerNext sets the reply to the next question. Answering No leaves the row after only the
    // question. On an empty list, Yes leads to a second message saying the record does not exist,
    // and nothing is deleted.
    void deleteAsks()
    {
        QFETCH(bool, withRow);
        QFETCH(Messages::Answer, answer);
        QFETCH(QStringList, said);
        QFETCH(int, left);
        if (withRow)
            addSupplier(db, QStringLiteral("甲"));
        frmGYS *list = WindowRegistry::open<frmGYS>();
        QVERIFY(Kit::waitForWork(list));
        env->messages().answerNext(answer);
        Kit::click(list, QStringLiteral("command3"));
        QCOMPARE(env->messages().texts(), said);
        QCOMPARE(count(db, QStringLiteral("GYS")), left);
    }

    void addSaves_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("refuseWrites");
        QTest::addColumn<QString>("unpaid");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("said");
        QTest::addColumn<bool>("closed");
        QTest::newRow("saved") << " 甲 乙 " << false << "\uFF10" << "30000" << "供应商资料已保存" << true;
        QTest::newRow("no name") << "   " << false << "0" << "30000" << "供应商名称不能为空" << false;
        QTest::newRow("refused write") << "甲" << true << "0" << "30000" << "保存失败：数据库拒绝写入" << false;
        // A quantity of 10^16 has more digits than the 15 the quantity column keeps.
        QTest::newRow("a quantity its column cannot keep") << "甲" << false << "0" << "10000000000000000"
                                                            << "总数量超出范围（-999999999999999 至 999999999999999）" << false;
        // A total that is no number is refused, naming it: never stored as 0.
        QTest::newRow("an unpaid amount that is no number") << "甲" << false << "abc" << "30000" << "期初未付款不是数值"
                                                             << false;
        QTest::newRow("an emptied quantity") << "甲" << false << "0" << "" << "总数量不能为空" << false;
    }
    void addSaves()
    {
        QFETCH(QString, name);
        QFETCH(bool, refuseWrites);
        QFETCH(QString, unpaid);
        QFETCH(QString, quantity);
        QFETCH(QString, said);
        QFETCH(bool, closed);
        // An insert trigger that aborts makes the database refuse the add, so the save reports the
        // refusal.
        if (refuseWrites)
            QVERIFY(Db::run(db, {QStringLiteral("create trigger GYS_no_add before insert on GYS"
                                                " begin select raise(abort, 'refused'); end"), {}}));
        frmGysAdd *dialog = WindowRegistry::open<frmGysAdd>();
        QCOMPARE(dialog->windowTitle(), QStringLiteral("增加供应商"));
        // The payment box offers two entries and starts blank. All three total boxes start at "0".
        // Box names are matched exactly as written, letter case included.
        QCOMPARE(Kit::items(dialog, "GYS_FKFS"), (QStringList{"现金", "月结"}));
        QCOMPARE(Kit::textOf(dialog, "GYS_FKFS"), QString());
        for (const char *zero : {"GYS_WFJE", "gys_ZJE", "Gys_ZSL"})
            QCOMPARE(Kit::textOf(dialog, zero), QStringLiteral("0"));
        // The payment typed is not one of the offered entries, yet it is stored as typed.
        Kit::type(dialog, {{"GYS_MC", name}, {"GYS_FKFS", "支票"}, {"GYS_WFJE", unpaid}, {"gys_ZJE", "30000"},
                           {"Gys_ZSL", quantity}, {"GYS_BZ", "杯碗"}});
        Kit::click(dialog, QStringLiteral("command1"));

        QVERIFY2(env->messages().last().text.startsWith(said), qPrintable(env->messages().last().text));
        // On success the dialog closes, one row is stored and the list is shown. On any refusal
        // the dialog stays open, nothing is stored, and the typed name is kept untrimmed so it can
        // be corrected.
        QCOMPARE(WindowRegistry::isOpen<frmGysAdd>(), !closed);
        QCOMPARE(count(db, QStringLiteral("GYS")), closed ? 1 : 0);
        QCOMPARE(WindowRegistry::isShown<frmGYS>(), closed);
        if (!closed) {
            QCOMPARE(Kit::textOf(dialog, "GYS_MC"), name);
            return;
        }
        QCOMPARE(value(db, QStringLiteral("select GYS_MC from GYS")).toString(), QStringLiteral("甲 乙"));
        QCOMPARE(value(db, QStringLiteral("select GYS_FKFS from GYS")).toString(), QStringLiteral("支票"));
        QCOMPARE(value(db, QStringLiteral("select GYS_WFJE from GYS")).toDouble(), 0.0);
        frmGYS *list = WindowRegistry::find<frmGYS>();
        QVERIFY(Kit::waitForWork(list));
        QCOMPARE(column(list, 1), QStringList{"甲 乙"});
        // The new row's unpaid 0, purchases 30000 and quantity 30000 are the whole totals.
        QCOMPARE(totalsOf(list), (QStringList{"0", "30000", "30000"}));
    }

    // The editor loads the current row, not the first one. The loaded id and fields identify the
    // second supplier.
    void editLoadsTheCurrentRowAndKeepsIt()
    {
        addSupplier(db, QStringLiteral("甲"));
        const qint64 second = addSupplier(db, QStringLiteral("乙"), QStringLiteral("现金"), QVariant(), 7, 8);
        frmGYS *list = WindowRegistry::open<frmGYS>();
        QVERIFY(Kit::waitForWork(list));
        selectRow(list, 1);
        Kit::click(list, QStringLiteral("command2"));
        frmGysEdit *editor = WindowRegistry::find<frmGysEdit>();
        QVERIFY(editor && editor->isVisible());
        QCOMPARE(editor->windowTitle(), QStringLiteral("修改供应商资料"));
        QCOMPARE(Kit::textOf(editor, "GYS_ID"), QString::number(second));
        QCOMPARE(Kit::textOf(editor, "GYS_MC"), QStringLiteral("乙"));
        QCOMPARE(Kit::textOf(editor, "GYS_FKFS"), QStringLiteral("现金"));
        // A total without a value keeps the box's "0".
        QCOMPARE(Kit::textOf(editor, "GYS_WFJE"), QStringLiteral("0"));
        QCOMPARE(Kit::textOf(editor, "gys_ZJE"), QStringLiteral("7"));

        // Another row and edit again: the open editor keeps its supplier.
        selectRow(list, 0);
        Kit::click(list, QStringLiteral("command2"));
        QCOMPARE(WindowRegistry::find<frmGysEdit>(), editor);
        QCOMPARE(Kit::textOf(editor, "GYS_MC"), QStringLiteral("乙"));

        // A total that is no number is refused, naming it; the stored one stays.
        Kit::type(editor, {{"GYS_MC", " 乙二 "}, {"Gys_ZSL", "x"}});
        // A failed save neither closes the editor nor changes the list, so the operator can
        // correct the box and save again.
        QCOMPARE(editor->save(), frmGysEdit::SaveOutcome::Stopped);
        QCOMPARE(env->messages().last().text, QStringLiteral("总数量不是数值"));
        QCOMPARE(column(list, 1), (QStringList{"甲", "乙"}));
        // The full-width digit eight is accepted as 8. The save closes the editor, and the list
        // reloads with the trimmed name.
        Kit::type(editor, {{"Gys_ZSL", "\uFF18"}});
        QCOMPARE(editor->save(), frmGysEdit::SaveOutcome::Saved);
        QCOMPARE(env->messages().last().text, QStringLiteral("供应商资料已保存"));
        QVERIFY(!WindowRegistry::isOpen<frmGysEdit>());
        QVERIFY(Kit::waitForWork(list));
        QCOMPARE(column(list, 1), (QStringList{"甲", "乙二"}));
        QCOMPARE(column(list, 7), (QStringList{"50", "8"}));
    }

    // A total the operator leaves alone is neither checked nor written: one
    // stored past its range never blocks the save, and one that an order on
    // another workstation moved meanwhile stays as the order left it.
    void editWritesOnlyTheTotalsTyped_data()
    {
        // stored is GYS_ZJE before the editor opens. movedMeanwhile is added to it after loading.
        // after is the GYS_ZJE expected once save returns.
        QTest::addColumn<QVariant>("stored");     // GYS_ZJE
        QTest::addColumn<double>("movedMeanwhile");
        QTest::addColumn<QString>("typed");       // into gys_ZJE; "": left as loaded
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<double>("after");
        // 1e12 is beyond the accepted range, but it is never typed, so the save goes through and
        // the value stays.
        QTest::newRow("purchases past their range, left alone") << QVariant(1e12) << 0.0 << "" << "" << 1e12;
        // The save does not write back the 1000 it loaded, so the 30 added meanwhile survives as
        // 1030.
        QTest::newRow("purchases moved by an order meanwhile") << QVariant(1000) << 30.0 << "" << "" << 1030.0;
        // Typing a value out of range stops the save, and neither the stored 1e12 nor the address
        // changes.
        QTest::newRow("purchases past their range, typed") << QVariant(1e12) << 0.0 << "1000000000001"
                                                           << "累计金额超出范围（-99999999999.9999 至 99999999999.9999）"
                                                           << 1e12;
        // A typed value replaces the stored one, including the 30 added meanwhile.
        QTest::newRow("purchases typed") << QVariant(1000) << 30.0 << "2000" << "" << 2000.0;
        // Five decimals would be kept as another amount: refused, the stored one stays.
        QTest::newRow("purchases of five decimals") << QVariant(5) << 0.0 << "0.00005" << "累计金额最多 4 位小数" << 5.0;
        // Full-width digits one, two and three are read as 123.
        QTest::newRow("purchases in full-width digits") << QVariant(5) << 0.0 << "\uFF11\uFF12\uFF13" << "" << 123.0;
    }
    void editWritesOnlyTheTotalsTyped()
    {
        QFETCH(QVariant, stored);
        QFETCH(double, movedMeanwhile);
        QFETCH(QString, typed);
        QFETCH(QString, refusal);
        QFETCH(double, after);
        const qint64 id = addSupplier(db, QStringLiteral("甲"), QStringLiteral("月结"), 100, stored, 50);
        frmGYS *list = WindowRegistry::open<frmGYS>();
        QVERIFY(Kit::waitForWork(list));
        Kit::click(list, QStringLiteral("command2"));
        frmGysEdit *editor = WindowRegistry::find<frmGysEdit>();
        QVERIFY(editor);
        // Changes the stored purchases after the editor has loaded them, as a concurrent order
        // would. A move of 0.0 leaves the value as it was.
        QVERIFY(Db::run(db, {QStringLiteral("update GYS set GYS_ZJE = GYS_ZJE + ? where GYS_ID = ?"), {movedMeanwhile, id}}));
        // The address is always typed, so that GYS_DZ shows whether the save wrote anything at
        // all.
        Kit::type(editor, {{"GYS_DZ", "宁波"}});
        if (!typed.isEmpty())
            Kit::type(editor, {{"gys_ZJE", typed}});
        const frmGysEdit::SaveOutcome outcome = editor->save();
        QCOMPARE(value(db, QStringLiteral("select GYS_ZJE from GYS")).toDouble(), after);
        if (!refusal.isEmpty()) {
            QCOMPARE(outcome, frmGysEdit::SaveOutcome::Stopped);
            QCOMPARE(env->messages().texts(), QStringList{refusal});
            QCOMPARE(value(db, QStringLiteral("select GYS_DZ from GYS")).toString(), QString());
            return;
        }
        QCOMPARE(outcome, frmGysEdit::SaveOutcome::Saved);
        QCOMPARE(env->messages().texts(), QStringList{QStringLiteral("供应商资料已保存")});
        QCOMPARE(value(db, QStringLiteral("select GYS_DZ from GYS")).toString(), QStringLiteral("宁波"));
        // The quantity is never typed and keeps the 50 it was stored with.
        QCOMPARE(value(db, QStringLiteral("select GYS_ZSL from GYS")).toDouble(), 50.0);
    }

    void editOfAGoneSupplier_data()
    {
        QTest::addColumn<bool>("goneBeforeLoad");
        QTest::newRow("gone before the editor opens") << true;
        QTest::newRow("gone before the save") << false;
    }
    // Either the supplier vanishes before the edit command, so no editor opens, or it vanishes
    // after loading, so the save stops. Both give the same message, and the save must not recreate
    // the row.
    void editOfAGoneSupplier()
    {
        QFETCH(bool, goneBeforeLoad);
        const qint64 id = addSupplier(db, QStringLiteral("甲"));
        frmGYS *list = WindowRegistry::open<frmGYS>();
        QVERIFY(Kit::waitForWork(list));
        // Deletes the row directly, behind the window's back.
        auto remove = [&] { QVERIFY(Db::run(db, {QStringLiteral("delete from GYS where GYS_ID = ?"), {id}})); };
        if (goneBeforeLoad) {
            remove();
            Kit::click(list, QStringLiteral("command2"));
            QCOMPARE(env->messages().texts(), QStringList{"记录不存在，请刷新列表"});
            QVERIFY(!WindowRegistry::isOpen<frmGysEdit>());
            return;
        }
        Kit::click(list, QStringLiteral("command2"));
        frmGysEdit *editor = WindowRegistry::find<frmGysEdit>();
        QVERIFY(editor);
        remove();
        Kit::type(editor, {{"GYS_MC", "乙"}});
        QCOMPARE(editor->save(), frmGysEdit::SaveOutcome::Stopped);
        QCOMPARE(env->messages().texts(), QStringList{"记录不存在，请刷新列表"});
        QCOMPARE(count(db, QStringLiteral("GYS")), 0);
        // The stopped save also refreshes the list, which then shows no rows.
        QVERIFY(Kit::waitForWork(list));
        QCOMPARE(gridOf(list)->model()->rowCount(), 0);
    }

    // With an empty list there is no current row, so openCurrent only shows the message and opens
    // nothing.
    void editWithoutRowsSaysSo()
    {
        QVERIFY(Kit::waitForWork(WindowRegistry::open<frmGYS>()));
        frmGysEdit::openCurrent();
        QCOMPARE(env->messages().texts(), QStringList{"记录不存在，请刷新列表"});
        QVERIFY(!WindowRegistry::isOpen<frmGysEdit>());
    }
};

// Builds the main function with the application object the widgets under test need.
QTEST_MAIN(TestSupplierWindows)
#include "tst_supplierwindows.moc"
