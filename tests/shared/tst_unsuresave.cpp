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
#include <QDir>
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
        const QStringList withoutServer{QStringLiteral("theCloseAsksOnceWhatBecomesOfTheSave"),
                                        QStringLiteral("aDamagedFileOfDoubtsIsSetAsideAndSaid")};
        if (!withoutServer.contains(QLatin1String(QTest::currentTestFunction())) && !TestServer::available())
            QSKIP(qPrintable(TestServer::missing()));
    }

    // A window closed in doubt asks one question, which says what becomes of
    // the save: kept for its follow-up, it promises that the outcome will be
    // said; when the file of doubts cannot be written (for any account: a
    // full disk, a file where its folder should be, a folder where the file
    // should be; for another than root, a read-only folder), it says so, with
    // why, and promises nothing. Kept open, its next 保存 can still find out
    // and nothing is followed up meanwhile; closed, what was promised is
    // kept. The doubts kept before stay as they were.
    void theCloseAsksOnceWhatBecomesOfTheSave_data()
    {
        QTest::addColumn<QString>("trouble");
        QTest::newRow("the file can be written") << "none";
        QTest::newRow("a full disk") << "full";
        QTest::newRow("a file where its folder should be") << "file";
        QTest::newRow("a folder where the file should be") << "folder";
        QTest::newRow("a read-only folder") << "read-only";
    }
    void theCloseAsksOnceWhatBecomesOfTheSave()
    {
        QFETCH(QString, trouble);
        if (trouble == QLatin1String("read-only") && ::geteuid() == 0)
            QSKIP("the superuser writes into a read-only folder");
        TestEnvironment env;
        const QString folder = DataFolder::file(QStringLiteral("clcrm"));
        const QString list = folder + QStringLiteral("/savesindoubt.json");
        const SavesInDoubt::Save earlier{QStringLiteral("会员充值"), QDateTime::currentDateTime(),
                                         {{QStringLiteral("postgresql://nowhere"), QStringLiteral("k0"), QStringLiteral("lost")}}};
        if (trouble == QLatin1String("file")) {
            FixtureFiles::write(folder, "not a folder");
        } else if (trouble == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(list));
        } else {
            QVERIFY(SavesInDoubt::keep(earlier));
            if (trouble == QLatin1String("read-only"))
                QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        }
        const QByteArray keptBefore = QFileInfo(list).isFile() ? FixtureFiles::contentOf(list) : QByteArray();
        const auto restore = qScopeGuard([&] { QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); });
        const bool keepable = trouble == QLatin1String("none");
        const auto keys = [] {
            QStringList held;
            for (const SavesInDoubt::Save &save : SavesInDoubt::all())
                held << save.commits.constFirst().key;
            return held;
        };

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
        // 否: kept open, one question.
        env.messages().answerNext(Messages::Answer::No);
        QVERIFY(!close());
        QVERIFY(window.isVisible());
        QVERIFY(UnsureSave::Pending::of(&window));
        QCOMPARE(env.messages().shown().size(), 1);
        const Messages::Box said = env.messages().last();
        QCOMPARE(said.buttons, Messages::Buttons::YesNo);
        QCOMPARE(said.title, QStringLiteral("会员消费"));
        if (keepable) {
            QCOMPARE(said.icon, Messages::Icon::Question);
            QVERIFY2(said.text.contains(QStringLiteral("程序查明结果后（网络恢复后，或下次启动时）也会告诉您")), qPrintable(said.text));
        } else {
            QCOMPARE(said.icon, Messages::Icon::Critical);
            QVERIFY2(said.text.startsWith(QStringLiteral("这个窗口上次保存的结果还不知道：可能已经存入，也可能没有；这个结果也无法记下（")),
                     qPrintable(said.text));
            QVERIFY2(said.text.contains(folder), qPrintable(said.text));
            QVERIFY2(said.text.contains(QStringLiteral("程序不会再查明、也不会告诉您")), qPrintable(said.text));
            QVERIFY2(said.text.contains(QStringLiteral("请自己在列表里查看")), qPrintable(said.text));
            QVERIFY2(!said.text.contains(QStringLiteral("也会告诉您")), qPrintable(said.text));
        }
        // Nothing to follow up while the window stays.
        const QStringList before = keptBefore.isEmpty() ? QStringList() : QStringList{QStringLiteral("k0")};
        QCOMPARE(keys(), before);
        if (!keptBefore.isEmpty())
            QCOMPARE(FixtureFiles::contentOf(list), keptBefore);

        // 是: closed, after one question again; followed up only when promised.
        env.messages().clear();
        env.messages().answerNext(Messages::Answer::Yes);
        QVERIFY(close());
        QCOMPARE(env.messages().shown().size(), 1);
        QCOMPARE(env.messages().last().text, said.text);
        QCOMPARE(keys(), keepable ? before + QStringList{QStringLiteral("k1")} : before);
        if (!keepable && !keptBefore.isEmpty())
            QCOMPARE(FixtureFiles::contentOf(list), keptBefore);
        if (trouble == QLatin1String("folder"))
            QVERIFY(QFileInfo(list).isDir());
    }

    // A file of doubts that does not read as the program wrote it, broken or
    // of another shape (an entry, its commits or a commit that is no such
    // thing, a field of another kind): said, set aside under a name of its
    // own with what it held, never overwritten nor emptied; a doubt kept at
    // a window's close goes into a new file. Found at the follow-up of a
    // start, it is said once.
    void aDamagedFileOfDoubtsIsSetAsideAndSaid_data()
    {
        QTest::addColumn<QByteArray>("held");
        QTest::addColumn<bool>("atClose"); // else at the follow-up
        const QByteArray entry = "{\"window\": \"会员消费\", \"closed\": \"2026-06-30T14:00:00\", \"commits\": ";
        const QByteArray commit = "{\"where\": \"postgresql://nowhere\", \"key\": \"k0\", \"reason\": \"lost\"}";
        const QList<std::pair<const char *, QByteArray>> shapes = {
            {"cut short", "[{\"window\": \"会员消费\", \"closed\": \"2026-06-30T14:0"},
            {"not a list", entry + "[" + commit + "]}"},
            {"an entry that is a bare number", "[5]"},
            {"an entry that is a list", "[[" + commit + "]]"},
            {"commits that are a bare number", "[" + entry + "5}]"},
            {"commits that are one commit, not a list", "[" + entry + commit + "}]"},
            {"commits that are empty", "[" + entry + "[]}]"},
            {"no commits", "[{\"window\": \"会员消费\", \"closed\": \"2026-06-30T14:00:00\"}]"},
            {"a commit that is a bare number", "[" + entry + "[5]}]"},
            {"a key that is a number", "[" + entry + "[{\"where\": \"postgresql://nowhere\", \"key\": 7, \"reason\": \"lost\"}]}]"},
            {"a time that is no time", "[" + QByteArray(entry).replace("2026-06-30T14:00:00", "yesterday") + "[" + commit + "]}]"},
            {"a sound entry beside one of another shape", "[" + entry + "[" + commit + "]}, 5]"},
        };
        for (const auto &[shape, held] : shapes) {
            QTest::addRow("%s, found at a window's close", shape) << held << true;
            QTest::addRow("%s, found at the follow-up", shape) << held << false;
        }
    }
    void aDamagedFileOfDoubtsIsSetAsideAndSaid()
    {
        QFETCH(QByteArray, held);
        QFETCH(bool, atClose);
        TestEnvironment env;
        Clock::Pinned now(QDateTime(QDate(2026, 6, 30), QTime(14, 5)));
        const QString file = DataFolder::file(QStringLiteral("clcrm/savesindoubt.json"));
        FixtureFiles::write(file, held);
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
        QCOMPARE(FixtureFiles::contentOf(aside), held);
        const QList<SavesInDoubt::Save> kept = SavesInDoubt::all();
        QCOMPARE(kept.size(), atClose ? 1 : 0);
        if (atClose)
            QCOMPARE(kept.first().commits.first().key, QStringLiteral("k1"));
        QCOMPARE(QFileInfo::exists(file), atClose);

        // Said once; what it held stays aside when the doubts kept since are
        // found out and forgotten.
        env.messages().clear();
        UnsureSave::followUp();
        QTRY_VERIFY_WITH_TIMEOUT(!UnsureSave::followingUp(), 30000);
        SavesInDoubt::forget(kept);
        QVERIFY(env.messages().shown().isEmpty());
        QCOMPARE(FixtureFiles::contentOf(aside), held);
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
