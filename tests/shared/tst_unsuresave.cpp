// A window's next 保存 after a save whose outcome was unknown: it finds out
// first. Stored, the window goes on with what that save gave and nothing is
// written; not stored, it saves; while the server cannot tell, it says so
// again and writes nothing. Meanwhile the window's input cannot change
// unseen: what it confirms is what is stored. A server without the table of
// keys, on a role that may not make it, never has a lost answer taken for
// "not stored", and the login says what the owner must run.
#include "login/loginservice.h"
#include "shared/data/values/clock.h"
#include "shared/data/sessions/database.h"
#include "shared/data/files/folders.h"
#include "shared/data/saves/savesindoubt.h"
#include "shared/data/sessions/serveraddress.h"
#include "shared/ui/unsuresave.h"

#include "support/fixturefiles.h"
#include "support/messagerecorder.h"
#include "support/testenvironment.h"
#include "support/testserver.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTcpServer>
#include <QTest>
#include <QScopeGuard>
#include <QWidget>

#include <csignal>
#include <optional>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// No file may grow past a few bytes while it lives, as on a full disk,
// whatever the account.
class NoRoom
{
public:
    NoRoom()
    {
        ::getrlimit(RLIMIT_FSIZE, &m_was);
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit few = m_was;
        few.rlim_cur = 16;
        ::setrlimit(RLIMIT_FSIZE, &few);
    }
    ~NoRoom()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_was);
        std::signal(SIGXFSZ, m_signal);
    }
    NoRoom(const NoRoom &) = delete;
    NoRoom &operator=(const NoRoom &) = delete;

private:
    rlimit m_was{};
    void (*m_signal)(int) = nullptr;
};

const QString secret = QStringLiteral("keys-7-lamp");

QString role()
{
    return QStringLiteral("clhy_keys_%1").arg(QCoreApplication::applicationPid());
}

// The window a save reads: a quantity box and a member list.
struct Window
{
    QWidget widget;
    QLineEdit *quantity = new QLineEdit(QStringLiteral("1"), &widget);
    QComboBox *member = new QComboBox(&widget);
    Window()
    {
        quantity->setObjectName(QStringLiteral("num_0"));
        member->setObjectName(QStringLiteral("member"));
        member->addItems({QStringLiteral("甲"), QStringLiteral("乙")});
    }
    QString input() const { return member->currentText() + quantity->text(); }
};

} // namespace

