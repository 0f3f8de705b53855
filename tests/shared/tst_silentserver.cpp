// A server that keeps the connection but never answers (its processes
// stopped, a pooler or tunnel whose far end died): the near end of the path
// is alive, so no keepalive and no time-out for unacknowledged data ever
// acts. The program's own limit ends the wait: a window's opening says that
// the connection was lost and offers no save, and a save whose COMMIT went
// out goes the road of an unknown outcome. A window whose save is in doubt
// asks before it closes; closed all the same, the outcome is found out and
// said later, also after a restart.
//
// The server is the test server behind a forwarder that stops passing
// anything either way on command, and keeps every connection open.
#include "login/frmusermanage.h"
#include "mainwindow/frmmain.h"
#include "sales/setjifen.h"

#include "openers.h"

#include "shared/data/state/appstate.h"
#include "shared/data/sessions/database.h"
#include "shared/data/saves/savesindoubt.h"
#include "shared/data/sessions/serveraddress.h"
#include "shared/data/sessions/serversession.h"
#include "shared/data/schema/shoppreparation.h"
#include "shared/ui/openingreads.h"
#include "shared/ui/preparationwindow.h"
#include "shared/ui/unsuresave.h"
#include "shared/ui/windowwait.h"
#include "shared/ui/windowregistry.h"

#include "support/formdriver.h"
#include "support/heldpath.h"
#include "support/messagerecorder.h"
#include "support/preparationpaints.h"
#include "support/testenvironment.h"
#include "support/testserver.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

#include <optional>

namespace {

// The program's wait for an answer, shortened for the test.
constexpr int limitSeconds = 2;
// What a loaded machine may add to a wait.
constexpr int slackMs = 8000;

} // namespace

class TestSilentServer : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<HeldPath> path;
    Db::Connection db;

