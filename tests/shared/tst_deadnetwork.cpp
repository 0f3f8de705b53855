// A server whose network path dies (the cable pulled, the machine off): no
// answer and no acknowledgement ever comes back. Every read and save gives up
// within the time-out with the reason, and a list's reader of its own ends
// at once when the list goes. A save whose COMMIT reached the server and
// whose answer was lost is stored once, and the window says so; a counter
// that vanished in the middle of a save holds the others up no longer than
// the server's time-out, and over TCP no longer than its keepalives and its
// time-out for unacknowledged data.
//
// The test runs in a network namespace of its own: as root one of the
// system's, otherwise one of an unprivileged user namespace where the
// kernel allows them. The server is the test server behind a forwarder in a
// second namespace, reached over a virtual cable that the test takes down:
// what the program sends is then dropped without a word, as on a dead path.
// A server of the test's own listens on TCP at the cable's far end. Where
// no such namespace can be made, or there is no test server, the test says
// why and ends as skipped.
#include "sales/salefixture.h"

#include "sales/salesadd.h"

#include "shared/data/state/appstate.h"
#include "shared/data/aside/backgroundkeys.h"
#include "shared/data/values/clock.h"
#include "shared/data/sessions/database.h"
#include "shared/data/sessions/serveraddress.h"
#include "shared/data/sessions/serversession.h"
#include "shared/ui/productpicktarget.h"
#include "shared/ui/windowregistry.h"

#include "support/formdriver.h"
#include "support/messagerecorder.h"
#include "support/testenvironment.h"
#include "support/testserver.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// Longest a read or save may take on a dead path.
constexpr int allowedMs = 30000;

// The exit code ctest takes for a test that could not run here.
constexpr int skipped = 77;

// Whether a failure says one reason, once: what libpq said after the first
// message of a connection that failed ("invalid socket") is not said too.
bool saysOneReason(const QString &said)
{
    return said.count(QStringLiteral("（")) == 1 && !said.contains(QLatin1String("invalid socket"))
           && !said.contains(QLatin1String("connection not open"));
}

const char insideVariable[] = "CLHY_DEAD_NETWORK_INSIDE";

bool run(const QString &program, const QStringList &args, QString *why = nullptr)
{
    QProcess p;
    p.start(program, args);
    const bool ok = p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (!ok && why)
        *why = QStringLiteral("%1 %2: %3").arg(program, args.join(QLatin1Char(' ')), QString::fromLocal8Bit(p.readAllStandardError()).trimmed());
    return ok;
}

bool ip(const QStringList &args, QString *why = nullptr)
{
    return run(QStringLiteral("ip"), args, why);
}

// How this process gets a network namespace of its own: root's, else in a
// user namespace of its own that keeps this account's id, so that the
// server of its own may be started as this account.
QStringList unshareArguments()
{
    if (::geteuid() == 0)
        return {QStringLiteral("--net")};
    return {QStringLiteral("--user"), QStringLiteral("--map-current-user"), QStringLiteral("--keep-caps"), QStringLiteral("--net")};
}

// Whether `program args` exits 0, its output left out.
bool runsQuietly(const QList<QByteArray> &command)
{
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        std::vector<char *> argv;
        for (const QByteArray &a : command)
            argv.push_back(const_cast<char *>(a.constData()));
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Why the test cannot run here; empty when it can.
QString cannotRunHere()
{
    if (!TestServer::available())
        return TestServer::missing();
    for (const char *tool : {"ip", "unshare", "nsenter", "bash"}) {
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            return QStringLiteral("%1 is not installed (iproute2, util-linux)").arg(QLatin1String(tool));
    }
    // What the test does first: a cable in a namespace of its own.
    QList<QByteArray> trial = {"unshare"};
    for (const QString &a : unshareArguments())
        trial << a.toLatin1();
    trial << "ip" << "link" << "add" << "cdtrial0" << "type" << "veth" << "peer" << "name" << "cdtrial1";
    if (!runsQuietly(trial))
        return QStringLiteral("this kernel lets this account make no network namespace of its own with a virtual cable "
                              "(`%1`); run the test as root")
            .arg(QString::fromLatin1(trial.join(' ')));
    return {};
}

} // namespace