class TestUnsureSave : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (TestServer::available())
            QVERIFY(TestServer::addLoginRole(role(), secret));
    }
    void cleanupTestCase()
    {
        if (TestServer::available())
            TestServer::dropRole(role());
    }
    void init()
    {
        // Keeping a doubt for its follow-up asks no server.
        const QStringList withoutServer{QStringLiteral("aDoubtThatCannotBeKeptIsSaidBeforeTheWindowCloses"),
                                        QStringLiteral("aDamagedFileOfDoubtsIsSetAsideAndSaid")};
        if (!withoutServer.contains(QLatin1String(QTest::currentTestFunction())) && !TestServer::available())
            QSKIP(qPrintable(TestServer::missing()));
    }

    // A window closed in doubt whose save cannot be kept for its follow-up
    // (the file of doubts cannot be written): said before the window closes,
    // with why; kept open, its next 保存 can still find out; closed all the
    // same, nothing is kept and the owner was told to check the list. The
    // doubts kept before stay as they were.
    void aDoubtThatCannotBeKeptIsSaidBeforeTheWindowCloses_data()
    {
        QTest::addColumn<QString>("trouble");
        QTest::newRow("a full disk") << "full";
        QTest::newRow("a file where its folder should be") << "file";
        QTest::newRow("a read-only folder") << "read-only";
    }
    void aDoubtThatCannotBeKeptIsSaidBeforeTheWindowCloses()
    {
        QFETCH(QString, trouble);
        if (trouble == QLatin1String("read-only") && ::geteuid() == 0)
            QSKIP("the superuser writes into a read-only folder");
        TestEnvironment env;
        const QString folder = DataFolder::file(QStringLiteral("clcrm"));
        const SavesInDoubt::Save earlier{QStringLiteral("会员充值"), QDateTime::currentDateTime(),
                                         {{QStringLiteral("postgresql://nowhere"), QStringLiteral("k0"), QStringLiteral("lost")}}};
        if (trouble == QLatin1String("file")) {
            FixtureFiles::write(folder, "not a folder");
        } else {
            QVERIFY(SavesInDoubt::keep(earlier));
            if (trouble == QLatin1String("read-only"))
                QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        }
        const QByteArray keptBefore = trouble == QLatin1String("file") ? QByteArray() : FixtureFiles::contentOf(folder + QStringLiteral("/savesindoubt.json"));
        const auto restore = qScopeGuard([&] { QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); });

        QWidget window;
        window.setWindowTitle(QStringLiteral("会员消费"));
        window.show();
        UnsureSave::Pending::keep(&window, {{QStringLiteral("postgresql://nowhere"), QStringLiteral("k1"), QStringLiteral("lost")}},
                                  QString());
        const auto close = [&] {
            std::optional<NoRoom> full;
            if (trouble == QLatin1String("full"))
                full.emplace();
            return window.close();
        };
        // 是 to the close question, then 否: kept open.
        env.messages().answerNext(Messages::Answer::Yes);
        env.messages().answerNext(Messages::Answer::No);
        QVERIFY(!close());
        QVERIFY(window.isVisible());
        QVERIFY(UnsureSave::Pending::of(&window));
        QCOMPARE(env.messages().shown().size(), 2);
        const Messages::Box said = env.messages().last();
        QCOMPARE(said.buttons, Messages::Buttons::YesNo);
        QCOMPARE(said.icon, Messages::Icon::Critical);
        QCOMPARE(said.title, QStringLiteral("会员消费"));
        QVERIFY2(said.text.startsWith(QStringLiteral("这个窗口上次保存的结果无法记下（")), qPrintable(said.text));
        QVERIFY2(said.text.contains(folder), qPrintable(said.text));
        QVERIFY2(said.text.contains(QStringLiteral("请自己在列表里查看")), qPrintable(said.text));
        const QList<SavesInDoubt::Save> kept = SavesInDoubt::all();
        QCOMPARE(kept.size(), trouble == QLatin1String("file") ? 0 : 1);
        if (!keptBefore.isEmpty())
            QCOMPARE(FixtureFiles::contentOf(folder + QStringLiteral("/savesindoubt.json")), keptBefore);

        // 是 twice: closed, and nothing more to follow up.
        env.messages().clear();
        env.messages().answerNext(Messages::Answer::Yes);
        env.messages().answerNext(Messages::Answer::Yes);
        QVERIFY(close());
        QCOMPARE(env.messages().shown().size(), 2);
        QCOMPARE(SavesInDoubt::all().size(), kept.size());
    }

    // A file of doubts that does not read as the program wrote it: said,
    // set aside under a name of its own with what it held, never overwritten;
    // a doubt kept at a window's close goes into a new file. Found at the
    // follow-up of a start, it is said once.
    void aDamagedFileOfDoubtsIsSetAsideAndSaid_data()
    {
        QTest::addColumn<bool>("atClose"); // else at the follow-up
        QTest::newRow("found at a window's close") << true;
        QTest::newRow("found at the follow-up") << false;
    }
    void aDamagedFileOfDoubtsIsSetAsideAndSaid()
    {
        QFETCH(bool, atClose);
        TestEnvironment env;
        Clock::Pinned now(QDateTime(QDate(2026, 6, 30), QTime(14, 5)));
        const QString file = DataFolder::file(QStringLiteral("clcrm/savesindoubt.json"));
        const QByteArray damaged = "[{\"window\": \"会员消费\", \"closed\": \"2026-06-30T14:0";
        FixtureFiles::write(file, damaged);
        const QString aside = DataFolder::file(QStringLiteral("clcrm/savesindoubt-damaged-20260630-140500.json"));

        QWidget window;
        window.setWindowTitle(QStringLiteral("会员消费"));
        if (atClose) {
            window.show();
            UnsureSave::Pending::keep(&window, {{QStringLiteral("postgresql://nowhere"), QStringLiteral("k1"), QStringLiteral("lost")}},
                                      QString());
            QVERIFY(window.close());
        } else {
            UnsureSave::followUp();
        }
        const QList<Messages::Box> shown = env.messages().shown();
        QCOMPARE(shown.size(), atClose ? 2 : 1);
        QCOMPARE(shown.last().icon, Messages::Icon::Critical);
        QVERIFY2(shown.last().text.startsWith(QStringLiteral("记下“保存结果未知”的文件 %1 已损坏，无法读取（").arg(file)),
                 qPrintable(shown.last().text));
        QVERIFY2(shown.last().text.contains(QStringLiteral("已改名为 %1 保留").arg(aside)), qPrintable(shown.last().text));
        QVERIFY2(shown.last().text.contains(QStringLiteral("请在列表里查看")), qPrintable(shown.last().text));
        QCOMPARE(FixtureFiles::contentOf(aside), damaged);
        QCOMPARE(SavesInDoubt::all().size(), atClose ? 1 : 0);
        QCOMPARE(QFileInfo::exists(file), atClose);

        // Said once.
        env.messages().clear();
        UnsureSave::followUp();
        QTRY_VERIFY_WITH_TIMEOUT(!UnsureSave::followingUp(), 30000);
        QVERIFY(env.messages().shown().isEmpty());
    }

    void theNextSaveFindsOutFirst_data()
    {
        QTest::addColumn<QString>("earlier"); // what became of the earlier save
        QTest::addColumn<bool>("goesOn");
        QTest::addColumn<QString>("given");   // what the window goes on with
        QTest::addColumn<int>("saves");       // the saves run by the click
        QTest::newRow("stored") << "stored" << true << "the earlier save" << 0;
        QTest::newRow("not stored") << "not stored" << true << "this save" << 1;
        QTest::newRow("the server cannot tell") << "unreachable" << false << "" << 0;
    }
    void theNextSaveFindsOutFirst()
    {
        QFETCH(QString, earlier);
        QFETCH(bool, goesOn);
        QFETCH(QString, given);
        QFETCH(int, saves);
        TestEnvironment env;
        const Db::Connection db = env.scratchDatabase(Dialect::Engine::Postgres, {});
        QVERIFY(db.isValid());
        {
            // The first transaction on a database makes the table of keys.
            Db::Transaction first(db);
            QVERIFY(first.isActive());
        }
        if (earlier == QLatin1String("stored"))
            QVERIFY(Db::run(db, {QStringLiteral("insert into commitkeys (commitkey) values ('k1')"), {}}));
        const QString where =
            earlier == QLatin1String("unreachable") ? TestServer::changed(db.location(), {}, 1) : db.location();

        QWidget window;
        UnsureSave::Pending::keep(&window, {{where, QStringLiteral("k1"), QStringLiteral("lost")}},
                                  QStringLiteral("the earlier save"));
        int ran = 0;
        QString outcome;
        const bool wentOn = UnsureSave::run(&window, outcome, [&] {
            ++ran;
            return QStringLiteral("this save");
        });
        QCOMPARE(wentOn, goesOn);
        QCOMPARE(ran, saves);
        if (goesOn) {
            QCOMPARE(outcome, given);
            QVERIFY(env.messages().shown().isEmpty());
            QVERIFY(!UnsureSave::Pending::of(&window));
            return;
        }
        QCOMPARE(env.messages().shown().size(), 1);
        const QString said = env.messages().last().text;
        QVERIFY2(said.startsWith(QStringLiteral("保存结果未知：数据库无法打开，数据库服务器没有响应")), qPrintable(said));
        // Asked again at the next click.
        QVERIFY(UnsureSave::Pending::of(&window));
    }

    // The window's input while the outcome is open: the boxes and lists are
    // locked, so typing changes nothing; a change made all the same (a pick
    // that sets a box) is said not to be stored once the earlier save is
    // found stored, and the window stays open. What the window goes on with
    // is always what is stored.
    void whatTheWindowConfirmsIsWhatIsStored_data()
    {
        QTest::addColumn<QString>("earlier"); // what became of the earlier save
        QTest::addColumn<QString>("change");  // how the operator changed the input meanwhile
        QTest::addColumn<bool>("goesOn");
        QTest::addColumn<QString>("confirmed"); // what the window goes on with
        QTest::addColumn<QString>("stored");    // what the database holds then
        QTest::newRow("stored, typed over") << "stored" << "typed" << true << "甲1" << "甲1";
        QTest::newRow("stored, another member chosen") << "stored" << "chosen" << true << "甲1" << "甲1";
        QTest::newRow("stored, changed by a pick") << "stored" << "picked" << false << "" << "甲1";
        QTest::newRow("not stored, changed by a pick") << "not stored" << "picked" << true << "甲2" << "甲2";
    }
    void whatTheWindowConfirmsIsWhatIsStored()
    {
        QFETCH(QString, earlier);
        QFETCH(QString, change);
        QFETCH(bool, goesOn);
        QFETCH(QString, confirmed);
        QFETCH(QString, stored);
        TestEnvironment env;
        const Db::Connection db = env.scratchDatabase(Dialect::Engine::Postgres, {{QStringLiteral("kinds"), {col("t")}}});
        QVERIFY(db.isValid());
        const auto held = [&] {
            QStringList rows;
            Db::Query q(db);
            if (q.exec(QStringLiteral("select t from kinds order by t")))
                while (q.next())
                    rows << q.value(0).toString();
            return rows.join(QLatin1Char(','));
        };
        Window window;
        // The earlier save: stored with its key, or not at all.
        if (earlier == QLatin1String("stored")) {
            QVERIFY(Db::run(db, {QStringLiteral("insert into kinds (t) values (?)"), {window.input()}}));
            QVERIFY(Db::run(db, {QStringLiteral("insert into commitkeys (commitkey) values ('k1')"), {}}));
        }
        UnsureSave::Pending::keep(&window.widget, {{db.location(), QStringLiteral("k1"), QStringLiteral("lost")}},
                                  window.input());

        if (change == QLatin1String("typed")) {
            window.quantity->selectAll();
            QTest::keyClicks(window.quantity, QStringLiteral("2"));
        } else if (change == QLatin1String("chosen")) {
            QTest::keyClick(window.member, Qt::Key_Down);
        } else {
            window.quantity->setText(QStringLiteral("2"));
        }
        int ran = 0;
        QString outcome;
        const bool wentOn = UnsureSave::run(&window.widget, outcome, [&] {
            ++ran;
            const QString typed = window.input();
            return Db::run(db, {QStringLiteral("insert into kinds (t) values (?)"), {typed}}) ? typed : QString();
        });
        QCOMPARE(wentOn, goesOn);
        QCOMPARE(held(), stored);
        if (goesOn) {
            QCOMPARE(outcome, confirmed);
            QCOMPARE(outcome, held());
            QCOMPARE(window.input(), held());
            QVERIFY(env.messages().shown().isEmpty());
            // The input takes edits again.
            QVERIFY(!window.quantity->isReadOnly());
            QVERIFY(window.member->isEnabled());
            return;
        }
        QCOMPARE(ran, 0);
        QCOMPARE(env.messages().shown().size(), 1);
        QVERIFY2(env.messages().last().text.startsWith(QStringLiteral("上次保存已经存入")), qPrintable(env.messages().last().text));
        // The window stays with its question; the next click says it again.
        QVERIFY(UnsureSave::run(&window.widget, outcome, [&] { return ++ran, QString(); }) == false);
        QCOMPARE(ran, 0);
        QCOMPARE(held(), stored);
    }

    // A counter whose role may read and write but not make tables, on a
    // database without the table of keys: the login says what the owner
    // must run; a sale whose COMMIT answer is lost is said to have an
    // unknown outcome (never "not stored"), and the next click stores
    // nothing more. A role that may make tables gets the table, and the
    // same lost answer is found stored at once.
    void aLostAnswerWithoutKeysIsNeverTakenForNotStored_data()
    {
        QTest::addColumn<bool>("mayCreate");
        QTest::newRow("a role that may make tables") << true;
        QTest::newRow("a role that may not") << false;
    }
    void aLostAnswerWithoutKeysIsNeverTakenForNotStored()
    {
        QFETCH(bool, mayCreate);
        TestEnvironment env;
        const QString direct = TestServer::newDatabase({{QStringLiteral("kinds"), {col("id", ColumnKind::AutoKey), col("t")}}});
        QVERIFY(!direct.isEmpty());
        {
            const Db::Connection owner = Db::open(direct, {}, Db::Create::Never);
            QVERIFY(Db::run(owner, {QStringLiteral("drop table commitkeys"), {}}));
            QVERIFY(Db::run(owner, {QStringLiteral("revoke create on schema public from public"), {}}));
            QStringList grants{QStringLiteral("grant usage on schema public to %1"),
                               QStringLiteral("grant select, insert, update, delete on all tables in schema public to %1"),
                               QStringLiteral("grant usage on all sequences in schema public to %1")};
            if (mayCreate)
                grants << QStringLiteral("grant create on schema public to %1");
            for (const QString &grant : grants)
                QVERIFY(Db::run(owner, {grant.arg(role()), {}}));
        }
        Db::close(direct);
        FixtureFiles::write(Db::serverPasswordFile(), QStringLiteral("*:*:*:%1:%2\n").arg(role(), secret).toUtf8());
        QVERIFY(QFile::setPermissions(Db::serverPasswordFile(), QFile::ReadOwner | QFile::WriteOwner));

        // The counter reaches the server over a path that can lose an answer.
        const auto socket = ServerAddress::parse(direct);
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const quint16 port = probe.serverPort();
        probe.close();
        QProcess forwarder;
        forwarder.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        forwarder.start(QStringLiteral(TCP_TO_UNIX), {QStringLiteral("127.0.0.1"), QString::number(port),
                                                      socket->host + QStringLiteral("/.s.PGSQL.") + QString::number(socket->port)});
        QVERIFY(forwarder.waitForReadyRead(10000));
        QCOMPARE(forwarder.readLine().trimmed(), QByteArray("listening"));
        auto counterAddress = *socket;
        counterAddress.user = role();
        counterAddress.host = QStringLiteral("127.0.0.1");
        counterAddress.port = port;
        QString error;
        const Db::Connection db = Db::open(counterAddress.text(), {}, Db::Create::Never, &error);
        QVERIFY2(db.isValid(), qPrintable(error));

        const auto notice = Login::commitKeysNotice(db);
        QCOMPARE(notice.has_value(), !mayCreate);
        if (notice) {
            for (const QString &named : {role(), socket->database, QStringLiteral("commitkeys"), QStringLiteral("GRANT")})
                QVERIFY2(notice->contains(named), qPrintable(*notice));
        }

        const auto held = [&] {
            return Db::scalar(Db::open(direct, {}, Db::Create::Never), {QStringLiteral("select count(*) from kinds"), {}})
                .value_or(-1)
                .toInt();
        };
        QWidget window;
        int ran = 0;
        Result saved;
        const auto save = [&] {
            ++ran;
            Db::Transaction transaction(db);
            if (!transaction.isActive())
                return transaction.failure();
            if (const Result r = Db::run(db, {QStringLiteral("insert into kinds (t) values ('sale')"), {}}); !r)
                return r;
            return transaction.commit();
        };
        forwarder.write("drop\n");
        QVERIFY(forwarder.waitForReadyRead(10000));
        QCOMPARE(forwarder.readLine().trimmed(), QByteArray("armed"));
        const bool wentOn = UnsureSave::run(&window, saved, save);
        QCOMPARE(held(), 1);
        QCOMPARE(wentOn, mayCreate);
        if (mayCreate) {
            QVERIFY(saved.ok());
            QVERIFY(env.messages().shown().isEmpty());
        } else {
            QCOMPARE(env.messages().shown().size(), 1);
            const QString said = env.messages().last().text;
            QVERIFY2(said.startsWith(QStringLiteral("保存结果未知：与数据库服务器的连接中断了")), qPrintable(said));
            QVERIFY2(said.contains(QStringLiteral("commitkeys")), qPrintable(said));
            // The next click cannot find out either, and stores nothing more.
            QVERIFY(!UnsureSave::run(&window, saved, save));
            QCOMPARE(env.messages().shown().size(), 2);
            QVERIFY(env.messages().last().text.startsWith(QStringLiteral("保存结果未知")));
        }
        QCOMPARE(ran, 1);
        QCOMPARE(held(), 1);
        forwarder.kill();
        forwarder.waitForFinished();
        Db::closeAll();
        TestServer::drop(direct);
    }
};

QTEST_MAIN(TestUnsureSave)
#include "tst_unsuresave.moc"
