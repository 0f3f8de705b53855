// A server whose network path dies (the cable pulled, the machine off): no
// answer and no acknowledgement ever comes back. Every read and save gives up
// within the time-out with the reason, and a list's reader of its own ends
// at once when the list goes.
//
// The server is the test server behind a forwarder in a network namespace of
// its own, reached over a virtual cable that the test takes down: what the
// program sends is then dropped without a word, as on a dead path. Needs root
// and iproute2; skipped otherwise.
#include "shared/data/backgroundkeys.h"
#include "shared/data/database.h"
#include "shared/data/serveraddress.h"
#include "shared/data/serversession.h"

#include "support/testenvironment.h"
#include "support/testserver.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <unistd.h>

namespace {

// Longest a read or save may take on a dead path.
constexpr int allowedMs = 30000;

bool ip(const QStringList &args, QString *why = nullptr)
{
    QProcess p;
    p.start(QStringLiteral("ip"), args);
    const bool ok = p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (!ok && why)
        *why = QStringLiteral("ip %1: %2").arg(args.join(QLatin1Char(' ')), QString::fromLocal8Bit(p.readAllStandardError()).trimmed());
    return ok;
}

} // namespace

class TestDeadNetwork : public QObject
{
    Q_OBJECT

    const QString ns = QStringLiteral("clhy-dead-%1").arg(::getpid());
    const QString hostSide = QStringLiteral("cdh%1").arg(::getpid() % 100000);
    const QString serverSide = QStringLiteral("cds%1").arg(::getpid() % 100000);
    const QString serverIp = QStringLiteral("10.231.77.2");
    QProcess forwarder;
    std::unique_ptr<TestEnvironment> env;
    Db::Connection db;

    // The address of a server database `address` reached over the cable.
    QString overTheCable(const QString &address) const
    {
        auto a = ServerAddress::parse(address);
        a->host = serverIp;
        a->port = 5432;
        return a->text();
    }

    // The server's end of the cable goes: whatever this side sends is lost,
    // new connections included, and nothing comes back.
    void cutTheCable()
    {
        QVERIFY(ip({QStringLiteral("netns"), QStringLiteral("exec"), ns, QStringLiteral("ip"), QStringLiteral("link"),
                    QStringLiteral("set"), serverSide, QStringLiteral("down")}));
    }
    void mendTheCable()
    {
        ip({QStringLiteral("netns"), QStringLiteral("exec"), ns, QStringLiteral("ip"), QStringLiteral("link"),
            QStringLiteral("set"), serverSide, QStringLiteral("up")});
    }

private slots:
    void initTestCase()
    {
        if (!TestServer::available())
            QSKIP(qPrintable(TestServer::missing()));
        if (::geteuid() != 0 || QStandardPaths::findExecutable(QStringLiteral("ip")).isEmpty())
            QSKIP("cutting a network path needs root and iproute2");
        const auto admin = ServerAddress::parse(TestServer::adminAddress());
        QVERIFY(admin && admin->host.startsWith(QLatin1Char('/')));
        QString why;
        if (!ip({QStringLiteral("netns"), QStringLiteral("add"), ns}, &why))
            QSKIP(qPrintable(QStringLiteral("no network namespace here: ") + why));
        QVERIFY2(ip({QStringLiteral("link"), QStringLiteral("add"), hostSide, QStringLiteral("type"), QStringLiteral("veth"),
                     QStringLiteral("peer"), QStringLiteral("name"), serverSide, QStringLiteral("netns"), ns},
                    &why),
                 qPrintable(why));
        QVERIFY(ip({QStringLiteral("addr"), QStringLiteral("add"), QStringLiteral("10.231.77.1/30"), QStringLiteral("dev"), hostSide}));
        QVERIFY(ip({QStringLiteral("link"), QStringLiteral("set"), hostSide, QStringLiteral("up")}));
        const QStringList inside = {QStringLiteral("netns"), QStringLiteral("exec"), ns, QStringLiteral("ip")};
        QVERIFY(ip(inside + QStringList{QStringLiteral("addr"), QStringLiteral("add"), serverIp + QStringLiteral("/30"),
                                        QStringLiteral("dev"), serverSide}));
        QVERIFY(ip(inside + QStringList{QStringLiteral("link"), QStringLiteral("set"), serverSide, QStringLiteral("up")}));
        QVERIFY(ip(inside + QStringList{QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("lo"), QStringLiteral("up")}));

        forwarder.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        forwarder.start(QStringLiteral("ip"), {QStringLiteral("netns"), QStringLiteral("exec"), ns, QStringLiteral(TCP_TO_UNIX),
                                               serverIp, QStringLiteral("5432"),
                                               admin->host + QStringLiteral("/.s.PGSQL.") + QString::number(admin->port)});
        QVERIFY(forwarder.waitForReadyRead(10000));
        QCOMPARE(forwarder.readLine().trimmed(), QByteArray("listening"));
    }
    void cleanupTestCase()
    {
        forwarder.kill();
        forwarder.waitForFinished();
        ip({QStringLiteral("link"), QStringLiteral("del"), hostSide});
        ip({QStringLiteral("netns"), QStringLiteral("del"), ns});
    }

    void init()
    {
        mendTheCable();
        env = std::make_unique<TestEnvironment>();
        const QString address = TestServer::newDatabase({{QStringLiteral("kinds"), {col("id", ColumnKind::AutoKey), col("t")}}});
        QVERIFY(!address.isEmpty());
        Db::close(address);
        QString error;
        db = Db::open(overTheCable(address), {}, Db::Create::Never, &error);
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
        const QString said = Db::readFailure(db, DbTrouble::driverText(q.lastError()));
        QVERIFY2(took.elapsed() < allowedMs, qPrintable(QString::number(took.elapsed())));
        QVERIFY2(said.startsWith(QStringLiteral("读取数据失败：与数据库服务器的连接中断了（")), qPrintable(said));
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
        auto reader = BackgroundKeys::start(db, slow, 0, &receiver, [] {});
        QTest::qWait(700);
        cutTheCable();
        QElapsedTimer took;
        took.start();
        reader->cancel();
        const auto outcome = reader->take(true);
        QVERIFY(outcome && !outcome->ok);
        QVERIFY2(took.elapsed() < 2000, qPrintable(QString::number(took.elapsed())));
    }
};

QTEST_MAIN(TestDeadNetwork)
#include "tst_deadnetwork.moc"
