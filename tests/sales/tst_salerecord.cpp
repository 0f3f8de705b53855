// The save of a new consumption against a database: its rows, the stock, the
// member's values, the points, the counter, its refusals and its rollback,
// the keys it makes and the receipt it builds.

#include "salefixture.h"

#include "sales/productcatalogue.h"
#include "sales/salecharge.h"
#include "sales/recharge.h"
#include "sales/saleedit.h"
#include "sales/salerecord.h"
#include "sales/salesnumber.h"

#include "shared/data/values/clock.h"
#include "shared/data/values/conversions.h"
#include "shared/data/sessions/dialect.h"
#include "shared/data/schema/drivesettings.h"

#include "support/tablerows.h"
#include "support/testengines.h"
#include "support/testenvironment.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSqlError>
#include <QTest>

using namespace SaleFixture;

namespace {

const QDateTime moment(QDate(2026, 5, 31), QTime(9, 7, 2));

// Saves under one fixed operator name and the pinned moment, so most tests pass only the
// connection and the entry. The operator name holds an apostrophe, and
// storedValueSaleBooksEverything expects it back unchanged in sal_CZZ. Tests that need another
// operator or another save time call SaleRecord::save directly.
SaleSaved save(Db::Connection db, const SaleEntry &entry)
{
    return SaleRecord::save(db, entry, QStringLiteral("O'Neil"), moment);
}

// The member's running figures as read back after a save, in the order memberValues selects them:
// total spent, balance, uses left and points.
struct MemberValues
{
    double total, balance, uses, points;
};

// Reads the member's company row by id. The record's columns keep the order of the select, so
// indexes 0 to 3 fill total, balance, uses and points in that order.
MemberValues memberValues(Db::Connection db, qint64 id)
{
    const QSqlRecord r = row(db, QStringLiteral("select HY_ZJE, HY_YE, HY_CS, HY_JF from company where HY_ID = ?"), {id});
    return {r.value(0).toDouble(), r.value(1).toDouble(), r.value(2).toDouble(), r.value(3).toDouble()};
}

// Counts the rows of a table named by the caller. The name is spliced into the SQL text rather
// than bound, so it is only ever given the literal table names used in this file.
int count(Db::Connection db, const char *table)
{
    return value(db, QStringLiteral("select count(*) from %1").arg(QLatin1String(table))).toInt();
}

// Looks up the stock with the dialect's exact comparison on the product name. Here "Tea", "tea"
// and "Tea " are three different rows, even where a sale line reads them as one name.
double stockOf(Db::Connection db, const QString &product)
{
    return value(db, QStringLiteral("select kcl from product where %1 = ?").arg(Dialect::of(db).exact(QStringLiteral("product"))),
                 {product})
        .toDouble();
}

// Reads the serial from the counter row in JSQ. shop() leaves it at 4, so a save that takes a
// number moves it to 5, and a refused or failed save must leave it at 4.
int serial(Db::Connection db)
{
    return value(db, QStringLiteral("select LSH from JSQ")).toInt();
}

// Builds a sale line for the named product: listed price 12, preferential price 10, 5 points per
// unit, and the quantity text exactly as typed. The second field is left empty.
SaleLine lineOf(const QString &product, const QString &quantity)
{
    return {product, QString(), QStringLiteral("12"), QStringLiteral("10"), quantity, QStringLiteral("5")};
}

} // namespace