class TestDeadNetwork : public QObject
{
    Q_OBJECT

    const QString hostSide = QStringLiteral("cdhost");
    const QString serverSide = QStringLiteral("cdserver");
    const QString serverIp = QStringLiteral("10.231.77.2");
    static constexpr int forwarderPort = 5433;
    QProcess forwarder; // holds the far end's namespace as well
    QString ownServerFolder; // the test's own server on TCP, stopped at the end
    QString ownServerSocket; // its address over its Unix socket
    std::unique_ptr<TestEnvironment> env;
    QString direct; // the database of a test, reached without the cable
    Db::Connection db;

    // `args` run by `program` in the namespace at the far end of the cable.
    bool atTheFarEnd(const QString &program, const QStringList &args, QString *why = nullptr)
    {
        return run(QStringLiteral("nsenter"),
                   QStringList{QStringLiteral("--target"), QString::number(forwarder.processId()), QStringLiteral("--net"), program} + args,
                   why);
    }

    // The address of a server database `address` reached over the cable:
    // through the forwarder, or on TCP at the server of the test's own.
    QString overTheCable(const QString &address, bool tcp = false) const
    {
        auto a = ServerAddress::parse(address);
        a->host = serverIp;
        a->port = tcp ? 5432 : forwarderPort;
        return a->text();
    }

    // The server's end of the cable goes: whatever this side sends is lost,
    // new connections included, and nothing comes back.
    void cutTheCable()
    {
        QString why;
        QVERIFY2(atTheFarEnd(QStringLiteral("ip"), {QStringLiteral("link"), QStringLiteral("set"), serverSide, QStringLiteral("down")}, &why),
                 qPrintable(why));
    }
    void mendTheCable()
    {
        atTheFarEnd(QStringLiteral("ip"), {QStringLiteral("link"), QStringLiteral("set"), serverSide, QStringLiteral("up")});
    }

    // A new database holding `tables` on the server of the test's own; its
    // address over the server's Unix socket.
    QString ownDatabase(const QList<TableDef> &tables)
    {
        static int made = 0;
        auto address = ServerAddress::parse(ownServerSocket);
        address->database = QStringLiteral("dead_%1").arg(++made);
        if (!Db::run(Db::open(ownServerSocket, {}, Db::Create::Never), {QStringLiteral("create database ") + address->database, {}}))
            return {};
        QString error;
        if (!Db::open(address->text(), tables, Db::Create::IfMissing, &error).isValid()) {
            qWarning("%s", qPrintable(error));
            return {};
        }
        return address->text();
    }

    // What the forwarder said last, waiting for it a while.
    QByteArray forwarderSays(int waitMs = 10000)
    {
        if (!forwarder.canReadLine())
            forwarder.waitForReadyRead(waitMs);
        return forwarder.readLine().trimmed();
    }

    // The path fails right after it passed the next COMMIT: "drop" or "cut".
    void failAfterTheNextCommit(const char *how)
    {
        forwarder.write(QByteArray(how) + '\n');
        QCOMPARE(forwarderSays(), QByteArray("armed"));
    }

