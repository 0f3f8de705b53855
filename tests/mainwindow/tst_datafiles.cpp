// The files of the data folder: exit backups keep their generations (by
// count and by age, the newest under the fixed name, a bad day's backups
// never pushing out the shop's, what an interrupted backup left removed), and what the program writes into its data folder is its owner's
// alone while a shared folder's files follow the umask.

#include "mainwindow/listqueries.h"
#include "mainwindow/memberexport.h"
#include "members/memberfiles.h"
#include "smsqueue/smsfiles.h"

#include "shared/backup/backupgenerations.h"
#include "shared/backup/databasebackup.h"
#include "shared/backup/keepingrule.h"
#include "shared/backup/serverdump.h"
#include "shared/backup/unfinishedcopies.h"
#include "shared/data/state/appstate.h"
#include "shared/data/sessions/database.h"
#include "shared/data/files/datafolderaccess.h"
#include "shared/data/files/folders.h"

#include "support/backupexits.h"
#include "support/fixturefiles.h"
#include "support/tablerows.h"
#include "support/testenvironment.h"
#include "support/testserver.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <grp.h>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

mode_t modeOf(const QString &path)
{
    struct stat st{};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 0777 : mode_t(01000);
}

int membersIn(const QString &file)
{
    int count = -1;
    {
        const Db::Connection db = Db::open(file, {}, Db::Create::Never);
        if (db.isValid())
            count = Db::scalar(db, {QStringLiteral("select count(*) from company"), {}}).value_or(-1).toInt();
    }
    Db::close(file);
    return count;
}

QStringList namesIn(const QString &file)
{
    QStringList names;
    {
        const Db::Connection db = Db::open(file, {}, Db::Create::Never);
        Db::Query q(db);
        if (q.exec(QStringLiteral("select HY_XM from company order by HY_ID")))
            while (q.next())
                names << q.value(0).toString();
    }
    Db::close(file);
    return names;
}

// This process as `account` while it lives (root only): its real and
// effective ids and groups are the account's, root's kept as the saved ids
// to come back to.
class AsAccount
{
public:
    explicit AsAccount(const passwd &account)
        : m_groups(std::size_t(::getgroups(0, nullptr)))
    {
        ::getgroups(int(m_groups.size()), m_groups.data());
        const gid_t own = account.pw_gid;
        if (::setgroups(1, &own) != 0 || ::setresgid(own, own, 0) != 0 || ::setresuid(account.pw_uid, account.pw_uid, 0) != 0)
            qFatal("cannot act as %s: %s", account.pw_name, std::strerror(errno));
    }
    ~AsAccount()
    {
        if (::setresuid(0, 0, 0) != 0 || ::setresgid(0, 0, 0) != 0 || ::setgroups(m_groups.size(), m_groups.data()) != 0)
            qFatal("cannot come back to root: %s", std::strerror(errno));
    }
    AsAccount(const AsAccount &) = delete;
    AsAccount &operator=(const AsAccount &) = delete;

private:
    std::vector<gid_t> m_groups;
};

// Whether this account may make files in `folder`, as the backup asks.
bool writableByThisAccount(const QString &folder)
{
    return ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0;
}

// The process's umask while it lives.
class Umask
{
public:
    explicit Umask(mode_t mask)
        : m_previous(::umask(mask))
    {
    }
    ~Umask() { ::umask(m_previous); }

private:
    mode_t m_previous;
};

} // namespace

