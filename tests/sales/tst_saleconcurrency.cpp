// Two workstations saving consumptions into one database at the same time:
// two processes, each from a data folder of its own whose settings point at
// one shared folder's database file or at one server database, each saving
// many sales of the same member and the same products. No stock, member or
// counter update may be lost, no key or consumption number may be given
// twice, and no save may fail for the other's lock. With both clocks on one
// day and nothing typed the numbers run without gaps; with clocks a day
// apart and numbers typed ahead of the counter they are still all distinct.
// Two counters adding one product at once make one product.

#include "salefixture.h"

#include "sales/productcatalogue.h"
#include "sales/salesnumber.h"

#include "shared/data/state/appstate.h"
#include "shared/data/sessions/database.h"
#include "shared/data/schema/drivesettings.h"

#include "support/passingsession.h"
#include "support/testengines.h"
#include "support/testenvironment.h"

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QSqlError>
#include <QTest>

#include <algorithm>
#include <functional>
#include <utility>

using namespace SaleFixture;

namespace {

// A counter's session that lets `then` run once, right after the first
// statement (or exchange of statements) that looks a product's name up among
// the others, before its transaction ends.
class AfterTheNameCheck final : public PassingSession
{
public:
    AfterTheNameCheck(std::unique_ptr<Db::Session> inner, std::function<void()> then)
        : PassingSession(std::move(inner))
        , m_then(std::move(then))
    {
    }
    Db::Outcome run(const BoundSql &sql, Db::RowSink *sink) override
    {
        const Db::Outcome out = PassingSession::run(sql, sink);
        if (isNameCheck(sql))
            thenOnce();
        return out;
    }
    QList<Db::Outcome> runTogether(const QList<BoundSql> &statements, const QList<Db::RowSink *> &sinks) override
    {
        const QList<Db::Outcome> outs = PassingSession::runTogether(statements, sinks);
        if (std::any_of(statements.begin(), statements.end(), isNameCheck))
            thenOnce();
        return outs;
    }

private:
    static bool isNameCheck(const BoundSql &sql)
    {
        return sql.sql.startsWith(QLatin1String("select"), Qt::CaseInsensitive) && sql.sql.contains(QLatin1String("product"))
               && sql.sql.contains(QLatin1String("<> ?"));
    }
    void thenOnce()
    {
        if (m_then)
            std::exchange(m_then, {})();
    }
    std::function<void()> m_then;
};

} // namespace