    // A save with the shop-wide write lock on `on`.
    static Result saveOn(const Db::Connection &on, const QString &text)
    {
        Db::Transaction transaction(on, Db::Lock::Immediate);
        if (!transaction.isActive())
            return transaction.failure();
        if (const Result r = Db::run(on, {QStringLiteral("insert into kinds (t) values (?)"), {text}}); !r)
            return r;
        return transaction.commit();
    }

public:
    // Outside a namespace of its own, the test starts itself again inside
    // one, or says why it cannot run here and ends as skipped.
    static void initMain()
    {
        if (qEnvironmentVariableIsSet(insideVariable))
            return;
        if (const QString why = cannotRunHere(); !why.isEmpty()) {
            std::printf("SKIP   : TestDeadNetwork: %s\n", qPrintable(why));
            std::fflush(stdout);
            std::exit(skipped);
        }
        ::setenv(insideVariable, "1", 1);
        // This program again, with its own arguments.
        QFile given(QStringLiteral("/proc/self/cmdline"));
        QList<QByteArray> arguments = given.open(QIODevice::ReadOnly) ? given.readAll().split('\0') : QList<QByteArray>();
        if (!arguments.isEmpty() && arguments.constLast().isEmpty())
            arguments.removeLast();
        QList<QByteArray> command = {"unshare"};
        for (const QString &a : unshareArguments())
            command << a.toLatin1();
        command << QFile::encodeName(QFile::symLinkTarget(QStringLiteral("/proc/self/exe")));
        command << arguments.mid(1);
        std::vector<char *> argv;
        for (QByteArray &a : command)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execvp("unshare", argv.data());
        std::perror("unshare");
        std::exit(1);
    }

private slots:
    void initTestCase()
    {
        const auto admin = ServerAddress::parse(TestServer::adminAddress());
        QVERIFY(admin && admin->host.startsWith(QLatin1Char('/')));
        forwarder.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        forwarder.start(QStringLiteral("unshare"), {QStringLiteral("--net"), QStringLiteral(TCP_TO_UNIX), QStringLiteral("0.0.0.0"),
                                                    QString::number(forwarderPort),
                                                    admin->host + QStringLiteral("/.s.PGSQL.") + QString::number(admin->port),
                                                    serverSide});
        QVERIFY(forwarder.waitForReadyRead(30000));
        QCOMPARE(forwarder.readLine().trimmed(), QByteArray("listening"));
        QString why;
        QVERIFY2(ip({QStringLiteral("link"), QStringLiteral("add"), hostSide, QStringLiteral("type"), QStringLiteral("veth"),
                     QStringLiteral("peer"), QStringLiteral("name"), serverSide, QStringLiteral("netns"),
                     QString::number(forwarder.processId())},
                    &why),
                 qPrintable(why));
        QVERIFY(ip({QStringLiteral("addr"), QStringLiteral("add"), QStringLiteral("10.231.77.1/30"), QStringLiteral("dev"), hostSide}));
        QVERIFY(ip({QStringLiteral("link"), QStringLiteral("set"), hostSide, QStringLiteral("up")}));
        const QString ipTool = QStringLiteral("ip");
        QVERIFY(atTheFarEnd(ipTool, {QStringLiteral("addr"), QStringLiteral("add"), serverIp + QStringLiteral("/30"), QStringLiteral("dev"), serverSide}));
        QVERIFY(atTheFarEnd(ipTool, {QStringLiteral("link"), QStringLiteral("set"), serverSide, QStringLiteral("up")}));
        QVERIFY(atTheFarEnd(ipTool, {QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("lo"), QStringLiteral("up")}));

        // A server of the test's own at the far end, on TCP, so that its
        // own side of a session (keepalives, the time-out for unacknowledged
        // data) acts on the cable.
        QProcess start;
        start.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        start.start(QStringLiteral("nsenter"), {QStringLiteral("--target"), QString::number(forwarder.processId()), QStringLiteral("--net"),
                                                QStringLiteral("bash"),
                                                qEnvironmentVariable("CLHY_SOURCE_DIR") + QStringLiteral("/scripts/test-postgres.sh"),
                                                QStringLiteral("start"), serverIp});
        QVERIFY(start.waitForFinished(120000));
        QCOMPARE(start.exitCode(), 0);
        const QStringList started = QString::fromLocal8Bit(start.readAllStandardOutput()).trimmed().split(QLatin1Char(' '));
        QCOMPARE(started.size(), 2);
        ownServerFolder = started.at(0);
        ownServerSocket = started.at(1);
    }
    void cleanupTestCase()
    {
        if (!ownServerFolder.isEmpty())
            run(QStringLiteral("bash"), {qEnvironmentVariable("CLHY_SOURCE_DIR") + QStringLiteral("/scripts/test-postgres.sh"),
                                         QStringLiteral("stop"), ownServerFolder});
        forwarder.kill();
        forwarder.waitForFinished();
    }

