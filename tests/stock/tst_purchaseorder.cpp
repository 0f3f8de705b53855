// The purchase order's logic: its number, the line subtotals and the total,
// the save with its effects on the stock and the supplier's totals, its
// refusals and its rollback.

#include "stockfixture.h"

#include "sales/productcatalogue.h"
#include "stock/purchaseorder.h"

#include "shared/data/values/clock.h"

#include "support/othercounter.h"
#include "support/passingsession.h"
#include "support/testengines.h"
#include "support/testenvironment.h"
#include "support/testserver.h"

#include <QTest>

using namespace StockFixture;

namespace {

PurchaseLine line(const QString &product, const QString &price, const QString &quantity)
{
    // Builds the line as the window would show it. The subtotal is what PurchaseOrder::subtotal
    // computes, or the error text when it gives nothing, e.g. 2.5 and 3 give 7.5, while abc gives
    // the error text.
    PurchaseLine l{product, QString(), price, quantity, QString()};
    if (const auto s = PurchaseOrder::subtotal(l))
        l.subtotal = *s;
    else
        l.subtotal = PurchaseOrder::errText();
    return l;
}

// A cup, a teapot and three bowls from 甲, as the window would hand it over.
PurchaseEntry cupsAndBowls(const QString &supplier = QStringLiteral("甲"))
{
    PurchaseEntry e;
    e.number = QStringLiteral("JH2435972");
    e.proposedNumber = e.number; // as the window proposed it
    e.supplier = supplier;
    e.date = QStringLiteral("2024/3/5");
    e.paid = QStringLiteral("8");
    e.remark = QStringLiteral("月底结");
    // The fourth, empty line is the blank line that ends the counted lines. The total is 0.333 +
    // 0.333 + 7.5 = 8.166, rounded to 8.17, against 8 paid.
    e.lines = {line(QStringLiteral("茶杯"), QStringLiteral("0.333"), QStringLiteral("1")),
               line(QStringLiteral("茶壶"), QStringLiteral("0.333"), QStringLiteral("1")),
               line(QStringLiteral("碗"), QStringLiteral("2.5"), QStringLiteral("3")),
               {}};
    e.total = PurchaseOrder::totals(e.lines).total;
    return e;
}


// A counter's session on which another counter stores an order under the
// number and the key this counter's next purchase order checks under the
// turn, just before those checks go out: after this counter found both free.
class OrderBetween final : public PassingSession
{
public:
    // The wrapped session carries this counter's statements, and m_other is a second connection to
    // the same server address, used to write the other counter's order.
    OrderBetween(std::unique_ptr<Db::Session> server, const QString &address)
        : PassingSession(std::move(server))
        , m_other(address)
    {
    }
    Db::Outcome run(const BoundSql &sql, Db::RowSink *sink) override
    {
        // Every statement is passed on unchanged. Any ROLLBACK that goes through is noted, so the
        // test can check that the save never undid its transaction.
        rolledBack = rolledBack || sql.sql == QLatin1String("ROLLBACK");
        return PassingSession::run(sql, sink);
    }
    QList<Db::Outcome> runTogether(const QList<BoundSql> &statements, const QList<Db::RowSink *> &sinks) override
    {
        // Looks inside a batch sent in one go. When the batch holds both the number check and the
        // key check, the other counter first stores an order under exactly those values, at most
        // once per session. Only then is the batch forwarded, so the checks find both values
        // taken.
        QString number;
        QString key;
        for (const BoundSql &statement : statements) {
            if (statement.sql == QLatin1String("select count(*) from Jhd where JHD_NO = ?"))
                number = statement.values.value(0).toString();
            if (statement.sql == QLatin1String("select count(*) from Jhd where indexflag = ?"))
                key = statement.values.value(0).toString();
        }
        if (!number.isEmpty() && !key.isEmpty() && !stored) {
            // The other order names 乙 and has no lines, so it moves no stock and no 甲 totals.
            stored = m_other.run("insert into Jhd (JHD_NO, GYS_MC, indexflag) values ($1, '乙', $2)",
                                 {number.toUtf8(), key.toUtf8()});
        }
        return PassingSession::runTogether(statements, sinks);
    }

    // Set once the other counter's insert has succeeded, and it keeps later batches from inserting
    // again.
    bool stored = false;
    bool rolledBack = false;

private:
    OtherCounter m_other;
};

} // namespace

class TestPurchaseOrder : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    Db::Connection db;
    qint64 supplier = 0;