class TestSaleConcurrency : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { TestEngines::addRows(); }
    void init() { TestEngines::skipUnavailable(); }

    void twoProcessesLoseNoUpdate_data()
    {
        QTest::addColumn<QString>("annaDay");
        QTest::addColumn<QString>("bobDay");
        QTest::addColumn<int>("typedEvery"); // 0: every proposal kept
        QTest::newRow("one day") << "2026-05-31" << "2026-05-31" << 0;
        QTest::newRow("clocks a day apart, numbers typed ahead") << "2026-05-31" << "2026-06-01" << 3;
    }
    void twoProcessesLoseNoUpdate()
    {
        QFETCH(QString, annaDay);
        QFETCH(QString, bobDay);
        QFETCH(int, typedEvery);
        TestEnvironment env;
        qint64 member = 0;
        QString database;
        {
            Db::Connection db = env.useDatabase(TestEngines::current());
            shop(db);
            addProduct(db, QStringLiteral("茶"), 4, 4, 0, 1000);
            QVERIFY(Db::run(db, {QStringLiteral("update product set kcl = 1000 where product = '咖啡'"), {}}));
            member = addMember(db, QStringLiteral("储值卡"), 5000, 0, 1000);
            QVERIFY(Db::run(db, {QStringLiteral("update JSQ set LSH = 0"), {}}));
            database = appState().ConnectionString;
        }
        Db::closeAll();

        // Each workstation finds the database as the login finds it, through
        // its own settings: the shared folder that holds the file, or the
        // server's address.
        const QString workPath = TestEngines::onServer() ? database : QFileInfo(database).absolutePath();
        const int salesEach = TestEngines::onServer() ? 50 : 200;
        QList<QProcess *> workers;
        for (const char *name : {"anna", "bob"}) {
            const QString day = QLatin1String(name) == QLatin1String("anna") ? annaDay : bobDay;
            auto *p = new QProcess(this);
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            const QString folder = env.path(QStringLiteral("counter-%1").arg(QLatin1String(name)));
            {
                Db::Connection local = Db::open(folder + QStringLiteral("/clcrm/clcrm.db"), Schema::mainTables(),
                                              Db::Create::IfMissing);
                QVERIFY(DriveInfo::write(local, {{QStringLiteral("WorkModel"), QStringLiteral("1")},
                                                 {QStringLiteral("WorkPath"), workPath}}));
            }
            Db::closeAll();
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("CLCRM_HOME"), folder);
            p->setProcessEnvironment(environment);
            p->start(QStringLiteral(SALE_WORKER), {QStringLiteral("-"), QString::number(member), QString::number(salesEach),
                                                   QLatin1String(name), day, QString::number(typedEvery)});
            workers << p;
        }
        for (QProcess *p : workers) {
            QVERIFY(p->waitForFinished(60000));
            QCOMPARE(p->exitStatus(), QProcess::NormalExit);
            QCOMPARE(p->exitCode(), 0);
        }

        Db::Connection db = Db::inUse();
        const int sales = 2 * salesEach;
        QCOMPARE(value(db, QStringLiteral("select count(*) from sales")).toInt(), sales);
        QCOMPARE(value(db, QStringLiteral("select count(*) from SalesMX")).toInt(), 2 * sales);
        QCOMPARE(value(db, QStringLiteral("select count(distinct indexflag) from sales")).toInt(), sales);
        QCOMPARE(value(db, QStringLiteral("select count(distinct Sal_ID) from sales")).toInt(), sales);
        QCOMPARE(value(db, QStringLiteral("select count(distinct id) from SalesMX")).toInt(), 2 * sales);
        for (const char *name : {"anna", "bob"})
            QCOMPARE(value(db, QStringLiteral("select count(*) from sales where sal_CZZ = ?"), {QLatin1String(name)}).toInt(),
                     salesEach);
        QCOMPARE(value(db, QStringLiteral("select kcl from product where product = '咖啡'")).toDouble(), 1000.0 - 2 * sales);
        QCOMPARE(value(db, QStringLiteral("select kcl from product where product = '茶'")).toDouble(), 1000.0 - sales);
        const QSqlRecord m = row(db, QStringLiteral("select HY_ZJE, HY_YE, HY_JF from company where HY_ID = ?"), {member});
        QCOMPARE(m.value(0).toDouble(), 20.0 * sales);
        QCOMPARE(m.value(1).toDouble(), 5000.0 - 20 * sales);
        QCOMPARE(m.value(2).toDouble(), 1000.0 + (2 - 1) * sales); // 20 / 10 earned, 1 used
        QStringList numbers;
        Db::Query q(db);
        QVERIFY(q.exec({QStringLiteral("select Sal_NO from sales order by Sal_NO"), {}}));
        while (q.next())
            numbers << q.value(0).toString();
        // Every sale its own number, as the database compares them too.
        QCOMPARE(QSet<QString>(numbers.cbegin(), numbers.cend()).size(), sales);
        QCOMPARE(value(db, QStringLiteral("select count(distinct Sal_NO) from sales")).toInt(), sales);
        // The counter's day never went back to the clock that is behind.
        QCOMPARE(value(db, QStringLiteral("select Today from JSQ")).toString(), qMax(annaDay, bobDay));
        if (typedEvery > 0 || annaDay != bobDay)
            return;
        // One day, nothing typed: the day's serials 1, 2, 3, ... without a gap.
        QCOMPARE(value(db, QStringLiteral("select LSH from JSQ")).toInt(), sales);
        QStringList expected;
        for (int serial = 1; serial <= sales; ++serial)
            expected << SalesNumber::format(QStringLiteral("XF"), QDate(2026, 5, 31), serial);
        QCOMPARE(numbers, expected);
    }

    // Two counters add one product at once, the second (in other letters)
    // right after the first has looked the name up and before it adds it:
    // one product is made. The second counter, which would wait for the
    // first, gives up at once here; asked again, the name is held.
    void twoCountersAddingOneProductMakeOne()
    {
        TestEnvironment env;
        Db::Connection db = env.useDatabase(TestEngines::current());
        Db::Connection other = db.another();
        QVERIFY(other.isValid());
        QVERIFY(Db::run(other, {TestEngines::onServer() ? QStringLiteral("set lock_timeout = 50")
                                                        : QStringLiteral("PRAGMA busy_timeout = 50"),
                                {}}));
        ProductCatalogue::NewProduct tea;
        tea.name = QStringLiteral("Tea");
        tea.unit = QStringLiteral("杯");
        ProductCatalogue::NewProduct teaAgain = tea;
        teaAgain.name = QStringLiteral("TEA");
        std::optional<ProductCatalogue::Added> theirs;
        QSqlError error;
        auto session = std::make_unique<AfterTheNameCheck>(db.opener()(Db::Access::ReadWrite, &error),
                                                           [&] { theirs = ProductCatalogue::add(other, teaAgain); });
        const Db::Connection ours = Db::Connection::aside(std::move(session));
        QVERIFY2(ours.isValid(), qPrintable(error.text()));

        using Outcome = ProductCatalogue::Added::Outcome;
        QCOMPARE(ProductCatalogue::add(ours, tea).outcome, Outcome::Added);
        QVERIFY(theirs);
        QVERIFY(theirs->outcome != Outcome::Added);
        QCOMPARE(value(db, QStringLiteral("select count(*) from product")).toInt(), 1);
        QCOMPARE(ProductCatalogue::add(other, teaAgain).outcome, Outcome::Exists);
        QCOMPARE(value(db, QStringLiteral("select product from product")).toString(), QStringLiteral("Tea"));
    }
};

QTEST_GUILESS_MAIN(TestSaleConcurrency)
#include "tst_saleconcurrency.moc"