    void init()
    {
        mendTheCable();
        env = std::make_unique<TestEnvironment>();
        const QList<TableDef> tables = {{QStringLiteral("kinds"), {col("id", ColumnKind::AutoKey), col("t")}}};
        const bool tcp = QByteArray(QTest::currentDataTag()).startsWith("over TCP");
        direct = tcp ? ownDatabase(tables) : TestServer::newDatabase(tables);
        QVERIFY(!direct.isEmpty());
        Db::close(direct);
        QString error;
        db = Db::open(overTheCable(direct, tcp), {}, Db::Create::Never, &error);
        QVERIFY2(db.isValid(), qPrintable(error));
        QVERIFY(Db::run(db, {QStringLiteral("insert into kinds (t) values ('before')"), {}}));
    }
    void cleanup()
    {
        mendTheCable();
        db = Db::Connection();
        Db::closeAll();
        env.reset();
    }

    void aReadOnADeadPathGivesUpWithTheReason()
    {
        cutTheCable();
        QElapsedTimer took;
        took.start();
        Db::Query q(db);
        QVERIFY(!q.exec(QStringLiteral("select count(*) from kinds")));
        const QString said = Db::readFailure(db, DbTrouble::said(q.lastError()));
        QVERIFY2(took.elapsed() < allowedMs, qPrintable(QString::number(took.elapsed())));
        QVERIFY2(said.startsWith(QStringLiteral("读取数据失败：与数据库服务器的连接中断了（")), qPrintable(said));
        QVERIFY2(saysOneReason(said), qPrintable(said));
        // The next action, with the path still dead, gives up as soon.
        took.restart();
        QVERIFY(!Db::scalar(db, {QStringLiteral("select 1"), {}}));
        QVERIFY2(took.elapsed() < allowedMs, qPrintable(QString::number(took.elapsed())));
    }

    // A save on a session that looks sound until its first statement gets
    // no answer: it gives up, with the reason, and keeps nothing.
    void aSaveOnADeadPathGivesUpWithTheReason()
    {
        cutTheCable();
        QElapsedTimer took;
        took.start();
        Result saved = Result::done();
        {
            Db::Transaction transaction(db, Db::Lock::Immediate);
            if (!transaction.isActive())
                saved = transaction.failure();
            else if (saved = Db::run(db, {QStringLiteral("insert into kinds (t) values ('lost')"), {}}); saved)
                saved = transaction.commit();
        }
        QVERIFY2(took.elapsed() < allowedMs, qPrintable(QString::number(took.elapsed())));
        QVERIFY2(saved.error.startsWith(QStringLiteral("与数据库服务器的连接中断了（")), qPrintable(saved.error));
        QVERIFY2(saysOneReason(saved.error), qPrintable(saved.error));
        mendTheCable();
        QCOMPARE(Db::scalar(db, {QStringLiteral("select count(*) from kinds"), {}}).value_or(-1).toInt(), 1);
    }

    // A list's reader of its own, waiting on a dead path: the list goes and
    // the reader ends at once.
    void aListsReaderEndsAtOnceWhenTheListGoes()
    {
        // Each chunk of keys takes the server a moment: the reader is in the
        // middle of one when the path dies.
        const ListQuery slow{QStringLiteral("id"), QStringLiteral("(select id, pg_sleep(2) as slept from kinds) t"), {},
                             QStringLiteral("id"), QStringLiteral("id")};
        QObject receiver;
        auto reader = BackgroundKeys::start(db, slow, {0}, &receiver, [] {});
        QTest::qWait(700);
        cutTheCable();
        QElapsedTimer took;
        took.start();
        reader->cancel();
        const auto outcome = reader->take(true);
        QVERIFY(outcome && !outcome->ok);
        QVERIFY2(took.elapsed() < 2000, qPrintable(QString::number(took.elapsed())));
    }

