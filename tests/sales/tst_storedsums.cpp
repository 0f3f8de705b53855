// The stored sums that saves move — a member's balance, total, uses and
// points, a product's stock, a supplier's totals — never leave what their
// columns hold: a sale, a recharge or a purchase order that would take one
// past its range is refused, naming the sum and its range, with nothing
// written. A sum the save leaves alone, or moves back towards its range,
// never blocks it; a points exchange only ever lowers the points it finds.

#include "salefixture.h"

#include "membercare/pointsexchange.h"
#include "sales/recharge.h"
#include "stock/purchaseorder.h"

#include "support/testengines.h"
#include "support/testenvironment.h"

#include <QTest>

using namespace SaleFixture;

namespace {

// What a save did: the refusal it gave, whether it was stored, and the table
// that holds its record.
struct Ran
{
    QString said;
    bool saved = false;
    QString records;
};

// The save of `kind` for the member: a sale of three coffees charging 26
// (one use, no points used), a recharge of 100 with a use bought and a point
// given, a purchase of three coffees for 30 on account, an exchange of 10
// points.
Ran runSave(Db::Connection db, const QString &kind, qint64 member, const QString &cardKind)
{
    Ran ran;
    if (kind == QLatin1String("sale")) {
        SaleEntry entry = threeCoffees(member);
        entry.pointsUsed = QStringLiteral("0");
        entry.usesConsumed = QStringLiteral("1");
        const SaleSaved out = SaleRecord::save(db, entry, QStringLiteral("anna"), QDateTime(QDate(2026, 5, 31), QTime(9, 0)));
        ran.said = out.refusal;
        ran.saved = out.outcome == SaleSaved::Outcome::Saved;
        ran.records = QStringLiteral("sales");
    } else if (kind == QLatin1String("recharge")) {
        RechargeEntry entry;
        entry.memberId = QString::number(member);
        entry.cardKind = cardKind;
        entry.date = entry.expiry = QDate(2026, 5, 31);
        entry.amount = QStringLiteral("100");
        entry.usesBought = QStringLiteral("1");
        entry.bonusPoints = QStringLiteral("1");
        const Recharge::Saved out = Recharge::save(db, entry, QStringLiteral("anna"));
        ran.said = out.refusal;
        ran.saved = out.outcome == Recharge::Saved::Outcome::Saved;
        ran.records = QStringLiteral("charge");
    } else if (kind == QLatin1String("purchase")) {
        PurchaseEntry entry;
        entry.number = entry.proposedNumber = QStringLiteral("JH2653190");
        entry.supplier = QStringLiteral("甲");
        entry.date = QStringLiteral("2026-05-31");
        entry.paid = QStringLiteral("0");
        entry.lines = {{QStringLiteral("咖啡"), QString(), QStringLiteral("10"), QStringLiteral("3"), QStringLiteral("30")}, {}};
        entry.total = QStringLiteral("30");
        const PurchaseOrder::Saved out = PurchaseOrder::save(db, entry);
        ran.said = out.refusal;
        ran.saved = out.outcome == PurchaseOrder::Outcome::Saved;
        ran.records = QStringLiteral("Jhd");
    } else {
        const FormValues values = {{"CustName", "张三"}, {"chance_title", "雨伞"}, {"Chance_No", "10"},
                                   {"KH_ID", QString::number(member)}, {"salesdate", "2026-05-31"}};
        const PointsExchange::Outcome out = PointsExchange::save(db, values, QStringLiteral("anna"));
        ran.saved = out.kind == PointsExchange::Outcome::Saved;
        ran.records = QStringLiteral("chance");
    }
    return ran;
}

// The shop with a member of `cardKind` holding 100, 10 uses and 100
// points, and a supplier on account owing nothing; then `sum`
// ("table.column") set to `value`. The member's key in `member`.
void shopWithSum(Db::Connection db, const QString &cardKind, const QString &sum, const QVariant &value, qint64 &member)
{
    shop(db);
    member = addMember(db, cardKind, 100, 10, 100);
    QVERIFY(Db::run(db, {QStringLiteral("insert into GYS (GYS_MC, GYS_FKFS, GYS_WFJE, GYS_ZJE, GYS_ZSL)"
                                        " values ('甲', '月结', 0, 0, 0)"),
                         {}}));
    QVERIFY(Db::run(db, {QStringLiteral("update %1 set %2 = ?")
                             .arg(sum.section(QLatin1Char('.'), 0, 0), sum.section(QLatin1Char('.'), 1)),
                         {value}}));
}

} // namespace

