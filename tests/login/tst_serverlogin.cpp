// Workstations whose settings point at a PostgreSQL server: the work-mode
// dialog takes and tests the address, the login lists and checks the
// server's operators, a server without tables gets them only from an
// administrator who agrees, and an unreachable server is said at start.

#include "login/frmlogin.h"
#include "login/frmnetset.h"
#include "login/loginservice.h"
#include "login/shopcopy.h"
#include "login/workmode.h"
#include "mainwindow/frmmain.h"

#include "openers.h"
#include "shared/backup/databasebackup.h"
#include "shared/data/state/appstate.h"
#include "shared/data/values/clock.h"
#include "shared/data/sessions/database.h"
#include "shared/data/sessions/dbtrouble.h"
#include "shared/data/sessions/dialect.h"
#include "shared/data/schema/drivesettings.h"
#include "shared/data/files/folders.h"
#include "shared/data/state/passwords.h"
#include "shared/data/sessions/serveraddress.h"
#include "shared/ui/windowregistry.h"

#include "login/loginclick.h"

#include "support/fixturefiles.h"
#include "support/formdriver.h"
#include "support/messagerecorder.h"
#include "support/testenvironment.h"
#include "support/testserver.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTest>

Q_DECLARE_METATYPE(DbTrouble::Kind)