    // A sale whose COMMIT reached the server, and whose answer the path lost:
    // the counter finds out on a new session that it was stored and says so
    // as after any sale. If the server cannot be reached at once, the window
    // says the outcome is unknown and keeps its input; its next 保存 finds
    // out first and stores nothing more.
    void aSaleWhoseAnswerWasLostIsStoredOnce_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("knownAtOnce");
        QTest::newRow("the connection is dropped") << "drop" << true;
        // Asked about before the server has read the COMMIT: the answer
        // waits until that session has ended.
        QTest::newRow("the server reads it late") << "late" << true;
        QTest::newRow("the path dies") << "cut" << false;
    }
    void aSaleWhoseAnswerWasLostIsStoredOnce()
    {
        QFETCH(QString, how);
        QFETCH(bool, knownAtOnce);
        using namespace SaleFixture;
        const Clock::Pinned pinned(QDateTime(QDate(2026, 5, 31), QTime(9, 7, 2)));
        const QString shopAddress = TestServer::newShippedDatabase();
        QVERIFY(!shopAddress.isEmpty());
        const Db::Connection here = Db::open(shopAddress, {}, Db::Create::Never);
        SaleFixture::shop(here);
        const qint64 member = addMember(here, QStringLiteral("储值卡"), 100);
        appState().ConnectionString = overTheCable(shopAddress);
        env->loginAs(QStringLiteral("anna"), TestEnvironment::rights(QStringLiteral("1"), {}, true));
        appState().CurrentRecordId = {RecordKind::Member, qint32(member)};

        QPointer<SalesAdd> dialog = WindowRegistry::open<SalesAdd>();
        Kit::type(dialog, {{"SelIndex", "0"}});
        dialog->AddPickedProduct({QStringLiteral("咖啡"), QStringLiteral("大杯"), QStringLiteral("12"), QStringLiteral("10"),
                                  QStringLiteral("5")});
        Kit::type(dialog, {{"num_0", "1"}, {"ckflag", false}});
        const auto stored = [&] {
            return QStringList{value(here, QStringLiteral("select count(*) from sales")).toString(),
                               value(here, QStringLiteral("select count(*) from SalesMX")).toString(),
                               value(here, QStringLiteral("select kcl from product where product = '咖啡'")).toString(),
                               value(here, QStringLiteral("select HY_YE from company where HY_ID = ?"), {member}).toString()};
        };
        // One coffee at 85 %: 8.5 charged to the card as 8 (half to even).
        const QStringList once{QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("49"), QStringLiteral("92")};
        // The number the dialog proposed (its day the server's), which the save gives.
        const QString success = QStringLiteral("销售记录录入操作成功！\n消费单号：") + Kit::textOf(dialog, QStringLiteral("Sal_NO"));

        failAfterTheNextCommit(qPrintable(how));
        QElapsedTimer took;
        took.start();
        Kit::click(dialog, QStringLiteral("command1"));
        QVERIFY2(took.elapsed() < allowedMs, qPrintable(QString::number(took.elapsed())));
        QCOMPARE(forwarderSays(0), how == QLatin1String("drop") ? QByteArray("dropped") : how.toLatin1());
        QCOMPARE(stored(), once);
        if (!knownAtOnce) {
            QCOMPARE(env->messages().shown().size(), 1);
            const QString said = env->messages().last().text;
            QVERIFY2(said.startsWith(QStringLiteral("保存结果未知：与数据库服务器的连接中断了（")), qPrintable(said));
            QCOMPARE(env->messages().last().icon, Messages::Icon::Critical);
            QVERIFY(dialog && dialog->isVisible());
            QCOMPARE(Kit::textOf(dialog, QStringLiteral("num_0")), QStringLiteral("1"));
            mendTheCable();
            env->messages().clear();
            Kit::click(dialog, QStringLiteral("command1"));
            QCOMPARE(stored(), once);
        }
        QCOMPARE(env->messages().texts(), QStringList{success});
        QTest::qWait(0);
        QVERIFY(!dialog || !dialog->isVisible());
        Db::close(shopAddress);
    }

    // A counter vanishes in the middle of a save, holding the shop-wide write
    // lock: the server ends its session within its own time-out, and another
    // counter's save then goes through. Through the forwarder, the server's
    // side of the session is a local socket that never dies: the time-out
    // for a session idle in a transaction ends it, within a minute of the
    // cut. On TCP the server's side dies sooner, before that time-out: the
    // keepalives go unanswered, or its answer stays unacknowledged. Nothing
    // of the vanished save is kept.
    void aVanishedCounterHoldsTheOthersUpNoLongerThanTheTimeOut_data()
    {
        QTest::addColumn<bool>("answering"); // the server's answer is on its way when the path dies
        QTest::addColumn<int>("withinMs");
        const int sooner = (Db::ServerSession::deadPathSeconds + Db::ServerSession::idleInTransactionSeconds) * 1000 / 2;
        QTest::newRow("idle in its transaction") << false << 60000;
        QTest::newRow("over TCP, idle in its transaction") << false << sooner;
        QTest::newRow("over TCP, its answer on the way") << true << sooner;
    }
    void aVanishedCounterHoldsTheOthersUpNoLongerThanTheTimeOut()
    {
        QFETCH(bool, answering);
        QFETCH(int, withinMs);
        const Db::Connection elsewhere = Db::open(direct, {}, Db::Create::Never);
        QVERIFY(elsewhere.isValid());
        if (QByteArray(QTest::currentDataTag()).startsWith("over TCP")) {
            // The session's own settings hold on the server's side of TCP.
            QCOMPARE(Db::scalar(db, {QStringLiteral("select string_agg(name || '=' || setting, ' ' order by name) from pg_settings"
                                                    " where name like 'tcp_%'"),
                                     {}})
                         .value_or(QString())
                         .toString(),
                     QStringLiteral("tcp_keepalives_count=%1 tcp_keepalives_idle=5 tcp_keepalives_interval=2 tcp_user_timeout=%2")
                         .arg((Db::ServerSession::deadPathSeconds - 5) / 2)
                         .arg(Db::ServerSession::deadPathSeconds * 1000));
        }
        const qint64 vanishingPid = Db::scalar(db, {QStringLiteral("select pg_backend_pid()"), {}}).value_or(0).toLongLong();
        QVERIFY(vanishingPid > 0);
        {
            Db::Transaction vanishing(db, Db::Lock::Immediate);
            QVERIFY(vanishing.isActive());
            QVERIFY(Db::run(db, {QStringLiteral("insert into kinds (t) values ('vanished')"), {}}));
            std::jthread waiting; // joined however the row ends
            if (answering) {
                // The server is at work for it when the path dies; its answer
                // comes after the cut.
                waiting = std::jthread([this] { Db::scalar(db, {QStringLiteral("select 1 from pg_sleep(3)"), {}}); });
                QTRY_VERIFY_WITH_TIMEOUT(Db::scalar(elsewhere, {QStringLiteral("select count(*) from pg_stat_activity"
                                                                               " where pid = ? and state = 'active' and query like '%pg_sleep%'"),
                                                                {vanishingPid}})
                                                 .value_or(0)
                                                 .toInt()
                                             == 1,
                                         60000);
            }
            cutTheCable();
            QElapsedTimer sinceCut;
            sinceCut.start();
            int refused = 0;
            Result saved = saveOn(elsewhere, QStringLiteral("elsewhere"));
            while (!saved && sinceCut.elapsed() < 2 * 60000) {
                QVERIFY2(saved.error.startsWith(Reason::busy()), qPrintable(saved.error));
                ++refused;
                saved = saveOn(elsewhere, QStringLiteral("elsewhere"));
            }
            const qint64 took = sinceCut.elapsed();
            // The vanished counter's own side gives up too, the path still dead.
            if (waiting.joinable())
                waiting.join();
            QVERIFY2(saved.ok(), qPrintable(saved.error));
            QVERIFY2(refused > 0, "the vanished counter held the lock");
            QVERIFY2(took < withinMs, qPrintable(QString::number(took)));
            mendTheCable();
        }
        QCOMPARE(Db::scalar(elsewhere, {QStringLiteral("select count(*) from kinds where t = 'vanished'"), {}}).value_or(-1).toInt(), 0);
        QCOMPARE(Db::scalar(elsewhere, {QStringLiteral("select count(*) from kinds where t = 'elsewhere'"), {}}).value_or(-1).toInt(), 1);
    }
};

QTEST_MAIN(TestDeadNetwork)
#include "tst_deadnetwork.moc"
