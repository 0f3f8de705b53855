// Work of a window done away from its thread on sessions of its own: what it
// gives comes on the window's thread; a stop ends its statement at once, on
// the server too (a cancel request), and nothing comes after: no statement
// of the work runs after it, one that begins as it lands included, and
// nothing reaches a receiver after it or once the receiver is gone. On a
// server it waits past the limit while the server works on its statement,
// and a dead path is told within the limit all the same.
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

#include <condition_variable>
#include <mutex>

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

// Whether the server works on a statement `sql` of another session of the
// test's own database now (other runs share the server).
bool serverRuns(const Db::Connection &db, const QString &sql)
{
    const auto n = Db::scalar(db, {QStringLiteral("select count(*) from pg_catalog.pg_stat_activity"
                                                  " where state = 'active' and query = ? and pid <> pg_backend_pid()"
                                                  " and datname = current_database()"),
                                   {sql}});
    return n && n->toLongLong() > 0;
}

// Minutes of work for the database, were it not stopped (on a file, a count
// up to `upTo`).
QString longStatement(qint64 upTo = 4000000000)
{
    return TestEngines::onServer() ? QStringLiteral("select pg_sleep(600)")
                                   : QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n"
                                                    " where i < %1) select count(*) from n")
                                         .arg(upTo);
}