namespace {

const QString secret = QStringLiteral("horse-battery-7");

// A login role of this test program that needs its password.
QString role()
{
    return QStringLiteral("clhy_counter_%1").arg(QCoreApplication::applicationPid());
}

void pointThisMachineAt(const QString &workPath)
{
    QVERIFY(DriveInfo::write(Db::local(), {{QStringLiteral("WorkModel"), QStringLiteral("1")},
                                           {QStringLiteral("WorkPath"), workPath}}));
    Db::closeAll();
}

void writePasswordFile(const QString &path, const QString &password)
{
    FixtureFiles::write(path, QStringLiteral("*:*:*:%1:%2\n").arg(role(), password).toUtf8());
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
}

QStringList names(frmLogin &dialog)
{
    QStringList out;
    auto *box = dialog.findChild<QComboBox *>(QStringLiteral("text1"));
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

void closeMainWindow()
{
    WindowRegistry::close<frmMain>();
    QApplication::processEvents();
}

// The operator "serverop" (password "pw") on the server.
bool addServerOperator(Db::Connection server)
{
    return Db::run(server, {QStringLiteral("insert into sys_user (user_name, user_pwd, permission, Uright) values (?, ?, '0', '3')"),
                            {QStringLiteral("serverop"), Passwords::hash(QStringLiteral("pw"))}})
        .ok();
}

// A server database holding the operator "serverop", at which this machine
// now points: its address, empty when it could not be made.
QString pointAtServerWithOperator(TestEnvironment &env)
{
    QString address;
    {
        Db::Connection server = env.useDatabase(Dialect::Engine::Postgres);
        address = appState().ConnectionString;
        if (!addServerOperator(server))
            return {};
    }
    pointThisMachineAt(address);
    return address;
}

} // namespace

class TestServerLogin : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!TestServer::available())
            QSKIP(qPrintable(TestServer::missing()));
        QVERIFY(TestServer::admin(QStringLiteral("create role %1 login superuser password '%2'").arg(role(), secret)));
    }
    void cleanupTestCase()
    {
        if (TestServer::available())
            TestServer::dropRole(role());
    }

    void workModeTakesAServerAddress_data()
    {
        QTest::addColumn<QString>("typed"); // "<db>" stands for a server database's address
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<QString>("savedMessage");
        QTest::addColumn<bool>("saved");
        const QString ok = QStringLiteral("设置成功,重新启动程序后生效！");
        QTest::newRow("a server database") << "  <db>  " << true << ok << true;
        QTest::newRow("no such database") << "<db>-none" << false << ok << true;
        QTest::newRow("with a password") << "<db>:" + secret << false << WorkMode::badAddressMessage() << false;
        QTest::newRow("malformed") << "postgresql://nowhere" << false << WorkMode::badAddressMessage() << false;
    }
    void workModeTakesAServerAddress()
    {
        QFETCH(QString, typed);
        QFETCH(bool, reachable);
        QFETCH(QString, savedMessage);
        QFETCH(bool, saved);
        TestEnvironment env;
        env.useLocalDatabase();
        const QString address = env.emptyServerDatabase();
        if (typed.contains(QLatin1Char(':') + secret)) {
            // The password goes where a user name may carry it.
            typed = TestServer::changed(address, role()).replace(role() + QLatin1Char('@'), role() + QLatin1Char(':') + secret + QLatin1Char('@'));
        } else {
            typed.replace(QStringLiteral("<db>"), address);
        }
        TestEnvironment::loginAsAdministrator();
        Openers::run(QStringLiteral("mnuWorkmodel"));
        auto *dialog = WindowRegistry::find<frmNetSet>();
        Kit::click(dialog, QStringLiteral("Option1"));
        Kit::type(dialog, {{"Text1", typed}});
        Kit::click(dialog, QStringLiteral("command1"));
        QCOMPARE(env.messages().texts(), QStringList{reachable ? QStringLiteral("测试成功") : QStringLiteral("测试失败")});
        Kit::click(dialog, QStringLiteral("command2"));
        QCOMPARE(env.messages().last().text, savedMessage);
        const QString stored = DriveInfo::text(Db::local(), QStringLiteral("WorkPath"));
        QCOMPARE(stored, saved ? typed.trimmed() : QString());
        QVERIFY(!stored.contains(secret));
        for (const QString &text : env.messages().texts())
            QVERIFY(!text.contains(secret));
        if (saved)
            QCOMPARE(Login::locateDatabase().databasePath, ServerAddress::parse(typed)->text());
    }

    void workstationLogsInToTheServer()
    {
        TestEnvironment env;
        QString address;
        {
            Db::Connection server = env.useDatabase(Dialect::Engine::Postgres);
            address = appState().ConnectionString;
            QVERIFY(addServerOperator(server));
            QVERIFY(DriveInfo::write(server, {{QStringLiteral("Serno"), env.path(QStringLiteral("rec"))}}));
            QVERIFY(Db::run(server, {QStringLiteral("insert into CL_Cidlist (DateTime, CallerID, WavFile) values"
                                                    " ('2020-01-01 10:00:00', '1', 'old.wav')"),
                                     {}}));
            FixtureFiles::write(env.path(QStringLiteral("rec/old.wav")), "RIFF");
            QVERIFY(DriveInfo::write(Db::local(), {{QStringLiteral("DelRecDay"), QStringLiteral("0")}}));
        }
        pointThisMachineAt(address);

        frmLogin dialog;
        QCOMPARE(appState().ConnectionString, address);
        QCOMPARE(names(dialog), (QStringList{QStringLiteral("system"), QStringLiteral("serverop")}));
        // The purge cleared the server's call log and this machine's recording.
        QCOMPARE(Db::scalar(Db::inUse(), {QStringLiteral("select WavFile from CL_Cidlist"), {}})->toString(), QString());
        QVERIFY(!QFile::exists(env.path(QStringLiteral("rec/old.wav"))));
        dialog.findChild<QComboBox *>(QStringLiteral("text1"))->setCurrentText(QStringLiteral("serverop"));
        Kit::type(&dialog, {{"Text2", "pw"}});
        QVERIFY(LoginClick::click(dialog));
        QCOMPARE(env.messages().shown().size(), 0);
        QCOMPARE(appState().OperatorName, QStringLiteral("serverop"));
        QCOMPARE(appState().RecordFolder, env.path(QStringLiteral("rec")));
        QCOMPARE(Db::inUse().engine(), Dialect::Engine::Postgres);
        QVERIFY(WindowRegistry::isShown<frmMain>());
        closeMainWindow();
    }

    // A counter whose clock is minutes or a day from the server's is told at
    // the login, once, how far and which way; one a little off is not.
    void aCounterClockAwayFromTheServersIsSaid_data()
    {
        QTest::addColumn<int>("aheadSeconds");
        QTest::addColumn<QString>("said"); // how the notice begins; empty: none
        QTest::newRow("a day ahead") << 24 * 3600 << QStringLiteral("本机的时钟比数据库服务器的快了 1 天（本机 ");
        QTest::newRow("ten minutes behind") << -600 << QStringLiteral("本机的时钟比数据库服务器的慢了 10 分钟（本机 ");
        QTest::newRow("two minutes ahead") << 120 << QString();
    }
    void aCounterClockAwayFromTheServersIsSaid()
    {
        QFETCH(int, aheadSeconds);
        QFETCH(QString, said);
        TestEnvironment env;
        const QString address = pointAtServerWithOperator(env);
        QVERIFY(!address.isEmpty());
        Clock::Pinned counterClock(QDateTime::currentDateTime().addSecs(aheadSeconds));

        frmLogin dialog;
        dialog.findChild<QComboBox *>(QStringLiteral("text1"))->setCurrentText(QStringLiteral("serverop"));
        Kit::type(&dialog, {{"Text2", "pw"}});
        QVERIFY(LoginClick::click(dialog));
        QCOMPARE(appState().OperatorName, QStringLiteral("serverop"));
        if (said.isEmpty()) {
            QCOMPARE(env.messages().shown().size(), 0);
        } else {
            QCOMPARE(env.messages().shown().size(), 1);
            const QString text = env.messages().last().text;
            QVERIFY2(text.startsWith(said), qPrintable(text));
            QVERIFY2(text.contains(QStringLiteral("消费单号里的日期按服务器的时钟给出")), qPrintable(text));
        }
        closeMainWindow();
    }

    // Behind a pooler that hands each transaction whichever server connection
    // is free (PgBouncer's transaction mode), a second start meets another
    // counter's prepared statements: the login says so, naming the
    // setting, rather than list nobody without a word.
    void aPoolerByTransactionIsNamedAtTheLogin()
    {
        TestEnvironment env;
        QString address;
        {
            Db::Connection server = env.useDatabase(Dialect::Engine::Postgres);
            address = appState().ConnectionString;
        }
        pointThisMachineAt(address);
        // The server connection the pooler gives this counter: another
        // counter prepared its statements there, under the same names (the
        // first few this session made itself).
        const Db::Connection pooled = Db::open(address, {}, Db::Create::Never);
        QVERIFY(pooled.isValid());
        for (int n = 1; n <= 50; ++n)
            Db::run(pooled, {QStringLiteral("prepare clhy_%1 as select 1").arg(n), {}});

        frmLogin dialog;
        QVERIFY(names(dialog).isEmpty());
        dialog.show();
        QTRY_COMPARE(env.messages().shown().size(), 1);
        const QString said = env.messages().last().text;
        QVERIFY2(said.startsWith(QStringLiteral("读取数据失败：") + DbTrouble::reason(DbTrouble::Kind::PoolerMode)), qPrintable(said));
        QVERIFY2(said.contains(QStringLiteral("pool_mode = session")), qPrintable(said));
        // 登录 says it again rather than refuse a name nobody could choose.
        env.messages().clear();
        QVERIFY(LoginClick::click(dialog));
        QCOMPARE(env.messages().shown().size(), 1);
        QVERIFY(env.messages().last().text.contains(QStringLiteral("pool_mode = session")));
    }

    void emptyServerGetsTablesOnlyWhenAsked_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("agree");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("built");
        const QString question = Login::buildQuestion();
        // Asked next whether to copy this machine's data, it declines (see tst_shopcopy).
        QTest::newRow("administrator agrees") << "system" << "" << true << QStringList{question, ShopCopy::question()} << true;
        QTest::newRow("administrator declines") << "system" << "" << false << QStringList{question} << false;
        QTest::newRow("operator without the key") << "clerk" << "" << true << QStringList{Login::buildNotAllowed()} << false;
        QTest::newRow("wrong password") << "system" << "x"
                                        << true << QStringList{QStringLiteral("用户密码不对,系统默认帐号选system，密码为空")}
                                        << false;
        QTest::newRow("no name") << "" << "" << true << QStringList{QStringLiteral("用户名不能为空")} << false;
    }
    void emptyServerGetsTablesOnlyWhenAsked()
    {
        QFETCH(QString, name);
        QFETCH(QString, typed);
        QFETCH(bool, agree);
        QFETCH(QStringList, messages);
        QFETCH(bool, built);
        TestEnvironment env;
        QVERIFY(Db::run(env.useLocalDatabase(),
                        {QStringLiteral("insert into sys_user (user_name, user_pwd, permission, Uright) values ('clerk', ?, '0', '1')"),
                         {Passwords::hash(QString())}}));
        const QString address = env.emptyServerDatabase();
        pointThisMachineAt(address);
        // A dump this counter made of another server before.
        FixtureFiles::write(DatabaseBackup::serverBackupPath(), "PGDMP of the shop before");

        frmLogin dialog;
        // This machine's own operators, since the server has none yet.
        QCOMPARE(names(dialog), (QStringList{QStringLiteral("system"), QStringLiteral("clerk")}));
        QVERIFY(Db::isEmptyServer(Db::inUse()));
        auto *box = dialog.findChild<QComboBox *>(QStringLiteral("text1"));
        box->setCurrentIndex(box->findText(name));
        Kit::type(&dialog, {{"Text2", typed}});
        env.messages().answerNext(agree ? Messages::Answer::Yes : Messages::Answer::No);
        env.messages().answerNext(Messages::Answer::No);
        QVERIFY(LoginClick::click(dialog));
        QCOMPARE(env.messages().texts(), messages);
        QCOMPARE(Db::isEmptyServer(Db::inUse()), !built);
        QCOMPARE(appState().OperatorName, built ? QStringLiteral("system") : QString());
        QCOMPARE(WindowRegistry::isShown<frmMain>(), built);
        if (built) {
            // With the rows every new database ships with.
            QCOMPARE(Db::scalar(Db::inUse(), {QStringLiteral("select count(*) from industry"), {}})->toInt(), 2);
            QCOMPARE(Db::scalar(Db::inUse(), {QStringLiteral("select count(*) from DriveInfo"), {}})->toInt(), 1);
            // Its empty shop never takes the place of the dump made before.
            QVERIFY(!DatabaseBackup::exitBackup());
            QCOMPARE(FixtureFiles::filesIn(DataFolder::file(QStringLiteral("bak"))), QStringList{QStringLiteral("clcrm.dump")});
            QCOMPARE(FixtureFiles::contentOf(DatabaseBackup::serverBackupPath()), QByteArray("PGDMP of the shop before"));
            closeMainWindow();
        }
    }

    // A server that cannot be reached is said at start, with where and why;
    // 是 opens the work-mode dialog before any login, and saving there
    // works; the login itself stays as it was, with nobody to choose.
    void unreachableServerIsSaidAtStart_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<DbTrouble::Kind>("kind");
        QTest::newRow("nothing listens there") << "port" << DbTrouble::Kind::NoAnswer;
        QTest::newRow("no such database") << "database" << DbTrouble::Kind::NoSuchDatabase;
        QTest::newRow("wrong password") << "password" << DbTrouble::Kind::LoginRefused;
        QTest::newRow("no password at all") << "nopassword" << DbTrouble::Kind::NoPassword;
        // The client library skips such a file, saying so only on its error stream.
        QTest::newRow("the right password in a file others may read") << "open" << DbTrouble::Kind::PasswordFileOpen;
        // The password line names the shop's database, the address a mistyped one.
        QTest::newRow("mistyped database, password line for the right one") << "typo" << DbTrouble::Kind::NoPassword;
        QTest::newRow("mistyped database, password line for any") << "typo*" << DbTrouble::Kind::NoSuchDatabase;
        QTest::newRow("malformed address") << "malformed" << DbTrouble::Kind::BadAddress;
    }
    void unreachableServerIsSaidAtStart()
    {
        QFETCH(QString, what);
        QFETCH(DbTrouble::Kind, kind);
        TestEnvironment env;
        env.useLocalDatabase();
        const QString address = env.emptyServerDatabase();
        QString workPath = TestServer::changed(address, role());
        if (what == QLatin1String("port"))
            workPath = TestServer::changed(address, {}, 1);
        else if (what == QLatin1String("database"))
            workPath = TestServer::changed(address, {}, 0, QStringLiteral("nowhere"));
        else if (what == QLatin1String("password"))
            writePasswordFile(Db::serverPasswordFile(), QStringLiteral("wrong"));
        if (what == QLatin1String("open")) {
            writePasswordFile(Db::serverPasswordFile(), secret);
            QVERIFY(QFile::setPermissions(Db::serverPasswordFile(),
                                          QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
        }
        else if (what == QLatin1String("malformed"))
            workPath = QStringLiteral("postgresql://") + role();
        if (what.startsWith(QLatin1String("typo"))) {
            const QString database = what.endsWith(QLatin1Char('*')) ? QStringLiteral("*") : ServerAddress::parse(address)->database;
            FixtureFiles::write(Db::serverPasswordFile(), QStringLiteral("*:*:%1:%2:%3\n").arg(database, role(), secret).toUtf8());
            QVERIFY(QFile::setPermissions(Db::serverPasswordFile(), QFile::ReadOwner | QFile::WriteOwner));
            workPath = TestServer::changed(address, role(), 0, ServerAddress::parse(address)->database + QStringLiteral("x"));
        }
        const QByteArray pgpass = qgetenv("PGPASSFILE");
        qputenv("PGPASSFILE", env.path(QStringLiteral("none")).toUtf8());
        pointThisMachineAt(workPath);

        env.messages().answerNext(Messages::Answer::Yes);
        frmLogin dialog;
        dialog.show();
        QTRY_COMPARE(env.messages().shown().size(), 1);
        qputenv("PGPASSFILE", pgpass);
        QVERIFY(names(dialog).isEmpty());
        const Messages::Box box = env.messages().last();
        QCOMPARE(box.title, QStringLiteral("数据库无法打开"));
        QCOMPARE(box.buttons, Messages::Buttons::YesNo);
        const QStringList lines = box.text.split(QLatin1Char('\n'));
        QCOMPARE(lines.at(1), what == QLatin1String("malformed")
                                  ? QStringLiteral("查找的位置：联网设置中的服务器地址“%1”").arg(workPath)
                                  : QStringLiteral("查找的位置：数据库服务器 ") + ServerAddress::parse(workPath)->text());
        QVERIFY2(lines.at(2).startsWith(QStringLiteral("原因：") + DbTrouble::reason(kind)), qPrintable(lines.at(2)));
        // What the server said once, in brackets, and never a password.
        QVERIFY(lines.at(2).count(QStringLiteral("（")) <= 1);
        QVERIFY(!box.text.contains(QLatin1String("wrong")) && !box.text.contains(secret));
        QVERIFY(box.text.endsWith(QStringLiteral("现在打开“联网设置”吗？")));
        if (what == QLatin1String("open")) {
            // Which file, its mode and the mode it needs.
            QVERIFY2(lines.at(2).contains(Db::serverPasswordFile()) && lines.at(2).contains(QLatin1String("mode 0644"))
                         && lines.at(2).contains(QLatin1String("chmod 600")),
                     qPrintable(lines.at(2)));
        }

        // 是: the work-mode dialog, before anyone logged in; a save there is kept.
        auto *netSet = WindowRegistry::find<frmNetSet>();
        QVERIFY(netSet && netSet->isVisible());
        QVERIFY(appState().OperatorName.isEmpty());
        Kit::click(netSet, QStringLiteral("Option1"));
        Kit::type(netSet, {{"Text1", address}});
        Kit::click(netSet, QStringLiteral("command2"));
        QCOMPARE(env.messages().last().text, QStringLiteral("设置成功,重新启动程序后生效！"));
        QCOMPARE(DriveInfo::text(Db::local(), QStringLiteral("WorkPath")), address);

        // The new setting holds from the next start: the login says so. A
        // malformed address named no server to read the operators from.
        env.messages().clear();
        QVERIFY(LoginClick::click(dialog));
        QCOMPARE(env.messages().texts(), QStringList{what == QLatin1String("malformed") ? QStringLiteral("用户名不能为空")
                                                                                       : QStringLiteral("联网设置已更改，请重新启动程序后再登录。")});
        QVERIFY(names(dialog).isEmpty());
        QVERIFY(appState().OperatorName.isEmpty());
        QVERIFY(!WindowRegistry::isOpen<frmMain>());
    }

    // A counter started while the server was down, and 否 was said to the
    // work-mode dialog: nobody is listed. While the server stays down, 登录
    // says why again; once it is back, 登录 reads the operators, without a
    // restart, and the operator chosen then logs in.
    void loginAfterAServerOutage()
    {
        TestEnvironment env;
        const QString address = pointAtServerWithOperator(env);
        QVERIFY(!address.isEmpty());
        const QString database = ServerAddress::parse(address)->database;
        QVERIFY(TestServer::closeToSessions(database));

        env.messages().answerNext(Messages::Answer::No);
        frmLogin dialog;
        dialog.show();
        QTRY_COMPARE(env.messages().shown().size(), 1);
        const Messages::Box atStart = env.messages().last();
        QCOMPARE(atStart.title, QStringLiteral("数据库无法打开"));
        QVERIFY(names(dialog).isEmpty());
        QVERIFY(!WindowRegistry::isOpen<frmNetSet>());

        for (const bool back : {false, true}) {
            if (back)
                QVERIFY(TestServer::openToSessions(database));
            env.messages().clear();
            env.messages().answerNext(Messages::Answer::No);
            Kit::type(&dialog, {{"Text2", "pw"}});
            QVERIFY(LoginClick::click(dialog));
            QVERIFY(appState().OperatorName.isEmpty());
            if (!back) {
                // Why, as at the start: never that the name is missing.
                QCOMPARE(env.messages().shown().size(), 1);
                QCOMPARE(env.messages().last().text, atStart.text);
                QCOMPARE(env.messages().last().buttons, atStart.buttons);
                QVERIFY(names(dialog).isEmpty());
            } else {
                QCOMPARE(env.messages().texts(), QStringList{QStringLiteral("已读取操作员名单，请选择用户名后再登录。")});
                QCOMPARE(names(dialog), (QStringList{QStringLiteral("system"), QStringLiteral("serverop")}));
            }
        }
        env.messages().clear();
        dialog.findChild<QComboBox *>(QStringLiteral("text1"))->setCurrentText(QStringLiteral("serverop"));
        QVERIFY(LoginClick::click(dialog));
        QCOMPARE(env.messages().texts(), QStringList());
        QCOMPARE(appState().OperatorName, QStringLiteral("serverop"));
        QVERIFY(WindowRegistry::isShown<frmMain>());
        closeMainWindow();
    }

    void passwordFromThisMachineOrTheUsersFile_data()
    {
        QTest::addColumn<bool>("thisMachine");
        QTest::newRow("this machine's password file") << true;
        QTest::newRow("the user's ~/.pgpass") << false;
    }
    void passwordFromThisMachineOrTheUsersFile()
    {
        QFETCH(bool, thisMachine);
        TestEnvironment env;
        env.useDatabase(Dialect::Engine::Postgres);
        const QString address = appState().ConnectionString;
        Db::closeAll();
        env.useLocalDatabase();
        const QByteArray pgpass = qgetenv("PGPASSFILE");
        const QString usersFile = env.path(QStringLiteral("home/.pgpass"));
        writePasswordFile(thisMachine ? Db::serverPasswordFile() : usersFile, secret);
        // libpq reads the user's file itself; it stands in for ~/.pgpass.
        qputenv("PGPASSFILE", usersFile.toUtf8());
        pointThisMachineAt(TestServer::changed(address, role()));

        frmLogin dialog;
        qputenv("PGPASSFILE", pgpass);
        QCOMPARE(names(dialog), QStringList{QStringLiteral("system")});
        QVERIFY(!appState().ConnectionString.contains(secret));
        QVERIFY(LoginClick::click(dialog));
        QCOMPARE(appState().OperatorName, QStringLiteral("system"));
        closeMainWindow();
    }
};

QTEST_MAIN(TestServerLogin)
#include "tst_serverlogin.moc"
