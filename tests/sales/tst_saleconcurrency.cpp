// Two workstations saving consumptions into one database file at the same
// time: two processes, each saving many sales of the same member and the
// same products. No stock, member or counter update may be lost, and no
// save may fail for the other's lock.

#include "salefixture.h"

#include "shared/data/database.h"

#include "support/testenvironment.h"

#include <QProcess>
#include <QTest>

using namespace SaleFixture;

class TestSaleConcurrency : public QObject
{
    Q_OBJECT
private slots:
    void twoProcessesLoseNoUpdate()
    {
        TestEnvironment env;
        qint64 member = 0;
        QString file;
        {
            QSqlDatabase db = env.useLocalDatabase();
            shop(db);
            addProduct(db, QStringLiteral("茶"), 4, 4, 0, 1000);
            QVERIFY(Db::run(db, {QStringLiteral("update product set kcl = 1000 where product = '咖啡'"), {}}));
            member = addMember(db, QStringLiteral("储值卡"), 5000, 0, 1000);
            QVERIFY(Db::run(db, {QStringLiteral("update JSQ set LSH = 0"), {}}));
            file = db.databaseName();
        }
        Db::closeAll();

        constexpr int salesEach = 200;
        QList<QProcess *> workers;
        for (const char *name : {"anna", "bob"}) {
            auto *p = new QProcess(this);
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p->start(QStringLiteral(SALE_WORKER), {file, QString::number(member), QString::number(salesEach), QLatin1String(name)});
            workers << p;
        }
        for (QProcess *p : workers) {
            QVERIFY(p->waitForFinished(60000));
            QCOMPARE(p->exitStatus(), QProcess::NormalExit);
            QCOMPARE(p->exitCode(), 0);
        }

        QSqlDatabase db = env.useLocalDatabase();
        constexpr int sales = 2 * salesEach;
        QCOMPARE(value(db, QStringLiteral("select count(*) from sales")).toInt(), sales);
        QCOMPARE(value(db, QStringLiteral("select count(*) from SalesMX")).toInt(), 2 * sales);
        QCOMPARE(value(db, QStringLiteral("select count(distinct indexflag) from sales")).toInt(), sales);
        QCOMPARE(value(db, QStringLiteral("select kcl from product where product = '咖啡'")).toDouble(), 1000.0 - 2 * sales);
        QCOMPARE(value(db, QStringLiteral("select kcl from product where product = '茶'")).toDouble(), 1000.0 - sales);
        const QSqlRecord m = row(db, QStringLiteral("select HY_ZJE, HY_YE, HY_JF from company where HY_ID = ?"), {member});
        QCOMPARE(m.value(0).toDouble(), 20.0 * sales);
        QCOMPARE(m.value(1).toDouble(), 5000.0 - 20 * sales);
        QCOMPARE(m.value(2).toDouble(), 1000.0 + (2 - 1) * sales); // 20 / 10 earned, 1 used
        QCOMPARE(value(db, QStringLiteral("select LSH from JSQ")).toInt(), sales);
    }
};

QTEST_GUILESS_MAIN(TestSaleConcurrency)
#include "tst_saleconcurrency.moc"