private slots:
    // Every test runs once for each engine row that TestEngines adds, on that engine's database.
    void initTestCase_data() { TestEngines::addRows(); }
    void init()
    {
        if (TestEngines::skipUnavailable())
            return;
        env = std::make_unique<TestEnvironment>();
        db = env->useDatabase(TestEngines::current());
        // Stocks are 茶杯 10, 茶壶 5 and 碗 0. Supplier 甲 has 100 unpaid, 1000 in purchases and a
        // quantity of 50.
        addProduct(db, QStringLiteral("茶杯"), 10);
        addProduct(db, QStringLiteral("茶壶"), 5);
        addProduct(db, QStringLiteral("碗"), 0);
        supplier = addSupplier(db, QStringLiteral("甲"), QStringLiteral("月结"), 100, 1000, 50);
    }
    void cleanup()
    {
        db = Db::Connection();
        env.reset();
    }

    void number_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("number");
        // The year has two digits, and the month, day and time have no leading zeros: 2024-03-05
        // 09:07:02 gives 24, 3, 5, 9, 7, 2. The year 2005 still writes 05.
        QTest::newRow("no leading zeros") << QDateTime(QDate(2024, 3, 5), QTime(9, 7, 2)) << "JH2435972";
        QTest::newRow("two-digit year") << QDateTime(QDate(2005, 12, 31), QTime(23, 59, 59)) << "JH051231235959";
    }
    void number()
    {
        QFETCH(QDateTime, now);
        QFETCH(QString, number);
        QCOMPARE(PurchaseOrder::number(now), number);
    }

    void totals_data()
    {
        QTest::addColumn<QStringList>("prices");
        QTest::addColumn<QStringList>("quantities");
        QTest::addColumn<QStringList>("subtotals"); // of the counted lines
        QTest::addColumn<QString>("total");
        // A line without a price or a quantity is the window's blank line:
        // the first one ends the lines.
        QTest::newRow("a picked line without a quantity shows Err, the next counts")
            << QStringList{"10", "10", "10", "10"} << QStringList{"1", "2", "", "4"} << QStringList{"10", "20", "Err", "40"}
            << "70";
        QTest::newRow("the blank line ends the walk") << QStringList{"10", "", "10"} << QStringList{"1", "", "4"}
                                                      << QStringList{"10"} << "10";
        // abc × 2 shows Err and adds nothing. The empty third line stops the walk, so the total is
        // 10.
        QTest::newRow("a price that is no number") << QStringList{"abc", "10", ""} << QStringList{"2", "1", ""}
                                                   << QStringList{"Err", "10"} << "10";
        // Each 0.333 shows as 0.33, yet the total is 0.666 rounded to 0.67, not 0.33 + 0.33 =
        // 0.66.
        QTest::newRow("rounded once from the unrounded products")
            << QStringList{"0.333", "0.333", ""} << QStringList{"1", "1", ""} << QStringList{"0.33", "0.33"} << "0.67";
        // 0.125 rounds down to 0.12 and 0.135 up to 0.14, each to the even cent; the exact sum
        // 0.26 needs no rounding.
        QTest::newRow("half a cent to the even cent") << QStringList{"0.125", "0.135"} << QStringList{"1", "1"}
                                                      << QStringList{"0.12", "0.14"} << "0.26";
        QTest::newRow("line 0 counts with a blank quantity") << QStringList{"5", "5", ""} << QStringList{" ", "2", ""}
                                                             << QStringList{"Err", "10"} << "10";
        QTest::newRow("a quantity that is no number shows Err, the next counts")
            << QStringList{"5", "5", "5"} << QStringList{"1", "x", "3"} << QStringList{"5", "Err", "15"} << "20";
        // The group separator makes 1,000 no number. With its only line at Err, the total is 0.
        QTest::newRow("a grouped quantity is no number") << QStringList{"5", ""} << QStringList{"1,000", ""}
                                                         << QStringList{"Err"} << "0";
        // The full-width ５ and ３ are read as 5 and 3, giving 15.
        QTest::newRow("full-width digits") << QStringList{"\uFF15", ""} << QStringList{"\uFF13", ""}
                                           << QStringList{"15"} << "15";
        // A single blank line counts nothing, so the total is 0.
        QTest::newRow("nothing picked") << QStringList{""} << QStringList{""} << QStringList{} << "0";
        // 4 × −1.5 = −6 and 3 × 0.5 = 1.5 add up to −4.5; negative and fractional quantities are
        // kept.
        QTest::newRow("negative and fractional quantities") << QStringList{"4", "3"} << QStringList{"-1.5", "0.5"}
                                                            << QStringList{"-6", "1.5"} << "-4.5";
    }
    void totals()
    {
        QFETCH(QStringList, prices);
        QFETCH(QStringList, quantities);
        QFETCH(QStringList, subtotals);
        QFETCH(QString, total);
        QList<PurchaseLine> lines;
        for (int i = 0; i < prices.size(); ++i) {
            // A line whose price and quantity are both empty gets no product, which makes it
            // blank; every other line gets product P.
            const bool blank = prices.at(i).isEmpty() && quantities.at(i).isEmpty();
            lines.append({blank ? QString() : QStringLiteral("P"), QString(), prices.at(i), quantities.at(i), QString()});
        }
        const PurchaseOrder::Totals t = PurchaseOrder::totals(lines);
        QStringList shown;
        for (int i = 0; i < t.subtotals.size(); ++i) {
            // Each counted line reports its own index, in order from 0, so a line at Err still
            // keeps its place.
            QCOMPARE(t.subtotals.at(i).first, i);
            shown << t.subtotals.at(i).second;
        }
        QCOMPARE(shown, subtotals);
        QCOMPARE(t.total, total);
        // counted agrees with totals on how many lines take part.
        QCOMPARE(PurchaseOrder::counted(lines).size(), subtotals.size());
    }

    // Counters that open the window in the same second are proposed the same
    // number: each order is stored under its own. A typed number is kept.
    void numberOfTheSameSecond_data()
    {
        QTest::addColumn<int>("savedBefore"); // orders of the same proposal saved first
        QTest::addColumn<QString>("typed");   // "" leaves the proposal
        QTest::addColumn<QString>("stored"); // "": refused, the number is held
        QTest::newRow("the first") << 0 << "" << "JH2435972";
        // A second order under the same proposal is stored with -2 appended, and a third with -3.
        QTest::newRow("the second") << 1 << "" << "JH2435972-2";
        QTest::newRow("the third") << 2 << "" << "JH2435972-3";
        // The blanks around the typed number are dropped, which leaves the proposal; it is taken,
        // so -2 is added.
        QTest::newRow("blanks around the proposal") << 1 << " JH2435972 " << "JH2435972-2";
        QTest::newRow("typed, one of its own") << 1 << "JH2435972-B" << "JH2435972-B";
        // Before these rows, the saved order is renamed JH2435972-A, so -A is held while -B is
        // free. A held number is refused whatever its letter case.
        QTest::newRow("typed, held by an order") << 1 << "JH2435972-A" << "";
        QTest::newRow("typed, held in other letters") << 1 << "jh2435972-a" << "";
    }
    void numberOfTheSameSecond()
    {
        QFETCH(int, savedBefore);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        // Each earlier save stores one order with three lines and adds 8.17 to 甲's purchases.
        for (int i = 0; i < savedBefore; ++i)
            QCOMPARE(PurchaseOrder::save(db, cupsAndBowls()).outcome, PurchaseOrder::Outcome::Saved);
        // The update has no where clause, so every order saved so far is renamed JH2435972-A,
        // which frees the proposal.
        if (savedBefore > 0 && typed.startsWith(QLatin1String("JH2435972-"), Qt::CaseInsensitive))
            QVERIFY(Db::run(db, {QStringLiteral("update Jhd set JHD_NO = 'JH2435972-A'"), {}}));
        PurchaseEntry entry = cupsAndBowls();
        // Only number changes, and proposedNumber keeps the proposal. A typed number is kept or
        // refused as it stands, while a taken proposal gets a suffix.
        if (!typed.isEmpty())
            entry.number = typed;
        const PurchaseOrder::Saved saved = PurchaseOrder::save(db, entry);
        if (stored.isEmpty()) {
            // Refused before anything is written.
            QCOMPARE(saved.outcome, PurchaseOrder::Outcome::NumberTaken);
            QCOMPARE(PurchaseOrder::message(saved.outcome), QStringLiteral("进货单号已存在，请换一个"));
            QCOMPARE(count(db, QStringLiteral("Jhd")), savedBefore);
            // With savedBefore 1 a refusal leaves one order, three lines and purchases of 1000 +
            // 8.17 = 1008.17.
            QCOMPARE(count(db, QStringLiteral("JhMX")), 3 * savedBefore);
            QCOMPARE(supplierTotals(db, supplier).at(1).toDouble(), 1000 + 8.17 * savedBefore);
            return;
        }
        QCOMPARE(saved.outcome, PurchaseOrder::Outcome::Saved);
        QCOMPARE(saved.number, stored);
        // The row read back by its new id carries the same number that the save reports.
        QCOMPARE(value(db, QStringLiteral("select JHD_NO from Jhd where id = ?"), {saved.result.newId}).toString(), stored);
        QCOMPARE(PurchaseOrder::savedMessage(saved.number), QStringLiteral("销售单录入操作成功！\n进货单号：") + stored);
    }

    // 10:05:32 and 10:53:02 write the same digits, as do two orders of one
    // second: each order is stored under a number no other holds.
    void numbersThatReadAlike()
    {
        const QString first = PurchaseOrder::number(QDateTime(QDate(2026, 12, 14), QTime(10, 5, 32)));
        QCOMPARE(PurchaseOrder::number(QDateTime(QDate(2026, 12, 14), QTime(10, 53, 2))), first);
        QCOMPARE(first, QStringLiteral("JH26121410532"));
        QStringList stored;
        for (int i = 0; i < 3; ++i) {
            PurchaseEntry entry = cupsAndBowls();
            // The number is set as both number and proposedNumber, so each save treats it as a
            // proposal that may take a suffix.
            entry.number = entry.proposedNumber = first;
            const PurchaseOrder::Saved saved = PurchaseOrder::save(db, entry);
            QCOMPARE(saved.outcome, PurchaseOrder::Outcome::Saved);
            stored << value(db, QStringLiteral("select JHD_NO from Jhd where id = ?"), {saved.result.newId}).toString();
            QCOMPARE(saved.number, stored.constLast());
        }
        QCOMPARE(stored, (QStringList{first, first + QStringLiteral("-2"), first + QStringLiteral("-3")}));
        // The three orders hold three different numbers.
        QCOMPARE(value(db, QStringLiteral("select count(distinct JHD_NO) from Jhd")).toInt(), 3);
    }

    // Another counter stores an order under this order's number and key
    // after this counter found both free and before its writes took the
    // turn: this order takes free ones under the turn, in the same
    // transaction, and is stored once, whole, under a number of its own.
    void anOrderBetweenTheChecksAndTheTurn()
    {
        if (!TestEngines::onServer())
            QSKIP("a file's save holds its lock from its start: no other order comes between");
        // Reconnects to the same server with OrderBetween wrapped around the session the
        // connection makes. The returned unique_ptr hands that session over, and session keeps
        // only a raw pointer for the checks below.
        const QString address = db.location();
        db = Db::Connection();
        OrderBetween *session = nullptr;
        QString error;
        db = TestServer::connectWatched(
            address,
            [&](std::unique_ptr<Db::Session> server) {
                auto watched = std::make_unique<OrderBetween>(std::move(server), address);
                session = watched.get();
                return watched;
            },
            &error);
        QVERIFY2(db.isValid(), qPrintable(error));

        // The other counter takes JH2435972 and the key after this counter's checks. The save must
        // therefore draw a new number, JH2435972-2, and a new key within the same transaction.
        const PurchaseOrder::Saved saved = PurchaseOrder::save(db, cupsAndBowls());
        QVERIFY(session->stored);
        // No ROLLBACK went through: the save carried on without undoing its writes.
        QVERIFY(!session->rolledBack);
        QCOMPARE(saved.outcome, PurchaseOrder::Outcome::Saved);
        QCOMPARE(saved.number, QStringLiteral("JH2435972-2"));
        QCOMPARE(value(db, QStringLiteral("select JHD_NO from Jhd where id = ?"), {saved.result.newId}).toString(), saved.number);
        QCOMPARE(value(db, QStringLiteral("select count(distinct JHD_NO) from Jhd")).toInt(), 2);
        // Two orders, with two numbers and two keys between them.
        QCOMPARE(value(db, QStringLiteral("select count(distinct indexflag) from Jhd")).toInt(), 2);
        // Its lines carry its own key, and the stock and the supplier moved once.
        const QString key = value(db, QStringLiteral("select indexflag from Jhd where id = ?"), {saved.result.newId}).toString();
        QCOMPARE(value(db, QStringLiteral("select count(*) from JhMX where indexflag = ?"), {key}).toInt(), 3);
        // All three lines in JhMX belong to this order, because the other counter's order has
        // none.
        QCOMPARE(count(db, QStringLiteral("JhMX")), 3);
        // 碗 rose from 0 to 3, and 甲's purchases rose from 1000 to 1008.17, each only once.
        QCOMPARE(value(db, QStringLiteral("select kcl from product where product = '碗'")).toDouble(), 3.0);
        QCOMPARE(supplierTotals(db, supplier).at(1).toDouble(), 1008.17);
    }

    void saveBooksOrderStockAndSupplier()
    {
        const PurchaseEntry entry = cupsAndBowls();
        QCOMPARE(entry.total, QStringLiteral("8.17"));
        const PurchaseOrder::Saved saved = PurchaseOrder::save(db, entry);
        QCOMPARE(saved.outcome, PurchaseOrder::Outcome::Saved);

        const QList<QSqlRecord> head = rows(db, QStringLiteral("select * from Jhd"));
        QCOMPARE(head.size(), 1);
        QCOMPARE(head.first().value("JHD_NO").toString(), QStringLiteral("JH2435972"));
        QCOMPARE(head.first().value("GYS_MC").toString(), QStringLiteral("甲"));
        // The date entered as 2024/3/5 is stored as 2024-03-05.
        QCOMPARE(head.first().value("JHD_DATE").toString(), QStringLiteral("2024-03-05"));
        QCOMPARE(head.first().value("JHD_JE").toDouble(), 8.17);
        // The total 8.17 and the paid 8 are stored as the entry gave them.
        QCOMPARE(head.first().value("JHD_SKJE").toDouble(), 8.0);
        QCOMPARE(head.first().value("JHD_BZ").toString(), QStringLiteral("月底结"));
        const QString key = head.first().value("indexflag").toString();
        // The key ties the lines to their order and must not be empty.
        QVERIFY(!key.isEmpty());

        const QList<QSqlRecord> lines =
            rows(db, QStringLiteral("select productname, GYS_ID, price, num, unitprice, JH_DATE, indexflag, Hpnum from JhMX order by id"));
        QCOMPARE(lines.size(), 3);
        // Each line keeps its price, its quantity and its subtotal in cents: 0.333 × 1 gives 0.33,
        // and 2.5 × 3 gives 7.5.
        const QList<QVariantList> expected = {{"茶杯", 0.333, 1.0, 0.33}, {"茶壶", 0.333, 1.0, 0.33}, {"碗", 2.5, 3.0, 7.5}};
        for (int i = 0; i < 3; ++i) {
            const QSqlRecord &r = lines.at(i);
            QCOMPARE(r.value(0).toString(), expected.at(i).at(0).toString());
            QCOMPARE(r.value(1).toString(), QStringLiteral("甲"));
            QCOMPARE(r.value(2).toDouble(), expected.at(i).at(1).toDouble());
            QCOMPARE(r.value(3).toDouble(), expected.at(i).at(2).toDouble());
            QCOMPARE(r.value(4).toDouble(), expected.at(i).at(3).toDouble());
            QCOMPARE(r.value(5).toString(), QStringLiteral("2024-03-05"));
            QCOMPARE(r.value(6).toString(), key);
            // Hpnum is stored as 0 on every line.
            QCOMPARE(r.value(7).toDouble(), 0.0);
        }

        // Each line raises its own product.
        QCOMPARE(stocks(db), (QList<double>{11, 6, 3}));
        const QVariantList totals = supplierTotals(db, supplier);
        // For a monthly supplier the unpaid amount grows by the total minus the paid amount: 100 +
        // 8.17 − 8 = 100.17. Purchases grow by the total, to 1008.17, and the quantity grows by 1
        // + 1 + 3, from 50 to 55.
        QCOMPARE(totals.at(0).toDouble(), 100.17);
        QCOMPARE(totals.at(1).toDouble(), 1008.17);
        QCOMPARE(totals.at(2).toDouble(), 55.0);
    }

    // Of two products of one name, kept from before names were unique, a
    // line cannot say which it means: the order is refused saying so, with
    // nothing written, and never raises both.
    void aLineOfTwoProductsNamesIsRefused()
    {
        // Dropping the unique index allows a second 茶杯, with stock 7, to be added.
        QVERIFY(Db::run(db, {QStringLiteral("drop index product_name_key"), {}}));
        addProduct(db, QStringLiteral("茶杯"), 7);
        const PurchaseOrder::Saved saved = PurchaseOrder::save(db, cupsAndBowls());
        QCOMPARE(saved.outcome, PurchaseOrder::Outcome::Refused);
        QCOMPARE(saved.refusal, ProductCatalogue::twinsRefusal(0, QStringLiteral("茶杯"), 2));
        // No stock moved, including the fourth product's 7.
        QCOMPARE(stocks(db), (QList<double>{10, 5, 0, 7}));
        QCOMPARE(count(db, QStringLiteral("Jhd")), 0);
        QCOMPARE(count(db, QStringLiteral("JhMX")), 0);
        QCOMPARE(supplierTotals(db, supplier).at(1).toDouble(), 1000.0);
    }

    void unpaidAmountFollowsPaymentMode_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("paid");
        QTest::addColumn<double>("unpaid");
        QTest::addColumn<double>("purchases");
        // Monthly and cash suppliers add the total minus the paid amount to the unpaid amount.
        // With no mode, another mode, or 月结 followed by a space, it stays at 100. Purchases rise
        // by 8.17 in every row.
        QTest::newRow("monthly") << "月结" << "8" << 100.17 << 1008.17;
        QTest::newRow("cash") << "现金" << "8" << 100.17 << 1008.17;
        QTest::newRow("no mode") << "" << "8" << 100.0 << 1008.17;
        QTest::newRow("another mode") << "支票" << "8" << 100.0 << 1008.17;
        QTest::newRow("the mode compared exactly") << "月结 " << "8" << 100.0 << 1008.17;
        // The full-width ８ is read as 8.
        QTest::newRow("paid in full-width digits") << "月结" << "\uFF18" << 100.17 << 1008.17;
        // Paying 10 against 8.17 lowers the unpaid amount: 100 + 8.17 − 10 = 98.17.
        QTest::newRow("paid more than the total") << "现金" << "10" << 98.17 << 1008.17;
    }
    void unpaidAmountFollowsPaymentMode()
    {
        QFETCH(QString, mode);
        QFETCH(QString, paid);
        QFETCH(double, unpaid);
        QFETCH(double, purchases);
        // A second supplier carries the row's mode, which leaves 甲 as a control.
        const qint64 other = addSupplier(db, QStringLiteral("乙"), mode, 100, 1000, 50);
        PurchaseEntry entry = cupsAndBowls(QStringLiteral("乙"));
        entry.paid = paid;
        QCOMPARE(PurchaseOrder::save(db, entry).outcome, PurchaseOrder::Outcome::Saved);
        const QVariantList totals = supplierTotals(db, other);
        QCOMPARE(totals.at(0).toDouble(), unpaid);
        QCOMPARE(totals.at(1).toDouble(), purchases);
        QCOMPARE(totals.at(2).toDouble(), 55.0);
        // The first supplier is untouched.
        QCOMPARE(supplierTotals(db, supplier).at(0).toDouble(), 100.0);
    }

    void emptyTotalsAndStockCountAsZero()
    {
        // A supplier whose three totals are null, and a bowl whose stock is null. Each is read as
        // 0 before the order adds to it: unpaid becomes 8.17 − 8 = 0.17, purchases 8.17, quantity
        // 5 and the bowl's stock 3.
        const qint64 empty = addSupplier(db, QStringLiteral("丙"), QStringLiteral("现金"), QVariant(), QVariant(), QVariant());
        QVERIFY(Db::run(db, {QStringLiteral("update product set kcl = null where product = '碗'"), {}}));
        QCOMPARE(PurchaseOrder::save(db, cupsAndBowls(QStringLiteral("丙"))).outcome, PurchaseOrder::Outcome::Saved);
        const QVariantList totals = supplierTotals(db, empty);
        QCOMPARE(totals.at(0).toDouble(), 0.17);
        QCOMPARE(totals.at(1).toDouble(), 8.17);
        QCOMPARE(totals.at(2).toDouble(), 5.0);
        QCOMPARE(stocks(db), (QList<double>{11, 6, 3}));
    }

    void namesWithQuotesWork()
    {
        // The supplier's totals and the lines' GYS_ID both match the name with its apostrophe.
        const qint64 quoted = addSupplier(db, QStringLiteral("O'Neil"), QStringLiteral("月结"), 0, 0, 0);
        QCOMPARE(PurchaseOrder::save(db, cupsAndBowls(QStringLiteral("O'Neil"))).outcome, PurchaseOrder::Outcome::Saved);
        QCOMPARE(supplierTotals(db, quoted).at(1).toDouble(), 8.17);
        QCOMPARE(value(db, QStringLiteral("select count(*) from JhMX where GYS_ID = ?"), {QStringLiteral("O'Neil")}).toInt(), 3);
    }

    void linesAreSavedAsTheyStand()
    {
        PurchaseEntry entry = cupsAndBowls();
        // The lines are 茶杯 × 1, 茶杯 with a trailing space × 4, and 碗 × 9, all at price 1.
        entry.lines = {line(QStringLiteral("茶杯"), QStringLiteral("1"), QStringLiteral("1")),
                       line(QStringLiteral("茶杯 "), QStringLiteral("1"), QStringLiteral("4")),
                       line(QStringLiteral("碗"), QStringLiteral("1"), QStringLiteral("9")), PurchaseLine{}};
        entry.total = QStringLiteral("12.5"); // typed over, and saved as typed
        QCOMPARE(PurchaseOrder::save(db, entry).outcome, PurchaseOrder::Outcome::Saved);

        const QList<QSqlRecord> lines = rows(db, QStringLiteral("select productname, price, num, unitprice from JhMX order by id"));
        QCOMPARE(lines.size(), 3);
        // "茶杯 " reads as 茶杯: stored under its name, and raising its stock.
        QCOMPARE(lines.at(1).value(0).toString(), QStringLiteral("茶杯"));
        // 茶杯 gains 1 + 4 = 5 and reaches 15, and 碗 gains 9.
        QCOMPARE(stocks(db), (QList<double>{15, 5, 9}));
        // The header keeps the typed 12.5, although the lines add up to 14.
        QCOMPARE(value(db, QStringLiteral("select JHD_JE from Jhd")).toDouble(), 12.5);
        // The quantity is 50 + 1 + 4 + 9 = 64.
        QCOMPARE(supplierTotals(db, supplier).at(2).toDouble(), 64.0);
    }

    void refusalsWriteNothing_data()
    {
        QTest::addColumn<QString>("supplierName");
        QTest::addColumn<QString>("bowlPrice"); // the one line, one bowl at it; "": the usual lines
        QTest::addColumn<QString>("total");     // "": as the lines compute it
        QTest::addColumn<QString>("date");
        QTest::addColumn<PurchaseOrder::Outcome>("outcome");
        QTest::addColumn<QString>("message"); // what the window says
        using O = PurchaseOrder::Outcome;
        const QString badTotal = QStringLiteral("进货商品输入有错误，不能保存进货单：");
        // A supplier given as one space counts as no supplier.
        QTest::newRow("no supplier") << " " << "" << "8.17" << "2024/3/5" << O::NoSupplier << "供应商不能为空";
        // A bad total is named: the box, or the line that left it at 0.
        QTest::newRow("no total") << "甲" << "" << " " << "2024/3/5" << O::BadTotal << badTotal + "总金额不能为空";
        QTest::newRow("total 0") << "甲" << "" << "0" << "2024/3/5" << O::BadTotal << badTotal + "总金额为 0";
        QTest::newRow("total no number") << "甲" << "" << "abc" << "2024/3/5" << O::BadTotal << badTotal + "总金额不是数值";
        QTest::newRow("a line of less than a cent") << "甲" << "0.001" << "" << "2024/3/5" << O::BadTotal
                                                    << badTotal + "第1行单价×数量不足 0.01 元，小计为 0";
        QTest::newRow("a line of nothing") << "甲" << "0" << "" << "2024/3/5" << O::BadTotal << badTotal + "第1行小计为 0";
        QTest::newRow("no date") << "甲" << "" << "8.17" << "三月五日" << O::BadDate << "日期输入有错误，请输入正确的日期";
        // A date written in the right form but missing from the calendar is refused, just like
        // text that is not a date.
        QTest::newRow("a date that does not exist") << "甲" << "" << "8.17" << "2024/2/30" << O::BadDate
                                                     << "日期输入有错误，请输入正确的日期";
        // 丁 was never added to the supplier table.
        QTest::newRow("supplier gone") << "丁" << "" << "8.17" << "2024/3/5" << O::SupplierGone
                                       << "供应商不存在，可能已经被删除，请重新选择供应商";
    }
    void refusalsWriteNothing()
    {
        QFETCH(QString, supplierName);
        QFETCH(QString, bowlPrice);
        QFETCH(QString, total);
        QFETCH(QString, date);
        QFETCH(PurchaseOrder::Outcome, outcome);
        QFETCH(QString, message);
        PurchaseEntry entry = cupsAndBowls(supplierName);
        if (!bowlPrice.isEmpty())
            entry.lines = {line(QStringLiteral("碗"), bowlPrice, QStringLiteral("1")), PurchaseLine{}};
        // An empty total in the row means the total the lines compute; any other total is used as
        // typed.
        entry.total = total.isEmpty() ? PurchaseOrder::totals(entry.lines).total : total;
        entry.date = date;
        const PurchaseOrder::Saved saved = PurchaseOrder::save(db, entry);
        QCOMPARE(saved.outcome, outcome);
        // said gives the text the window shows for the outcome.
        QCOMPARE(PurchaseOrder::said(saved), message);
        QCOMPARE(count(db, QStringLiteral("Jhd")), 0);
        QCOMPARE(count(db, QStringLiteral("JhMX")), 0);
        // Stocks and 甲's purchases keep their setup values.
        QCOMPARE(stocks(db), (QList<double>{10, 5, 0}));
        QCOMPARE(supplierTotals(db, supplier).at(1).toDouble(), 1000.0);
    }

    // A number the order's columns cannot keep exactly refuses the order
    // before anything is written, naming the box and its range.
    void numbersTheOrderCannotKeepAreRefused_data()
    {
        QTest::addColumn<int>("line"); // -1: the header
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("refusal");
        // Money columns keep four decimals within ±99999999999.9999, and quantities are kept
        // within ±999999999999999.
        const QString money = QStringLiteral("超出范围（-99999999999.9999 至 99999999999.9999）");
        // Line indexes count from 0 but the refusal counts from 1, so index 2 is 第3行.
        QTest::newRow("a quantity of 10^20") << 2 << "num" << "100000000000000000000" << "第3行数量超出范围（-999999999999999 至 999999999999999）";
        QTest::newRow("a price beyond") << 0 << "price" << "1000000000000" << "第1行单价" + money;
        QTest::newRow("a subtotal typed beyond") << 1 << "subtotal" << "123456789012" << "第2行小计" + money;
        QTest::newRow("the total") << -1 << "total" << "1000000000000" << "总金额" + money;
        QTest::newRow("a total of 10^20 is a number too large") << -1 << "total" << "100000000000000000000" << "总金额" + money;
        QTest::newRow("the amount paid") << -1 << "paid" << "-1000000000000" << "付款金额" + money;
        // A value exactly at the limit is kept, and the order is saved.
        QTest::newRow("at the edge") << -1 << "paid" << "99999999999.9999" << "";
        // A line or a box whose number is no plain number, or holds more
        // decimals than its column keeps, is refused naming it; it does not
        // end the lines, and the paid amount is never left out.
        QTest::newRow("a picked line without a quantity") << 0 << "num" << "" << "第1行数量不能为空";
        QTest::newRow("a quantity that is no number") << 2 << "num" << "x" << "第3行数量不是数值";
        // An exponent is not accepted, even when it writes a whole number.
        QTest::newRow("a quantity with an exponent") << 2 << "num" << "1e2" << "第3行数量不是数值";
        QTest::newRow("a price that is no number") << 1 << "price" << "abc" << "第2行单价不是数值";
        QTest::newRow("a price of five decimals") << 1 << "price" << "0.33333" << "第2行单价最多 4 位小数";
        QTest::newRow("a subtotal typed over with letters") << 1 << "subtotal" << "很多" << "第2行小计不是数值";
        QTest::newRow("a total of five decimals") << -1 << "total" << "8.17005" << "总金额最多 4 位小数";
        QTest::newRow("the amount paid no number") << -1 << "paid" << "abc" << "付款金额不是数值";
        QTest::newRow("the amount paid grouped") << -1 << "paid" << "1,000" << "付款金额不是数值";
        // An emptied paid box is refused, not read as 0.
        QTest::newRow("the amount paid emptied") << -1 << "paid" << "" << "付款金额不能为空";
        QTest::newRow("the amount paid of five decimals") << -1 << "paid" << "0.00005" << "付款金额最多 4 位小数";
    }
    void numbersTheOrderCannotKeepAreRefused()
    {
        QFETCH(int, line);
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, refusal);
        PurchaseEntry entry = cupsAndBowls();
        if (line >= 0) {
            PurchaseLine &l = entry.lines[line];
            // Maps the row's box name to that field of the chosen line, so one assignment covers
            // num, price and subtotal.
            const QHash<QString, QString *> boxes = {{"num", &l.num}, {"price", &l.price}, {"subtotal", &l.subtotal}};
            *boxes.value(box) = typed;
        } else {
            *(box == QLatin1String("total") ? &entry.total : &entry.paid) = typed;
        }
        const PurchaseOrder::Saved saved = PurchaseOrder::save(db, entry);
        QCOMPARE(saved.refusal, refusal);
        // Every refusal comes with the Refused outcome, and no refusal means the order was saved.
        QCOMPARE(saved.outcome, refusal.isEmpty() ? PurchaseOrder::Outcome::Saved : PurchaseOrder::Outcome::Refused);
        QCOMPARE(count(db, QStringLiteral("Jhd")), refusal.isEmpty() ? 1 : 0);
        if (refusal.isEmpty())
            return;
        QCOMPARE(count(db, QStringLiteral("JhMX")), 0);
        QCOMPARE(stocks(db), (QList<double>{10, 5, 0}));
        QCOMPARE(supplierTotals(db, supplier).at(1).toDouble(), 1000.0);
    }

    // Subtotals and the total the order computed are checked before they
    // are rounded to cents, and a product past its range is named by the
    // boxes the operator typed. The boxes show a value past its range as
    // the refusal will say it.
    void computedAmountsAreCheckedUnrounded_data()
    {
        QTest::addColumn<QStringList>("prices");
        QTest::addColumn<QStringList>("quantities");
        QTest::addColumn<double>("purchases");  // the supplier's before
        QTest::addColumn<QStringList>("shown"); // each subtotal, then the total
        QTest::addColumn<QString>("refusal");
        const QString money = QStringLiteral("超出范围（-99999999999.9999 至 99999999999.9999）");
        // 99999999999.9999 × 1 is within range. Rounded, its subtotal and total show as
        // 100000000000, yet the order is saved, and purchases of −1 leave room for it.
        QTest::newRow("one at the largest price") << QStringList{"99999999999.9999"} << QStringList{"1"} << -1.0
                                                  << QStringList{"100000000000", "100000000000"} << "";
        // With 1000 in purchases, adding about 1e11 goes past the column's range, so the
        // supplier's total is what gets refused.
        QTest::newRow("the same onto the supplier's purchases") << QStringList{"99999999999.9999"} << QStringList{"1"}
                                                                << 1000.0 << QStringList{"100000000000", "100000000000"}
                                                                << "供应商累计金额" + money;
        QTest::newRow("two at the largest price") << QStringList{"99999999999.9999"} << QStringList{"2"} << 0.0
                                                  << QStringList{"超出范围", "超出范围"} << "第1行单价×数量" + money;
        // 3 × 40000000000 = 120000000000 is past the range.
        QTest::newRow("3 at 4x10^10") << QStringList{"40000000000"} << QStringList{"3"} << 0.0 << QStringList{"超出范围", "超出范围"}
                                   << "第1行单价×数量" + money;
        // Each 60000000000 line fits, but their sum 120000000000 does not, so only the total box
        // shows 超出范围 and the total is refused.
        QTest::newRow("two lines in range, the total past") << QStringList{"60000000000", "60000000000"}
                                                            << QStringList{"1", "1"} << 0.0
                                                            << QStringList{"60000000000", "60000000000", "超出范围"}
                                                            << "总金额" + money;
    }
    void computedAmountsAreCheckedUnrounded()
    {
        QFETCH(QStringList, prices);
        QFETCH(QStringList, quantities);
        QFETCH(double, purchases);
        QFETCH(QStringList, shown);
        QFETCH(QString, refusal);
        // Paid by cheque: the unpaid amount stays out of it.
        QVERIFY(Db::run(db, {QStringLiteral("update GYS set GYS_ZJE = ?, GYS_FKFS = '支票'"), {purchases}}));
        PurchaseEntry entry = cupsAndBowls();
        entry.lines.clear();
        for (int i = 0; i < prices.size(); ++i)
            entry.lines << line(QStringLiteral("碗"), prices.at(i), quantities.at(i));
        entry.lines << PurchaseLine{};
        const PurchaseOrder::Totals totals = PurchaseOrder::totals(entry.lines);
        QStringList boxes;
        // Only the subtotals of the given lines are collected, and the total goes last.
        for (const auto &[index, text] : totals.subtotals) {
            if (index < prices.size())
                boxes << text;
        }
        boxes << totals.total;
        QCOMPARE(boxes, shown);
        // The shown texts go into the lines' subtotals, as the window would hand them over.
        for (int i = 0; i < prices.size(); ++i)
            entry.lines[i].subtotal = shown.at(i);
        entry.total = totals.total;
        // Nothing is paid, and under the cheque mode the unpaid amount does not move either way.
        entry.paid = QStringLiteral("0");

        const PurchaseOrder::Saved saved = PurchaseOrder::save(db, entry);
        QCOMPARE(saved.refusal, refusal);
        QCOMPARE(count(db, QStringLiteral("Jhd")), refusal.isEmpty() ? 1 : 0);
        // A save raises purchases by 1e11, the total as shown, while a refusal leaves them as set.
        QCOMPARE(supplierTotals(db, supplier).at(1).toDouble(), refusal.isEmpty() ? purchases + 1e11 : purchases);
    }

    // A line of fifteen digits, which the quantity column keeps, adds to the
    // stock and to the supplier's quantity exactly.
    void quantitiesOfFifteenDigitsAddExactly()
    {
        PurchaseEntry entry = cupsAndBowls();
        // Price 0 makes every amount 0, so the total is typed as 1 to keep the zero-total refusal
        // out of the way.
        entry.lines = {line(QStringLiteral("碗"), QStringLiteral("0"), QStringLiteral("900000000000001")), PurchaseLine{}};
        entry.total = QStringLiteral("1");
        const PurchaseOrder::Saved saved = PurchaseOrder::save(db, entry);
        QCOMPARE(saved.outcome, PurchaseOrder::Outcome::Saved);
        QCOMPARE(stocks(db).at(2), 900000000000001.0);
        // 900000000000001 + 50 = 900000000000051 comes out exactly, all fifteen digits kept.
        QCOMPARE(supplierTotals(db, supplier).at(2).toDouble(), 900000000000051.0);
    }

    void failedSupplierUpdateLeavesNothing()
    {
        // From here on every update of GYS fails, and the save updates the supplier's totals.
        breakSupplierUpdates(db);
        const PurchaseOrder::Saved saved = PurchaseOrder::save(db, cupsAndBowls());
        // The failure carries the database's error text, and nothing the save wrote remains: no
        // header, no lines and no change to stock.
        QCOMPARE(saved.outcome, PurchaseOrder::Outcome::Failed);
        QVERIFY(saved.result.error.startsWith(QStringLiteral("数据库拒绝写入")));
        QCOMPARE(count(db, QStringLiteral("Jhd")), 0);
        QCOMPARE(count(db, QStringLiteral("JhMX")), 0);
        QCOMPARE(stocks(db), (QList<double>{10, 5, 0}));
    }

    void keyIsDrawnUntilUnused()
    {
        // Of the keys of this second only one in a hundred is free.
        const QDateTime moment(QDate(2024, 3, 5), QTime(9, 7, 2));
        // Pinned so that every save draws its key in the same second.
        Clock::Pinned pinned(moment);
        // Stores orders under the key 202435972 followed by each number from 10000 to 99999,
        // skipping the multiples of 100. That makes 89100 keys taken and 900 free.
        QVERIFY(Db::run(db, {QStringLiteral("with recursive n(i) as (select 10000 union all select i + 1 from n where i < 99999)"
                                            " insert into Jhd (indexflag) select ? || i from n where i % 100 <> 0"),
                             {QStringLiteral("202435972")}}));
        for (int order = 0; order < 3; ++order)
            QCOMPARE(PurchaseOrder::save(db, cupsAndBowls()).outcome, PurchaseOrder::Outcome::Saved);
        const QList<QSqlRecord> keys = rows(db, QStringLiteral("select distinct indexflag from JhMX"));
        // Three saves give three keys, each with a multiple of 100 after the prefix and each held
        // by only one order.
        QCOMPARE(keys.size(), 3);
        for (const QSqlRecord &key : keys) {
            const QString text = key.value(0).toString();
            QVERIFY2(text.startsWith(QLatin1String("202435972")) && text.mid(9).toInt() % 100 == 0, qPrintable(text));
            QCOMPARE(value(db, QStringLiteral("select count(*) from Jhd where indexflag = ?"), {key.value(0)}).toInt(), 1);
        }
    }
};

QTEST_GUILESS_MAIN(TestPurchaseOrder)
#include "tst_purchaseorder.moc"