// Each slot builds a fresh shop inside its own TestEnvironment, so no state carries from one test
// to the next. initTestCase_data adds one global row per engine, so QTest runs every slot, and
// every row of its _data table, once per database engine.
class TestSaleRecord : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { TestEngines::addRows(); }
    // Skips the current engine's row when that engine cannot be used here, so every slot below can
    // assume its connection opens.
    void init() { TestEngines::skipUnavailable(); }

    void storedValueSaleBooksEverything()
    {
        TestEnvironment env;
        // Holds the clock at the pinned moment for this scope. The key prefix checked below comes
        // from that moment.
        Clock::Pinned pinned(moment);
        Db::Connection db = env.useDatabase(TestEngines::current());
        shop(db);
        // The member starts with balance 100, 10 uses and 100 points on the stored-value card.
        // Each later figure below is one of these moved by the sale.
        const qint64 member = addMember(db, QStringLiteral("储值卡"), 100, 10, 100);

        // The expected values come from threeCoffees. It gives a listed total of 3 × 12 = 36, a
        // preferential total of 3 × 10 = 30, and 85 % of that as the discounted 25.5. It also uses
        // 15 points and fills the remark and custom text.
        const SaleSaved saved = save(db, threeCoffees(member));
        QCOMPARE(saved.outcome, SaleSaved::Outcome::Saved);
        QCOMPARE(saved.memberId, member);

        const QSqlRecord head = row(db, QStringLiteral("select * from sales"));
        QCOMPARE(head.value("Sal_ID").toLongLong(), saved.saleId);
        QCOMPARE(head.value("companyid").toLongLong(), member);
        // The number joins the counter's prefix, the day and the next serial padded to four
        // digits. The counter stood at 4 after shop(), so the serial is 5.
        QCOMPARE(head.value("Sal_NO").toString(), QStringLiteral("XF260531-0005"));
        QCOMPARE(head.value("Sal_date").toString(), QStringLiteral("2026-05-31"));
        QCOMPARE(head.value("Sal_ZJE").toDouble(), 36.0);
        QCOMPARE(head.value("Sal_SKJE").toDouble(), 30.0);
        QCOMPARE(head.value("Sal_ZHJE").toDouble(), 25.5);
        QCOMPARE(head.value("Sal_BZ").toString(), QStringLiteral("少糖"));
        QCOMPARE(head.value("field1").toDouble(), 15.0);
        QCOMPARE(head.value("field2").toString(), QStringLiteral("外带"));
        QCOMPARE(head.value("Sal_CS").toDouble(), 0.0);
        QCOMPARE(head.value("sal_gk").toString(), QStringLiteral("1"));
        QCOMPARE(head.value("sal_CZZ").toString(), QStringLiteral("O'Neil"));
        const QString key = head.value("indexflag").toString();
        // The key is 15 characters: the ten-character prefix that keyIsDrawnUntilUnused treats as
        // this second's keys, then five drawn characters. The single line below must carry the
        // same key as the head.
        QVERIFY2(key.startsWith(QLatin1String("2026531972")) && key.size() == 15, qPrintable(key));

        QCOMPARE(count(db, "SalesMX"), 1);
        const QSqlRecord line = row(db, QStringLiteral("select * from SalesMX"));
        QCOMPARE(line.value("productname").toString(), QStringLiteral("咖啡"));
        QCOMPARE(line.value("companyid").toLongLong(), member);
        QCOMPARE(line.value("price").toDouble(), 12.0);
        QCOMPARE(line.value("Yfprice").toDouble(), 10.0);
        // The line keeps the discount rate as a percentage, 85. unitprice holds the line's
        // discounted amount, 3 × 10 × 0.85 = 25.5, not a price per unit.
        QCOMPARE(line.value("zk").toDouble(), 85.0);
        QCOMPARE(line.value("num").toDouble(), 3.0);
        QCOMPARE(line.value("unitprice").toDouble(), 25.5);
        QCOMPARE(line.value("jifen").toDouble(), 5.0);
        QCOMPARE(line.value("salesdate").toString(), QStringLiteral("2026-05-31"));
        QCOMPARE(line.value("indexflag").toString(), key);

        // Stock falls by the quantity sold: 50 − 3.
        QCOMPARE(stockOf(db, QStringLiteral("咖啡")), 47.0);
        const MemberValues m = memberValues(db, member);
        QCOMPARE(m.total, 26.0);   // 25.5 to even
        // The balance is charged the whole amount 26, not the 25.5 on the sales row: 100 − 26.
        QCOMPARE(m.balance, 74.0);
        // A stored-value card spends no uses, so the 10 stay.
        QCOMPARE(m.uses, 10.0);
        QCOMPARE(m.points, 87.0);  // + 26 / 10 rounded down, - 15 used
        QCOMPARE(serial(db), 5);
    }

    // Only the count card spends the typed uses (10 − 2 = 8), and only the stored-value card
    // spends balance (100 − 26 = 74). The third kind spends neither.
    void cardKinds_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("uses");
        QTest::addColumn<double>("balance");
        QTest::addColumn<double>("remaining");
        QTest::newRow("stored value") << "储值卡" << "2" << 74.0 << 10.0;
        QTest::newRow("count card") << "计次卡" << "2" << 100.0 << 8.0;
        QTest::newRow("another kind") << "折扣卡" << "2" << 100.0 << 10.0;
    }
    void cardKinds()
    {
        QFETCH(QString, kind);
        QFETCH(QString, uses);
        QFETCH(double, balance);
        QFETCH(double, remaining);
        TestEnvironment env;
        Db::Connection db = env.useDatabase(TestEngines::current());
        shop(db);
        // Each kind starts from the same balance, uses and points, so only the card kind differs
        // between rows.
        const qint64 member = addMember(db, kind, 100, 10, 100);
        SaleEntry entry = threeCoffees(member);
        // Two uses are typed on every row; only the count card may take them.
        entry.usesConsumed = uses;
        QCOMPARE(save(db, entry).outcome, SaleSaved::Outcome::Saved);
        const MemberValues m = memberValues(db, member);
        QCOMPARE(m.balance, balance);
        QCOMPARE(m.uses, remaining);
        // Total and points follow the amount whatever the card.
        QCOMPARE(m.total, 26.0);
        QCOMPARE(m.points, 87.0);
    }

    // The switch is read as a number, so "1.0" turns points on just like "1". Earning also needs
    // the consumption occasion and a unit that is neither 0 nor empty. Rows that earn end at 100 +
    // ⌊26 / 10⌋ − 15 = 87; every other row only loses the 15 used and ends at 85.
    void pointsRules_data()
    {
        QTest::addColumn<QString>("on");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("occasion");
        QTest::addColumn<double>("points");
        QTest::newRow("on, at consumption") << "1" << "10" << "消费时积分" << 87.0;
        QTest::newRow("stored as a number 1") << "1.0" << "10" << "消费时积分" << 87.0;
        QTest::newRow("off") << "0" << "10" << "消费时积分" << 85.0;
        QTest::newRow("recharges only") << "1" << "10" << "充值时积分" << 85.0;
        QTest::newRow("never") << "1" << "10" << "不积分" << 85.0;
        QTest::newRow("unit 0") << "1" << "0" << "消费时积分" << 85.0;
        QTest::newRow("unit empty") << "1" << "" << "消费时积分" << 85.0;
    }
    void pointsRules()
    {
        QFETCH(QString, on);
        QFETCH(QString, unit);
        QFETCH(QString, occasion);
        QFETCH(double, points);
        TestEnvironment env;
        Db::Connection db = env.useDatabase(TestEngines::current());
        shop(db);
        // The points rules are written before the member exists and before the save. So the save
        // reads them fresh, with nothing cached from an earlier sale.
        setRules(db, on, unit, occasion);
        const qint64 member = addMember(db, QStringLiteral("储值卡"), 100, 10, 100);
        QCOMPARE(save(db, threeCoffees(member)).outcome, SaleSaved::Outcome::Saved);
        QCOMPARE(memberValues(db, member).points, points);
        QCOMPARE(memberValues(db, member).balance, 74.0); // the rest is booked as ever
    }

    // The dialog's defaults are the dialog's: a rules row whose unit or
    // occasion holds no value earns nothing, on a sale or on a recharge.
    void rulesWithoutAValueEarnNothing_data()
    {
        // recharge picks which save runs. unit and occasion are bound as QVariant so that a row
        // can pass a default-constructed one.
        QTest::addColumn<bool>("recharge");
        QTest::addColumn<QVariant>("unit");
        QTest::addColumn<QVariant>("occasion");
        QTest::addColumn<double>("earned");
        // A default-constructed QVariant, used below for the unit or the occasion left without a
        // value.
        const QVariant none;
        QTest::newRow("sale, both set") << false << QVariant("10") << QVariant("消费时积分") << 2.0;
        QTest::newRow("sale, no unit") << false << none << QVariant("消费时积分") << 0.0;
        QTest::newRow("sale, no occasion") << false << QVariant("10") << none << 0.0;
        QTest::newRow("recharge, both set") << true << QVariant("10") << QVariant("充值时积分") << 2.0;
        QTest::newRow("recharge, no unit") << true << none << QVariant("充值时积分") << 0.0;
        QTest::newRow("recharge, no occasion") << true << QVariant("10") << none << 0.0;
    }
    void rulesWithoutAValueEarnNothing()
    {
        QFETCH(bool, recharge);
        QFETCH(QVariant, unit);
        QFETCH(QVariant, occasion);
        QFETCH(double, earned);
        TestEnvironment env;
        Db::Connection db = env.useDatabase(TestEngines::current());
        shop(db);
        // Turns points on and binds the row's unit and occasion straight into the rules row. A
        // none value leaves that column without a value rather than holding text.
        QVERIFY(Db::run(db, {QStringLiteral("update setJiFen set isJiFen = '1', JFDW = ?, CCK = ?"), {unit, occasion}}));
        // Points start at 0, so the figure compared afterwards is exactly what this save earned.
        const qint64 member = addMember(db, QStringLiteral("储值卡"), 100, 10, 0);
        if (recharge) {
            RechargeEntry entry;
            entry.memberId = QString::number(member);
            entry.cardKind = QStringLiteral("储值卡");
            entry.date = entry.expiry = QDate(2026, 5, 31);
            // A recharge of 25 at unit 10 earns ⌊25 / 10⌋ = 2, the same as the sale's ⌊26 / 10⌋.
            entry.amount = QStringLiteral("25");
            QCOMPARE(Recharge::save(db, entry, QStringLiteral("anna")).outcome, Recharge::Saved::Outcome::Saved);
        } else {
            SaleEntry entry = threeCoffees(member);
            // No points are used, so the sale's points change is only what it earned.
            entry.pointsUsed = QStringLiteral("0");
            QCOMPARE(save(db, entry).outcome, SaleSaved::Outcome::Saved);
        }
        QCOMPARE(memberValues(db, member).points, earned);
    }

    void noRulesRowStillBooksTheSale()
    {
        TestEnvironment env;
        Db::Connection db = env.useDatabase(TestEngines::current());
        shop(db);
        // Without a points rules row the sale must still book, earning nothing: 100 − 15 = 85.
        QVERIFY(Db::run(db, {QStringLiteral("delete from setJiFen"), {}}));
        // Without a counter row there is no serial to take. The sale must keep the number its box
        // already held.
        QVERIFY(Db::run(db, {QStringLiteral("delete from JSQ"), {}}));
        const qint64 member = addMember(db, QStringLiteral("储值卡"), 100, 10, 100);
        QCOMPARE(save(db, threeCoffees(member)).outcome, SaleSaved::Outcome::Saved);
        QCOMPARE(memberValues(db, member).points, 85.0);
        QCOMPARE(memberValues(db, member).balance, 74.0);
        QCOMPARE(count(db, "sales"), 1);
        // No counter to take a number from: the number as the box held it.
        QCOMPARE(value(db, QStringLiteral("select Sal_NO from sales")).toString(), QStringLiteral("XF260531-0005"));
    }

    // The proposal shown at opening gives way to the counter's next number,
    // taken in the save's transaction; a number the operator typed is kept
    // and takes none.
    void numberTakenInTheSave_data()
    {
        // An empty typed value leaves the box holding the proposal it was opened with.
        QTest::addColumn<QString>("typed"); // "" leaves the proposal XF260531-0005
        QTest::addColumn<int>("savedMeanwhile"); // by other counters, between opening and saving
        QTest::addColumn<QString>("counterDay");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("counter");
        QTest::newRow("the proposal") << "" << 0 << "2026-05-31" << "XF260531-0005" << 5;
        // Two saves in between take 5 and 6. The proposal in entry gives way to 7, and the counter
        // ends at 7.
        QTest::newRow("others saved since the opening") << "" << 2 << "2026-05-31" << "XF260531-0007" << 7;
        // A typed number is taken without the blanks around it: the proposal
        // with blanks is the proposal.
        QTest::newRow("blanks around the proposal") << " XF260531-0005\u3000" << 0 << "2026-05-31" << "XF260531-0005" << 5;
        // A trimmed number other than the proposal is stored as typed and takes no serial, so the
        // counter stays at 4.
        QTest::newRow("blanks around another") << "\tVIP-1 " << 0 << "2026-05-31" << "VIP-1" << 4;
        // A counter with an empty day counts on the save's day, so the serial runs on from 4 to 5
        // as usual.
        QTest::newRow("a counter without a day counts the save's") << "" << 0 << "" << "XF260531-0005" << 5;
        QTest::newRow("typed another") << "VIP-1" << 0 << "2026-05-31" << "VIP-1" << 4;
        QTest::newRow("typed another after others saved") << "VIP-1" << 1 << "2026-05-31" << "VIP-1" << 5;
    }
    void numberTakenInTheSave()
    {
        QFETCH(QString, typed);
        QFETCH(int, savedMeanwhile);
        QFETCH(QString, counterDay);
        QFETCH(QString, stored);
        QFETCH(int, counter);
        TestEnvironment env;
        Db::Connection db = env.useDatabase(TestEngines::current());
        shop(db);
        // Only the counter's day is rewritten here. Its serial stays at the 4 that shop() left.
        QVERIFY(Db::run(db, {QStringLiteral("update JSQ set Today = ?"), {counterDay}}));
        const qint64 member = addMember(db, QStringLiteral("储值卡"), 100, 10, 100);
        SaleEntry entry = threeCoffees(member);
        if (!typed.isEmpty())
            entry.number = typed;
        // These saves use their own proposal and advance the counter. Meanwhile entry still holds
        // the proposal shown when it was opened.
        for (int i = 0; i < savedMeanwhile; ++i)
            QCOMPARE(save(db, threeCoffees(member)).outcome, SaleSaved::Outcome::Saved);

        const SaleSaved saved = save(db, entry);
        QCOMPARE(saved.outcome, SaleSaved::Outcome::Saved);
        // The returned number, the receipt and the stored row must all agree on the number
        // actually kept.
        QCOMPARE(saved.number, stored);
        QCOMPARE(saved.receipt.number, stored);
        QCOMPARE(value(db, QStringLiteral("select Sal_NO from sales where Sal_ID = ?"), {saved.saleId}).toString(), stored);
        QCOMPARE(serial(db), counter);
        // Every save stored a different number, the typed one included.
        QCOMPARE(value(db, QStringLiteral("select count(distinct Sal_NO) from sales")).toInt(), savedMeanwhile + 1);
    }

    // The counter's number as the save writes it, whatever the counter
    // holds, and past the numbers consumptions hold already in any writing.
    void counterNumberAsStored_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("counterDay");
        QTest::addColumn<int>("counterSerial");
        QTest::addColumn<QStringList>("held");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("counter");
        const QString d31 = QStringLiteral("2026-05-31");
        QTest::newRow("four digits") << "XF" << d31 << 4 << QStringList{} << "XF260531-0005" << 5;
        // 9999 + 1 = 10000 widens the serial to five digits; the padding only fills up to four.
        // 123455 + 1 likewise prints in full as six digits.
        QTest::newRow("to five digits") << "XF" << d31 << 9999 << QStringList{} << "XF260531-10000" << 10000;
        QTest::newRow("six digits") << "XF" << d31 << 123455 << QStringList{} << "XF260531-123456" << 123456;
        QTest::newRow("a Chinese prefix") << "消费" << d31 << 4 << QStringList{} << "消费260531-0005" << 5;
        // An empty prefix leaves the number starting with the day.
        QTest::newRow("no prefix") << "" << d31 << 4 << QStringList{} << "260531-0005" << 5;
        // Both the day with a time and the day with slashes are read as the counter's day, so the
        // counter is not restarted and counts on to 5.
        QTest::newRow("a day with its time") << "XF" << "2026-05-31 10:00" << 4 << QStringList{} << "XF260531-0005" << 5;
        QTest::newRow("a day written otherwise") << "XF" << "2026/5/31" << 4 << QStringList{} << "XF260531-0005" << 5;
        // From serial 4 the next number would be 0005, but 0005 (in lower case) and 0006 are
        // already held. The save skips to 0007 and leaves the counter at 7.
        QTest::newRow("held ahead, in small letters")
            << "XF" << d31 << 4 << QStringList{"xf260531-0005", "XF260531-0006"} << "XF260531-0007" << 7;
        // A held number typed in full-width forms reads as the plain 0005, so the save moves on to
        // 0006.
        QTest::newRow("held ahead, in full-width forms")
            << "XF" << d31 << 4 << QStringList{"\uFF38\uFF26\uFF12\uFF16\uFF10\uFF15\uFF13\uFF11\uFF0D\uFF10\uFF10\uFF10\uFF15"}
            << "XF260531-0006" << 6;
        // Only the held numbers in the way of the next serial are skipped: 0021 lies far ahead, so
        // 0005 is free and taken.
        QTest::newRow("held far ahead") << "XF" << d31 << 4 << QStringList{"XF260531-0021"} << "XF260531-0005" << 5;
    }
    void counterNumberAsStored()
    {
        QFETCH(QString, prefix);
        QFETCH(QString, counterDay);
        QFETCH(int, counterSerial);
        QFETCH(QStringList, held);
        QFETCH(QString, stored);
        QFETCH(int, counter);
        TestEnvironment env;
        Db::Connection db = env.useDatabase(TestEngines::current());
        shop(db);
        // Rewrites the counter's day, serial and prefix (NoTitle) in one statement before anything
        // is saved.
        QVERIFY(Db::run(db, {QStringLiteral("update JSQ set Today = ?, LSH = ?, NoTitle = ?"), {counterDay, counterSerial, prefix}}));
        for (const QString &number : held)
            QVERIFY(Db::run(db, {QStringLiteral("insert into sales (Sal_NO, companyid) values (?, 0)"), {number}}));
        const qint64 member = addMember(db, QStringLiteral("储值卡"), 100, 10, 100);

        const SaleSaved saved = save(db, threeCoffees(member));
        QCOMPARE(saved.outcome, SaleSaved::Outcome::Saved);
        QCOMPARE(saved.number, stored);
        QCOMPARE(saved.receipt.number, stored);
        QCOMPARE(value(db, QStringLiteral("select Sal_NO from sales where Sal_ID = ?"), {saved.saleId}).toString(), stored);
        QCOMPARE(serial(db), counter);
    }

    // discounted is typed over the computed 25.5. The member's total is that amount rounded half
    // to even, and the balance loses the same whole amount.
    void amountsAsTheBoxesHoldThem_data()
    {
        QTest::addColumn<QString>("discounted");
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("balance");
        QTest::newRow("typed over: 50") << "50" << 50.0 << 50.0;
        // 12.5 rounds half to even down to 12, so the balance is 100 − 12 = 88.
        QTest::newRow("12.5 to even") << "12.5" << 12.0 << 88.0;
        // 13.5 rounds half to even up to 14, so the balance is 100 − 14 = 86.
        QTest::newRow("13.5 to even") << "13.5" << 14.0 << 86.0;
        // Nothing stops a charge above the balance: 100 − 130 = −30.
        QTest::newRow("more than the balance") << "130" << 130.0 << -30.0;
    }
    void amountsAsTheBoxesHoldThem()
    {
        QFETCH(QString, discounted);
        QFETCH(double, total);
        QFETCH(double, balance);
        TestEnvironment env;
        Db::Connection db = env.useDatabase(TestEngines::current());
        shop(db);
        // Points start at 0 and pointsUsed is set to 0 below, so this test does not depend on
        // points.
        const qint64 member = addMember(db, QStringLiteral("储值卡"), 100, 10, 0);
        SaleEntry entry = threeCoffees(member);
        entry.discountedTotal = discounted;
        entry.pointsUsed = QStringLiteral("0");
        QCOMPARE(save(db, entry).outcome, SaleSaved::Outcome::Saved);
        QCOMPARE(memberValues(db, member).total, total);
        QCOMPARE(memberValues(db, member).balance, balance);
        const QVariant stored = value(db, QStringLiteral("select Sal_ZHJE from sales"));
        // The discounted amount is stored as a number in its column, not as the typed text.
        QCOMPARE(stored.typeId() == QMetaType::QString, false);
    }

    // The quantity "0" is skipped, the first blank line ends the list, and each stored line moves
    // stock by its quantity. For 2 and 3 the stock is 50 − 5 = 45; for −1 it rises to 51.
    void linesAndStock_data()
    {
        QTest::addColumn<QStringList>("quantities");
        // The quantities of the stored lines, as read back with toString, in the order they were
        // stored.
        QTest::addColumn<QStringList>("saved"); // quantities of the saved lines
        QTest::addColumn<double>("stock");
        // A quantity "-" stands for the dialog's blank line: no product, no
        // quantity.
        QTest::newRow("2, 0, 3: the zero is skipped") << QStringList{"2", "0", "3", "-"} << QStringList{"2", "3"} << 45.0;
        QTest::newRow("2, blank, 3: the blank line ends") << QStringList{"2", "-", "3"} << QStringList{"2"} << 48.0;
        // A negative quantity is stored and adds to the stock: 50 − (−1) = 51.
        QTest::newRow("-1 raises the stock") << QStringList{"-1", "-"} << QStringList{"-1"} << 51.0;
        QTest::newRow("1.5") << QStringList{"1.5", "-"} << QStringList{"1.5"} << 48.5;
        // A full-width 2 is stored as the plain number 2 and takes 2 from stock.
        QTest::newRow("full-width") << QStringList{"\uFF12", "-"} << QStringList{"2"} << 48.0;
        // Only the text "0" is skipped (a full-width one among it); other
        // zeros are lines of nothing.
        QTest::newRow("0.0 and 00 are lines") << QStringList{"2", "0.0", " 00", "0", "\uFF10", "3", "-"}
                                              << QStringList{"2", "0", "0", "3"} << 45.0;
        QTest::newRow("no line") << QStringList{"-"} << QStringList{} << 50.0;
    }
    void linesAndStock()
    {
        QFETCH(QStringList, quantities);
        QFETCH(QStringList, saved);
        QFETCH(double, stock);
        TestEnvironment env;
        Db::Connection db = env.useDatabase(TestEngines::current());
        shop(db);
        const qint64 member = addMember(db, QStringLiteral("储值卡"));
        SaleEntry entry = threeCoffees(member);
        // Clears threeCoffees' lines and replaces them with the row's quantities, all for coffee.
        entry.lines.clear();
        for (const QString &q : quantities)
            entry.lines.append(q == QLatin1String("-") ? SaleLine{} : lineOf(QStringLiteral("咖啡"), q));
        const SaleSaved done = save(db, entry);
        QCOMPARE(done.outcome, SaleSaved::Outcome::Saved);
        QCOMPARE(count(db, "sales"), 1);
        QStringList stored;
        Db::Query q(db);
        // Ordered by id, so the comparison checks the order of the stored lines as well as their
        // values.
        QVERIFY(q.exec(QStringLiteral("select num from SalesMX order by id")));
        while (q.next())
            stored << q.value(0).toString();
        QCOMPARE(stored, saved);
        QCOMPARE(stockOf(db, QStringLiteral("咖啡")), stock);
        // The receipt lists one line per stored line. Skipped zeros and lines after the blank one
        // are not on it.
        QCOMPARE(done.receipt.lines.size(), saved.size());
    }

    // A line moves the stock of the product its name reads as by the rule
    // for names, and of no other. Of two products that read as one, kept
    // from before names were kept apart, a line cannot say which it means:
    // the sale is refused saying so, naming the line, with nothing written,
    // until they are renamed apart. A name no product has moves nothing.
    void stockOfTheOneProductOfThatName()
    {
        TestEnvironment env;
        Db::Connection db = env.useDatabase(TestEngines::current());
        shop(db);
        // A shop from before: its names were not kept apart.
        QVERIFY(Db::run(db, {QStringLiteral("drop index product_name_key"), {}}));
        // The second coffee starts with stock 1, which lets coffeeStocks tell the two coffee rows
        // apart.
        addProduct(db, QStringLiteral("咖啡"), 12, 10, 5, 1);       // a second row of the name
        addProduct(db, QStringLiteral("Tea"), 8, 8, 1, 20);
        addProduct(db, QStringLiteral("tea"), 8, 8, 1, 20);         // another case
        addProduct(db, QStringLiteral("Tea "), 8, 8, 1, 20);        // a trailing blank
        addProduct(db, QStringLiteral("O'Brien's"), 8, 8, 1, 20);
        const qint64 member = addMember(db, QStringLiteral("储值卡"));
        SaleEntry entry = threeCoffees(member);
        // The lines are: coffee ×3, which matches two rows; "TEA" ×2, which matches three rows by
        // the name rule; a name with apostrophes; a name no product has; and a blank line that
        // ends the list.
        entry.lines = {lineOf(QStringLiteral("咖啡"), QStringLiteral("3")), lineOf(QStringLiteral("TEA"), QStringLiteral("2")),
                       lineOf(QStringLiteral("O'Brien's"), QStringLiteral("1")), lineOf(QStringLiteral("没有"), QStringLiteral("1")),
                       {}};
        // LIKE '咖啡%' matches both coffee rows, and still the second one after its rename, listed
        // in insertion order.
        auto coffeeStocks = [&db] {
            Db::Query coffees(db);
            QList<double> stocks;
            if (coffees.exec(QStringLiteral("select kcl from product where product like '咖啡%' order by id")))
                while (coffees.next())
                    stocks << coffees.value(0).toDouble();
            return stocks;
        };
        // Checks that the state shop() and addProduct left is untouched: coffee at 50 and 1, Tea
        // at 20, no sale rows, and the balance still 100.
        auto nothingWritten = [&] {
            QCOMPARE(coffeeStocks(), (QList<double>{50, 1}));
            QCOMPARE(stockOf(db, QStringLiteral("Tea")), 20.0);
            QCOMPARE(count(db, "sales"), 0);
            QCOMPARE(count(db, "SalesMX"), 0);
            QCOMPARE(memberValues(db, member).balance, 100.0);
        };

        const SaleSaved twins = save(db, entry);
        QCOMPARE(twins.outcome, SaleSaved::Outcome::Refused);
        QCOMPARE(twins.refusal, ProductCatalogue::twinsRefusal(0, QStringLiteral("咖啡"), 2));
        QVERIFY2(twins.refusal.startsWith(QStringLiteral("第1行")) && twins.refusal.contains(QStringLiteral("咖啡")),
                 qPrintable(twins.refusal));
        // The refusal comes before any write, so neither stock nor balance moved.
        nothingWritten();

        // The larger id is the coffee row added last, the one with stock 1.
        const qint64 second = value(db, QStringLiteral("select max(id) from product where product = '咖啡'")).toLongLong();
        // Renamed with blanks around it. stockOf later finds the row as "咖啡 大杯", so the rename
        // stored the name without those blanks.
        QVERIFY(ProductCatalogue::change(db, second, QStringLiteral("product"), QStringLiteral(" 咖啡 大杯 ")));
        // "Tea", "tea" and "Tea " read as one name, "TEA": three products,
        // none of them spelled so.
        const SaleSaved triplets = save(db, entry);
        QCOMPARE(triplets.outcome, SaleSaved::Outcome::Refused);
        // Now the first line is unique and the second is refused: index 1, the name as typed
        // ("TEA"), and three rows.
        QCOMPARE(triplets.refusal, ProductCatalogue::twinsRefusal(1, QStringLiteral("TEA"), 3));
        nothingWritten();

        // Finds an id by exact name, so "tea" and "Tea " each find their own row even though a
        // sale line reads them as one name.
        const auto idOf = [&db](const char *exactly) {
            return value(db, QStringLiteral("select id from product where %1 = ?").arg(Dialect::of(db).exact(QStringLiteral("product"))),
                         {QString::fromUtf8(exactly)})
                .toLongLong();
        };
        // Renaming two of the three tea rows leaves "Tea" as the only row that "TEA" can mean.
        QVERIFY(ProductCatalogue::change(db, idOf("tea"), QStringLiteral("product"), QStringLiteral("Green tea")));
        QVERIFY(ProductCatalogue::change(db, idOf("Tea "), QStringLiteral("product"), QStringLiteral("Black tea")));
        // With every line now unambiguous, the same entry books.
        QCOMPARE(save(db, entry).outcome, SaleSaved::Outcome::Saved);
        QCOMPARE(coffeeStocks(), (QList<double>{47, 1}));
        // Only the first coffee row lost 3; the renamed row keeps its 1.
        QCOMPARE(stockOf(db, QStringLiteral("咖啡 大杯")), 1.0);
        QCOMPARE(stockOf(db, QStringLiteral("Tea")), 18.0);
        QCOMPARE(stockOf(db, QStringLiteral("Green tea")), 20.0);
        QCOMPARE(stockOf(db, QStringLiteral("Black tea")), 20.0);
        // A name with apostrophes is matched and loses 1 like any other.
        QCOMPARE(stockOf(db, QStringLiteral("O'Brien's")), 19.0);
        // Four lines are stored, including the one whose name no product has; the blank line ended
        // the list before a fifth.
        QCOMPARE(count(db, "SalesMX"), 4);
    }

    // The window built its line from the member's card kind when he was
    // chosen; another counter recharges him onto another card before the
    // save. The save books what was shown, or nothing and says why with the
    // member as it found him; saved again as shown then, it books that.
    void aMemberChangedSinceTheLineIsBookedAsShownOrNotAtAll_data()
    {
        QTest::addColumn<QString>("shownKind");
        QTest::addColumn<QString>("storedKind"); // after the other counter's recharge
        // charged is false for the row whose discounted amount, uses and points all come to
        // nothing.
        QTest::addColumn<bool>("charged");       // the sale takes money, uses and points
        // bookedAtOnce marks rows where the line computed at save time equals the one shown, so
        // the first save books.
        QTest::addColumn<bool>("bookedAtOnce");
        QTest::newRow("储值卡 → 计次卡") << "储值卡" << "计次卡" << true << false;
        QTest::newRow("计次卡 → 储值卡") << "计次卡" << "储值卡" << true << false;
        // A card of another kind from either charged card changes what the line takes, so the
        // first save is refused.
        QTest::newRow("储值卡 → 积分卡") << "储值卡" << "积分卡" << true << false;
        QTest::newRow("计次卡 → 积分卡") << "计次卡" << "积分卡" << true << false;
        // Only the balance moves, not the card, so the charge line still reads the same and the
        // sale books at once.
        QTest::newRow("the balance changed, the same card") << "储值卡" << "储值卡" << true << true;
        QTest::newRow("another card, nothing taken either way") << "储值卡" << "计次卡" << false << true;
    }
    void aMemberChangedSinceTheLineIsBookedAsShownOrNotAtAll()
    {
        QFETCH(QString, shownKind);
        QFETCH(QString, storedKind);
        QFETCH(bool, charged);
        QFETCH(bool, bookedAtOnce);
        TestEnvironment env;
        Db::Connection db = env.useDatabase(TestEngines::current());
        shop(db);
        // The member starts with balance 100, 10 uses and 100 points on the card the window shows.
        const qint64 member = addMember(db, shownKind, 100, 10, 100);
        SaleEntry entry = threeCoffees(member);
        // Two uses are typed, so a count card would spend them.
        entry.usesConsumed = QStringLiteral("2");
        // In the uncharged row, 0.4 rounds to 0 and no uses or points are used. The line then
        // reads the same whatever the card.
        if (!charged) {
            entry.discountedTotal = QStringLiteral("0.4");
            entry.usesConsumed = QStringLiteral("0");
            entry.pointsUsed = QString();
        }
        // shownCharge is the charge line the window showed, built from the kind the member had
        // when he was picked.
        entry.shownCharge = SaleCharge::text(entry, shownKind);

        // The other counter: 50 yuan and 5 uses onto the card it names.
        QSqlError why;
        // A second connection plays the other counter. Its recharge commits before this counter's
        // save reads the member.
        const Db::Connection counter = db.another(&why);
        QVERIFY2(counter.isValid(), qPrintable(why.text()));
        RechargeEntry recharge;
        recharge.memberId = QString::number(member);
        recharge.cardKind = storedKind;
        recharge.date = recharge.expiry = QDate(2026, 5, 31);
        recharge.amount = QStringLiteral("50");
        recharge.usesBought = QStringLiteral("5");
        // After this recharge the member holds balance 150 and 15 uses, on storedKind.
        QCOMPARE(Recharge::save(counter, recharge, QStringLiteral("B")).outcome, Recharge::Saved::Outcome::Saved);

        // The line the save will compute from the member as he now stands. When it differs from
        // shownCharge, the save refuses rather than booking something other than what was shown.
        const QString now = SaleCharge::text(entry, storedKind);
        SaleSaved saved = save(db, entry);
        if (!bookedAtOnce) {
            QCOMPARE(saved.outcome, SaleSaved::Outcome::ChargeChanged);
            // The message names the new kind, the line that was shown and the line that would now
            // apply.
            QCOMPARE(saved.refusal, SaleRecord::chargeChangedMessage(storedKind, *entry.shownCharge, now));
            // The refusal hands back the member as the save found him, so the window can show him;
            // the balance comes as the text "150".
            QVERIFY(saved.member);
            QCOMPARE(saved.member->cardKind, storedKind);
            QCOMPARE(saved.member->balance, QStringLiteral("150"));
            QCOMPARE(count(db, "sales"), 0);
            QCOMPARE(count(db, "SalesMX"), 0);
            QCOMPARE(stockOf(db, QStringLiteral("咖啡")), 50.0);
            const MemberValues m = memberValues(db, member);
            QCOMPARE(m.total, 0.0);
            QCOMPARE(m.balance, 150.0);
            QCOMPARE(m.uses, 15.0);
            QCOMPARE(m.points, 100.0);
            // The refused save took no number, so the counter stays at 4.
            QCOMPARE(serial(db), 4);
            // The operator saves again, having seen the new line.
            entry.shownCharge = now;
            saved = save(db, entry);
        } else {
            QCOMPARE(now, *entry.shownCharge);
        }
        QCOMPARE(saved.outcome, SaleSaved::Outcome::Saved);
        // The receipt repeats the line the operator last saw.
        QCOMPARE(saved.receipt.charged, *entry.shownCharge);
        // A charged row takes 26 (25.5 to even) and 2 uses, each only from the matching card.
        // Points gain ⌊26 / 10⌋ = 2 and lose 15 whatever the card.
        const int amount = charged ? 26 : 0;
        const int uses = charged ? 2 : 0;
        const MemberValues m = memberValues(db, member);
        QCOMPARE(m.balance, 150.0 - (storedKind == SaleCharge::storedValueCard() ? amount : 0));
        QCOMPARE(m.uses, 15.0 - (storedKind == SaleCharge::countCard() ? uses : 0));
        QCOMPARE(m.points, charged ? 100.0 + 2 - 15 : 100.0);
        QCOMPARE(count(db, "sales"), 1);
        // Only the save that booked took a number: 4 → 5.
        QCOMPARE(serial(db), 5);
    }

    // A number the save cannot keep exactly, in its column or in the whole
    // number charged to the member, refuses the sale before anything is
    // written, naming the box and its range.
    void numbersTheSaveCannotKeepAreRefused_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        // An empty refusal means the row must save.
        QTest::addColumn<QString>("refusal"); // empty: saved
        // The range texts appended to the messages: the 32-bit one for figures charged to the
        // member, the money one for the amount columns with four decimals.
        const QString bits32 = QStringLiteral("（-2147483648 至 2147483647）");
        const QString money = QStringLiteral("（-99999999999.9999 至 99999999999.9999）");
        // The quantity's range is narrower than 32 bits, and it is named the same way when
        // exceeded.
        QTest::newRow("quantity 10^20") << "num" << "100000000000000000000" << "第1行数量超出范围（-21474836 至 21474836）";
        QTest::newRow("quantity at the edge") << "num" << "21474836" << "";
        QTest::newRow("quantity one beyond") << "num" << "-21474837" << "第1行数量超出范围（-21474836 至 21474836）";
        QTest::newRow("price beyond its column") << "Price" << "1000000000000" << "第1行单价超出范围" + money;
        QTest::newRow("preferential price beyond") << "Yfprice" << "123456789012" << "第1行优惠价超出范围" + money;
        // The preferential price alone fits the column, but the line's discounted amount does not:
        // 3 × 99999999999 × 0.85 is about 2.55 × 10^11, past the money range.
        QTest::newRow("a line amount beyond") << "Yfprice" << "99999999999" << "第1行折后金额超出范围" + money;
        QTest::newRow("points per unit beyond") << "TotalSM" << "10000000000000000" << "第1行使用积分超出范围（-999999999999999 至 999999999999999）";
        QTest::newRow("the capped market total") << "totalMx" << "100000000000000" << "总金额超出范围" + money;
        QTest::newRow("preferential total") << "receivemoney" << "-1000000000000" << "优惠金额超出范围" + money;
        QTest::newRow("discounted 3000000000") << "Text1" << "3000000000" << "折后金额超出范围" + bits32;
        // 2147483647.4 rounds to 2147483647, the largest 32-bit integer, so it saves. 2147483647.5
        // rounds half to even to 2147483648, one past the range, and is refused.
        QTest::newRow("discounted rounding into range") << "Text1" << "2147483647.4" << "";
        QTest::newRow("discounted rounding out of range") << "Text1" << "2147483647.5" << "折后金额超出范围" + bits32;
        // The amount columns keep four decimals; a fifth is refused, never rounded.
        QTest::newRow("discounted of five decimals") << "Text1" << "12.34567" << "折后金额最多 4 位小数";
        QTest::newRow("uses") << "Text2" << "3000000000" << "消费次数超出范围" + bits32;
        QTest::newRow("points used") << "field1" << "-10000000000" << "使用积分超出范围" + bits32;
        QTest::newRow("not a number is refused too") << "Text1" << "很多" << "折后金额不是数值";
        // A line whose quantity is no number is refused, naming it; it does
        // not end the lines.
        QTest::newRow("a quantity that is no number") << "num" << "abc" << "第1行数量不是数值";
        QTest::newRow("a grouped quantity") << "num" << "1,000" << "第1行数量不是数值";
        QTest::newRow("a picked line without a quantity") << "num" << " " << "第1行数量不能为空";
        // An amount of more decimals than its column keeps, a fraction of a
        // use are refused, never rounded away. Points used are stored as
        // typed (the window computes fractions) and taken off the member in
        // whole points, a half to the even neighbour.
        QTest::newRow("a market total of five decimals") << "totalMx" << "36.00005" << "总金额最多 4 位小数";
        QTest::newRow("half a use") << "Text2" << "0.5" << "消费次数必须是整数" + bits32;
        // 1.5 points used are stored as typed. The member loses 2, the even neighbour.
        QTest::newRow("a point and a half takes two") << "field1" << "1.5" << "";
        // 2147483647.5 points round half to even to 2147483648, past the 32-bit range, so the sale
        // is refused.
        QTest::newRow("points rounding out of range") << "field1" << "2147483647.5" << "使用积分超出范围" + bits32;
        // A consumption number box left empty, or holding blanks only.
        QTest::newRow("an emptied number") << "Sal_NO" << "" << "消费单号不能为空";
        // A full-width space counts as a blank, so this number is empty once trimmed.
        QTest::newRow("a number of blanks") << "Sal_NO" << " \u3000" << "消费单号不能为空";
        // A one-line number with a line break or tab inside would be stored
        // and shown cut in two.
        QTest::newRow("a number with a line break inside") << "Sal_NO" << "XF260531-\n0009" << "消费单号不能含换行符或制表符";
        QTest::newRow("a number with a tab inside") << "Sal_NO" << "XF260531\t-0009" << "消费单号不能含换行符或制表符";
        // The amounts that decide the charge are never stored empty.
        QTest::newRow("the discounted amount cleared") << "Text1" << "" << "折后金额不能为空";
        QTest::newRow("the market total cleared") << "totalMx" << " " << "总金额不能为空";
        QTest::newRow("the preferential total cleared") << "receivemoney" << "" << "优惠金额不能为空";
    }
    void numbersTheSaveCannotKeepAreRefused()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, refusal);
        TestEnvironment env;
        Db::Connection db = env.useDatabase(TestEngines::current());
        shop(db);
        const qint64 member = addMember(db, QStringLiteral("储值卡"), 100, 10, 100);
        SaleEntry entry = threeCoffees(member);
        SaleLine &line = entry.lines[0];
        // Maps each box name to the field it fills. The row's text lands in one field while
        // threeCoffees supplies the rest.
        const QHash<QString, QString *> boxes = {
            {"num", &line.num},          {"Price", &line.price},          {"Yfprice", &line.yfprice},
            {"TotalSM", &line.points},   {"totalMx", &entry.marketTotal}, {"receivemoney", &entry.preferentialTotal},
            {"Text1", &entry.discountedTotal}, {"Text2", &entry.usesConsumed}, {"field1", &entry.pointsUsed},
            {"Sal_NO", &entry.number}};
        *boxes.value(box) = typed;
        // The line the window shows reads the boxes as the save does: it
        // promises nothing the save refuses, and the save books what it says.
        const QString shown = SaleCharge::text(entry, QStringLiteral("储值卡"));
        entry.shownCharge = shown;

        const SaleSaved saved = save(db, entry);
        // Compared on every row, so a row that saves must come back with an empty refusal.
        QCOMPARE(saved.refusal, refusal);
        if (!refusal.isEmpty()) {
            QCOMPARE(shown, QString());
            QCOMPARE(saved.outcome, SaleSaved::Outcome::Refused);
            QCOMPARE(count(db, "sales"), 0);
            QCOMPARE(count(db, "SalesMX"), 0);
            QCOMPARE(stockOf(db, QStringLiteral("咖啡")), 50.0);
            const MemberValues m = memberValues(db, member);
            QCOMPARE(m.total, 0.0);
            QCOMPARE(m.balance, 100.0);
            // The counter stays at 4: refusals come before a number is taken.
            QCOMPARE(serial(db), 4);
            return;
        }
        QCOMPARE(saved.outcome, SaleSaved::Outcome::Saved);
        QCOMPARE(saved.receipt.charged, shown);
        // Reads the whole amount N from the start of the shown line, "本次扣卡 N 元", and checks the
        // balance fell by exactly N.
        const auto said = QRegularExpression(QStringLiteral("^本次扣卡 (-?\\d+) 元")).match(shown);
        QVERIFY2(said.hasMatch(), qPrintable(shown));
        QCOMPARE(memberValues(db, member).balance, 100.0 - said.captured(1).toDouble());
        // What was kept is what was typed, and the member is charged with it.
        if (box == QLatin1String("Text1") && Convert::isNumber(typed)) {
            QCOMPARE(value(db, QStringLiteral("select Sal_ZHJE from sales")).toDouble(), typed.toDouble());
            QCOMPARE(memberValues(db, member).total, 2147483647.0);
        }
        // A quantity at the range's edge is booked in full: stock falls to 50 − 21474836.
        if (box == QLatin1String("num"))
            QCOMPARE(stockOf(db, QStringLiteral("咖啡")), 50.0 - typed.toDouble());
        // 25.5 charged as 26 earns 2 points.
        if (box == QLatin1String("field1")) {
            QCOMPARE(value(db, QStringLiteral("select field1 from sales")).toDouble(), typed.toDouble());
            // textToInt32 yields the whole points taken. With 1.5 typed that is 2, so the points
            // end at 100 + 2 − 2.
            QCOMPARE(memberValues(db, member).points, 100.0 + 2 - *Convert::textToInt32(typed));
        }
    }

    // Every text box is stored as its text: blanks, line breaks and the
    // remark's hint as they stand.
    void textsAreStoredAsTyped_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("typed");
        QTest::newRow("the remark's hint with its line break") << "Sal_BZ" << "如果是计次卡只填消费次数就可以了\n";
        QTest::newRow("a remark with blanks around") << "Sal_BZ" << "  少糖  ";
        QTest::newRow("custom text with blanks") << "field2" << " 外带 ";
        QTest::newRow("an empty custom text") << "field2" << "";
    }
    void textsAreStoredAsTyped()
    {
        QFETCH(QString, column);
        QFETCH(QString, typed);
        TestEnvironment env;
        Db::Connection db = env.useDatabase(TestEngines::current());
        shop(db);
        const qint64 member = addMember(db, QStringLiteral("储值卡"));
        SaleEntry entry = threeCoffees(member);
        // Each name maps to a free-text field of the entry. The row's text replaces threeCoffees'
        // value in that one field.
        const QHash<QString, QString *> boxes = {
            {"Sal_BZ", &entry.remark}, {"field2", &entry.customText}, {"Sal_NO", &entry.number}};
        *boxes.value(column) = typed;
        QCOMPARE(save(db, entry).outcome, SaleSaved::Outcome::Saved);
        const QVariant stored = value(db, QStringLiteral("select %1 from sales").arg(column));
        // An empty custom text is stored as an empty string, not as NULL.
        QVERIFY(!stored.isNull());
        // Blanks, line breaks and hints come back exactly as typed; nothing is trimmed.
        QCOMPARE(stored.toString(), typed);
    }

    void refusedWithoutAMember_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("empty") << "";
        QTest::newRow("blanks") << "  ";
        QTest::newRow("0, right after the start") << "0";
        // A key that is not a plain number is treated like any other that names no member.
        QTest::newRow("not a number") << "1 or 1=1";
        QTest::newRow("a member that is gone") << "999";
    }
    void refusedWithoutAMember()
    {
        QFETCH(QString, key);
        TestEnvironment env;
        Db::Connection db = env.useDatabase(TestEngines::current());
        shop(db);
        addMember(db, QStringLiteral("储值卡"));
        // The entry is built for member 0, then its key is overwritten with the row's text.
        SaleEntry entry = threeCoffees(0);
        entry.memberId = key;
        const SaleSaved saved = save(db, entry);
        QCOMPARE(saved.outcome, SaleSaved::Outcome::NoMember);
        // The refusal message is a fixed text, compared character for character.
        QCOMPARE(SaleRecord::noMemberMessage(), QStringLiteral("客户还没选选定"));
        QCOMPARE(count(db, "sales"), 0);
        QCOMPARE(count(db, "SalesMX"), 0);
        QCOMPARE(stockOf(db, QStringLiteral("咖啡")), 50.0);
        // None of the checks moved: no rows, the stock still at 50, the counter still at 4.
        QCOMPARE(serial(db), 4);
    }

    void aFailedWriteWritesNothing_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("what");
        // Each row makes one kind of write fail on one table: the header or line insert, or the
        // stock, member or counter update.
        QTest::newRow("the header") << "sales" << "insert";
        QTest::newRow("a line") << "SalesMX" << "insert";
        QTest::newRow("the stock") << "product" << "update";
        QTest::newRow("the member") << "company" << "update";
        QTest::newRow("the counter") << "JSQ" << "update";
    }
    void aFailedWriteWritesNothing()
    {
        QFETCH(QString, table);
        QFETCH(QString, what);
        TestEnvironment env;
        Db::Connection db = env.useDatabase(TestEngines::current());
        shop(db);
        const qint64 member = addMember(db, QStringLiteral("储值卡"), 100, 10, 100);
        // Makes the named statement on that table fail; the check below expects its error text to
        // include "disk is full".
        TableRows::refuse(db, table, what);
        const SaleSaved saved = save(db, threeCoffees(member));
        QCOMPARE(saved.outcome, SaleSaved::Outcome::Failed);
        // The failure is reported as the write-failed reason followed by the database's own text.
        QVERIFY2(saved.result.error.startsWith(Reason::writeFailed()), qPrintable(saved.result.error));
        QVERIFY2(saved.result.error.contains(QLatin1String("disk is full")), qPrintable(saved.result.error));
        // Every table is as it was, the counter included, which only holds if all of the save's
        // writes share one transaction that is rolled back.
        QCOMPARE(count(db, "sales"), 0);
        QCOMPARE(count(db, "SalesMX"), 0);
        QCOMPARE(stockOf(db, QStringLiteral("咖啡")), 50.0);
        const MemberValues m = memberValues(db, member);
        QCOMPARE(m.total, 0.0);
        QCOMPARE(m.balance, 100.0);
        QCOMPARE(m.points, 100.0);
        QCOMPARE(serial(db), 4);
        // The database is left usable: the next sale goes through.
        TableRows::allow(db, table, what);
        // Once the table accepts writes again the same sale saves, so the rollback left no open
        // transaction or lock behind.
        QCOMPARE(save(db, threeCoffees(member)).outcome, SaleSaved::Outcome::Saved);
    }

    void keyIsDrawnUntilUnused()
    {
        TestEnvironment env;
        // The save's key starts from the pinned second, which matches the prefix filled below.
        Clock::Pinned pinned(moment);
        Db::Connection db = env.useDatabase(TestEngines::current());
        shop(db);
        const qint64 member = addMember(db, QStringLiteral("储值卡"));
        // Of the keys of this second only one in a hundred is free.
        const QString prefix = QStringLiteral("2026531972");
        // A suffix is free when it is a multiple of 100, the only suffixes the insert below leaves
        // out.
        auto isFree = [](int random) { return random % 100 == 0; };
        // Fills every suffix from 10000 to 99999 under the prefix except multiples of 100. That is
        // 90000 − 900 = 89100 rows, leaving 900 free keys.
        QVERIFY(Db::run(db, {QStringLiteral("with recursive n(i) as (select 10000 union all select i + 1 from n where i < 99999)"
                                            " insert into sales (indexflag) select ? || i from n where i % 100 <> 0"),
                             {prefix}}));
        // Three saves in a row, so a key drawn by an earlier one must also be avoided by the later
        // ones.
        for (int sale = 0; sale < 3; ++sale) {
            const SaleSaved saved = save(db, threeCoffees(member));
            QCOMPARE(saved.outcome, SaleSaved::Outcome::Saved);
            const QString key = value(db, QStringLiteral("select indexflag from sales where Sal_ID = ?"), {saved.saleId}).toString();
            // The suffix after the prefix must be one of the free ones, so the save kept drawing
            // until it found an unused key.
            QVERIFY2(key.startsWith(prefix) && isFree(key.mid(prefix.size()).toInt()), qPrintable(key));
            // The key appears exactly once in sales and once in SalesMX: the new head and its
            // single line.
            QCOMPARE(value(db, QStringLiteral("select count(*) from sales where indexflag = ?"), {key}).toInt(), 1);
            QCOMPARE(value(db, QStringLiteral("select count(*) from SalesMX where indexflag = ?"), {key}).toInt(), 1);
        }
    }

    void receiptOfTheSale()
    {
        TestEnvironment env;
        Db::Connection db = env.useDatabase(TestEngines::current());
        shop(db);
        // Shop name, two footer lines and the print font size go into the drive settings, which
        // the save reads to build the receipt.
        QVERIFY(DriveInfo::write(db, {{QStringLiteral("KH_name"), QStringLiteral("澄岚咖啡")},
                                      {QStringLiteral("des1"), QStringLiteral("谢谢惠顾")},
                                      {QStringLiteral("des2"), QStringLiteral("欢迎再来")},
                                      {QStringLiteral("Prtfontsize"), QStringLiteral("12")}}));
        const qint64 member = addMember(db, QStringLiteral("储值卡"), 100, 10, 100);
        const SaleSaved saved = save(db, threeCoffees(member));
        // The font size is passed on as the stored text, "12".
        QCOMPARE(saved.printFontSize, QStringLiteral("12"));
        // Layout: the shop name indented, then time with unpadded month and day, number and member
        // block. The line table follows, then totals, the charge line, balance and points after
        // the sale, and the two footers.
        const QString expected = QStringLiteral(
            "       澄岚咖啡\n"
            "\n"
            "消费时间：2026/5/31 09:07:02\n"
            "消费单号：XF260531-0005\n"
            "会员编号：A001\n"
            "会员姓名：张三\n"
            "会员电话：13800001111 0571-1/0571-2\n"
            "会员地址：杭州\n"
            "\n"
            "  消费产品      数量     单价  使用积分\n"
            "------------------------------------\n"
            "咖啡               3      12     5\n"
            "------------------------------------\n"
            "总计：36 元    折后金额： 25.5 元 \n"
            "本次扣卡 26 元，扣积分 15\n"
            "帐户余额：74 元  可用积分： 87 \n"
            "\n"
            "谢谢惠顾\n"
            "欢迎再来");
        QCOMPARE(Receipt::text(saved.receipt), expected);
    }

    void proposedNumberAcrossMidnight()
    {
        TestEnvironment env;
        Db::Connection db = env.useDatabase(TestEngines::current());
        // shop() already gives the counter its day and serial 4.
        shop(db); // the counter counts 31 May, 4 sales so far
        const qint64 member = addMember(db, QStringLiteral("储值卡"));

        // Opened before midnight: the day's fifth number.
        QCOMPARE(SalesNumber::propose(db, QDate(2026, 5, 31)), QStringLiteral("XF260531-0005"));
        // Saved after midnight: the counter still counts the day it was opened.
        QCOMPARE(SaleRecord::save(db, threeCoffees(member), QStringLiteral("anna"),
                                  QDateTime(QDate(2026, 6, 1), QTime(0, 0, 5)))
                     .outcome,
                 SaleSaved::Outcome::Saved);
        QCOMPARE(serial(db), 5);
        // The first opening of the new day starts it afresh, saved or not.
        QCOMPARE(SalesNumber::propose(db, QDate(2026, 6, 1)), QStringLiteral("XF260601-0001"));
        QCOMPARE(serial(db), 0);
        QCOMPARE(value(db, QStringLiteral("select Today from JSQ")).toString(), QStringLiteral("2026-06-01"));
        // Opened again the same day: no second reset.
        QCOMPARE(save(db, threeCoffees(member)).outcome, SaleSaved::Outcome::Saved);
        // After one save on the new day the next proposal is 2.
        QCOMPARE(SalesNumber::propose(db, QDate(2026, 6, 1)), QStringLiteral("XF260601-0002"));
    }

    // A counter whose clock runs a day ahead opens the dialog: on a server
    // the number takes the server's day (the clock every counter shares),
    // so it starts no day for the others; on a file this counter's clock is
    // the shop's. The sale is stored under that number, and the next counter
    // counts on from it.
    void theNumbersDayIsTheShopClocks()
    {
        TestEnvironment env;
        Db::Connection db = env.useDatabase(TestEngines::current());
        shop(db);
        const qint64 member = addMember(db, QStringLiteral("储值卡"));
        // The clock this counter pins for itself, one day ahead of the real one.
        const QDateTime ahead = QDateTime::currentDateTime().addDays(1);
        // On a server engine the expected day is the server's current date; on a file database it
        // is the pinned clock's date.
        const QDate day = TestEngines::onServer()
            ? QDate::fromString(value(db, QStringLiteral("select to_char(current_date, 'YYYY-MM-DD')")).toString(), Qt::ISODate)
            : ahead.date();
        QVERIFY(day.isValid());
        // The counter is set to the day before with 4 sales, so the proposal has to start a new
        // day.
        QVERIFY(Db::run(db, {QStringLiteral("update JSQ set Today = ?, LSH = 4"), {Convert::isoDate(day.addDays(-1))}}));

        Clock::Pinned counterClock(ahead);
        SaleEntry entry = threeCoffees(member);
        // propose without a day chooses the day itself, and the box holds that proposal unchanged.
        entry.proposedNumber = entry.number = SalesNumber::propose(db);
        // Serial 1 of the expected day, whatever this counter's own clock says.
        QCOMPARE(entry.number, SalesNumber::format(QStringLiteral("XF"), day, 1));
        // Clock::now() returns the pinned moment ahead, so the save runs on this counter's own
        // time.
        const SaleSaved saved = SaleRecord::save(db, entry, QStringLiteral("anna"), Clock::now());
        QCOMPARE(saved.outcome, SaleSaved::Outcome::Saved);
        QCOMPARE(saved.number, entry.number);
        // The counter's day moved to the expected day and no further.
        QCOMPARE(value(db, QStringLiteral("select Today from JSQ")).toString(), Convert::isoDate(day));
        // Another proposal on that day counts on from the stored sale: serial 2.
        QCOMPARE(SalesNumber::propose(db, day), SalesNumber::format(QStringLiteral("XF"), day, 2));
    }

    // Two counters open the dialog, each on the day its clock says, and save,
    // the second perhaps with a number typed; then a third sale is proposed
    // and saved on the first counter's day. Whatever the counter held, the
    // clocks said and the operator typed, no number is given twice, the
    // counter's day never goes back, and a typed number already held is
    // refused with nothing written.
    // A value that a save could store only as another is refused, naming the
    // box, with nothing written: text in an amount box is no 0, half a point
    // is no 0. And the editor, saved unchanged, keeps the lines as stored,
    // a stored line of nothing included.
    void valuesAreNeverChangedWithoutAWord_data()
    {
        // kind chooses the save under test: a new sale, a recharge or the editor.
        QTest::addColumn<QString>("kind");   // the save: sale, recharge, edit
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("refusal"); // empty: saved as typed
        QTest::newRow("sale: discounted amount abc") << "sale" << "Text1" << "abc" << "折后金额不是数值";
        QTest::newRow("sale: discounted amount blank") << "sale" << "Text1" << " " << "折后金额不能为空";
        QTest::newRow("sale: market total cleared") << "sale" << "totalMx" << "" << "总金额不能为空";
        QTest::newRow("sale: preferential total cleared") << "sale" << "receivemoney" << "" << "优惠金额不能为空";
        QTest::newRow("sale: uses cleared book none") << "sale" << "Text2" << "" << "";
        QTest::newRow("sale: market total abc") << "sale" << "totalMx" << "abc" << "总金额不是数值";
        QTest::newRow("sale: preferential total abc") << "sale" << "receivemoney" << "abc" << "优惠金额不是数值";
        QTest::newRow("sale: uses 两次") << "sale" << "Text2" << "两次" << "消费次数不是数值";
        QTest::newRow("sale: points used x") << "sale" << "field1" << "x" << "使用积分不是数值";
        // Bonus points must be a whole number; 0.5 and 2.5 are refused, not rounded.
        QTest::newRow("recharge: half a point") << "recharge" << "sjf" << "0.5" << "赠送积分必须是整数（-2147483648 至 2147483647）";
        QTest::newRow("recharge: 2.5 points") << "recharge" << "sjf" << "2.5" << "赠送积分必须是整数（-2147483648 至 2147483647）";
        // 2.0 is a whole number and adds 2 points.
        QTest::newRow("recharge: 2.0 points are 2") << "recharge" << "sjf" << "2.0" << "";
        QTest::newRow("edit: unchanged") << "edit" << "" << "" << "";
        QTest::newRow("edit: discounted amount abc") << "edit" << "Text1" << "abc" << "折后金额不是数值";
        // A cleared box never replaces a stored value with nothing, and uses
        // are whole numbers here as in a new consumption; points used are
        // kept as typed, as the editor books none.
        QTest::newRow("edit: discounted amount cleared") << "edit" << "Text1" << "" << "折后金额不能为空";
        QTest::newRow("edit: preferential total cleared") << "edit" << "receivemoney" << " " << "优惠金额不能为空";
        QTest::newRow("edit: uses cleared") << "edit" << "Text2" << "" << "消费次数不能为空";
        QTest::newRow("edit: points used cleared") << "edit" << "field1" << "" << "使用积分不能为空";
        QTest::newRow("edit: uses 1.5") << "edit" << "Text2" << "1.5" << "消费次数必须是整数（-2147483648 至 2147483647）";
        QTest::newRow("edit: points used 0.00005") << "edit" << "field1" << "0.00005" << "";
        QTest::newRow("edit: uses 2") << "edit" << "Text2" << "2" << "";
        QTest::newRow("edit: a quantity of letters") << "edit" << "num" << "abc" << "第1行数量不是数值";
        QTest::newRow("edit: a full-width quantity") << "edit" << "num" << "\uFF13" << "";
        QTest::newRow("edit: the number emptied") << "edit" << "Sal_NO" << " " << "消费单号不能为空";
        QTest::newRow("edit: the number with blanks around") << "edit" << "Sal_NO" << " XF260531-0005\u3000" << "";
        QTest::newRow("sale: the number emptied") << "sale" << "Sal_NO" << "" << "消费单号不能为空";
    }
    void valuesAreNeverChangedWithoutAWord()
    {
        QFETCH(QString, kind);
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, refusal);
        TestEnvironment env;
        Db::Connection db = env.useDatabase(TestEngines::current());
        shop(db);
        const qint64 member = addMember(db, QStringLiteral("储值卡"), 100, 10, 100);
        // The recharge takes amount 0, so only the bonus points can change the member. A save adds
        // the typed points and writes one charge row; a refusal writes none.
        if (kind == QLatin1String("recharge")) {
            RechargeEntry entry;
            entry.memberId = QString::number(member);
            entry.cardKind = QStringLiteral("储值卡");
            entry.date = entry.expiry = QDate(2026, 5, 31);
            entry.amount = QStringLiteral("0");
            entry.bonusPoints = typed;
            const Recharge::Saved saved = Recharge::save(db, entry, QStringLiteral("anna"));
            QCOMPARE(saved.refusal, refusal);
            QCOMPARE(count(db, "charge"), refusal.isEmpty() ? 1 : 0);
            QCOMPARE(memberValues(db, member).points, refusal.isEmpty() ? 100 + typed.toDouble() : 100.0);
            return;
        }

        // Two coffees, a line of nothing typed "00", one more coffee.
        SaleEntry entry = threeCoffees(member);
        // The lines are 2, "00", 1, then a blank that ends them. "00" is stored as a line of 0,
        // since only "0" is skipped.
        entry.lines = {lineOf(QStringLiteral("咖啡"), QStringLiteral("2")), lineOf(QStringLiteral("咖啡"), QStringLiteral("00")),
                       lineOf(QStringLiteral("咖啡"), QStringLiteral("1")), {}};
        // plainNumber prints each stored quantity as a plain number, so a stored 2 compares as
        // "2".
        auto storedQuantities = [&db] {
            QStringList out;
            Db::Query q(db);
            if (q.exec(QStringLiteral("select num from SalesMX order by id"))) {
                while (q.next())
                    out << Convert::plainNumber(q.value(0).toDouble());
            }
            return out;
        };
        // A member-pointer map, so one table names the field on the new entry and on the loaded
        // one, to which the same pointers are applied.
        const QHash<QString, QString SaleEntry::*> boxes = {
            {"Text1", &SaleEntry::discountedTotal}, {"totalMx", &SaleEntry::marketTotal},
            {"receivemoney", &SaleEntry::preferentialTotal}, {"Text2", &SaleEntry::usesConsumed},
            {"field1", &SaleEntry::pointsUsed}, {"Sal_NO", &SaleEntry::number}};
        // In the sale branch the typed value replaces one box. The save either books 26 with
        // serial 5, or refuses and leaves everything at 100 and 4.
        if (kind == QLatin1String("sale")) {
            entry.*boxes.value(box) = typed;
            const SaleSaved saved = save(db, entry);
            QCOMPARE(saved.refusal, refusal);
            QCOMPARE(count(db, "sales"), refusal.isEmpty() ? 1 : 0);
            // Refused: nothing charged; saved: the amount shown, 25.5 as 26.
            QCOMPARE(memberValues(db, member).balance, refusal.isEmpty() ? 74.0 : 100.0);
            QCOMPARE(serial(db), refusal.isEmpty() ? 5 : 4);
            return;
        }

        const SaleSaved first = save(db, entry);
        QCOMPARE(first.outcome, SaleSaved::Outcome::Saved);
        // Three lines are stored, the "00" one as 0; the blank line is not.
        QCOMPARE(storedQuantities(), (QStringList{"2", "0", "1"}));
        // The editor as it opens the consumption: the lines as read are those
        // it shows and keeps.
        auto loaded = SaleEdit::load(db, first.saleId);
        QVERIFY(loaded);
        // The stored line of 0 loads with the quantity text "0".
        QCOMPARE(loaded->lines.at(1).num, QStringLiteral("0"));
        // Records the loaded lines and settlement as what was opened, before any box is changed.
        loaded->loadedLines = loaded->lines;
        loaded->loadedSettlement = loaded->settlement();
        // The discount rate is set to 85, the rate the first save stored.
        loaded->discountRate = QStringLiteral("85");
        // A "num" row changes the first line's quantity. Other rows go through the map, and the
        // unchanged row touches nothing.
        if (box == QLatin1String("num"))
            loaded->lines[0].num = typed;
        else if (!box.isEmpty())
            (*loaded).*boxes.value(box) = typed;
        const SaleEdit::Edited edited = SaleEdit::save(db, first.saleId, *loaded, moment);
        QCOMPARE(edited.refusal, refusal);
        // Each row either saves with no refusal or is refused with its exact text.
        QCOMPARE(edited.outcome, refusal.isEmpty() ? SaleEdit::Edited::Outcome::Saved : SaleEdit::Edited::Outcome::Refused);
        // Refused, the stored lines stay; a quantity typed is its number.
        const bool quantityTyped = box == QLatin1String("num") && refusal.isEmpty();
        // A typed full-width 3 is stored as 3. A refused edit leaves 2, and the line of 0 survives
        // in both cases.
        QCOMPARE(storedQuantities(), (QStringList{quantityTyped ? "3" : "2", "0", "1"}));
        // No row edits the discounted amount successfully, so the first save's 25.5 stays.
        QCOMPARE(value(db, QStringLiteral("select Sal_ZHJE from sales")).toDouble(), 25.5);
        // The number typed with blanks around it is trimmed back to the stored one, so it never
        // changes.
        QCOMPARE(value(db, QStringLiteral("select Sal_NO from sales")).toString(), QStringLiteral("XF260531-0005"));
        // No stored value became nothing; a saved box holds its number.
        const QSqlRecord settled = row(db, QStringLiteral("select Sal_SKJE, Sal_CS, field1 from sales"));
        const bool usesTyped = box == QLatin1String("Text2") && refusal.isEmpty();
        const bool pointsTyped = box == QLatin1String("field1") && refusal.isEmpty();
        QCOMPARE(settled.value(0).toDouble(), 30.0);
        QCOMPARE(settled.value(1).isNull(), false);
        // Uses are never NULL: 0 as first saved, or the typed whole number.
        QCOMPARE(settled.value(1).toDouble(), usesTyped ? typed.toDouble() : 0.0);
        // Points used stay 15 unless a typed value saved, which is then stored as typed, 0.00005
        // included.
        QCOMPARE(settled.value(2).toDouble(), pointsTyped ? typed.toDouble() : 15.0);
    }

    void numbersNeverRepeat_data()
    {
        QTest::addColumn<QString>("counterDay");   // JSQ.Today
        QTest::addColumn<int>("counterSerial");    // JSQ.LSH; -1: no counter row
        QTest::addColumn<QStringList>("held");     // numbers consumptions hold already
        QTest::addColumn<QDate>("dayA");
        QTest::addColumn<QDate>("dayB");
        QTest::addColumn<QString>("typedB");       // "": B keeps its proposal
        QTest::addColumn<QStringList>("stored");   // A's, B's and C's numbers; "": refused
        QTest::addColumn<QString>("dayAfter");     // JSQ.Today at the end
        const QDate d30(2026, 5, 30), d31(2026, 5, 31), d01(2026, 6, 1);
        // Builds the expected numbers with SalesNumber::format, so the rows follow its layout
        // rather than repeat it.
        auto serials = [](const QString &day, int from, int to) {
            QStringList out;
            for (int s = from; s <= to; ++s)
                out << SalesNumber::format(QStringLiteral("XF"), QDate::fromString(day, Qt::ISODate), s);
            return out;
        };
        const QStringList four = serials("2026-05-31", 1, 4);
        QTest::newRow("one day, proposals kept") << "2026-05-31" << 4 << four << d31 << d31 << ""
                                                 << QStringList{"XF260531-0005", "XF260531-0006", "XF260531-0007"}
                                                 << "2026-05-31";
        // B's proposal on the later day resets the counter to that day. So A, saved after it,
        // takes that day's 0001, B takes 0002, and C, proposed on A's day, takes 0003 because the
        // counter's day never goes back.
        QTest::newRow("B's clock a day ahead") << "2026-05-31" << 4 << four << d31 << d01 << ""
                                               << QStringList{"XF260601-0001", "XF260601-0002", "XF260601-0003"}
                                               << "2026-06-01";
        // B's earlier day does not move the counter back, so all three continue on the counter's
        // day from 0005.
        QTest::newRow("B's clock a day behind") << "2026-05-31" << 4 << four << d31 << d30 << ""
                                                << QStringList{"XF260531-0005", "XF260531-0006", "XF260531-0007"}
                                                << "2026-05-31";
        // The counter holds the previous day with 9. A's proposal on that day offers 0010, but B's
        // proposal starts the new day. All three then take that day's 1 to 3.
        QTest::newRow("clocks either side of midnight, yesterday's counter")
            << "2026-05-30" << 9 << serials("2026-05-30", 1, 9) << d30 << d31 << ""
            << QStringList{"XF260531-0001", "XF260531-0002", "XF260531-0003"} << "2026-05-31";
        // The counter is already on a later day with 2. Proposals on an earlier day still count on
        // it: 3, 4, 5.
        QTest::newRow("a counter already on a later day") << "2026-06-01" << 2 << serials("2026-06-01", 1, 2) << d31 << d31
                                                          << "" << QStringList{"XF260601-0003", "XF260601-0004", "XF260601-0005"}
                                                          << "2026-06-01";
        // A counter with an empty day takes B's day when B proposes, so all three numbers are on
        // that day.
        QTest::newRow("a counter without a day") << "" << 0 << QStringList{} << d31 << d01 << ""
                                                 << QStringList{"XF260601-0001", "XF260601-0002", "XF260601-0003"}
                                                 << "2026-06-01";
        // Held numbers 5 and 6 lie just ahead of the counter, so the first save skips to 7.
        QTest::newRow("numbers held ahead of the counter") << "2026-05-31" << 4 << serials("2026-05-31", 1, 6) << d31 << d31
                                                           << "" << QStringList{"XF260531-0007", "XF260531-0008", "XF260531-0009"}
                                                           << "2026-05-31";
        // B's typed 0006 is not held yet. A takes 0005, B keeps 0006, and C steps past it to 0007.
        QTest::newRow("typed ahead of the counter") << "2026-05-31" << 4 << four << d31 << d31 << "XF260531-0006"
                                                    << QStringList{"XF260531-0005", "XF260531-0006", "XF260531-0007"}
                                                    << "2026-05-31";
        // B's typed 0002 is held, so B is refused. Its refused save took no serial, so C gets
        // 0006.
        QTest::newRow("typed one held already") << "2026-05-31" << 4 << four << d31 << d31 << "XF260531-0002"
                                                << QStringList{"XF260531-0005", "", "XF260531-0006"} << "2026-05-31";
        QTest::newRow("typed one held, in other letters") << "2026-05-31" << 4 << four << d31 << d31 << "xf260531-0003"
                                                          << QStringList{"XF260531-0005", "", "XF260531-0006"} << "2026-05-31";
        // What an input method in full-width mode types reads as the plain one.
        QTest::newRow("typed one held, in full-width forms")
            << "2026-05-31" << 4 << four << d31 << d31 << "\uFF38\uFF26\uFF12\uFF16\uFF10\uFF15\uFF13\uFF11\uFF0D\uFF10\uFF10\uFF10\uFF13"
            << QStringList{"XF260531-0005", "", "XF260531-0006"} << "2026-05-31";
        QTest::newRow("typed one held, in full-width small letters")
            << "2026-05-31" << 4 << four << d31 << d31 << "\uFF58\uFF46260531-0003"
            << QStringList{"XF260531-0005", "", "XF260531-0006"} << "2026-05-31";
        // A typed number is taken without the blanks around it: one held
        // already, with a blank before or after, is held.
        QTest::newRow("typed one held, a blank after") << "2026-05-31" << 4 << four << d31 << d31 << "XF260531-0002 "
                                                       << QStringList{"XF260531-0005", "", "XF260531-0006"} << "2026-05-31";
        QTest::newRow("typed one held, a blank before") << "2026-05-31" << 4 << four << d31 << d31 << " XF260531-0002"
                                                        << QStringList{"XF260531-0005", "", "XF260531-0006"} << "2026-05-31";
        // B's own number is stored as typed and leaves the counter alone, so C takes 0006.
        QTest::newRow("typed one of its own") << "2026-05-31" << 4 << four << d31 << d31 << "手工-17"
                                              << QStringList{"XF260531-0005", "手工-17", "XF260531-0006"} << "2026-05-31";
    }
    void numbersNeverRepeat()
    {
        QFETCH(QString, counterDay);
        QFETCH(int, counterSerial);
        QFETCH(QStringList, held);
        QFETCH(QDate, dayA);
        QFETCH(QDate, dayB);
        QFETCH(QString, typedB);
        QFETCH(QStringList, stored);
        QFETCH(QString, dayAfter);
        TestEnvironment env;
        Db::Connection db = env.useDatabase(TestEngines::current());
        shop(db);
        // A serial of −1 stands for no counter row at all.
        if (counterSerial < 0)
            QVERIFY(Db::run(db, {QStringLiteral("delete from JSQ"), {}}));
        else
            QVERIFY(Db::run(db, {QStringLiteral("update JSQ set Today = ?, LSH = ?"), {counterDay, counterSerial}}));
        // Held numbers are sales rows carrying only their number.
        for (const QString &number : held)
            QVERIFY(Db::run(db, {QStringLiteral("insert into sales (Sal_NO) values (?)"), {number}}));
        // The member starts with balance 1000, 10 uses and 100 points.
        const qint64 member = addMember(db, QStringLiteral("储值卡"), 1000, 10, 100);

        // Opens an entry the way a counter whose clock reads day would: its date is that day, and
        // its number and proposal are both the proposal. Proposing may itself start a new day on
        // the counter.
        auto opened = [&](const QDate &day) {
            SaleEntry e = threeCoffees(member);
            e.date = day;
            e.proposedNumber = e.number = SalesNumber::propose(db, day);
            return e;
        };
        SaleEntry a = opened(dayA);
        // Both entries are opened before either saves, so B's proposal can move the counter before
        // A's save reads it.
        SaleEntry b = opened(dayB);
        if (!typedB.isEmpty())
            b.number = typedB;
        QList<SaleSaved> saves;
        // A saves just before midnight on its own day, B just after midnight on its, then C is
        // opened and saved on A's day.
        saves << SaleRecord::save(db, a, QStringLiteral("anna"), QDateTime(dayA, QTime(23, 59, 30)));
        saves << SaleRecord::save(db, b, QStringLiteral("bob"), QDateTime(dayB, QTime(0, 0, 30)));
        const SaleEntry c = opened(dayA);
        saves << SaleRecord::save(db, c, QStringLiteral("anna"), QDateTime(dayA, QTime(23, 59, 50)));

        int saved = 0;
        for (int i = 0; i < 3; ++i) {
            const SaleSaved &s = saves.at(i);
            // An empty expected number means that save must be refused as already held.
            if (stored.at(i).isEmpty()) {
                QCOMPARE(s.outcome, SaleSaved::Outcome::Refused);
                QCOMPARE(s.refusal, QStringLiteral("消费单号已存在，请换一个"));
                continue;
            }
            QCOMPARE(s.outcome, SaleSaved::Outcome::Saved);
            QCOMPARE(s.number, stored.at(i));
            QCOMPARE(value(db, QStringLiteral("select Sal_NO from sales where Sal_ID = ?"), {s.saleId}).toString(), stored.at(i));
            ++saved;
        }
        // A refused sale wrote nothing: no row, no stock, no charge.
        QCOMPARE(count(db, "sales"), int(held.size()) + saved);
        QCOMPARE(stockOf(db, QStringLiteral("咖啡")), 50.0 - 3 * saved);
        QCOMPARE(memberValues(db, member).total, 26.0 * saved);
        // No number twice, as the database compares them.
        QCOMPARE(value(db, QStringLiteral("select count(distinct Sal_NO) from sales")).toInt(), int(held.size()) + saved);
        // Without a counter row there is no day to check.
        if (counterSerial >= 0)
            QCOMPARE(value(db, QStringLiteral("select Today from JSQ")).toString(), dayAfter);
    }

    // No counter row: no number is proposed (never "0"), and a sale with
    // the box left so is refused with nothing written.
    void noCounterRowProposesNothing()
    {
        TestEnvironment env;
        Db::Connection db = env.useDatabase(TestEngines::current());
        shop(db);
        QVERIFY(Db::run(db, {QStringLiteral("delete from JSQ"), {}}));
        // Without a counter row there is no serial to offer, so the proposal is empty rather than
        // a number.
        const QString proposed = SalesNumber::propose(db, QDate(2026, 6, 1));
        QCOMPARE(proposed, QString());
        SaleEntry entry = threeCoffees(addMember(db, QStringLiteral("储值卡"), 100, 10, 100));
        // The box is left as proposed, which is empty, and the save refuses it as an empty number.
        entry.proposedNumber = entry.number = proposed;
        const SaleSaved saved = save(db, entry);
        QCOMPARE(saved.outcome, SaleSaved::Outcome::Refused);
        QCOMPARE(saved.refusal, QStringLiteral("消费单号不能为空"));
        QCOMPARE(count(db, "sales"), 0);
    }

    // Another counter holds the shop's turn (a save stalled on a cut path):
    // the proposal is read without waiting for it. A day it cannot start now
    // is proposed as a save would then give it, and started by the next
    // opening once the turn is free. The turn is held until the test lets it
    // go, and this counter waits a minute for a lock: a proposal that waited
    // would take the minute, one that does not takes no time, and the bound
    // lies far from both.
    void aProposalNeverWaitsForTheTurn_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QString>("whileHeld");
        QTest::addColumn<QString>("afterwards");
        QTest::newRow("the counter's day") << QDate(2026, 5, 31) << "XF260531-0005" << "XF260531-0005";
        // On a new day, while the turn is held, the proposal is the old day's next number. After
        // release, the next opening starts the new day at 0001.
        QTest::newRow("a new day") << QDate(2026, 6, 1) << "XF260531-0005" << "XF260601-0001";
    }
    void aProposalNeverWaitsForTheTurn()
    {
        QFETCH(QDate, day);
        QFETCH(QString, whileHeld);
        QFETCH(QString, afterwards);
        TestEnvironment env;
        Db::Connection db = env.useDatabase(TestEngines::current());
        shop(db); // the counter counts 31 May, 4 sales so far
        QSqlError why;
        const Db::Connection counter = db.another(&why);
        QVERIFY2(counter.isValid(), qPrintable(why.text()));
        // A proposal that waited for the lock would take 60 s; one that does not takes next to
        // nothing. The 5 s bound lies far from both.
        const int lockWaitMs = 60000;
        const int boundMs = 5000;
        // Sets how long this connection waits for a lock: lock_timeout on a server engine,
        // busy_timeout on a file database.
        QVERIFY(Db::run(db, {TestEngines::onServer() ? QStringLiteral("set lock_timeout = %1").arg(lockWaitMs)
                                                     : QStringLiteral("PRAGMA busy_timeout = %1").arg(lockWaitMs),
                             {}}));
        {
            // The other connection takes an immediate transaction and holds it until the end of
            // this block.
            Db::Transaction held(counter, Db::Lock::Immediate);
            QVERIFY(held.isActive());
            QElapsedTimer took;
            took.start();
            // Must return without waiting for the held transaction.
            QCOMPARE(SalesNumber::propose(db, day), whileHeld);
            QVERIFY2(took.elapsed() < boundMs, qPrintable(QString::number(took.elapsed())));
            // The serial is still 4: proposing while the turn is held wrote nothing.
            QCOMPARE(serial(db), 4);
        }
        // Leaving the block ends the other transaction. The next proposal can then start a new
        // day, and it moves the counter's day to the day proposed.
        QCOMPARE(SalesNumber::propose(db, day), afterwards);
        QCOMPARE(value(db, QStringLiteral("select Today from JSQ")).toString(), Convert::isoDate(day));
    }
};

// QTEST_MAIN builds the application and runs every slot once per engine row.
QTEST_MAIN(TestSaleRecord)
#include "tst_salerecord.moc"
