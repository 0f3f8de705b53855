// Work of a window done away from its thread on sessions of its own: what it
// gives comes on the window's thread; a stop ends its statement at once, on
// the server too (a cancel request), and nothing comes after; on a server it
// waits past the limit while the server works on its statement, and a dead
// path is told within the limit all the same.
#include "shared/data/state/appstate.h"
#include "shared/data/aside/asidework.h"
#include "shared/data/sessions/database.h"
#include "shared/data/sessions/serversession.h"

#include "support/heldpath.h"
#include "support/testengines.h"
#include "support/testenvironment.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QTest>
#include <QThread>

namespace {

// What a loaded machine may add to a wait.
constexpr int slackMs = 8000;

struct Ran
{
    bool ok = false;
    QString error;
    qint64 value = 0;
};

// Runs `sql` aside on the database of `db`: its first value, or why not.
std::function<Ran(AsideWork::Control &)> reading(const QString &sql)
{
    return [sql](AsideWork::Control &control) {
        Ran ran;
        const Db::Connection aside = control.open(Db::Access::ReadOnly, &ran.error);
        if (!aside.isValid())
            return ran;
        Db::FirstRow row;
        const Db::Outcome out = Db::execute(aside, {sql, {}}, &row);
        ran.ok = out.ok();
        ran.error = out.error.text();
        if (row.values && !row.values->isEmpty())
            ran.value = row.values->constFirst().toLongLong();
        return ran;
    };
}

// Whether the server works on a statement `sql` of another session now.
bool serverRuns(const Db::Connection &db, const QString &sql)
{
    const auto n = Db::scalar(db, {QStringLiteral("select count(*) from pg_catalog.pg_stat_activity"
                                                  " where state = 'active' and query = ? and pid <> pg_backend_pid()"),
                                   {sql}});
    return n && n->toLongLong() > 0;
}

} // namespace

class TestAsideWork : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { TestEngines::addRows(); }
    void init() { TestEngines::skipUnavailable(); }
    void cleanup() { qunsetenv("CLHY_SERVER_ANSWER_SECONDS"); }

    void whatItGivesComesOnTheWindowsThread()
    {
        TestEnvironment env;
        const Db::Connection db = env.useDatabase(TestEngines::current());
        QVERIFY(Db::run(db, {QStringLiteral("insert into company (HY_XM) values ('a'), ('b'), ('c')"), {}}));
        QObject receiver;
        std::optional<Ran> given;
        QThread *on = nullptr;
        const auto work = AsideWork::start<Ran>(db, reading(QStringLiteral("select count(*) from company")), &receiver,
                                                [&](Ran ran) {
                                                    given = ran;
                                                    on = QThread::currentThread();
                                                });
        QTRY_VERIFY_WITH_TIMEOUT(given.has_value(), 30000);
        QVERIFY2(given->ok, qPrintable(given->error));
        QCOMPARE(given->value, 3);
        QCOMPARE(on, QThread::currentThread());
        QVERIFY(work->hasEnded());
    }

    void aStopEndsTheStatementAndNothingComes()
    {
        TestEnvironment env;
        const Db::Connection db = env.useDatabase(TestEngines::current());
        // Minutes of work for the database, were it not stopped.
        const QString sql = TestEngines::onServer()
                                ? QStringLiteral("select pg_sleep(600)")
                                : QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n"
                                                 " where i < 4000000000) select count(*) from n");
        QObject receiver;
        bool given = false;
        const auto work = AsideWork::start<Ran>(db, reading(sql), &receiver, [&](Ran) { given = true; });
        if (TestEngines::onServer())
            QTRY_VERIFY_WITH_TIMEOUT(serverRuns(db, sql), 30000);
        else
            QTest::qWait(300);
        QVERIFY(!work->hasEnded());
        work->stop();
        QTRY_VERIFY_WITH_TIMEOUT(work->hasEnded(), 30000);
        // The server was asked to end it: it no longer works for nobody.
        if (TestEngines::onServer())
            QTRY_VERIFY_WITH_TIMEOUT(!serverRuns(db, sql), 30000);
        QTest::qWait(50);
        QVERIFY(!given);
    }

    // Past the program's limit for an answer, a statement that can be
    // stopped waits while the server works on it; on the window's own
    // sessions the limit holds as before.
    void aStatementThatCanBeStoppedWaitsWhileTheServerWorks()
    {
        if (!TestEngines::onServer())
            QSKIP("a file answers at once");
        qputenv("CLHY_SERVER_ANSWER_SECONDS", "1");
        TestEnvironment env;
        const Db::Connection db = env.useDatabase(TestEngines::current());
        const QString sql = QStringLiteral("select 7 from pg_sleep(3)");
        QObject receiver;
        std::optional<Ran> given;
        const auto work = AsideWork::start<Ran>(db, reading(sql), &receiver, [&](Ran ran) { given = ran; });
        QTRY_VERIFY_WITH_TIMEOUT(given.has_value(), 60000);
        QVERIFY2(given->ok, qPrintable(given->error));
        QCOMPARE(given->value, 7);

        const Db::Outcome here = Db::execute(db, {sql, {}});
        QVERIFY(!here.ok());
        QVERIFY2(here.error.text().contains(QStringLiteral("服务器 1 秒没有回应")), qPrintable(here.error.text()));
    }

    // A path that passes nothing any more is told within the limit and the
    // check's connection, whatever the statement.
    void aDeadPathIsToldWithinTheLimit()
    {
        if (!TestEngines::onServer())
            QSKIP("a file has no path");
        constexpr int limitSeconds = 2;
        qputenv("CLHY_SERVER_ANSWER_SECONDS", QByteArray::number(limitSeconds));
        TestEnvironment env;
        const QString direct = env.useDatabase(TestEngines::current()).location();
        HeldPath path(direct);
        QVERIFY(!path.through.isEmpty());
        appState().ConnectionString = path.through;
        const auto closing = qScopeGuard([&] { Db::close(path.through); });
        const Db::Connection db = Db::inUse();
        QVERIFY(db.isValid());
        QObject receiver;
        std::optional<Ran> given;
        QElapsedTimer took;
        took.start();
        const auto work = AsideWork::start<Ran>(db, reading(QStringLiteral("select 7 from pg_sleep(1)")), &receiver,
                                                [&](Ran ran) { given = ran; });
        // Its session opened, the path dies under the statement.
        QTest::qWait(300);
        QVERIFY(path.command("hold"));
        QTRY_VERIFY_WITH_TIMEOUT(given.has_value(), 120000);
        QVERIFY(!given->ok);
        QVERIFY2(took.elapsed() < (limitSeconds + Db::ServerSession::connectSeconds) * 1000 + slackMs,
                 qPrintable(QString::number(took.elapsed())));
        path.command("release");
    }
};

QTEST_MAIN(TestAsideWork)
#include "tst_asidework.moc"
