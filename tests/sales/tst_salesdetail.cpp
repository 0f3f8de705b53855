// The consumption editor as an operator uses it: how it opens on a stored
// consumption, recomputes its totals, picks products, saves (one row per
// outcome) and prints, and where it is opened from.

#include "pdfreceipts.h"
#include "salefixture.h"

#include "mainwindow/frmmain.h"
#include "members/frmcustdetail.h"
#include "openers.h"
#include "sales/productmgr.h"
#include "sales/receipt.h"
#include "sales/salesdetail.h"

#include "shared/data/state/appstate.h"
#include "shared/data/values/clock.h"
#include "shared/data/state/notifier.h"
#include "shared/ui/twips.h"
#include "shared/ui/windowregistry.h"

#include "support/formdriver.h"
#include "support/messagerecorder.h"
#include "support/testenvironment.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

using namespace SaleFixture;

namespace {

// The pinned clock's moment. The receipt prints it as the time of consumption. The editor shows
// the stored sale's own date, 31 May, so that date comes from the record and not from this clock.
const QDateTime moment(QDate(2026, 6, 2), QTime(15, 4, 5));

// Takes a plain C string so the many checks below can pass literal widget names without wrapping
// each in QStringLiteral.
QString textOf(QWidget *w, const char *name)
{
    return Kit::textOf(w, QLatin1String(name));
}

// The current record must be set, with the Sale kind, before the opener runs, because the opener
// reads it. Returns whatever SalesDetail the registry holds afterwards, so callers check it for
// null.
SalesDetail *openOn(qint64 sale)
{
    appState().CurrentRecordId = {RecordKind::Sale, qint32(sale)};
    Openers::run(QStringLiteral("SalesDetail"));
    return WindowRegistry::find<SalesDetail>();
}

// Reads every row of SalesMX as "name quantity", ordered by id so lines compare in the order they
// were written. The rows are not filtered by sale, so this fits tests where only one sale has
// lines.
QStringList storedLines(Db::Connection db)
{
    Db::Query q(db);
    q.exec({QStringLiteral("select productname, num from SalesMX order by id"), {}});
    QStringList out;
    while (q.next())
        out << q.value(0).toString() + QLatin1Char(' ') + q.value(1).toString();
    return out;
}

} // namespace

// Each test gets a fresh environment, pinned clock, receipt capture, database and stored sale from
// init, and all of them are dropped in cleanup.
class TestSalesDetail : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    // Holds the clock at moment for as long as it lives, so saves and receipts stamp the same time
    // in every test.
    std::unique_ptr<Clock::Pinned> pinned;
    // Captures the receipts the editor prints, under the environment's home, so tests can read
    // their text, font sizes and PDF files.
    std::unique_ptr<PdfReceipts> receipts;
    Db::Connection db;
    qint64 member = 0;
    qint64 sale = 0;

    // Three coffees and two teas, saved at 85 %; the member type's rate is
    // 90 % now.
    qint64 saveASale(qint64 buyer)
    {
        // Starts from the fixture's three-coffee entry and keeps its first line.
        SaleEntry e = threeCoffees(buyer);
        // The tea line gives 8 and 6 as its two prices, 2 as quantity and 1 point per unit. Those
        // values give the 16, 12 and 2 in the totals the editor shows. The trailing empty line is
        // the blank row an operator leaves.
        e.lines = {e.lines.at(0),
                   {QStringLiteral("茶"), {}, QStringLiteral("8"), QStringLiteral("6"), QStringLiteral("2"), QStringLiteral("1")},
                   {}};
        // Saved under the operator name at the pinned moment. Only the new sale's id is kept.
        return SaleRecord::save(db, e, QStringLiteral("O'Neil"), moment).saleId;
    }

