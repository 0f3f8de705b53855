// Backups of a server's database: pg_dump writes the exit backup (with its
// generations) and the chosen copy, and a copy restores to the same rows,
// owned by the database's owner when restored as 数据恢复 says; a dump that
// cannot be read counts as holding the shop; without pg_dump the workstation
// says that the server's own backups apply.

#include "mainwindow/frmmain.h"
#include "mainwindow/frmrestore.h"

#include "shared/backup/backupgenerations.h"
#include "shared/backup/databasebackup.h"
#include "shared/backup/restoresteps.h"
#include "shared/backup/serverdump.h"
#include "shared/data/state/appstate.h"
#include "shared/data/values/clock.h"
#include "shared/data/sessions/database.h"
#include "shared/data/sessions/dbtrouble.h"
#include "shared/data/sessions/dialect.h"
#include "shared/data/files/folders.h"
#include "shared/data/sessions/serveraddress.h"
#include "shared/ui/windowregistry.h"

#include "support/backupexits.h"
#include "support/fixturefiles.h"
#include "support/formdriver.h"
#include "support/messagerecorder.h"
#include "support/scriptedpicker.h"
#include "support/testenvironment.h"
#include "support/testserver.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>
#include <QTreeWidget>

namespace {

bool isDump(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) && f.read(5) == "PGDMP";
}

// The members' names in a database.
QStringList restoredNames(const Db::Connection &db)
{
    Db::Query q(db);
    QStringList names;
    if (q.exec(QStringLiteral("select HY_XM from company order by HY_ID")))
        while (q.next())
            names << q.value(0).toString();
    return names;
}

// The members of a dump, restored into a database of its own.
QStringList restoredMembers(TestEnvironment &env, const QString &dump)
{
    const QString target = env.emptyServerDatabase();
    QProcess restore;
    restore.start(QStandardPaths::findExecutable(QStringLiteral("pg_restore")),
                  {QStringLiteral("--no-owner"), QStringLiteral("--dbname=") + ServerAddress::parse(target)->conninfo(), dump});
    if (!restore.waitForFinished(60000) || restore.exitCode() != 0)
        return {QStringLiteral("<not restored: %1>").arg(QString::fromLocal8Bit(restore.readAllStandardError()))};
    return restoredNames(Db::open(target, Schema::mainTables(), Db::Create::Never));
}

// An environment variable set (or unset, for a null value) while it lives.
class Variable
{
public:
    Variable(const char *name, const QByteArray &value)
        : m_name(name)
        , m_was(qEnvironmentVariableIsSet(name))
        , m_value(qgetenv(name))
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~Variable()
    {
        if (m_was)
            qputenv(m_name, m_value);
        else
            qunsetenv(m_name);
    }

private:
    const char *m_name;
    bool m_was;
    QByteArray m_value;
};

// What a terminal showed for commands pasted into it.
struct Pasted
{
    int exitCode = -1;
    QString out;
    QString err;
};

// The commands of `steps` (the lines indented by four) pasted into a
// terminal on the server in `folder`, as its postgres account (here the test
// server's own): one after the other, each run whatever the one before did.
Pasted pasteOnServer(const QString &steps, const QString &folder)
{
    QStringList commands;
    for (const QString &line : steps.split(QLatin1Char('\n'))) {
        if (line.startsWith(QStringLiteral("    ")))
            commands << line.mid(4).remove(QStringLiteral("sudo -u postgres "));
    }
    QProcess shell;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PGUSER"), ServerAddress::parse(TestServer::adminAddress())->user);
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    shell.setProcessEnvironment(environment);
    shell.setWorkingDirectory(folder);
    shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), commands.join(QLatin1Char('\n'))});
    if (!shell.waitForFinished(120000))
        return {};
    return {shell.exitCode(), QString::fromUtf8(shell.readAllStandardOutput()), QString::fromUtf8(shell.readAllStandardError())};
}

// PATH without pg_dump nor pg_restore while it lives.
class NoPgDump : public Variable
{
public:
    explicit NoPgDump(const QString &emptyFolder)
        : Variable("PATH", emptyFolder.toUtf8())
    {
    }
};

} // namespace

