// Twenty counters saving consumptions at once through the benchmark's
// forwarder, which holds what passes 3 ms each way as a shop's Wi-Fi does:
// no save begins again, however many counters wait for the shop's turn, and
// every consumption gets a number of its own, counted without a gap.

#include "counterround.h"
#include "delayedpath.h"

#include "shared/data/state/appstate.h"
#include "shared/data/sessions/database.h"

#include "support/testenvironment.h"
#include "support/testserver.h"

#include <QTest>

class TestTwentyCounters : public QObject
{
    Q_OBJECT

private slots:
    void twentyCountersThroughTheForwarderRedoNoSave()
    {
        if (!TestServer::available())
            QSKIP(qPrintable(TestServer::missing()));
        constexpr int counters = 20;
        constexpr int saves = 5;
        TestEnvironment env;
        const Db::Connection db = env.useDatabase(Dialect::Engine::Postgres);
        QVERIFY(db.isValid());
        for (int p = 0; p < 10; ++p) {
            QVERIFY(Db::run(db, {QStringLiteral("insert into product (product, Product_no, price, Yfprice, Jifen, dw, kcl)"
                                                " values (?, ?, 30, 28, 3, '件', 100000)"),
                                 {QStringLiteral("商品%1").arg(p), QStringLiteral("P%1").arg(p)}}));
        }
        for (int m = 0; m < counters * saves + counters; ++m) {
            QVERIFY(Db::run(db, {QStringLiteral("insert into company (HY_NO, HY_XM, HY_KLX, HY_YE, HY_JF, HY_ZJE)"
                                                " values (?, '会员', '储值卡', 100000, 0, 0)"),
                                 {QString::number(88000000 + m)}}));
        }
        // A consumption typed ahead of the counter: the counter passes over its number.
        const QString today = QDate::currentDate().toString(QStringLiteral("yyMMdd"));
        QVERIFY(Db::run(db, {QStringLiteral("insert into sales (Sal_NO, indexflag) values (?, 'typed')"),
                             {QStringLiteral("XF%1-0007").arg(today)}}));

        const DelayedPath path(appState().ConnectionString, 3);
        QVERIFY(!path.through().isEmpty());
        const CounterRound::Round round = CounterRound::run(QStringLiteral(CLHY_BENCH), path.through(), counters, saves);

        QCOMPARE(round.saves, counters * saves);
        QCOMPARE(round.failed, 0);
        QCOMPARE(round.redone, 0);
        const auto value = [&db](const QString &sql) { return Db::scalar(db, {sql, {}}).value_or(-1).toLongLong(); };
        QCOMPARE(value(QStringLiteral("select count(*) from sales where indexflag <> 'typed'")), qint64(counters * saves));
        QCOMPARE(value(QStringLiteral("select count(distinct Sal_NO) from sales")), qint64(counters * saves + 1));
        QCOMPARE(value(QStringLiteral("select count(*) from SalesMX")), qint64(counters * saves * 10));
        // Every serial up to the last given, the typed one's passed over.
        QCOMPARE(value(QStringLiteral("select LSH from JSQ")), qint64(counters * saves + 1));
        QCOMPARE(value(QStringLiteral("select count(*) from sales where Sal_NO like 'XF%'")), qint64(counters * saves + 1));
    }
};

QTEST_MAIN(TestTwentyCounters)
#include "tst_twentycounters.moc"