class TestStoredSums : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { TestEngines::addRows(); }
    void init() { TestEngines::skipUnavailable(); }

    void sumsStayInTheirRange_data()
    {
        QTest::addColumn<QString>("kind");      // the save: sale, recharge, purchase, exchange
        QTest::addColumn<QString>("cardKind");  // the member's
        QTest::addColumn<QString>("sum");       // table.column
        QTest::addColumn<double>("start");
        QTest::addColumn<QString>("refusal");   // empty: saved
        QTest::addColumn<double>("after");
        const QString money = QStringLiteral("超出范围（-99999999999.9999 至 99999999999.9999）");
        const QString real = QStringLiteral("超出范围（-999999999999999 至 999999999999999）");
        const QString stored = QStringLiteral("储值卡"), count = QStringLiteral("计次卡");
        // A sale charges 26 (balance, total), earns 2 points, uses 1, takes 3 coffees.
        QTest::newRow("sale: a balance at its low end") << "sale" << stored << "company.HY_YE" << -99999999999.9999
                                                        << "会员余额" + money << -99999999999.9999;
        QTest::newRow("sale: a balance that just reaches it") << "sale" << stored << "company.HY_YE" << -99999999973.0
                                                              << "" << -99999999999.0;
        QTest::newRow("sale: the total at its top") << "sale" << stored << "company.HY_ZJE" << 99999999999.0
                                                    << "会员总消费" + money << 99999999999.0;
        QTest::newRow("sale: the points at their top") << "sale" << stored << "company.HY_JF" << 999999999999999.0
                                                       << "会员积分" + real << 999999999999999.0;
        QTest::newRow("sale: a count card's uses at their low end") << "sale" << count << "company.HY_CS" << -999999999999999.0
                                                                   << "会员剩余次数" + real << -999999999999999.0;
        QTest::newRow("sale: the stock at its low end") << "sale" << stored << "product.kcl" << -999999999999998.0
                                                        << "“咖啡”的库存" + real << -999999999999998.0;
        QTest::newRow("sale: a balance past its range, left alone") << "sale" << count << "company.HY_YE" << 1e12 << ""
                                                                    << 1e12;
        QTest::newRow("sale: a balance past its range, lowered") << "sale" << stored << "company.HY_YE" << 1e12 << ""
                                                                 << 1e12 - 26;
        // A recharge pays in 100, buys 1 use, gives 1 point.
        QTest::newRow("recharge: a balance at its top") << "recharge" << stored << "company.HY_YE" << 99999999999.0
                                                        << "会员余额" + money << 99999999999.0;
        QTest::newRow("recharge: the points at their top") << "recharge" << stored << "company.HY_JF" << 999999999999999.0
                                                           << "会员积分" + real << 999999999999999.0;
        QTest::newRow("recharge: the uses at their top") << "recharge" << count << "company.HY_CS" << 999999999999999.0
                                                         << "会员剩余次数" + real << 999999999999999.0;
        QTest::newRow("recharge: a balance just below its top") << "recharge" << stored << "company.HY_YE" << 99999999899.0
                                                                << "" << 99999999999.0;
        // A purchase order buys 3 coffees for 30, on account.
        QTest::newRow("purchase: the stock at its top") << "purchase" << stored << "product.kcl" << 999999999999998.0
                                                        << "“咖啡”的库存" + real << 999999999999998.0;
        QTest::newRow("purchase: the supplier's purchases") << "purchase" << stored << "GYS.GYS_ZJE" << 99999999999.0
                                                            << "供应商累计金额" + money << 99999999999.0;
        QTest::newRow("purchase: the supplier's quantity") << "purchase" << stored << "GYS.GYS_ZSL" << 999999999999998.0
                                                           << "供应商总数量" + real << 999999999999998.0;
        QTest::newRow("purchase: the supplier's unpaid amount") << "purchase" << stored << "GYS.GYS_WFJE" << 99999999999.0
                                                                << "供应商未付金额" + money << 99999999999.0;
        QTest::newRow("purchase: the quantity reaches its top") << "purchase" << stored << "GYS.GYS_ZSL" << 999999999999996.0
                                                                << "" << 999999999999999.0;
        // An exchange takes 10 points.
        QTest::newRow("exchange: the points at their top") << "exchange" << stored << "company.HY_JF" << 999999999999999.0
                                                           << "" << 999999999999989.0;
        QTest::newRow("exchange: points past their range") << "exchange" << stored << "company.HY_JF" << 2e15 << ""
                                                           << 2e15 - 10;
    }
    void sumsStayInTheirRange()
    {
        QFETCH(QString, kind);
        QFETCH(QString, cardKind);
        QFETCH(QString, sum);
        QFETCH(double, start);
        QFETCH(QString, refusal);
        QFETCH(double, after);
        TestEnvironment env;
        Db::Connection db = env.useDatabase(TestEngines::current());
        qint64 member = 0;
        shopWithSum(db, cardKind, sum, start, member);
        if (QTest::currentTestFailed())
            return;
        const QString table = sum.section(QLatin1Char('.'), 0, 0);
        const QString column = sum.section(QLatin1Char('.'), 1);

        const Ran ran = runSave(db, kind, member, cardKind);
        const QString &said = ran.said;
        const bool saved = ran.saved;
        const QString &records = ran.records;
        QCOMPARE(said, refusal);
        QCOMPARE(saved, refusal.isEmpty());
        QCOMPARE(value(db, QStringLiteral("select %2 from %1").arg(table, column)).toDouble(), after);
        // Refused: not a row of the save, nor any other sum it moves.
        QCOMPARE(value(db, QStringLiteral("select count(*) from %1").arg(records)).toInt(), saved ? 1 : 0);
        if (!saved) {
            QCOMPARE(value(db, QStringLiteral("select count(*) from SalesMX")).toInt()
                         + value(db, QStringLiteral("select count(*) from JhMX")).toInt(),
                     0);
            if (sum != QLatin1String("product.kcl"))
                QCOMPARE(value(db, QStringLiteral("select kcl from product")).toDouble(), 50.0);
            if (table != QLatin1String("company"))
                QCOMPARE(value(db, QStringLiteral("select HY_YE from company")).toDouble(), 100.0);
        }
    }

    // A stored sum without a value counts as 0 when a save moves it, on
    // every sum alike; one the save does not move stays without a value. An
    // empty text, as an older file may hold, is no value either.
    void emptySumsCountAsZero_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("cardKind");
        QTest::addColumn<QString>("sum");
        QTest::addColumn<QVariant>("empty");  // what the sum holds before
        QTest::addColumn<QVariant>("after");  // null: still without a value
        QTest::addColumn<bool>("saved");
        const QString stored = QStringLiteral("储值卡"), count = QStringLiteral("计次卡");
        for (const QVariant &empty : {QVariant(), QVariant(QString())}) {
            const char *as = empty.isNull() ? "null" : "empty text";
            auto row = [&](const char *what, const char *kind, const QString &card, const char *sum, const QVariant &after,
                           bool saved = true) {
                QTest::addRow("%s: %s", what, as) << QString::fromLatin1(kind) << card << QString::fromLatin1(sum) << empty
                                                  << after << saved;
            };
            row("sale: the balance", "sale", stored, "company.HY_YE", -26.0);
            row("sale: the total", "sale", stored, "company.HY_ZJE", 26.0);
            row("sale: the points", "sale", stored, "company.HY_JF", 2.0);
            row("sale: a count card's uses", "sale", count, "company.HY_CS", -1.0);
            row("sale: a count card's balance, not moved", "sale", count, "company.HY_YE", QVariant());
            row("sale: the stock", "sale", stored, "product.kcl", -3.0);
            row("recharge: the balance", "recharge", stored, "company.HY_YE", 100.0);
            row("recharge: the uses", "recharge", count, "company.HY_CS", 1.0);
            row("recharge: the points", "recharge", stored, "company.HY_JF", 1.0);
            row("purchase: the stock", "purchase", stored, "product.kcl", 3.0);
            row("purchase: the supplier's unpaid amount", "purchase", stored, "GYS.GYS_WFJE", 30.0);
            row("purchase: the supplier's purchases", "purchase", stored, "GYS.GYS_ZJE", 30.0);
            row("purchase: the supplier's quantity", "purchase", stored, "GYS.GYS_ZSL", 3.0);
            // A member with no points value has none to exchange.
            row("exchange: the points", "exchange", stored, "company.HY_JF", QVariant(), false);
        }
    }
    void emptySumsCountAsZero()
    {
        QFETCH(QString, kind);
        QFETCH(QString, cardKind);
        QFETCH(QString, sum);
        QFETCH(QVariant, empty);
        QFETCH(QVariant, after);
        QFETCH(bool, saved);
        // A number column on a server holds no text at all.
        if (TestEngines::onServer() && !empty.isNull())
            QSKIP("a server's number column holds no text");
        TestEnvironment env;
        Db::Connection db = env.useDatabase(TestEngines::current());
        qint64 member = 0;
        shopWithSum(db, cardKind, sum, empty.isNull() ? QVariant() : QVariant(QStringLiteral("")), member);
        if (QTest::currentTestFailed())
            return;
        const QString table = sum.section(QLatin1Char('.'), 0, 0);
        const QString column = sum.section(QLatin1Char('.'), 1);

        const Ran ran = runSave(db, kind, member, cardKind);
        QCOMPARE(ran.said, QString());
        QCOMPARE(ran.saved, saved);
        const QVariant now = value(db, QStringLiteral("select %2 from %1").arg(table, column));
        if (after.isNull()) {
            QVERIFY2(now.isNull() || now.toString().isEmpty(), qPrintable(now.toString()));
            return;
        }
        QVERIFY2(now.typeId() != QMetaType::QString, qPrintable(now.toString()));
        QCOMPARE(now.toDouble(), after.toDouble());
    }
};

QTEST_MAIN(TestStoredSums)
#include "tst_storedsums.moc"
