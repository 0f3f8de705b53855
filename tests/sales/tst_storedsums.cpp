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
        shop(db);
        const qint64 member = addMember(db, cardKind, 100, 10, 100);
        QVERIFY(Db::run(db, {QStringLiteral("insert into GYS (GYS_MC, GYS_FKFS, GYS_WFJE, GYS_ZJE, GYS_ZSL)"
                                            " values ('甲', '月结', 0, 0, 0)"),
                             {}}));
        const QString table = sum.section(QLatin1Char('.'), 0, 0);
        const QString column = sum.section(QLatin1Char('.'), 1);
        QVERIFY(Db::run(db, {QStringLiteral("update %1 set %2 = ?").arg(table, column), {start}}));

        QString said;
        bool saved = false;
        QString records;
        if (kind == QLatin1String("sale")) {
            SaleEntry entry = threeCoffees(member);
            entry.pointsUsed = QStringLiteral("0");
            entry.usesConsumed = QStringLiteral("1");
            const SaleSaved out = SaleRecord::save(db, entry, QStringLiteral("anna"), QDateTime(QDate(2026, 5, 31), QTime(9, 0)));
            said = out.refusal;
            saved = out.outcome == SaleSaved::Outcome::Saved;
            records = QStringLiteral("sales");
        } else if (kind == QLatin1String("recharge")) {
            RechargeEntry entry;
            entry.memberId = QString::number(member);
            entry.cardKind = cardKind;
            entry.date = entry.expiry = QDate(2026, 5, 31);
            entry.amount = QStringLiteral("100");
            entry.usesBought = QStringLiteral("1");
            entry.bonusPoints = QStringLiteral("1");
            const Recharge::Saved out = Recharge::save(db, entry, QStringLiteral("anna"));
            said = out.refusal;
            saved = out.outcome == Recharge::Saved::Outcome::Saved;
            records = QStringLiteral("charge");
        } else if (kind == QLatin1String("purchase")) {
            PurchaseEntry entry;
            entry.number = entry.proposedNumber = QStringLiteral("JH2653190");
            entry.supplier = QStringLiteral("甲");
            entry.date = QStringLiteral("2026-05-31");
            entry.paid = QStringLiteral("0");
            entry.lines = {{QStringLiteral("咖啡"), QString(), QStringLiteral("10"), QStringLiteral("3"), QStringLiteral("30")}, {}};
            entry.total = QStringLiteral("30");
            const PurchaseOrder::Saved out = PurchaseOrder::save(db, entry);
            said = out.refusal;
            saved = out.outcome == PurchaseOrder::Outcome::Saved;
            records = QStringLiteral("Jhd");
        } else {
            const FormValues values = {{"CustName", "张三"}, {"chance_title", "雨伞"}, {"Chance_No", "10"},
                                       {"KH_ID", QString::number(member)}, {"salesdate", "2026-05-31"}};
            const PointsExchange::Outcome out = PointsExchange::save(db, values, QStringLiteral("anna"));
            saved = out.kind == PointsExchange::Outcome::Saved;
            records = QStringLiteral("chance");
        }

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
};

QTEST_MAIN(TestStoredSums)
#include "tst_storedsums.moc"
