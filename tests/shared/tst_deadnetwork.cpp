// A server whose network path dies (the cable pulled, the machine off): no
// answer and no acknowledgement ever comes back. Every read and save gives up
// within the time-out with the reason, and a list's reader of its own ends
// at once when the list goes. A save whose COMMIT reached the server and
// whose answer was lost is stored once, and the window says so; a counter
// that vanished in the middle of a save holds the others up no longer than
// the server's time-out.
//
// The server is the test server behind a forwarder in a network namespace of
// its own, reached over a virtual cable that the test takes down: what the
// program sends is then dropped without a word, as on a dead path. Needs root
// and iproute2; skipped otherwise.
#include "sales/salefixture.h"

#include "sales/salesadd.h"

#include "shared/data/appstate.h"
#include "shared/data/backgroundkeys.h"
#include "shared/data/clock.h"
#include "shared/data/database.h"
#include "shared/data/serveraddress.h"
#include "shared/data/serversession.h"
#include "shared/ui/productpicktarget.h"
#include "shared/ui/windowregistry.h"

#include "support/formdriver.h"
#include "support/messagerecorder.h"
#include "support/testenvironment.h"
#include "support/testserver.h"

#include <QElapsedTimer>
#include <QPointer>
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
    QString direct; // the database of a test, reached without the cable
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
                                               admin->host + QStringLiteral("/.s.PGSQL.") + QString::number(admin->port),
                                               serverSide});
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
        direct = TestServer::newDatabase({{QStringLiteral("kinds"), {col("id", ColumnKind::AutoKey), col("t")}}});
        QVERIFY(!direct.isEmpty());
        Db::close(direct);
        QString error;
        db = Db::open(overTheCable(direct), {}, Db::Create::Never, &error);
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
        const QString success = QStringLiteral("销售记录录入操作成功！\n消费单号：XF260531-0005");

        failAfterTheNextCommit(qPrintable(how));
        QElapsedTimer took;
        took.start();
        Kit::click(dialog, QStringLiteral("command1"));
        QVERIFY2(took.elapsed() < allowedMs, qPrintable(QString::number(took.elapsed())));
        QCOMPARE(forwarderSays(0), how == QLatin1String("drop") ? QByteArray("dropped") : QByteArray("cut"));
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
    // counter's save then goes through, within a minute of the cut. Nothing
    // of the vanished save is kept.
    void aVanishedCounterHoldsTheOthersUpNoLongerThanTheTimeOut()
    {
        const Db::Connection elsewhere = Db::open(direct, {}, Db::Create::Never);
        QVERIFY(elsewhere.isValid());
        {
            Db::Transaction vanishing(db, Db::Lock::Immediate);
            QVERIFY(vanishing.isActive());
            QVERIFY(Db::run(db, {QStringLiteral("insert into kinds (t) values ('vanished')"), {}}));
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
            QVERIFY2(saved.ok(), qPrintable(saved.error));
            QVERIFY2(refused > 0, "the vanished counter held the lock");
            QVERIFY2(sinceCut.elapsed() < 60000, qPrintable(QString::number(sinceCut.elapsed())));
            mendTheCable();
        }
        QCOMPARE(Db::scalar(elsewhere, {QStringLiteral("select count(*) from kinds where t = 'vanished'"), {}}).value_or(-1).toInt(), 0);
        QCOMPARE(Db::scalar(elsewhere, {QStringLiteral("select count(*) from kinds where t = 'elsewhere'"), {}}).value_or(-1).toInt(), 1);
    }
};

QTEST_MAIN(TestDeadNetwork)
#include "tst_deadnetwork.moc"