class TestDataFiles : public QObject
{
    Q_OBJECT
private slots:
    void exitBackupsKeepTheirGenerations()
    {
        TestEnvironment env;
        Db::Connection db = env.useLocalDatabase();
        const QString newest = DatabaseBackup::exitBackupPath();
        const QString bak = QFileInfo(newest).absolutePath();
        // What a backup cut off by a crash leaves.
        FixtureFiles::write(bak + QStringLiteral("/clcrm.db-a1B2c3.part"), QByteArray(4096, 'p'));
        FixtureFiles::write(bak + QStringLiteral("/clcrm.db-a1B2c3.part-journal"), "j");
        FixtureFiles::write(bak + QStringLiteral("/notes.txt"), "the shop's own");

        auto exitWithMembers = [&](int n) {
            QVERIFY(Db::run(db, {QStringLiteral("insert into company (HY_XM) values (?)"), {QStringLiteral("m%1").arg(n)}}));
            const Result done = DatabaseBackup::exitBackup();
            QVERIFY2(done, qPrintable(done.error));
        };
        // Three exits, three generations: the newest under the fixed name.
        for (int n = 1; n <= 3; ++n)
            exitWithMembers(n);
        QStringList files = QDir(bak).entryList(QDir::Files, QDir::Name);
        QCOMPARE(files.size(), 4);
        QVERIFY(files.contains(QStringLiteral("clcrm.db")) && files.contains(QStringLiteral("notes.txt")));
        const QRegularExpression timed(QStringLiteral("^clcrm-\\d{8}-\\d{6}(-\\d+)?\\.db$"));
        QCOMPARE(files.filter(timed).size(), 2);
        QStringList all = BackupGenerations::all(newest);
        QCOMPARE(all.first(), newest);
        QList<int> counts;
        for (const QString &file : all)
            counts << membersIn(file);
        QCOMPARE(counts, (QList<int>{3, 2, 1}));

        // Many in one day: the newest few stay (the day's newest among them).
        for (int n = 4; n <= 12; ++n)
            exitWithMembers(n);
        all = BackupGenerations::all(newest);
        QCOMPARE(all.size(), KeepingRule::keptNewest);
        counts.clear();
        for (const QString &file : all)
            counts << membersIn(file);
        QList<int> newestFew;
        for (int n = 12; n > 12 - KeepingRule::keptNewest; --n)
            newestFew << n;
        QCOMPARE(counts, newestFew);
        QCOMPARE(FixtureFiles::contentOf(bak + QStringLiteral("/notes.txt")), QByteArray("the shop's own"));
        QCOMPARE(QDir(bak).entryList(QDir::Files).size(), KeepingRule::keptNewest + 1);

        // A generation is named after the time its backup was made.
        const QDateTime madeAt = QDateTime::currentDateTime().addDays(1);
        {
            QFile f(newest);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(madeAt, QFileDevice::FileModificationTime));
        }
        exitWithMembers(13);
        const QString named = bak + madeAt.toString(QStringLiteral("'/clcrm-'yyyyMMdd-HHmmss'.db'"));
        QCOMPARE(BackupGenerations::all(newest).mid(0, 2), (QStringList{newest, named}));
        QCOMPARE(membersIn(named), 12);
    }

    // A workstation on a shared folder backs up the database it works on,
    // into its own bak, not its own unused file.
    void workstationBacksUpTheSharedDatabase()
    {
        TestEnvironment env;
        Db::Connection local = env.useLocalDatabase();
        QVERIFY(Db::run(local, {QStringLiteral("insert into company (HY_XM) values ('only here')"), {}}));
        QTemporaryDir outside;
        const QString shared = outside.filePath(QStringLiteral("share/clcrm.db"));
        QVERIFY(QDir().mkpath(QFileInfo(shared).absolutePath()));
        QVERIFY(QFile::copy(DataFolder::localDatabase(), shared));
        Db::Connection shop = Db::open(shared, Schema::mainTables(), Db::Create::Never);
        QVERIFY(Db::run(shop, {QStringLiteral("delete from company"), {}}));
        QVERIFY(TableRows::addNumberedMembers(shop, 3));
        appState().ConnectionString = shared;

        const Result done = DatabaseBackup::exitBackup();
        QVERIFY2(done, qPrintable(done.error));
        QCOMPARE(DatabaseBackup::exitBackupPath(), DataFolder::file(QStringLiteral("bak/clcrm.db")));
        QCOMPARE(membersIn(DatabaseBackup::exitBackupPath()), 3);
        QCOMPARE(namesIn(DatabaseBackup::exitBackupPath()), (QStringList{"m1", "m2", "m3"}));
        // Nothing is left in the shared folder.
        QCOMPARE(FixtureFiles::filesIn(QFileInfo(shared).absolutePath()), QStringList{QStringLiteral("clcrm.db")});
    }

    // A database the program made empty at this start is never backed up
    // over the backups that were in bak before it, nor pushes them out.
    void aFreshDatabaseLeavesEarlierBackupsAlone()
    {
        TestEnvironment env;
        Db::Connection fresh = Db::local(); // a new folder: made now
        QVERIFY(fresh.isValid());
        appState().ConnectionString = fresh.databaseName();
        // The shop's backups, put back while the program ran.
        const QString bak = DataFolder::file(QStringLiteral("bak"));
        QVERIFY(QDir().mkpath(bak));
        for (const char *name : {"clcrm.db", "clcrm-20260101-100000.db"})
            QVERIFY(QFile::copy(fresh.databaseName(), bak + QLatin1Char('/') + QLatin1String(name)));
        const QMap<QString, QByteArray> before = FixtureFiles::tree(bak);

        for (int exit = 0; exit < KeepingRule::keptNewest + 1; ++exit) {
            const Result done = DatabaseBackup::exitBackup();
            QVERIFY(!done);
            QCOMPARE(done.error, QStringLiteral("数据库是本次启动时新建的，不会替换 %1 中以前的备份").arg(bak));
        }
        QCOMPARE(FixtureFiles::tree(bak), before);
    }

    // A shop that holds no member and no consumption (a fresh database, a
    // server made anew) never replaces or pushes out a backup that holds
    // the shop, at exit nor by a copy chosen onto it; the refusal names the
    // newest that does, which stays as it was. A copy elsewhere is made, and
    // once the shop holds a member again its backups go on.
    void anEmptyShopNeverPushesOutTheShopsBackups_data()
    {
        QTest::addColumn<bool>("server");
        QTest::newRow("a database file") << false;
        QTest::newRow("a server's database") << true;
    }
    void anEmptyShopNeverPushesOutTheShopsBackups()
    {
        QFETCH(bool, server);
        if (server && !TestServer::available())
            QSKIP(qPrintable(TestServer::missing()));
        if (server && !ServerDump::available())
            QSKIP("pg_dump is not installed");
        TestEnvironment env;
        Db::Connection shop = env.useDatabase(server ? Dialect::Engine::Postgres : Dialect::Engine::Sqlite);
        QVERIFY(TableRows::addNumberedMembers(shop, 3));
        QVERIFY(TableRows::insert(shop, QStringLiteral("sales"), {{QStringLiteral("Sal_NO"), QStringLiteral("XF1")}}) > 0);
        const QString newest = server ? DatabaseBackup::serverBackupPath() : DatabaseBackup::exitBackupPath();
        const QString bak = QFileInfo(newest).absolutePath();
        for (int exit = 0; exit < 2; ++exit) {
            const Result done = DatabaseBackup::exitBackup();
            QVERIFY2(done, qPrintable(done.error));
        }
        QCOMPARE(BackupGenerations::all(newest).size(), 2);

        // The members and the consumptions gone: no shop left to back up.
        for (const char *table : {"SalesMX", "sales", "company"})
            QVERIFY(Db::run(shop, {QStringLiteral("delete from ") + QLatin1String(table), {}}));
        const QMap<QString, QByteArray> before = FixtureFiles::tree(bak);
        const QString refused = QStringLiteral("数据库中没有会员，也没有消费记录，这次没有备份，以免它替换或挤掉有数据的备份；"
                                               "有数据的最新备份 %1（%2）保留不变")
                                    .arg(newest, QFileInfo(newest).lastModified().toString(QStringLiteral("yyyy-MM-dd HH:mm")));
        for (int exit = 0; exit < KeepingRule::keptNewest + 2; ++exit) {
            const Result done = DatabaseBackup::exitBackup();
            QVERIFY(!done);
            QCOMPARE(done.error, refused);
        }
        const Result onto = DatabaseBackup::copyTo(shop, newest);
        QVERIFY(!onto);
        QCOMPARE(onto.error, refused);
        QCOMPARE(FixtureFiles::tree(bak), before);
        const QString elsewhere = env.path(server ? QStringLiteral("copies/empty.dump") : QStringLiteral("copies/empty.db"));
        const Result copied = DatabaseBackup::copyTo(shop, elsewhere);
        QVERIFY2(copied, qPrintable(copied.error));
        QVERIFY(QFileInfo(elsewhere).size() > 0);

        // A member again: the backups go on, the shop's newest kept beside the new one.
        QVERIFY(TableRows::addNumberedMembers(shop, 1));
        const Result done = DatabaseBackup::exitBackup();
        QVERIFY2(done, qPrintable(done.error));
        const QStringList all = BackupGenerations::all(newest);
        QCOMPARE(all.size(), 3);
        QCOMPARE(FixtureFiles::contentOf(all.at(1)), before.value(QFileInfo(newest).fileName()));
    }

    // Exits over three months, then a bad day: the members deleted, the
    // consumptions deleted, or everything. Whatever the number of that day's
    // exits, the backups left are the newest few and the newest of each of
    // the last days, weeks (from Monday) and months, and the day's last
    // backup with the shop in it, which a backup holding far fewer holds for
    // a month, saying so once; an empty shop is backed up not at all.
    void aBadDayNeverPushesOutTheShopsBackups_data()
    {
        QTest::addColumn<bool>("server");
        QTest::addColumn<QString>("deleted");
        QTest::addColumn<QStringList>("left"); // the times of the generations left, newest first
        // Kept by age before the bad day, counted from Tuesday 2026-06-30.
        const QStringList byAge = {"20260629-1800", "20260628-1800", "20260627-1800", "20260626-1800", "20260625-1800",
                                   "20260624-1800", "20260621-1800", "20260614-1800", "20260531-1800", "20260430-1800"};
        // The bad day's newest few, then the shop's last backup.
        const QStringList afterBadDay = QStringList{"20260630-1409", "20260630-1408", "20260630-1407", "20260630-1000"} + byAge;
        // Refused: as the shop's last backup left them.
        const QStringList untouched = QStringList{"20260630-1000"} + byAge;
        for (const bool server : {false, true}) {
            const char *engine = server ? "server" : "file";
            QTest::addRow("%s, members deleted", engine) << server << "members" << afterBadDay;
            QTest::addRow("%s, consumptions deleted", engine) << server << "consumptions" << afterBadDay;
            QTest::addRow("%s, everything deleted", engine) << server << "everything" << untouched;
        }
    }
    void aBadDayNeverPushesOutTheShopsBackups()
    {
        QFETCH(bool, server);
        QFETCH(QString, deleted);
        QFETCH(QStringList, left);
        if (server && !TestServer::available())
            QSKIP(qPrintable(TestServer::missing()));
        if (server && !ServerDump::available())
            QSKIP("pg_dump is not installed");
        TestEnvironment env;
        Db::Connection shop = env.useDatabase(server ? Dialect::Engine::Postgres : Dialect::Engine::Sqlite);
        QVERIFY(TableRows::addNumberedMembers(shop, 4));
        for (int n = 1; n <= 4; ++n)
            QVERIFY(TableRows::insert(shop, QStringLiteral("sales"), {{QStringLiteral("Sal_NO"), QStringLiteral("XF%1").arg(n)}}) > 0);
        const BackupGenerations::Holdings full{4, 4};
        const QString newest = server ? DatabaseBackup::serverBackupPath() : DatabaseBackup::exitBackupPath();
        const auto exitAt = [&](const QDateTime &when, QString *kept) { return BackupExits::at(newest, when, kept); };
        // Some exits over three months, then one a day for the last week.
        QList<QDate> days = {QDate(2026, 3, 31), QDate(2026, 4, 15), QDate(2026, 4, 30), QDate(2026, 5, 20),
                             QDate(2026, 5, 31), QDate(2026, 6, 7),   QDate(2026, 6, 10), QDate(2026, 6, 14),
                             QDate(2026, 6, 18), QDate(2026, 6, 21)};
        for (QDate day(2026, 6, 23); day < QDate(2026, 6, 30); day = day.addDays(1))
            days << day;
        QString kept;
        for (const QDate &day : std::as_const(days)) {
            const Result done = exitAt(QDateTime(day, QTime(18, 0)), &kept);
            QVERIFY2(done, qPrintable(done.error));
            QVERIFY2(kept.isEmpty(), qPrintable(kept));
        }
        const QDateTime lastWithShop(QDate(2026, 6, 30), QTime(10, 0));
        QVERIFY(exitAt(lastWithShop, &kept));
        const QString shopsLast = BackupGenerations::timedName(newest);

        // The bad day.
        QStringList tables;
        if (deleted != QLatin1String("consumptions"))
            tables << QStringLiteral("company");
        if (deleted != QLatin1String("members"))
            tables << QStringLiteral("SalesMX") << QStringLiteral("sales");
        for (const QString &table : std::as_const(tables))
            QVERIFY(Db::run(shop, {QStringLiteral("delete from ") + table, {}}));
        const auto holds = BackupGenerations::holdings(shop);
        QVERIFY(holds);
        const QString refused = QStringLiteral("数据库中没有会员，也没有消费记录，这次没有备份，以免它替换或挤掉有数据的备份；"
                                               "有数据的最新备份 %1（2026-06-30 10:00）保留不变")
                                    .arg(newest);
        const QString keptNote = QStringLiteral("这次备份中有 %1，不到以前一个备份中的一半（%2）："
                                                "那个备份 %3（2026-06-30 10:00）保留到 2026-07-30，不会被以后的备份挤掉。")
                                     .arg(BackupGenerations::shown(*holds), BackupGenerations::shown(full), shopsLast);
        const int exits = KeepingRule::keptNewest + KeepingRule::keptDays;
        for (int exit = 0; exit < exits; ++exit) {
            const Result done = exitAt(lastWithShop.addSecs(4 * 3600 + 60 * exit), &kept);
            if (deleted == QLatin1String("everything")) {
                QVERIFY(!done);
                QCOMPARE(done.error, refused);
                continue;
            }
            QVERIFY2(done, qPrintable(done.error));
            // Said when it first holds far fewer, once: what it said stays.
            if (exit == 0)
                QVERIFY2(kept.split(QLatin1Char('\n')).first() == keptNote, qPrintable(kept + QStringLiteral(" ≠ ") + keptNote));
            else
                QVERIFY2(kept.isEmpty(), qPrintable(kept));
        }

        QStringList times;
        for (const QString &backup : BackupGenerations::all(newest))
            times << QFileInfo(backup).lastModified().toString(QStringLiteral("yyyyMMdd-HHmm"));
        QCOMPARE(times, left);
        // Refused, the shop's last backup stays under the fixed name.
        const auto inLast = BackupGenerations::holdingsOf(deleted == QLatin1String("everything") ? newest : shopsLast);
        QVERIFY(inLast);
        QCOMPARE(BackupGenerations::shown(*inLast), BackupGenerations::shown(full));
        if (deleted != QLatin1String("everything"))
            QCOMPARE(BackupGenerations::shown(*BackupGenerations::holdingsOf(newest)), BackupGenerations::shown(*holds));
    }

    // A backup cut off by a kill leaves its part beside the file chosen for
    // it; the next backup, wherever it goes, removes it with a journal
    // SQLite left beside it, and nothing else.
    void aBackupCutOffLeavesNoPartBehind_data()
    {
        QTest::addColumn<bool>("atExit"); // the next backup
        QTest::newRow("the next chosen copy") << false;
        QTest::newRow("the next exit backup") << true;
    }
    void aBackupCutOffLeavesNoPartBehind()
    {
        QFETCH(bool, atExit);
        TestEnvironment env;
        Db::Connection db = env.useLocalDatabase();
        QVERIFY(TableRows::addNumberedMembers(db, 1));
        const QString chosen = env.path(QStringLiteral("usb/shop.db"));
        FixtureFiles::write(chosen, "an earlier copy");
        FixtureFiles::write(env.path(QStringLiteral("usb/shop.db-a1B2c3.part")), "the shop's own, named alike");
        // What the kill left: the part, made beside the target, and its journal.
        int error = 0;
        const QString part = UnfinishedCopies::make(chosen, &error);
        QVERIFY2(!part.isEmpty(), std::strerror(error));
        QCOMPARE(QFileInfo(part).absolutePath(), QFileInfo(chosen).absolutePath());
        FixtureFiles::write(part, QByteArray(4096, 'p'));
        FixtureFiles::write(part + QStringLiteral("-journal"), "j");
        QCOMPARE(FixtureFiles::filesIn(env.path(QStringLiteral("usb"))).size(), 4);

        const Result next = atExit ? DatabaseBackup::exitBackup() : DatabaseBackup::copyTo(db, env.path(QStringLiteral("other/copy.db")));
        QVERIFY2(next, qPrintable(next.error));
        QCOMPARE(FixtureFiles::filesIn(env.path(QStringLiteral("usb"))),
                 (QStringList{QStringLiteral("shop.db"), QStringLiteral("shop.db-a1B2c3.part")}));
        QCOMPARE(FixtureFiles::contentOf(chosen), QByteArray("an earlier copy"));
        // Forgotten once removed: nothing to do the time after.
        QVERIFY(DatabaseBackup::copyTo(db, env.path(QStringLiteral("other/copy.db"))));
        QCOMPARE(FixtureFiles::filesIn(env.path(QStringLiteral("usb"))).size(), 2);
    }

    // A folder this account may not write: the failure names the file, the
    // folder and the command that lets the account write there, and the
    // backups already there stay as they were.
    void aFolderThatMayNotBeWrittenIsNamedWithItsFix_data()
    {
        QTest::addColumn<bool>("atExit"); // else a copy to a chosen file
        QTest::newRow("the exit backup, bak at 0500") << true;
        QTest::newRow("a chosen copy, its folder at 0555") << false;
    }
    void aFolderThatMayNotBeWrittenIsNamedWithItsFix()
    {
        QFETCH(bool, atExit);
        if (::geteuid() == 0)
            QSKIP("the superuser may write any folder");
        TestEnvironment env;
        Db::Connection db = env.useLocalDatabase();
        QVERIFY(TableRows::addNumberedMembers(db, 2));
        QVERIFY(DatabaseBackup::exitBackup());
        const QString target = atExit ? DatabaseBackup::exitBackupPath() : env.path(QStringLiteral("usb/shop.db"));
        const QString folder = QFileInfo(target).absolutePath();
        QVERIFY(QDir().mkpath(folder));
        const QMap<QString, QByteArray> before = FixtureFiles::tree(folder);
        QVERIFY(QFile::setPermissions(folder, atExit ? QFile::ReadOwner | QFile::ExeOwner
                                                     : QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup
                                                           | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
        const Result done = atExit ? DatabaseBackup::exitBackup() : DatabaseBackup::copyTo(db, target);
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QVERIFY(!done);
        QCOMPARE(done.error, QStringLiteral("无法写入备份文件 %1（%2）。文件夹 %3 属于账户 %4，但没有写入权限："
                                            "请给它加上写入权限（例如：chmod u+rwx %3），再备份。")
                                 .arg(target, QString::fromLocal8Bit(std::strerror(EACCES)), folder,
                                      DataFolderAccess::accountName()));
        QCOMPARE(FixtureFiles::tree(folder), before);
    }

    // A folder the account may not write: the command the advice gives,
    // run as given (by the account itself, or with sudo for another
    // account's folder), lets the account write there. The rows with another
    // account run as root, which acts as the account "nobody" to ask.
    void theAdvisedCommandMakesTheFolderWritable_data()
    {
        QTest::addColumn<bool>("own");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("command"); // with X for the folder
        QTest::newRow("its own, 0555") << true << 0555 << "chmod u+rwx X";
        QTest::newRow("another's, 0555") << false << 0555 << "sudo chown ACCOUNT: X && sudo chmod u+rwx X";
        QTest::newRow("another's, 0755") << false << 0755 << "sudo chown ACCOUNT: X";
    }
    void theAdvisedCommandMakesTheFolderWritable()
    {
        QFETCH(bool, own);
        QFETCH(int, mode);
        QFETCH(QString, command);
        const bool root = ::geteuid() == 0;
        if (!own && !root)
            QSKIP("giving a folder to another account needs root");
        const passwd *nobody = ::getpwnam("nobody");
        if (root && !nobody)
            QSKIP("no account \"nobody\" to act as");
        QTemporaryDir outside;
        QVERIFY(QFile::setPermissions(outside.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                                          | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
        // A name the shell would split or read itself.
        const QString folder = outside.filePath(QStringLiteral("bak 'x'"));
        QVERIFY(QDir().mkpath(folder));
        if (own && root)
            QCOMPARE(::chown(QFile::encodeName(folder).constData(), nobody->pw_uid, nobody->pw_gid), 0);
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), mode_t(mode)), 0);

        QString advice, account;
        {
            std::optional<AsAccount> as;
            if (root)
                as.emplace(*nobody);
            QVERIFY(!writableByThisAccount(folder));
            advice = DataFolderAccess::folderAdvice(folder);
            account = DataFolderAccess::accountName();
        }
        const QString quoted = QStringLiteral("'%1/bak '\\''x'\\'''").arg(outside.path());
        const QString given = advice.section(QStringLiteral("（例如："), 1).chopped(1);
        QCOMPARE(given, QString(command).replace(QStringLiteral("ACCOUNT"), account).replace(QStringLiteral("X"), quoted));

        // Run as given: by the account itself, or by whoever may use sudo
        // (root here, with a sudo that runs the command as root when the
        // machine has none).
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (given.contains(QStringLiteral("sudo ")) && QStandardPaths::findExecutable(QStringLiteral("sudo")).isEmpty()) {
            const QString sudo = outside.filePath(QStringLiteral("bin/sudo"));
            FixtureFiles::write(sudo, "#!/bin/sh\nexec \"$@\"\n");
            QVERIFY(QFile::setPermissions(sudo, QFile::ReadOwner | QFile::ExeOwner));
            environment.insert(QStringLiteral("PATH"), QFileInfo(sudo).absolutePath() + QLatin1Char(':')
                                                           + environment.value(QStringLiteral("PATH")));
        }
        {
            std::optional<AsAccount> as;
            if (root && own)
                as.emplace(*nobody);
            QProcess shell;
            shell.setProcessEnvironment(environment);
            shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), given});
            QVERIFY(shell.waitForFinished(60000));
            QVERIFY2(shell.exitStatus() == QProcess::NormalExit && shell.exitCode() == 0,
                     shell.readAllStandardError().constData());
        }
        std::optional<AsAccount> as;
        if (root)
            as.emplace(*nobody);
        QVERIFY(writableByThisAccount(folder));
        QFile file(folder + QStringLiteral("/clcrm.db"));
        QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(file.errorString()));
    }

    void writtenFilesAreTheOwnersAloneUnlessShared_data()
    {
        QTest::addColumn<int>("umask");
        QTest::newRow("umask 022") << 022;
        QTest::newRow("umask 002") << 002;
    }
    void writtenFilesAreTheOwnersAloneUnlessShared()
    {
        QFETCH(int, umask);
        const Umask mask{mode_t(umask)};
        const mode_t sharedFile = 0666 & ~mode_t(umask);
        const mode_t sharedFolder = 0777 & ~mode_t(umask);
        TestEnvironment env;
        // A new data folder: its database is made here.
        Db::Connection db = Db::local();
        QVERIFY(db.isValid());
        appState().ConnectionString = db.databaseName();
        QCOMPARE(modeOf(DataFolder::file(QStringLiteral("clcrm"))), mode_t(0700));
        QCOMPARE(modeOf(DataFolder::localDatabase()), mode_t(0600));
        QVERIFY(Db::run(db, {QStringLiteral("insert into company (HY_XM) values ('a')"), {}}));

        QVERIFY(DatabaseBackup::exitBackup());
        QVERIFY(DatabaseBackup::exitBackup());
        QCOMPARE(modeOf(DataFolder::file(QStringLiteral("bak"))), mode_t(0700));
        for (const QString &backup : BackupGenerations::all(DatabaseBackup::exitBackupPath()))
            QCOMPARE(modeOf(backup), mode_t(0600));
        QCOMPARE(modeOf(DataFolder::file(QStringLiteral("bak/.clcrm.db.notes"))), mode_t(0600));
        QVERIFY(DatabaseBackup::copyTo(db, DataFolder::file(QStringLiteral("copies/chosen.db"))));
        QCOMPARE(modeOf(DataFolder::file(QStringLiteral("copies"))), mode_t(0700));
        QCOMPARE(modeOf(DataFolder::file(QStringLiteral("copies/chosen.db"))), mode_t(0600));

        QVERIFY(MemberExport::write(db, ListQueries::allMembers(), MemberExport::defaultPath()));
        QCOMPARE(modeOf(MemberExport::defaultPath()), mode_t(0600));

        QTemporaryDir outside;
        const QString picture = outside.filePath(QStringLiteral("face.jpg"));
        FixtureFiles::write(picture, "jpeg");
        QVERIFY(QFile::setPermissions(picture, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
        const MemberFiles::Copy photo = MemberFiles::copyIn(picture, MemberFiles::Kind::Photo);
        QVERIFY2(photo.error.isEmpty(), qPrintable(photo.error));
        QCOMPARE(modeOf(MemberFiles::folder(MemberFiles::Kind::Photo)), mode_t(0700));
        QCOMPARE(modeOf(MemberFiles::storedPath(photo.storedName, MemberFiles::Kind::Photo)), mode_t(0600));
        QVERIFY(SmsFiles::account().isValid());
        QCOMPARE(modeOf(SmsFiles::accountPath()), mode_t(0600));

        // A workstation on a shared folder: what it writes there the other
        // counters' accounts can use.
        const QString share = outside.filePath(QStringLiteral("share"));
        QVERIFY(QDir().mkpath(share));
        QVERIFY(QFile::copy(db.databaseName(), share + QStringLiteral("/clcrm.db")));
        appState().ConnectionString = share + QStringLiteral("/clcrm.db");
        const MemberFiles::Copy shared = MemberFiles::copyIn(picture, MemberFiles::Kind::Photo);
        QVERIFY2(shared.error.isEmpty(), qPrintable(shared.error));
        QCOMPARE(MemberFiles::folder(MemberFiles::Kind::Photo), share + QStringLiteral("/Photo"));
        QCOMPARE(modeOf(share + QStringLiteral("/Photo")), sharedFolder);
        QCOMPARE(modeOf(MemberFiles::storedPath(shared.storedName, MemberFiles::Kind::Photo)), sharedFile);
        QVERIFY(SmsFiles::queue().isValid());
        QCOMPARE(SmsFiles::queuePath(), share + QStringLiteral("/SMS.db"));
        QCOMPARE(modeOf(SmsFiles::queuePath()), sharedFile);
        QCOMPARE(modeOf(SmsFiles::accountPath()), mode_t(0600));
    }
};

QTEST_GUILESS_MAIN(TestDataFiles)
#include "tst_datafiles.moc"