// A flag one thread raises and another waits for.
class Flag
{
public:
    void raise()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_raised = true;
        m_changed.notify_all();
    }
    bool raised() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_raised;
    }
    void await() const
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return m_raised; });
    }

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    bool m_raised = false;
};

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
        const QString sql = longStatement();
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

    // Once stopped, a work's statements are refused, however short, and a
    // session lost to the stop is not opened again for them: what it writes
    // after the stop is never stored.
    void aStoppedWorkRunsNoMoreStatements()
    {
        TestEnvironment env;
        const Db::Connection db = env.useDatabase(TestEngines::current());
        QVERIFY(Db::run(db, {QStringLiteral("create table aftermath (said varchar(20))"), {}}));
        Flag opened, stopped;
        struct After
        {
            QString notOpened; // why its session could not be opened
            std::optional<Ran> ran;
        };
        auto after = std::make_shared<After>();
        QObject receiver;
        const auto work = AsideWork::start<bool>(
            db,
            [&opened, &stopped, after](AsideWork::Control &control) {
                const Db::Connection aside = control.open(Db::Access::ReadWrite, &after->notOpened);
                opened.raise();
                stopped.await();
                if (aside.isValid()) {
                    const Db::Outcome out =
                        Db::execute(aside, {QStringLiteral("insert into aftermath (said) values ('after the stop')"), {}});
                    after->ran = Ran{out.ok(), out.error.text(), 0};
                }
                return true;
            },
            &receiver, [](bool) {});
        QTRY_VERIFY_WITH_TIMEOUT(opened.raised(), 30000);
        work->stop();
        stopped.raise();
        work->waitForEnd();
        QVERIFY2(after->ran.has_value(), qPrintable(after->notOpened));
        QVERIFY2(!after->ran->ok, "a statement ran after the stop");
        QCOMPARE(Db::scalar(db, {QStringLiteral("select count(*) from aftermath"), {}}).value_or(-1).toInt(), 0);
    }

    // A stop that lands as a statement begins (after the work's own check,
    // before the statement runs) ends it all the same: the work's session
    // asks the stop as the statement runs, where sqlite3_interrupt() reaches
    // only a statement that runs. Here it lands as the statement's columns
    // are named, between its preparing and its first step. (A server names
    // them with its answer, and a stop ends the session itself.)
    void aStopAsTheStatementBeginsEndsIt()
    {
        if (TestEngines::onServer())
            QSKIP("a server's columns come with its answer");
        TestEnvironment env;
        const Db::Connection db = env.useDatabase(TestEngines::current());
        struct StopsAsItBegins final : Db::RowSink
        {
            bool wantsNames() const override { return true; }
            void names(const QStringList &) override { work->stop(); }
            void row(const RowReader::Cell *cells, int) override { counted = cells[0].toString(); }
            std::shared_ptr<AsideWork> work;
            QString counted;
        } stopping;
        Flag held;
        std::optional<Db::Outcome> ran;
        QObject receiver;
        stopping.work = AsideWork::start<bool>(
            db,
            [&](AsideWork::Control &control) {
                held.await();
                QString why;
                const Db::Connection aside = control.open(Db::Access::ReadOnly, &why);
                // Long enough to be seen, were it not ended: seconds.
                ran = Db::execute(aside, {longStatement(20000000), {}}, &stopping);
                return true;
            },
            &receiver, [](bool) {});
        held.raise();
        stopping.work->waitForEnd();
        QVERIFY(ran);
        QVERIFY2(!ran->ok(), qPrintable(QStringLiteral("it ran to its end: ") + stopping.counted));
        QVERIFY(stopping.counted.isEmpty());
    }

    // What a work gives, posted to its receiver before a stop, is not handed
    // over after it: asked again as it is delivered. A work that is asked
    // to stop hands over what it gave all the same.
    void aStopAfterTheEndStillCounts_data()
    {
        QTest::addColumn<AsideWork::Stopping>("stopping");
        QTest::addColumn<bool>("handedOver");
        QTest::newRow("interrupts") << AsideWork::Stopping::Interrupts << false;
        QTest::newRow("asks") << AsideWork::Stopping::Asks << true;
    }
    void aStopAfterTheEndStillCounts()
    {
        QFETCH(AsideWork::Stopping, stopping);
        QFETCH(bool, handedOver);
        QObject receiver;
        bool given = false;
        const auto work = AsideWork::start<int>(
            Db::Connection(), [](AsideWork::Control &) { return 7; }, &receiver, [&](int) { given = true; }, stopping);
        // Ended, its outcome posted to this thread, which has not taken it yet.
        work->waitForEnd();
        work->stop();
        QCoreApplication::sendPostedEvents(&receiver);
        QCOMPARE(given, handedOver);
    }

    // A receiver gone while its work runs gets nothing, nor does another
    // object made in its place: after a stop that asks the work (which goes
    // on to hand over what it gives), and without any stop.
    void aReceiverGoneGetsNothing_data()
    {
        QTest::addColumn<AsideWork::Stopping>("stopping");
        QTest::addColumn<bool>("stopped");
        QTest::newRow("freed after a stop that asks") << AsideWork::Stopping::Asks << true;
        QTest::newRow("freed while it works") << AsideWork::Stopping::Interrupts << false;
    }
    void aReceiverGoneGetsNothing()
    {
        QFETCH(AsideWork::Stopping, stopping);
        QFETCH(bool, stopped);
        Flag release;
        int given = 0;
        auto *receiver = new QObject;
        const auto work = AsideWork::start<int>(
            Db::Connection(),
            [&release](AsideWork::Control &) {
                release.await();
                return 7;
            },
            receiver, [&](int) { ++given; }, stopping);
        if (stopped)
            work->stop();
        delete receiver;
        // As a rule where the one freed was.
        std::unique_ptr<QObject> inItsPlace(new QObject);
        release.raise();
        work->waitForEnd();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QCOMPARE(given, 0);
    }

    // Told of its end, stopped or not, on the thread of the one told, which
    // may go first.
    void theEndIsToldStoppedOrNot()
    {
        Flag release;
        QObject told;
        int ends = 0;
        const auto work = AsideWork::start<int>(
            Db::Connection(),
            [&release](AsideWork::Control &) {
                release.await();
                return 7;
            },
            &told, [](int) {});
        work->whenEnded(&told, [&] { ++ends; });
        auto *gone = new QObject;
        work->whenEnded(gone, [&] { ++ends; });
        delete gone;
        work->stop();
        release.raise();
        QTRY_COMPARE_WITH_TIMEOUT(ends, 1, 30000);
        // Once ended, told at once.
        work->whenEnded(&told, [&] { ++ends; });
        QTRY_COMPARE_WITH_TIMEOUT(ends, 2, 30000);
    }

    // A work waited for (AsideWork::run()): what it gave, or nothing once
    // stopped; the thread waits through the waiter installed for it.
    void aWorkWaitedForGivesWhatItGave()
    {
        struct StopAtOnce final : AsideWork::Waiter
        {
            void wait(AsideWork &work, const QString &saying) override
            {
                said = saying;
                if (stop)
                    work.stop();
            }
            bool stop = false;
            QString said;
        } waiter;
        AsideWork::installWaiter(&waiter);
        const auto uninstall = qScopeGuard([] { AsideWork::installWaiter(nullptr); });
        const auto seven = [](AsideWork::Control &) { return 7; };
        const std::optional<int> given = AsideWork::run<int>(Db::Connection(), seven, QStringLiteral("正在计算…"));
        QVERIFY(given);
        QCOMPARE(*given, 7);
        QCOMPARE(waiter.said, QStringLiteral("正在计算…"));
        // Stopped: nothing; asked to stop, it ends where it can and gives what it has.
        waiter.stop = true;
        const auto untilStopped = [](AsideWork::Control &control) {
            while (!control.stopped())
                QThread::msleep(1);
            return 0;
        };
        QVERIFY(!AsideWork::run<int>(Db::Connection(), untilStopped, QStringLiteral("正在计算…")));
        const std::optional<int> asked =
            AsideWork::run<int>(Db::Connection(), untilStopped, QStringLiteral("正在计算…"), AsideWork::Stopping::Asks);
        QVERIFY(asked);
        QCOMPARE(*asked, 0);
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