class TestServerBackup : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    Db::Connection db;

private slots:
    void init()
    {
        if (!TestServer::available())
            QSKIP(qPrintable(TestServer::missing()));
        if (!ServerDump::available())
            QSKIP("pg_dump is not installed");
        env = std::make_unique<TestEnvironment>();
        db = env->useDatabase(Dialect::Engine::Postgres);
        QVERIFY(Db::run(db, {QStringLiteral("insert into company (HY_XM) values ('张三'), ('O''Brien')"), {}}));
    }
    void cleanup()
    {
        db = Db::Connection();
        env.reset();
    }

    void exitBackupDumpsTheServer()
    {
        const Result done = DatabaseBackup::exitBackup();
        QVERIFY2(done, qPrintable(done.error));
        const QString dump = DatabaseBackup::serverBackupPath();
        QCOMPARE(dump, DataFolder::file(QStringLiteral("bak/clcrm.dump")));
        QVERIFY(isDump(dump));
        QCOMPARE(restoredMembers(*env, dump), (QStringList{QStringLiteral("张三"), QStringLiteral("O'Brien")}));
        // Generations as for a file: the newest under the fixed name, the
        // ones before it under their time, what a cut-off dump left removed.
        FixtureFiles::write(dump + QStringLiteral("-x1Y2z3.part"), "half a dump");
        QVERIFY(Db::run(db, {QStringLiteral("insert into company (HY_XM) values ('later')"), {}}));
        QVERIFY(DatabaseBackup::exitBackup());
        QVERIFY(DatabaseBackup::exitBackup());
        const QStringList all = BackupGenerations::all(dump);
        QCOMPARE(all.size(), 3);
        QCOMPARE(all.first(), dump);
        QVERIFY(QFileInfo(all.at(1)).fileName().contains(QRegularExpression(QStringLiteral("^clcrm-\\d{8}-\\d{6}(-\\d+)?\\.dump$"))));
        QCOMPARE(QDir(QFileInfo(dump).absolutePath()).entryList(QDir::Files).size(), 3);
        QCOMPARE(restoredMembers(*env, all.last()), (QStringList{QStringLiteral("张三"), QStringLiteral("O'Brien")}));
        QCOMPARE(restoredMembers(*env, all.first()).size(), 3);
    }

    // The restore the README gives: the tables belong to the shop's role,
    // so that every counter's login may use them.
    void restoredAsTheShopsRoleItsTablesAreTheShops()
    {
        const QString shop = QStringLiteral("clhy_shop_%1").arg(QCoreApplication::applicationPid());
        QVERIFY(TestServer::admin(QStringLiteral("create role %1 nologin").arg(shop)));
        QVERIFY(DatabaseBackup::exitBackup());
        const QString target = env->emptyServerDatabase();
        const auto address = ServerAddress::parse(target);
        QVERIFY(TestServer::admin(QStringLiteral("alter database \"%1\" owner to %2").arg(address->database, shop)));
        QProcess restore;
        restore.setStandardInputFile(DatabaseBackup::serverBackupPath());
        restore.start(QStandardPaths::findExecutable(QStringLiteral("pg_restore")),
                      {QStringLiteral("--no-owner"), QStringLiteral("--role=") + shop,
                       QStringLiteral("--dbname=") + address->conninfo()});
        QVERIFY(restore.waitForFinished(60000));
        QVERIFY2(restore.exitCode() == 0, restore.readAllStandardError().constData());
        Db::Connection restored = Db::open(target, Schema::mainTables(), Db::Create::Never);
        QCOMPARE(Db::scalar(restored, {QStringLiteral("select count(*) from pg_tables where schemaname = 'public'"
                                                      " and tableowner <> ?"),
                                       {shop}})->toInt(),
                 0);
        QVERIFY(Db::scalar(restored, {QStringLiteral("select count(*) from pg_tables where tableowner = ?"), {shop}})->toInt() > 20);
        TestServer::drop(target);
        QVERIFY(TestServer::admin(QStringLiteral("drop role %1").arg(shop)));
    }

    void copyGoesToTheChosenFile()
    {
        env->loginAs(QStringLiteral("anna"), TestEnvironment::rights("1", {}, true));
        frmMain w;
        ScriptedPicker picker;
        const QString target = env->path(QStringLiteral("copies/shop.db"));
        FixtureFiles::write(target, "an older file of that name");
        picker.answers() << target;
        Kit::click(&w, QStringLiteral("mnudatabak"));
        // A dump is offered as what it is, and said done when done.
        QCOMPARE(picker.filters(), QStringList{QStringLiteral("数据库备份(*.dump);;所有文件(*)")});
        QCOMPARE(env->messages().texts(), QStringList{QStringLiteral("数据库备份成功完成!")});
        QCOMPARE(env->messages().last().title, QStringLiteral("数据备份"));
        QVERIFY(isDump(target));
        QCOMPARE(restoredMembers(*env, target), (QStringList{QStringLiteral("张三"), QStringLiteral("O'Brien")}));
        // A name typed without an ending gets a dump's.
        picker.answers() << env->path(QStringLiteral("copies/manual"));
        Kit::click(&w, QStringLiteral("mnudatabak"));
        QCOMPARE(env->messages().last().text, QStringLiteral("数据库备份成功完成!"));
        QVERIFY(isDump(env->path(QStringLiteral("copies/manual.dump"))));
        QVERIFY(!QFileInfo::exists(env->path(QStringLiteral("copies/manual"))));
    }

    void withoutPgDumpTheServersBackupsApply()
    {
        env->loginAs(QStringLiteral("anna"), TestEnvironment::rights("1", {}, true));
        frmMain w;
        ScriptedPicker picker;
        picker.answers() << env->path(QStringLiteral("copy.db"));
        NoPgDump none(env->path(QStringLiteral("empty")));
        QVERIFY(DatabaseBackup::serverWithoutDump());
        Kit::click(&w, QStringLiteral("mnudatabak"));
        QCOMPARE(env->messages().texts(), QStringList{ServerDump::serverBackupsApply()});
        QCOMPARE(env->messages().last().title, QStringLiteral("数据备份"));
        QCOMPARE(env->messages().last().icon, Messages::Icon::Information);
        QVERIFY(picker.filters().isEmpty()); // no file was asked for
        QVERIFY(!QFile::exists(env->path(QStringLiteral("copy.db"))));
        const Result done = DatabaseBackup::exitBackup();
        QVERIFY(!done);
        QCOMPARE(done.error, ServerDump::serverBackupsApply());
        QVERIFY(!QFile::exists(DatabaseBackup::serverBackupPath()));
    }

    // A bad afternoon on a counter whose database has a name and an owner of
    // its own, on a server that also holds a database named as the README's
    // example: the shop's members deleted after the lunchtime exit, and
    // several exits since. 数据恢复 lists the dumps, the one from before the
    // loss first and chosen; its steps name this counter's database, its
    // owner and its server as reached, never a file copy. Pasted as shown
    // into a terminal (as the server's postgres account) they put the shop
    // from before the loss back into that database alone, its tables its
    // owner's, the other database as it was. While a counter is still
    // connected they stop at their check, saying so, and change nothing; the
    // check's query names the counter.
    void restoreAfterABadAfternoonBringsBackTheShop_data()
    {
        QTest::addColumn<bool>("stillConnected");
        QTest::newRow("every counter closed") << false;
        QTest::newRow("a counter still connected") << true;
    }
    void restoreAfterABadAfternoonBringsBackTheShop()
    {
        QFETCH(bool, stillConnected);
        const auto address = ServerAddress::parse(appState().ConnectionString);
        const QString owner = QStringLiteral("clhy_owner_%1").arg(QCoreApplication::applicationPid());
        QVERIFY(TestServer::admin(QStringLiteral("create role %1 nologin").arg(owner)));
        const QString shop = appState().ConnectionString;
        const auto dropOwner = qScopeGuard([&] {
            Db::closeAll();
            TestServer::drop(shop);
            TestServer::dropRole(owner);
        });
        QVERIFY(TestServer::admin(QStringLiteral("alter database \"%1\" owner to %2").arg(address->database, owner)));
        const QString neighbour = TestServer::changed(TestServer::adminAddress(), {}, 0, QStringLiteral("clcrm"));
        TestServer::drop(neighbour);
        QVERIFY(TestServer::admin(QStringLiteral("create database clcrm")));
        {
            Db::Connection other = Db::open(neighbour, Schema::mainTables(), Db::Create::IfMissing);
            QVERIFY(Db::run(other, {QStringLiteral("insert into company (HY_XM) values ('next door')"), {}}));
        }
        Db::close(neighbour);
        QVERIFY(Db::run(db, {QStringLiteral("insert into sales (Sal_NO) values ('XF1')"), {}}));
        const QString dump = DatabaseBackup::serverBackupPath();
        const QDate day(2026, 6, 30);
        QVERIFY(BackupExits::at(dump, QDateTime(day.addDays(-1), QTime(18, 0))));
        QVERIFY(BackupExits::at(dump, QDateTime(day, QTime(13, 0))));
        // The bad afternoon.
        QVERIFY(Db::run(db, {QStringLiteral("delete from company"), {}}));
        for (const int minute : {0, 10, 20})
            QVERIFY(BackupExits::at(dump, QDateTime(day, QTime(14, minute))));
        const QString before = QFileInfo(dump).absolutePath() + QStringLiteral("/clcrm-20260630-130000.dump");
        QVERIFY(QFileInfo::exists(before));

        Clock::Pinned now(QDateTime(day, QTime(14, 30)));
        env->loginAs(QStringLiteral("anna"), TestEnvironment::rights("1", {}, true));
        QString steps;
        {
            frmMain w;
            Kit::click(&w, QStringLiteral("mnudatares"));
            QVERIFY(env->messages().shown().isEmpty());
            frmRestore *restore = WindowRegistry::find<frmRestore>();
            QVERIFY(restore);
            QCOMPARE(restore->windowTitle(), QStringLiteral("数据恢复"));
            auto *list = restore->findChild<QTreeWidget *>(QStringLiteral("ListView1"));
            QCOMPARE(list->topLevelItemCount(), 5);
            const QTreeWidgetItem *first = list->topLevelItem(0);
            QCOMPARE(first->text(0), QStringLiteral("2026-06-30 13:00"));
            QCOMPARE(first->text(1), QStringLiteral("2"));
            QCOMPARE(first->text(2), QStringLiteral("1"));
            QCOMPARE(first->text(3), QStringLiteral("数据大量减少之前的（2026-06-30 14:00 会员从 2 位减到 0 位），保留到 2026-07-30"));
            // The shrunk shop's newest, then the others by their time.
            QCOMPARE(list->topLevelItem(1)->text(0), QStringLiteral("2026-06-30 14:20"));
            QCOMPARE(list->topLevelItem(1)->text(1), QStringLiteral("0"));
            QCOMPARE(list->topLevelItem(1)->text(4), QStringLiteral("clcrm.dump"));
            QCOMPARE(list->topLevelItem(4)->text(0), QStringLiteral("2026-06-29 18:00"));
            // Another one picked, its steps; the held one by default.
            list->setCurrentItem(list->topLevelItem(1));
            QVERIFY2(Kit::textOf(restore, QStringLiteral("Text1")).contains(QStringLiteral("cp %1 ").arg(dump)),
                     qPrintable(Kit::textOf(restore, QStringLiteral("Text1"))));
            list->setCurrentItem(list->topLevelItem(0));
            steps = Kit::textOf(restore, QStringLiteral("Text1"));
        }
        QVERIFY2(steps.contains(QStringLiteral("要放回的备份：%1（2026-06-30 13:00，2 位会员、1 条消费记录）").arg(before)), qPrintable(steps));
        QVERIFY2(!steps.contains(QStringLiteral("clcrm.db")), qPrintable(steps));
        QVERIFY2(steps.contains(QStringLiteral("数据库 %1，所有者 %2").arg(address->database, owner)), qPrintable(steps));
        // Who may read it.
        QVERIFY2(steps.contains(QStringLiteral("权限 0600")), qPrintable(steps));
        QCOMPARE(QFile::permissions(before) & ~(QFile::ReadUser | QFile::WriteUser), QFile::ReadOwner | QFile::WriteOwner);
        // The server as this counter reaches it, and no other database.
        const QString at = QStringLiteral(" -h %1 -p %2").arg(address->host).arg(address->port);
        QVERIFY2(steps.contains(QStringLiteral("\n    cp %1 ").arg(before)), qPrintable(steps));
        QVERIFY2(steps.contains(QStringLiteral("\n    echo \"select ")), qPrintable(steps));
        QVERIFY2(steps.contains(QStringLiteral("where datname = :'db'\" | sudo -u postgres psql%1 -d postgres -v db=%2\n")
                                    .arg(at, address->database)),
                 qPrintable(steps));
        QVERIFY2(steps.contains(QStringLiteral("\n    sudo -u postgres sh -e -c '\n")), qPrintable(steps));
        QVERIFY2(steps.contains(QStringLiteral("\n    ' 放回备份 %1 %2%3 < %1.dump\n").arg(address->database, owner, at)), qPrintable(steps));
        QVERIFY2(steps.contains(QStringLiteral("runuser -u postgres --")), qPrintable(steps));
        QVERIFY2(!steps.section(QStringLiteral("\n3. "), 1).contains(QRegularExpression(QStringLiteral("\\bclcrm\\b"))), qPrintable(steps));

        // Every counter closed, or all but one; on the server, in a folder of its own.
        db = Db::Connection();
        Db::closeAll();
        const QString serverSide = env->path(QStringLiteral("server-side"));
        QVERIFY(QDir().mkpath(serverSide));
        const auto shopNow = [&] {
            const Db::Connection shop = Db::open(appState().ConnectionString, Schema::mainTables(), Db::Create::Never);
            QStringList held{restoredNames(shop).join(QLatin1Char(','))};
            held << Db::scalar(shop, {QStringLiteral("select count(*) from sales"), {}}).value_or(-1).toString();
            held << Db::scalar(shop, {QStringLiteral("select count(*) from pg_tables where schemaname = 'public'"
                                                     " and tableowner <> ?"),
                                      {owner}})
                        .value_or(-1)
                        .toString();
            return held;
        };
        if (stillConnected) {
            const QStringList shrunk = shopNow(); // its session stays open: a counter left on
            QCOMPARE(shrunk.first(), QString());
            const Pasted stopped = pasteOnServer(steps, serverSide);
            QVERIFY2(stopped.exitCode != 0, qPrintable(stopped.out));
            QVERIFY2(stopped.err.contains(QStringLiteral("还有 1 个连接连着数据库 %1，什么都没有改动").arg(address->database)),
                     qPrintable(stopped.err));
            // The check's query lists it, named by the program's sessions.
            QVERIFY2(stopped.out.contains(QStringLiteral("Cl_HY")), qPrintable(stopped.out));
            QVERIFY2(!stopped.out.contains(QStringLiteral("已经放回")), qPrintable(stopped.out));
            QVERIFY2(!stopped.err.contains(QStringLiteral("ERROR")), qPrintable(stopped.err));
            // Nothing dropped, nothing restored into it: the database as it was.
            QCOMPARE(shopNow(), shrunk);
            Db::closeAll();
        }
        // A server on another machine: the dump goes there, the tools use its own socket.
        const QString remote = RestoreSteps::forServer({RestoreSteps::Backup::Kind::Newest, dump, {}, {}, {}, {}},
                                                       {QStringLiteral("shop-server"), 5433, QStringLiteral("shop2"),
                                                        QStringLiteral("owner2")});
        QVERIFY2(remote.contains(QStringLiteral("\n    scp %1 用户名@shop-server:shop2.dump\n").arg(dump)), qPrintable(remote));
        QVERIFY2(remote.contains(QStringLiteral("\n    ' 放回备份 shop2 owner2 -p 5433 < shop2.dump\n")), qPrintable(remote));

        const Pasted done = pasteOnServer(steps, serverSide);
        QVERIFY2(done.exitCode == 0, qPrintable(done.err));
        QVERIFY2(done.out.endsWith(QStringLiteral("已经放回数据库 %1。\n").arg(address->database)), qPrintable(done.out));

        // The shop from before the loss.
        QCOMPARE(shopNow(), (QStringList{QStringLiteral("张三,O'Brien"), QStringLiteral("1"), QStringLiteral("0")}));
        {
            Db::Connection other = Db::open(neighbour, Schema::mainTables(), Db::Create::Never);
            QCOMPARE(restoredNames(other), QStringList{QStringLiteral("next door")});
        }
        Db::closeAll();
        TestServer::drop(neighbour);
    }

    // A dump the guard cannot read (no pg_restore here, or a format newer
    // than this pg_restore reads) counts as holding the shop: an empty
    // shop's backup neither replaces it nor pushes it out.
    void aDumpThatCannotBeReadIsKept_data()
    {
        QTest::addColumn<bool>("newerFormat"); // else no pg_restore
        QTest::newRow("no pg_restore") << false;
        QTest::newRow("a format newer than pg_restore's") << true;
    }
    void aDumpThatCannotBeReadIsKept()
    {
        QFETCH(bool, newerFormat);
        QVERIFY(DatabaseBackup::exitBackup());
        const QString dump = DatabaseBackup::serverBackupPath();
        if (newerFormat)
            FixtureFiles::write(dump, QByteArray("PGDMP\x63\x01\x00") + QByteArray(4096, '\x01'));
        QVERIFY(Db::run(db, {QStringLiteral("delete from company"), {}}));
        const QString bak = QFileInfo(dump).absolutePath();
        const QMap<QString, QByteArray> before = FixtureFiles::tree(bak);
        std::optional<NoPgDump> none;
        if (!newerFormat)
            none.emplace(env->path(QStringLiteral("empty")));
        QVERIFY(!ServerDump::holdsRows(dump, {QStringLiteral("company")}));
        const Result done = DatabaseBackup::exitBackup();
        QVERIFY(!done);
        QVERIFY2(done.error.contains(BackupGenerations::shown(dump)), qPrintable(done.error));
        QCOMPARE(FixtureFiles::tree(bak), before);
    }

    void anUnreachableServerIsReported_data()
    {
        QTest::addColumn<QByteArray>("lang"); // null: as the session has it
        QTest::newRow("the session's locale") << QByteArray();
        QTest::newRow("a LANG naming a locale that is not installed") << QByteArray("xx_YY.UTF-8");
    }
    void anUnreachableServerIsReported()
    {
        QFETCH(QByteArray, lang);
        std::optional<Variable> locale, all;
        if (!lang.isEmpty()) {
            locale.emplace("LANG", lang);
            all.emplace("LC_ALL", QByteArray());
        }
        auto nowhere = ServerAddress::parse(appState().ConnectionString);
        nowhere->port = 1; // nothing listens there
        appState().ConnectionString = nowhere->text();
        const Result done = DatabaseBackup::exitBackup();
        QVERIFY(!done);
        // Said as what it is, once, on one line: not a refused write, not
        // pg_dump's own line breaks and tabs.
        QVERIFY2(done.error.startsWith(DbTrouble::reason(DbTrouble::Kind::NoAnswer) + QStringLiteral("（pg_dump")),
                 qPrintable(done.error));
        QCOMPARE(done.error.count(QStringLiteral("（")), 1);
        // pg_dump's own words, never a wrapper's warnings.
        QVERIFY2(!done.error.contains(QStringLiteral("perl")) && !done.error.contains(QStringLiteral("locale")),
                 qPrintable(done.error));
        QVERIFY(!done.error.contains(QLatin1Char('\n')) && !done.error.contains(QLatin1Char('\t')));
        QVERIFY(!QFile::exists(DatabaseBackup::serverBackupPath()));
        QVERIFY(QDir(DataFolder::file(QStringLiteral("bak"))).entryList(QDir::Files).isEmpty());
    }
};

QTEST_MAIN(TestServerBackup)
#include "tst_serverbackup.moc"
