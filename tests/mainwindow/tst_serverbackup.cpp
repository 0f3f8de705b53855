// Backups of a server's database: pg_dump writes the exit backup (with its
// generations) and the chosen copy, and a copy restores to the same rows,
// owned by the shop's role when restored as the README says; without
// pg_dump the workstation says that the server's own backups apply.

#include "mainwindow/databasebackup.h"
#include "mainwindow/frmmain.h"

#include "shared/data/appstate.h"
#include "shared/data/backupgenerations.h"
#include "shared/data/database.h"
#include "shared/data/dbtrouble.h"
#include "shared/data/dialect.h"
#include "shared/data/folders.h"
#include "shared/data/serveraddress.h"
#include "shared/data/serverdump.h"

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
#include <QStandardPaths>
#include <QTest>

namespace {

bool isDump(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) && f.read(5) == "PGDMP";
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
    Db::Connection db = Db::open(target, Schema::mainTables(), Db::Create::Never);
    Db::Query q(db);
    QStringList names;
    if (q.exec(QStringLiteral("select HY_XM from company order by HY_ID")))
        while (q.next())
            names << q.value(0).toString();
    return names;
}

// PATH without pg_dump while it lives.
class NoPgDump
{
public:
    explicit NoPgDump(const QString &emptyFolder)
        : m_path(qgetenv("PATH"))
    {
        qputenv("PATH", emptyFolder.toUtf8());
    }
    ~NoPgDump() { qputenv("PATH", m_path); }

private:
    QByteArray m_path;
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

    // On a server, 数据恢复 gives the server's steps (those the test above
    // follows), never the file copy of a counter's own database.
    void restoreStepsAreTheServers()
    {
        QVERIFY(DatabaseBackup::exitBackup());
        env->loginAs(QStringLiteral("anna"), TestEnvironment::rights("1", {}, true));
        frmMain w;
        Kit::click(&w, QStringLiteral("mnudatares"));
        QCOMPARE(env->messages().shown().size(), 1);
        QCOMPARE(env->messages().last().title, QStringLiteral("数据恢复"));
        const QString steps = env->messages().last().text;
        QVERIFY2(steps.contains(QStringLiteral("pg_restore --no-owner --role=clcrm -d clcrm < clcrm.dump")), qPrintable(steps));
        QVERIFY2(!steps.contains(QStringLiteral("clcrm.db")), qPrintable(steps));
        // Where the dump is, who may read it, and that it goes to the server.
        const QString dump = DatabaseBackup::serverBackupPath();
        QVERIFY2(steps.contains(QStringLiteral("退出时的备份在本机的 %1").arg(dump)), qPrintable(steps));
        QVERIFY2(steps.contains(QStringLiteral("权限 0600")), qPrintable(steps));
        QCOMPARE(QFile::permissions(dump) & ~(QFile::ReadUser | QFile::WriteUser), QFile::ReadOwner | QFile::WriteOwner);
        QVERIFY2(steps.contains(QStringLiteral("把备份文件复制到服务器上")), qPrintable(steps));
        QVERIFY2(steps.contains(QStringLiteral("scp %1 ").arg(dump)), qPrintable(steps));
    }

    void anUnreachableServerIsReported()
    {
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
        QVERIFY(!done.error.contains(QLatin1Char('\n')) && !done.error.contains(QLatin1Char('\t')));
        QVERIFY(!QFile::exists(DatabaseBackup::serverBackupPath()));
        QVERIFY(QDir(DataFolder::file(QStringLiteral("bak"))).entryList(QDir::Files).isEmpty());
    }
};

QTEST_MAIN(TestServerBackup)
#include "tst_serverbackup.moc"