private slots:
    // The order matters. receipts needs env's home, the sale must be saved while the member type's
    // rate is still 85 %, and only then is the rate raised to 90 %. That way the editor's
    // recomputation visibly differs from what was stored. The DriveInfo row supplies the receipt
    // header, footer and font size that save checks.
    void init()
    {
        env = std::make_unique<TestEnvironment>();
        pinned = std::make_unique<Clock::Pinned>(moment);
        receipts = std::make_unique<PdfReceipts>(env->home());
        db = env->useLocalDatabase();
        env->loginAs(QStringLiteral("anna"), TestEnvironment::rights(QStringLiteral("1"), {}, true));
        shop(db);
        addProduct(db, QStringLiteral("茶"), 8, 6, 1, 20);
        QVERIFY(Db::run(db, {QStringLiteral("update product set description = '大杯' where product = '咖啡'"), {}}));
        member = addMember(db, QStringLiteral("储值卡"), 100, 10, 100);
        sale = saveASale(member);
        QVERIFY(sale > 0);
        QVERIFY(Db::run(db, {QStringLiteral("update client_type set zkrate = 90"), {}}));
        QVERIFY(Db::run(db, {QStringLiteral("update DriveInfo set KH_name = '澄岚咖啡', des1 = '谢谢惠顾', Prtfontsize = '10'"), {}}));
    }
    // Torn down in reverse dependency order: receipts before the environment whose home it uses,
    // and the connection handle released before the environment is destroyed. The clock is
    // unpinned last.
    void cleanup()
    {
        receipts.reset();
        db = Db::Connection();
        env.reset();
        pinned.reset();
    }

    void opensOnTheStoredRecord()
    {
        SalesDetail *dialog = openOn(sale);
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(dialog->windowTitle(), QStringLiteral("修改消费记录"));
        // The expected size is given in twips and converted, so the check holds at any screen
        // resolution.
        QCOMPARE(dialog->size(), Twips::innerSize(7350, 8850));
        // The save button must lie fully inside the dialog, not clipped below its bottom edge.
        QVERIFY(dialog->findChild<QWidget *>(QStringLiteral("command1"))->geometry().bottom() < dialog->height());
        QCOMPARE(dialog->recordId(), sale);
        QVERIFY(dialog->findChild<QToolButton *>(QStringLiteral("command4")));
        QVERIFY(!dialog->findChild<QWidget *>(QStringLiteral("Command5")));
        // The receipt box starts unticked, so a plain save prints nothing unless the operator
        // ticks it.
        QVERIFY(!dialog->findChild<QCheckBox *>(QStringLiteral("ckflag"))->isChecked());
        QVERIFY(dialog->findChild<QCheckBox *>(QStringLiteral("GK"))->isChecked());

        QCOMPARE(dialog->findChild<QDateEdit *>(QStringLiteral("Sal_date"))->date(), QDate(2026, 5, 31));
        const QMap<QString, QString> shown = {
            {"Sal_NO", "XF260531-0005"}, {"KH_ID", QString::number(member)}, {"CustName", "A001"},
            {"sales_connect", "张三"}, {"LB_ZKR", "90"}, {"LB_YE", "74"}, {"Text2", "0"}, {"HtContent", "少糖"},
            {"field2", "外带"},
            // The stored lines, with the catalogue's model, and one empty line.
            {"product_0", "咖啡"}, {"description_0", "大杯"}, {"Price_0", "12"}, {"Yfprice_0", "10"}, {"num_0", "3"},
            {"TotalSM_0", "5"}, {"product_1", "茶"}, {"num_1", "2"}, {"product_2", ""}, {"num_2", ""},
            // The totals recomputed at today's 90 %: 36 + 16, 30 + 12, 42 x 90 %, 15 + 2 points.
            {"totalMx", "52"}, {"receivemoney", "42"}, {"Text1", "37.8"}, {"field1", "17"},
        };
        for (auto it = shown.begin(); it != shown.end(); ++it)
            QCOMPARE(Kit::textOf(dialog, it.key()), it.value());
        // Two stored lines plus one empty line make three rows. No fourth is created until the
        // empty one is filled.
        QVERIFY(!dialog->findChild<QLineEdit *>(QStringLiteral("product_3")));
        auto top = [dialog](const QString &name) { return dialog->findChild<QWidget *>(name)->y(); };
        // Rows are laid out at a fixed step from 480 twips. Pick buttons step 290 and boxes step
        // 285, so row 2 puts its button at 1060 and its quantity box at 1050 twips.
        for (int i = 0; i <= 2; ++i) {
            QCOMPARE(top(QStringLiteral("Command3_%1").arg(i)), Twips::px(480 + 290 * i));
            QCOMPARE(top(QStringLiteral("num_%1").arg(i)), Twips::px(480 + 285 * i));
        }
        auto *product = dialog->findChild<QLineEdit *>(QStringLiteral("product_0"));
        // The first product box is 1510 by 285 twips at (280, 480).
        QCOMPARE(product->geometry(), QRect(Twips::px(280), Twips::px(480), Twips::px(1510), Twips::px(285)));
        QCOMPARE(dialog->findChild<QGroupBox *>(QStringLiteral("Frame3"))->y(), Twips::px(4560));

        // Typing over the market total is undone at once.
        Kit::type(dialog, {{"totalMx", "100"}});
        // The market total is derived, so anything typed there is replaced by the recomputed 52.
        QCOMPARE(textOf(dialog, "totalMx"), QStringLiteral("52"));

        // A product picked into the empty line adds a line below it.
        Kit::click(dialog, QStringLiteral("Command3_2"));
        QCOMPARE(appState().ProductPickTarget.data(), dialog);
        productmgr *list = WindowRegistry::find<productmgr>();
        QVERIFY(list);
        auto *grid = list->findChild<QTableView *>(QStringLiteral("DataGrid1"));
        // Selects the tea row by its name in column 1. If several rows matched, the last one would
        // stay selected.
        for (int row = 0; row < grid->model()->rowCount(); ++row) {
            if (grid->model()->index(row, 1).data().toString() == QStringLiteral("茶"))
                grid->setCurrentIndex(grid->model()->index(row, 1));
        }
        // Confirming in the list fills the target row: quantity 1, and a new empty row appears
        // below.
        Kit::click(list, QStringLiteral("command2"));
        QCOMPARE(textOf(dialog, "product_2"), QStringLiteral("茶"));
        QCOMPARE(textOf(dialog, "num_2"), QStringLiteral("1"));
        QVERIFY(dialog->findChild<QLineEdit *>(QStringLiteral("product_3")));
        // The market total grows by one tea at 8, from 52 to 60.
        QCOMPARE(textOf(dialog, "totalMx"), QStringLiteral("60"));
    }

    // Points the editor computes (points x quantity) are stored as computed,
    // never refused; it books nothing on the member, so it says no charge.
    void computedPointsAreStoredAsComputed()
    {
        // The member's balance and points are read before opening, to show afterwards that the
        // save left them alone.
        const QSqlRecord before = row(db, QStringLiteral("select HY_YE, HY_JF from company where HY_ID = ?"), {member});
        QPointer<SalesDetail> dialog = openOn(sale);
        QVERIFY(!dialog->findChild<QLabel *>(QStringLiteral("LB_KK")));
        // A fractional quantity is accepted. Points become 3 x 5 + 2.5 x 1 = 17.5.
        Kit::type(dialog, {{"num_1", "2.5"}});
        QCOMPARE(textOf(dialog, "field1"), QStringLiteral("17.5"));
        // The save writes the points field exactly as the editor computed it, with no rounding and
        // no refusal.
        Kit::click(dialog, QStringLiteral("command1"));
        QCOMPARE(env->messages().texts(), QStringList{QStringLiteral("销售记录修改操作成功！")});
        QCOMPARE(value(db, QStringLiteral("select field1 from sales where Sal_ID = ?"), {sale}).toDouble(), 17.5);
        const QSqlRecord after = row(db, QStringLiteral("select HY_YE, HY_JF from company where HY_ID = ?"), {member});
        QCOMPARE(after.value(0).toDouble(), before.value(0).toDouble());
        QCOMPARE(after.value(1).toDouble(), before.value(1).toDouble());
    }

    void aRecordWithoutLines()
    {
        // Every line of the sale is removed, so the editor loads a header with nothing to list.
        QVERIFY(Db::run(db, {QStringLiteral("delete from SalesMX"), {}}));
        SalesDetail *dialog = openOn(sale);
        QCOMPARE(textOf(dialog, "product_0"), QString());
        QCOMPARE(textOf(dialog, "product_1"), QString());
        // With no stored lines the editor shows two empty rows, not three.
        QVERIFY(!dialog->findChild<QLineEdit *>(QStringLiteral("product_2")));
        // Nothing is left to sum, so the market total is 0. The other three boxes do not match a
        // recomputation at 90 %: 25.5 is 30 x 85 %, the rate the sale was saved at.
        QCOMPARE(textOf(dialog, "totalMx"), QStringLiteral("0"));
        QCOMPARE(textOf(dialog, "receivemoney"), QStringLiteral("30"));
        QCOMPARE(textOf(dialog, "Text1"), QStringLiteral("25.5"));
        QCOMPARE(textOf(dialog, "field1"), QStringLiteral("15"));
    }

    void opensOnlyOnASaleAndKeepsItsRecord()
    {
        // A Member record with the sale's id makes the opener report success, yet no editor opens.
        appState().CurrentRecordId = {RecordKind::Member, qint32(sale)};
        QVERIFY(Openers::run(QStringLiteral("SalesDetail")));
        QVERIFY(!WindowRegistry::isOpen<SalesDetail>());

        // A second sale for the same member, so there is another record the editor could wrongly
        // switch to.
        const qint64 second = saveASale(member);
        const QString secondNumber = value(db, QStringLiteral("select Sal_NO from sales where Sal_ID = ?"), {second}).toString();
        QCOMPARE(secondNumber, QStringLiteral("XF260531-0006")); // the counter's next, after the first sale's
        // Asking for a second record while the editor is open returns the same window, still on
        // the first sale.
        SalesDetail *dialog = openOn(sale);
        // Another record from the list brings the open editor forward unchanged.
        QCOMPARE(openOn(second), dialog);
        QCOMPARE(dialog->recordId(), sale);

        // The member's detail, opened from the editor, changes nothing of it.
        QList<Opener> standIns{{QStringLiteral("frmCustDetail"), [] {}}};
        Openers::install(standIns + ProgramOpeners::all());
        // Double-clicking the member box makes the member the current record.
        QTest::mouseDClick(dialog->findChild<QLineEdit *>(QStringLiteral("CustName")), Qt::LeftButton);
        QCOMPARE(appState().CurrentRecordId.idOf(RecordKind::Member), qint32(member));
        // The save after that still goes to the sale the editor was opened on. The second sale's
        // number is untouched.
        Kit::type(dialog, {{"Sal_NO", "XF-EDITED"}});
        QCOMPARE(dialog->save(), SalesDetail::SaveOutcome::Saved);
        QCOMPARE(value(db, QStringLiteral("select Sal_NO from sales where Sal_ID = ?"), {sale}).toString(),
                 QStringLiteral("XF-EDITED"));
        QCOMPARE(value(db, QStringLiteral("select Sal_NO from sales where Sal_ID = ?"), {second}).toString(), secondNumber);
    }

    // One row per save outcome. The first two write, the other three write nothing.
    void save_data()
    {
        QTest::addColumn<QString>("outcome");
        QTest::newRow("saved with its receipt") << "printed";
        QTest::newRow("saved, no receipt asked") << "saved";
        QTest::newRow("no member") << "nomember";
        QTest::newRow("deleted meanwhile") << "gone";
        QTest::newRow("the database refuses") << "failed";
    }
    void save()
    {
        QFETCH(QString, outcome);
        // Balance and stock are snapshotted across all members and products, to show that no
        // outcome books anything.
        const QVariant balance = value(db, QStringLiteral("select HY_YE from company"));
        const QVariant stock = value(db, QStringLiteral("select group_concat(kcl) from product"));
        QPointer<SalesDetail> dialog = openOn(sale);
        // The quantity, the note and the receipt tick are changed on every row; the tick is set
        // only where a receipt is expected.
        Kit::type(dialog, {{"num_1", "5"}, {"HtContent", "改为外带"}, {"ckflag", outcome == QLatin1String("printed")}});
        if (outcome == QLatin1String("nomember"))
            Kit::type(dialog, {{"KH_ID", ""}});
        if (outcome == QLatin1String("gone"))
            QVERIFY(Db::run(db, {QStringLiteral("delete from sales"), {}}));
        if (outcome == QLatin1String("failed"))
            QVERIFY(Db::run(db, {QStringLiteral("create trigger refuse before insert on SalesMX"
                                                " begin select raise(abort, 'disk is full'); end"),
                                 {}}));
        // Counts the list refreshes the editor asks for. Only successful saves request one.
        QSignalSpy lists(&notifier(), &Notifier::listRequested);
        Kit::click(dialog, QStringLiteral("command1"));

        // Never a booking.
        QCOMPARE(value(db, QStringLiteral("select HY_YE from company")), balance);
        QCOMPARE(value(db, QStringLiteral("select group_concat(kcl) from product")), stock);

        if (outcome == QLatin1String("printed") || outcome == QLatin1String("saved")) {
            QCOMPARE(env->messages().texts(), QStringList{QStringLiteral("销售记录修改操作成功！")});
            QCOMPARE(env->messages().last().icon, Messages::Icon::None);
            // The lines are written back with the new quantity: coffee 3, tea 5.
            QCOMPARE(storedLines(db), (QStringList{"咖啡 3", "茶 5"}));
            // The stored market total is 3 x 12 + 5 x 8 = 76.
            QCOMPARE(value(db, QStringLiteral("select Sal_ZJE from sales")).toDouble(), 76.0);
            QCOMPARE(value(db, QStringLiteral("select Sal_BZ from sales")).toString(), QStringLiteral("改为外带"));
            QCOMPARE(lists.size(), 1);
            QCOMPARE(lists.first().at(0).toString(), QStringLiteral("SalesList"));
            // Lets queued events run. After a successful save the editor is no longer registered.
            QTest::qWait(0);
            QVERIFY(!WindowRegistry::isOpen<SalesDetail>());
            if (outcome == QLatin1String("saved")) {
                QVERIFY(receipts->printed().isEmpty());
                return;
            }
            QCOMPARE(receipts->printed().size(), 1);
            // The font size comes from the Prtfontsize value set in init.
            QCOMPARE(receipts->fontSizes(), QStringList{QStringLiteral("10")});
            const QString receipt = receipts->printed().first();
            // The header puts the shop name from DriveInfo first, then the pinned moment as the
            // consumption time, then the member's number and name.
            QVERIFY2(receipt.startsWith(QStringLiteral("       澄岚咖啡\n\n消费时间：2026/6/2 15:04:05\n"
                                                       "会员编号：A001\n会员姓名：张三\n\n")),
                     qPrintable(receipt));
            // The tea line shows quantity 5, price 8 and 1 point per unit in fixed columns.
            QVERIFY2(receipt.contains(QStringLiteral("茶                 5      8      1\n")), qPrintable(receipt));
            // The discounted amount is (3 x 10 + 5 x 6) x 90 % = 54, after the total of 76,
            // followed by the DriveInfo footer.
            QVERIFY2(receipt.endsWith(QStringLiteral("总计：76 元     折后金额: 54 元 \n谢谢惠顾\n")), qPrintable(receipt));
            QVERIFY(!receipt.contains(QStringLiteral("帐户余额")));
            // The PDF text is checked only when the pdftotext tool gives output; an empty result
            // skips the check.
            const QString pdf = PdfReceipts::tool(QStringLiteral("pdftotext"), {receipts->file(1), QStringLiteral("-")});
            if (!pdf.isEmpty())
                QVERIFY2(pdf.contains(QStringLiteral("折后金额: 54")), qPrintable(pdf));
            return;
        }
        // Nothing written, nothing printed, the dialog stays with its entries.
        QCOMPARE(lists.size(), 0);
        QVERIFY(receipts->printed().isEmpty());
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(textOf(dialog, "num_1"), QStringLiteral("5"));
        // Exactly one message box is shown for a failed save.
        QCOMPARE(env->messages().shown().size(), 1);
        const Messages::Box box = env->messages().last();
        if (outcome == QLatin1String("gone")) {
            QCOMPARE(storedLines(db), (QStringList{"咖啡 3", "茶 2"})); // the lines the deletion left are not touched
            QCOMPARE(box.text, QStringLiteral("保存失败：记录已不存在，可能已被删除"));
            QCOMPARE(box.icon, Messages::Icon::Critical);
            return;
        }
        // The member and database outcomes keep the old lines and the old note.
        QCOMPARE(storedLines(db), (QStringList{"咖啡 3", "茶 2"}));
        QCOMPARE(value(db, QStringLiteral("select Sal_BZ from sales")).toString(), QStringLiteral("少糖"));
        if (outcome == QLatin1String("nomember")) {
            // The missing-customer refusal is the only failure shown without the critical icon.
            QCOMPARE(box.text, QStringLiteral("客户还没选选定"));
            QCOMPARE(box.icon, Messages::Icon::None);
        } else {
            QVERIFY2(box.text.startsWith(QStringLiteral("保存失败：数据库拒绝写入")), qPrintable(box.text));
            QCOMPARE(box.icon, Messages::Icon::Critical);
        }
    }

    // Saved as loaded, the editor keeps the lines as stored, a stored line of
    // nothing (typed "00" at the sale, shown "0") included. A number changed
    // to one another consumption holds is refused with nothing written.
    void savedAsStoredOrRefused_data()
    {
        // An empty number leaves Sal_NO as loaded; a non-empty one is typed over it.
        QTest::addColumn<QString>("number"); // "": left as loaded
        QTest::addColumn<QString>("refusal");
        QTest::newRow("unchanged") << "" << "";
        // Clashes with the bare row inserted by the test.
        QTest::newRow("another sale's number") << "XF260531-0001" << "消费单号已存在，请换一个";
        // Lower case still clashes, so numbers are compared without regard to case.
        QTest::newRow("another sale's number in other letters") << "xf260531-0001" << "消费单号已存在，请换一个";
        QTest::newRow("a number of its own") << "XF260531-0099" << "";
        // The same clashing number in full-width characters is refused too.
        QTest::newRow("another sale's number in full-width forms")
            << "\uFF38\uFF26\uFF12\uFF16\uFF10\uFF15\uFF13\uFF11\uFF0D\uFF10\uFF10\uFF10\uFF11" << "消费单号已存在，请换一个";
    }
    void savedAsStoredOrRefused()
    {
        QFETCH(QString, number);
        QFETCH(QString, refusal);
        // A bare sales row holding only a number, for the edited number to clash with.
        QVERIFY(Db::run(db, {QStringLiteral("insert into sales (Sal_NO) values ('XF260531-0001')"), {}}));
        // A tea quantity of 0 must survive a save unchanged and not be dropped.
        QVERIFY(Db::run(db, {QStringLiteral("update SalesMX set num = 0 where productname = '茶'"), {}}));
        QPointer<SalesDetail> dialog = openOn(sale);
        QCOMPARE(textOf(dialog, "num_1"), QStringLiteral("0"));
        if (!number.isEmpty())
            Kit::type(dialog, {{"Sal_NO", number}});
        Kit::click(dialog, QStringLiteral("command1"));
        // Lines are unchanged in both branches. The zero-quantity tea line is kept when the save
        // succeeds, and nothing is written when it is refused.
        QCOMPARE(storedLines(db), (QStringList{"咖啡 3", "茶 0"}));
        const QString stored = value(db, QStringLiteral("select Sal_NO from sales where Sal_ID = ?"), {sale}).toString();
        if (!refusal.isEmpty()) {
            QCOMPARE(env->messages().texts(), QStringList{refusal});
            QCOMPARE(env->messages().last().icon, Messages::Icon::Critical);
            // A refused number leaves the stored one in place.
            QCOMPARE(stored, QStringLiteral("XF260531-0005"));
            QVERIFY(dialog && dialog->isVisible());
            // The refused text stays in the box for the operator to correct.
            QCOMPARE(textOf(dialog, "Sal_NO"), number);
            return;
        }
        QCOMPARE(env->messages().texts(), QStringList{QStringLiteral("销售记录修改操作成功！")});
        QCOMPARE(stored, number.isEmpty() ? QStringLiteral("XF260531-0005") : number);
    }

    // A box cleared in the editor never replaces a stored value with
    // nothing; a value stored empty and left so never blocks the save.
    void aClearedBoxNeverEmptiesAStoredValue_data()
    {
        // Each row names a box to clear and the sales column it feeds.
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("column");
        QTest::addColumn<bool>("storedEmpty"); // the column held no value before
        QTest::addColumn<QString>("refusal");  // empty: saved, the column as it was
        // Clearing the discounted amount is refused by name.
        QTest::newRow("the discounted amount cleared") << "Text1" << "Sal_ZHJE" << false << "折后金额不能为空";
        // Clearing the uses box is refused by name.
        QTest::newRow("the uses cleared") << "Text2" << "Sal_CS" << false << "消费次数不能为空";
        // No box is cleared here. The column is made null beforehand to show that an empty stored
        // value does not block the save.
        QTest::newRow("uses stored empty, left so") << "" << "Sal_CS" << true << "";
    }
    void aClearedBoxNeverEmptiesAStoredValue()
    {
        QFETCH(QString, box);
        QFETCH(QString, column);
        QFETCH(bool, storedEmpty);
        QFETCH(QString, refusal);
        if (storedEmpty)
            QVERIFY(Db::run(db, {QStringLiteral("update sales set %1 = null").arg(column), {}}));
        // Read before opening, to compare with the value after the save attempt.
        const QVariant before = value(db, QStringLiteral("select %1 from sales where Sal_ID = ?").arg(column), {sale});
        QPointer<SalesDetail> dialog = openOn(sale);
        if (!box.isEmpty())
            Kit::type(dialog, {{box, ""}});
        Kit::click(dialog, QStringLiteral("command1"));
        const QVariant after = value(db, QStringLiteral("select %1 from sales where Sal_ID = ?").arg(column), {sale});
        // Whether the value is null is compared on its own, as well as the value itself.
        QCOMPARE(after.isNull(), before.isNull());
        QCOMPARE(after, before);
        if (!refusal.isEmpty()) {
            QCOMPARE(env->messages().texts(), QStringList{refusal});
            QVERIFY(dialog && dialog->isVisible());
            return;
        }
        QCOMPARE(env->messages().texts(), QStringList{QStringLiteral("销售记录修改操作成功！")});
    }

    void reachedFromTheConsumptionListAndTheMembersHistory_data()
    {
        QTest::addColumn<bool>("fromList");
        QTest::newRow("a double-click in the consumption list") << true;
        QTest::newRow("a double-click in the member's consumption tab") << false;
    }
    void reachedFromTheConsumptionListAndTheMembersHistory()
    {
        QFETCH(bool, fromList);
        // The second sale is listed first, so row 1 in either list is the first sale.
        const qint64 second = saveASale(member); // listed first, newest first
        if (fromList) {
            // The main window opens the consumption list from its menu; the list loads in the
            // background, so the test waits for that work.
            auto *main = WindowRegistry::load<frmMain>();
            Kit::click(main, QStringLiteral("mnuSalesList"));
            QVERIFY(Kit::waitForWork(main));
            auto *grid = main->findChild<QTableView *>(QStringLiteral("DataGrid1"));
            QCOMPARE(grid->model()->rowCount(), 2);
            // The double-click is emitted on row 1, column 2 of the list's grid.
            emit grid->doubleClicked(grid->model()->index(1, 2));
        } else {
            // The member detail opens on the member and switches to its second tab, which loads
            // the member's consumptions.
            appState().CurrentRecordId = {RecordKind::Member, qint32(member)};
            Openers::run(QStringLiteral("frmCustDetail"));
            auto *detail = WindowRegistry::find<frmCustDetail>();
            QVERIFY(detail);
            auto *tabs = detail->findChild<QTabWidget *>(QStringLiteral("SSTab1"));
            QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(1).center());
            QVERIFY(Kit::waitForWork(detail));
            auto *list = detail->findChild<QTreeWidget *>(QStringLiteral("ListView2"));
            QCOMPARE(list->topLevelItemCount(), 2);
            const QRect rect = list->visualItemRect(list->topLevelItem(1));
            // The row is selected by a click before the double-click opens it.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rect.center());
        }
        SalesDetail *dialog = WindowRegistry::find<SalesDetail>();
        QVERIFY(dialog && dialog->isVisible());
        // Either path opens the editor on the row that was clicked, not on the newest sale.
        QCOMPARE(dialog->recordId(), sale);
        QVERIFY(dialog->recordId() != second);
        QCOMPARE(textOf(dialog, "product_1"), QStringLiteral("茶"));
    }
};

// Builds the test executable around this class.
QTEST_MAIN(TestSalesDetail)
#include "tst_salesdetail.moc"