private slots:
    void init()
    {
        if (!TestServer::available())
            QSKIP(qPrintable(TestServer::missing()));
        qputenv("CLHY_SERVER_ANSWER_SECONDS", QByteArray::number(limitSeconds));
        env = std::make_unique<TestEnvironment>();
        const QString direct = env->useDatabase(Dialect::Engine::Postgres).location();
        QVERIFY(Db::run(Db::inUse(), {QStringLiteral("update setJiFen set JFDW = '25'"), {}}));
        path = std::make_unique<HeldPath>(direct);
        QVERIFY(!path->through.isEmpty());
        // The counter works over the path.
        appState().ConnectionString = path->through;
        db = Db::inUse();
        QVERIFY(db.isValid());
        TestEnvironment::loginAsAdministrator();
    }
    void cleanup()
    {
        if (path)
            path->command("release");
        Kit::closeAllWindows();
        db = Db::Connection();
        Db::close(appState().ConnectionString);
        path.reset();
        env.reset();
        qunsetenv("CLHY_SERVER_ANSWER_SECONDS");
    }

    void theLimitHoldsAsShipped()
    {
        // With the finding-out of a lost commit on a new connection, no wait
        // is longer than half a minute.
        QCOMPARE(Db::ServerSession::answerSeconds + Db::ServerSession::connectSeconds, 30);
        QCOMPARE(Db::ServerSession::answerLimitMs(), limitSeconds * 1000);
        qputenv("CLHY_SERVER_ANSWER_SECONDS", "600");
        QCOMPARE(Db::ServerSession::answerLimitMs(), Db::ServerSession::answerSeconds * 1000);
    }

    // A window opened while the server never answers: it says so within the
    // limit, once, and its save is off.
    void anOpeningEndsWithinTheLimit()
    {
        QVERIFY(path->command("hold"));
        QElapsedTimer took;
        took.start();
        QPointer<SetJiFen> w = WindowRegistry::open<SetJiFen>();
        QVERIFY2(took.elapsed() < limitSeconds * 1000 + slackMs, qPrintable(QString::number(took.elapsed())));
        QVERIFY(w);
        QVERIFY(OpeningReads::failed(w));
        QCOMPARE(env->messages().shown().size(), 1);
        const QString said = env->messages().last().text;
        QVERIFY2(said.startsWith(QStringLiteral("读取数据失败：与数据库服务器的连接中断了（服务器 %1 秒没有回应）").arg(limitSeconds)),
                 qPrintable(said));
        QVERIFY(!w->findChild<QWidget *>(QStringLiteral("command1"))->isEnabled());

        // Once it answers again, the window chosen again reads.
        QVERIFY(path->command("release"));
        env->messages().clear();
        WindowRegistry::open<SetJiFen>();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!w);
        QCOMPARE(Kit::textOf(WindowRegistry::find<SetJiFen>(), QStringLiteral("Text1")), QStringLiteral("25"));
        QVERIFY(env->messages().shown().isEmpty());
    }

    // A save whose COMMIT reached the server and whose answer never comes:
    // within the limit (and the new connection that tries to find out) it
    // says that the outcome is unknown; the next 保存 finds it stored.
    void aSaveEndsWithinTheLimitByTheUnknownRoad()
    {
        SetJiFen *w = WindowRegistry::open<SetJiFen>();
        QVERIFY(!OpeningReads::failed(w));
        Kit::type(w, {{QStringLiteral("Text1"), QStringLiteral("40")}});
        QVERIFY(path->command("stall"));
        QElapsedTimer took;
        took.start();
        Kit::click(w, QStringLiteral("command1"));
        QVERIFY2(took.elapsed() < (limitSeconds + Db::ServerSession::connectSeconds) * 1000 + slackMs,
                 qPrintable(QString::number(took.elapsed())));
        QVERIFY(path->stalled());
        QCOMPARE(env->messages().shown().size(), 1);
        const QString said = env->messages().last().text;
        QVERIFY2(said.startsWith(QStringLiteral("保存结果未知：与数据库服务器的连接中断了")), qPrintable(said));
        // It names the whole wait: the answer's, then the asking's on a new connection.
        static const QRegularExpression waits(QStringLiteral("（服务器 (\\d+) 秒没有回应），再连接服务器查问了 (\\d+) 秒也没有查明"));
        const QRegularExpressionMatch named = waits.match(said);
        QVERIFY2(named.hasMatch(), qPrintable(said));
        QCOMPARE(named.captured(1).toInt(), limitSeconds);
        const qint64 namedMs = 1000 * (named.captured(1).toLongLong() + named.captured(2).toLongLong());
        QVERIFY2(namedMs <= took.elapsed() + 1000 && took.elapsed() < namedMs + slackMs,
                 qPrintable(QStringLiteral("%1 ms said, %2 ms waited").arg(namedMs).arg(took.elapsed())));

        QVERIFY(path->command("release"));
        env->messages().clear();
        Kit::click(w, QStringLiteral("command1"));
        QCOMPARE(env->messages().texts(), QStringList{QStringLiteral("设置成功")});
        QCOMPARE(Db::scalar(Db::inUse(), {QStringLiteral("select JFDW from setJiFen"), {}})->toString(), QStringLiteral("40"));
    }

    // A save closed in doubt whose key the server does not hold: not stored,
    // unless it was closed so long ago that the server may have forgotten
    // the key that would tell; never called not stored then.
    void aSaveClosedLongAgoIsNeverCalledNotStored_data()
    {
        QTest::addColumn<int>("daysAgo");
        QTest::addColumn<QString>("said");
        QTest::newRow("a day ago") << 1 << "没有存入";
        QTest::newRow("forty days ago") << 40 << "已经无法查明";
    }
    void aSaveClosedLongAgoIsNeverCalledNotStored()
    {
        QFETCH(int, daysAgo);
        QFETCH(QString, said);
        {
            // The first transaction on a database makes the table of keys.
            Db::Transaction first(db);
            QVERIFY(first.isActive());
        }
        SavesInDoubt::keep({QStringLiteral("会员消费"), QDateTime::currentDateTime().addDays(-daysAgo),
                            {{db.location(), QStringLiteral("never-written"), QStringLiteral("lost")}}});
        UnsureSave::followUp();
        QTRY_VERIFY_WITH_TIMEOUT(!UnsureSave::followingUp(), (limitSeconds + Db::ServerSession::connectSeconds) * 1000 + slackMs);
        QCOMPARE(env->messages().shown().size(), 1);
        QVERIFY2(env->messages().last().text.contains(said), qPrintable(env->messages().last().text));
        QVERIFY(SavesInDoubt::all().isEmpty());
    }

    // 用户管理's 修改 after an add whose outcome was unknown: it finds out
    // first, and says what was stored, the add, not a change of rights.
    void aChangeAfterAnAddInDoubtSaysWhatWasStored()
    {
        frmUserManage *w = WindowRegistry::open<frmUserManage>();
        Kit::type(w, {{QStringLiteral("User_name"), QStringLiteral("新员工")}});
        QVERIFY(path->command("stall"));
        Kit::click(w, QStringLiteral("command1"));
        QVERIFY(path->stalled());
        QVERIFY(env->messages().last().text.startsWith(QStringLiteral("保存结果未知")));

        QVERIFY(path->command("release"));
        env->messages().clear();
        Kit::click(w, QStringLiteral("command3"));
        QCOMPARE(env->messages().texts(), QStringList{QStringLiteral("用户已成功加入")});
        QCOMPARE(Db::scalar(Db::inUse(), {QStringLiteral("select count(*) from sys_user where user_name = '新员工'"), {}})->toInt(), 1);
        // The next 修改 changes his rights.
        env->messages().clear();
        Kit::click(w, QStringLiteral("command3"));
        QCOMPARE(env->messages().texts(), QStringList{QStringLiteral("用户权限已成功修改")});
    }

    // Closing a window whose save is in doubt asks first; closed all the
    // same, its save is followed up: found out later (after a restart too),
    // the outcome is said once.
    void closingAWindowInDoubtAsks()
    {
        QPointer<SetJiFen> w = WindowRegistry::open<SetJiFen>();
        Kit::type(w, {{QStringLiteral("Text1"), QStringLiteral("40")}});
        QVERIFY(path->command("stall"));
        Kit::click(w, QStringLiteral("command1"));
        QVERIFY(path->stalled());
        QVERIFY(env->messages().last().text.startsWith(QStringLiteral("保存结果未知")));

        // 关闭, answered 否: the window stays with its question.
        env->messages().clear();
        env->messages().answerNext(Messages::Answer::No);
        Kit::click(w, QStringLiteral("command4"));
        QVERIFY(w && w->isVisible());
        QCOMPARE(env->messages().shown().size(), 1);
        const Messages::Box asked = env->messages().last();
        QCOMPARE(asked.buttons, Messages::Buttons::YesNo);
        QVERIFY2(asked.text.contains(QStringLiteral("可能已经存入")) && asked.text.contains(QStringLiteral("在列表里查看")),
                 qPrintable(asked.text));
        QVERIFY(SavesInDoubt::all().isEmpty());

        // The close box, answered 是: closed, and the save kept to follow up.
        env->messages().clear();
        env->messages().answerNext(Messages::Answer::Yes);
        w->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!w);
        QCOMPARE(env->messages().shown().size(), 1);
        QCOMPARE(SavesInDoubt::all().size(), 1);

        // While the server still says nothing, nothing is said, and the
        // windows go on meanwhile: it is asked off the window thread.
        env->messages().clear();
        QElapsedTimer took;
        took.start();
        UnsureSave::followUp();
        QVERIFY(UnsureSave::followingUp());
        QVERIFY2(took.elapsed() < 1000, qPrintable(QString::number(took.elapsed())));
        QTRY_VERIFY_WITH_TIMEOUT(!UnsureSave::followingUp(), (limitSeconds + Db::ServerSession::connectSeconds) * 1000 + slackMs);
        QVERIFY(env->messages().shown().isEmpty());
        QCOMPARE(SavesInDoubt::all().size(), 1);

        // The program starts again once the server answers: after the
        // login it says the save was stored, once.
        QVERIFY(path->command("release"));
        Db::closeAll();
        appState().ConnectionString = path->through;
        Openers::runAll(Opener::When::AfterLogin);
        QTRY_VERIFY_WITH_TIMEOUT(!UnsureSave::followingUp(), (limitSeconds + Db::ServerSession::connectSeconds) * 1000 + slackMs);
        const QStringList said = env->messages().texts().filter(QStringLiteral("积分规则设置"));
        QCOMPARE(said.size(), 1);
        QVERIFY2(said.constFirst().contains(QStringLiteral("已经存入")), qPrintable(said.constFirst()));
        QVERIFY(SavesInDoubt::all().isEmpty());
        env->messages().clear();
        UnsureSave::followUp();
        QVERIFY(!UnsureSave::followingUp());
        QVERIFY(env->messages().shown().isEmpty());
        // The main window the login opened goes without a backup.
        env->messages().answerNext(Messages::Answer::Cancel);
        WindowRegistry::close<frmMain>();
    }

    // An index built over a large shop keeps the server silent for minutes
    // (the first start after an update, a shop copied onto a server): its
    // answer is awaited past the limit, while any other statement as silent
    // ends at the limit.
    void anIndexBuildIsAwaitedPastTheLimit_data()
    {
        QTest::addColumn<bool>("building");
        QTest::newRow("an index built") << true;
        QTest::newRow("another statement") << false;
    }
    void anIndexBuildIsAwaitedPastTheLimit()
    {
        QFETCH(bool, building);
        WindowWait::install();
        const auto uninstall = qScopeGuard([] { Db::ServerWait::install(nullptr); });
        QElapsedTimer took;
        bool released = false;
        // The server answers again once the limit is well past.
        QTimer later;
        QObject::connect(&later, &QTimer::timeout, [&] {
            if (!released && took.elapsed() > limitSeconds * 1000 + 1500)
                released = path->command("release");
        });
        later.start(50);
        QVERIFY(path->command("hold"));
        took.start();
        std::optional<Db::ServerWait::LongStatements> longStatements;
        if (building)
            longStatements.emplace();
        const Db::Outcome out = Db::execute(db, {QStringLiteral("create index company_built_aside on company (HY_YB)"), {}});
        longStatements.reset();
        later.stop();
        if (building) {
            QVERIFY2(out.ok(), qPrintable(out.error.text()));
            QVERIFY(released);
            QVERIFY(Db::scalar(Db::inUse(), {QStringLiteral("select count(*) from pg_indexes where indexname = 'company_built_aside'"), {}})
                        ->toInt() == 1);
        } else {
            QVERIFY(!out.ok());
            QVERIFY2(out.error.text().contains(QStringLiteral("服务器 %1 秒没有回应").arg(limitSeconds)), qPrintable(out.error.text()));
            QVERIFY(!released);
        }
    }

    // The schema's own build at an opening (the first start after an update,
    // here of a shop lacking one index) is held silent past the limit: it is
    // awaited, off the window thread, its window painting meanwhile, and the
    // shop opens once the server answers.
    void theFirstStartsIndexBuildIsAwaitedPastTheLimit()
    {
        QVERIFY(Db::run(db, {QStringLiteral("DROP INDEX company_HY_YB_folded"), {}}));
        db = Db::Connection();
        Db::close(appState().ConnectionString);
        PreparationWindow::install();
        const auto uninstall = qScopeGuard([] { ShopPreparation::install(nullptr); });
        PreparationPaints paints;

        QElapsedTimer took;
        took.start();
        std::optional<qint64> heldAt;
        bool heldAtTheBuild = false;
        bool released = false;
        QString said;
        int paintedWhileHeld = 0;
        QTimer later;
        QObject::connect(&later, &QTimer::timeout, [&] {
            const PreparationWindow *w = PreparationPaints::shown();
            if (!heldAt && w && w->said().contains(QStringLiteral("建立索引"))) {
                heldAtTheBuild = path->heldAtABuild();
                heldAt = took.elapsed();
                said = w->said();
            }
            // The server answers again once the limit is well past.
            if (heldAt && !released && took.elapsed() - *heldAt > limitSeconds * 1000 + 1500) {
                paintedWhileHeld = paints.count;
                released = path->command("release");
            }
        });
        later.start(50);
        QVERIFY(path->command("build"));
        QString why;
        db = Db::inUse(&why);
        later.stop();
        QVERIFY2(db.isValid(), qPrintable(why));
        QVERIFY(heldAtTheBuild);
        QVERIFY(released);
        QCOMPARE(said, QStringLiteral("正在整理数据库：建立索引 1/1…"));
        QVERIFY(paintedWhileHeld > 0);
        QCOMPARE(Db::scalar(db, {QStringLiteral("select count(*) from pg_indexes where indexname = 'company_hy_yb_folded'"), {}})
                     ->toInt(),
                 1);
    }
};

QTEST_MAIN(TestSilentServer)
#include "tst_silentserver.moc"
