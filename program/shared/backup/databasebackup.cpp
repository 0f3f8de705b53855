#include "databasebackup.h"

#include "backupgenerations.h"
#include "keepingrule.h"
#include "serverdump.h"
#include "unfinishedcopies.h"

#include "shared/data/aside/asidework.h"
#include "shared/data/state/appstate.h"
#include "shared/data/sessions/database.h"
#include "shared/data/files/datafolderaccess.h"
#include "shared/data/sessions/dialect.h"
#include "shared/data/files/filemodes.h"
#include "shared/data/files/folders.h"
#include "shared/data/schema/shopfile.h"
#include "shared/data/sessions/sqlitefunctions.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

namespace DatabaseBackup {
namespace {

QString cannotWrite()
{
    return QStringLiteral("无法写入备份文件");
}

// Why `target` could not be written: the disk is full, its folder may not
// be written by this account (said with the folder and the command that
// mends it), or what the system said.
Result notWritten(int error, const QString &target)
{
    const QString said = QString::fromLocal8Bit(std::strerror(error));
    if (error == ENOSPC || error == EDQUOT)
        return Result::failed(Reason::diskFull(), said);
    const Result failed = Result::failed(cannotWrite() + QLatin1Char(' ') + QDir::toNativeSeparators(target), said);
    if (error != EACCES && error != EPERM)
        return failed;
    return Result::failed(failed.error + QStringLiteral("。")
                          + DataFolderAccess::folderAdvice(QFileInfo(target).absolutePath()) + QStringLiteral("，再备份。"));
}

// Why SQLite could not make the copy.
Result copyFailed(int code, const QString &said)
{
    return Result::failed(code == SQLITE_FULL ? Reason::diskFull() : Reason::writeFailed(), said);
}

// A full disk said with the folder the backup was written into, as a folder
// this account may not write is.
Result namingFullDisk(Result made, const QString &target)
{
    if (!made.ok() && made.error.startsWith(Reason::diskFull())) {
        made.error += QStringLiteral("。备份写入的是文件夹 %1：请在它所在的磁盘上腾出空间，再备份。")
                          .arg(QDir::toNativeSeparators(QFileInfo(target).absolutePath()));
    }
    return made;
}

// A fresh empty file beside `target` that will take its place; one that a
// backup cut off left is removed by the next (see UnfinishedCopies).
struct PartFile
{
    explicit PartFile(const QString &target)
        : m_target(target)
        , m_path(UnfinishedCopies::make(target, &m_error))
    {
    }
    ~PartFile()
    {
        if (m_path.isEmpty())
            return;
        UnfinishedCopies::remove(m_path);
        UnfinishedCopies::forget(m_path);
    }
    PartFile(const PartFile &) = delete;
    PartFile &operator=(const PartFile &) = delete;

    bool made() const { return !m_path.isEmpty(); }
    QString path() const { return m_path; }
    Result whyNotMade() const { return notWritten(m_error, m_target); }
    // Renames the finished part onto the target, replacing it in one step.
    Result moveOnto(const QString &target)
    {
        if (std::rename(QFile::encodeName(m_path).constData(), QFile::encodeName(target).constData()) != 0)
            return notWritten(errno, target);
        UnfinishedCopies::forget(std::exchange(m_path, QString()));
        return Result::done();
    }

private:
    int m_error = 0;
    QString m_target;
    QString m_path;
};

// The folder `target` goes into, made where it is missing; refused when
// `target` itself is a folder.
Result prepareFolder(const QString &target)
{
    if (QFileInfo(target).isDir())
        return Result::failed(cannotWrite(), QStringLiteral("%1 是文件夹").arg(QDir::toNativeSeparators(target)));
    const QString folder = QFileInfo(target).absolutePath();
    if (!FileModes::makeFolder(folder))
        return Result::failed(Reason::noFolder(), QDir::toNativeSeparators(folder));
    return Result::done();
}

// Whether the backup replaced keeps its place as a generation (the exit
// backups) or is simply replaced (a copy to a chosen file).
enum class Replaced { Kept, Gone };

// The exit backups this run wrote, by their files (BackupGenerations::identity).
QSet<QString> &writtenThisRun()
{
    static QSet<QString> files;
    return files;
}

// A database made empty at this start never takes the place of backups
// made before it, nor pushes them out: an empty shop's copy would stand
// where the shop's last real one was.
Result freshOverOlder(const QString &source, const QString &target)
{
    if (!ShopFile::madeThisRun(source))
        return Result::done();
    for (const QString &backup : BackupGenerations::all(target)) {
        const QString file = BackupGenerations::identity(backup);
        if (file.isEmpty() || !writtenThisRun().contains(file)) {
            return Result::failed(QStringLiteral("数据库是本次启动时新建的，不会替换 %1 中以前的备份")
                                      .arg(QDir::toNativeSeparators(QFileInfo(target).absolutePath())));
        }
    }
    return Result::done();
}

// A shop that holds no member and no consumption (a fresh database, a
// server made anew) never takes the place of a backup that holds the shop,
// nor pushes one out: its backup is refused while one is there, and the
// refusal names the newest, which stays as it is.
Result emptyOverShop(const Db::Connection &db, const QString &target)
{
    if (BackupGenerations::holdsShop(db).value_or(true))
        return Result::done();
    const QString kept = BackupGenerations::newestHoldingShop(target);
    if (kept.isEmpty())
        return Result::done();
    return Result::failed(QStringLiteral("数据库中没有会员，也没有消费记录，这次没有备份，以免它替换或挤掉有数据的备份；"
                                         "有数据的最新备份 %1保留不变")
                              .arg(BackupGenerations::shown(kept)));
}

QString pathOf(const QString &file)
{
    const QFileInfo info(file);
    return info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
}

// The fixed name of the exit backups when a chosen file is one of them
// (bak/clcrm.db, or an earlier one under its time); empty otherwise.
QString exitBackupNamed(const QString &target, bool server)
{
    const QString fixed = server ? BackupGenerations::serverBackup() : BackupGenerations::localBackup();
    QStringList names = BackupGenerations::all(fixed);
    names << fixed;
    for (const QString &name : std::as_const(names)) {
        if (pathOf(name) == pathOf(target))
            return fixed;
    }
    return {};
}

// Puts a finished copy of a database holding `holds` in the place of
// `target`; what the generations kept is said into `kept`.
Result putInPlace(PartFile &part, const QString &target, Replaced replaced,
                  const std::optional<BackupGenerations::Holdings> &holds, QString *kept)
{
    if (replaced == Replaced::Kept) {
        if (Result r = BackupGenerations::keep(target); !r)
            return r;
    }
    if (Result r = part.moveOnto(target); !r)
        return r;
    if (replaced == Replaced::Kept) {
        if (const QString file = BackupGenerations::identity(target); !file.isEmpty())
            writtenThisRun().insert(file);
        const QString note = KeepingRule::prune(target, holds);
        if (kept)
            *kept = note;
    }
    return Result::done();
}

// A connection of its own to a database file; null, with the reason, when it
// cannot be opened.
sqlite3 *openFile(const QString &path, QString *why)
{
    sqlite3 *handle = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &handle, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        *why = QString::fromUtf8(handle ? sqlite3_errmsg(handle) : "out of memory");
        sqlite3_close(handle);
        return nullptr;
    }
    // As the program's own connections: another workstation writing holds the
    // file a moment, and the indexes of folded texts call the program's own
    // functions.
    sqlite3_busy_timeout(handle, 5000);
    SqliteFunctions::install(handle);
    return handle;
}

// What a backup the operator stopped says: nothing was written.
QString stoppedText()
{
    return QStringLiteral("数据库备份已停止：这次没有备份，以前的备份都没有改动。");
}

// Whether the operator stopped the copy: it ends as soon as it can.
using Stopped = std::function<bool()>;

// Pages the online backup copies at a time: a few milliseconds' work,
// between which a stop ends it.
constexpr int pagesAtATime = 1024;

// Runs `sql` on the connection `handle`; SQLite's code.
int execute(sqlite3 *handle, const char *sql)
{
    return sqlite3_exec(handle, sql, nullptr, nullptr, nullptr);
}

Result onlineBackup(sqlite3 *source, const QString &target, const Stopped &stopped)
{
    sqlite3 *copy = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(target).constData(), &copy,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        const QString why = QString::fromUtf8(copy ? sqlite3_errmsg(copy) : sqlite3_errstr(rc));
        sqlite3_close(copy);
        return copyFailed(rc, why);
    }
    sqlite3_backup *backup = sqlite3_backup_init(copy, "main", source, "main");
    if (!backup) {
        const QString why = QString::fromUtf8(sqlite3_errmsg(copy));
        const int code = sqlite3_errcode(copy);
        sqlite3_close(copy);
        return copyFailed(code, why);
    }
    // The file read as it stands until the copy is whole, as a copy in one
    // step reads it: another workstation's write waits for it rather than
    // start the copy anew at each slice. One writing holds the file a
    // moment; wait up to ten seconds.
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        rc = execute(source, "BEGIN");
        if (rc == SQLITE_OK)
            rc = execute(source, "SELECT count(*) FROM sqlite_master");
        if (rc == SQLITE_OK || (rc != SQLITE_BUSY && rc != SQLITE_LOCKED) || waited.elapsed() >= 10000 || stopped())
            break;
        execute(source, "ROLLBACK");
        sqlite3_sleep(100);
    }
    while (rc == SQLITE_OK && !stopped())
        rc = sqlite3_backup_step(backup, pagesAtATime);
    sqlite3_backup_finish(backup);
    execute(source, "ROLLBACK");
    const int done = rc == SQLITE_DONE ? sqlite3_errcode(copy) : rc;
    const QString why = QString::fromUtf8(sqlite3_errstr(done));
    sqlite3_close(copy);
    if (rc == SQLITE_OK)
        return Result::failed(stoppedText());
    if (done != SQLITE_OK)
        return copyFailed(done & 0xff, why);
    return Result::done();
}

// A compacted copy of the open database `source` in the empty file `target`.
Result vacuumInto(sqlite3 *source, const QString &target, const Stopped &stopped)
{
    // Asked as the statement runs: a stop ends it wherever it is.
    sqlite3_progress_handler(
        source, 1000, [](void *asked) { return (*static_cast<const Stopped *>(asked))() ? 1 : 0; },
        const_cast<Stopped *>(&stopped));
    sqlite3_stmt *vacuum = nullptr;
    const QByteArray into = target.toUtf8();
    int rc = sqlite3_prepare_v2(source, "VACUUM INTO ?", -1, &vacuum, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_bind_text(vacuum, 1, into.constData(), int(into.size()), SQLITE_TRANSIENT);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(vacuum);
    const Result r = rc == SQLITE_DONE ? Result::done()
                                       : copyFailed(sqlite3_errcode(source), QString::fromUtf8(sqlite3_errmsg(source)));
    sqlite3_finalize(vacuum);
    sqlite3_progress_handler(source, 0, nullptr, nullptr);
    return r;
}

// What the box says while a backup is made.
QString backingUp()
{
    return QStringLiteral("正在备份数据，请稍候…");
}

// Runs `copy` away from this thread (AsideWork), which waits for it as its
// waiter lets it; a stop ends it, and the part it wrote goes with its PartFile.
Result copyAside(std::function<Result(const Stopped &stopped)> copy)
{
    const std::optional<Result> made = AsideWork::run<Result>(
        Db::Connection(), [copy = std::move(copy)](AsideWork::Control &control) {
            return copy([&control] { return control.stopped(); });
        },
        backingUp());
    return made.value_or(Result::failed(stoppedText()));
}

// The database file `file` copied into `target` by `how` (the online backup
// or VACUUM INTO) on a connection and a thread of its own.
Result copyFile(const QString &file, const QString &target, Result (*how)(sqlite3 *, const QString &, const Stopped &))
{
    return copyAside([&file, &target, how](const Stopped &stopped) {
        QString why;
        sqlite3 *handle = openFile(file, &why);
        if (!handle)
            return Result::failed(Reason::noDatabase(), why);
        const Result r = how(handle, target, stopped);
        sqlite3_close(handle);
        return r;
    });
}

// A server's database written by pg_dump into a fresh part beside `target`,
// then renamed onto it.
Result dumpTo(const QString &address, const QString &target, Replaced replaced, const std::optional<BackupGenerations::Holdings> &holds, QString *kept)
{
    if (!ServerDump::available())
        return Result::failed(ServerDump::serverBackupsApply());
    if (Result r = prepareFolder(target); !r)
        return r;
    PartFile part(target);
    if (!part.made())
        return part.whyNotMade();
    const QString into = part.path();
    if (Result r = copyAside([&](const Stopped &stopped) { return ServerDump::dump(address, into, stopped); }); !r)
        return r;
    return putInPlace(part, target, replaced, holds, kept);
}

} // namespace

namespace {

Result copyOf(Db::Connection source, const QString &target, QString *kept)
{
    if (!source.isValid())
        return Result::failed(Reason::noDatabase());
    // A chosen file that is one of the exit backups follows their rules: the
    // newest is kept under its time, and an empty shop replaces none.
    const bool server = source.engine() == Dialect::Engine::Postgres;
    Replaced replaced = Replaced::Gone;
    if (const QString fixed = exitBackupNamed(target, server); !fixed.isEmpty()) {
        if (Result r = emptyOverShop(source, fixed); !r)
            return r;
        if (pathOf(target) == pathOf(fixed))
            replaced = Replaced::Kept;
    }
    const auto holds = replaced == Replaced::Kept ? BackupGenerations::holdings(source) : std::nullopt;
    if (server)
        return dumpTo(appState().ConnectionString, target, replaced, holds, kept);
    if (!source.isOpen() || source.engine() != Dialect::Engine::Sqlite)
        return Result::failed(Reason::noDatabase());
    const QFileInfo live(source.databaseName());
    const QFileInfo chosen(target);
    if (chosen.exists() && chosen.canonicalFilePath() == live.canonicalFilePath())
        return Result::failed(QStringLiteral("不能备份到正在使用的数据库文件"));
    if (Result r = prepareFolder(target); !r)
        return r;
    PartFile part(target);
    if (!part.made())
        return part.whyNotMade();
    const Result copied = copyFile(live.absoluteFilePath(), part.path(), onlineBackup);
    if (!copied)
        return copied;
    return putInPlace(part, target, replaced, holds, kept);
}

} // namespace

Result copyTo(Db::Connection source, const QString &target, QString *kept)
{
    UnfinishedCopies::removeLeft();
    return namingFullDisk(copyOf(source, target, kept), target);
}

QString withEnding(const QString &chosen, bool server)
{
    if (QFileInfo(chosen).fileName().contains(QLatin1Char('.')))
        return chosen;
    return chosen + (server ? QStringLiteral(".dump") : QStringLiteral(".db"));
}

QString chosenCopyFolder()
{
    const QString folder = QFileInfo(BackupGenerations::localBackup()).absolutePath();
    FileModes::makeFolder(folder);
    return folder;
}

QString exitBackupPath()
{
    return BackupGenerations::localBackup();
}

QString serverBackupPath()
{
    return BackupGenerations::serverBackup();
}

bool serverWithoutDump()
{
    return Db::inUseIsOnServer() && !ServerDump::available();
}

namespace {

Result makeExitBackup(QString *kept)
{
    // This machine's own file then holds little more than its settings; the
    // shop's data is on the server.
    if (Db::inUseIsOnServer()) {
        const QString address = appState().ConnectionString;
        BackupGenerations::removeLeftovers(serverBackupPath());
        if (Result r = freshOverOlder(address, serverBackupPath()); !r)
            return r;
        const Db::Connection server = Db::inUse();
        if (Result r = emptyOverShop(server, serverBackupPath()); !r)
            return r;
        return dumpTo(address, serverBackupPath(), Replaced::Kept, BackupGenerations::holdings(server), kept);
    }
    // The database in use: a workstation's is the shared file, whose copy
    // goes into this machine's own bak as well.
    QString error;
    Db::Connection db = Db::inUse(&error);
    if (!db.isValid())
        return Result::failed(Reason::noDatabase(), error);
    if (Result r = freshOverOlder(db.databaseName(), exitBackupPath()); !r)
        return r;
    if (Result r = emptyOverShop(db, exitBackupPath()); !r)
        return r;
    const QString target = exitBackupPath();
    BackupGenerations::removeLeftovers(target);
    if (Result r = prepareFolder(target); !r)
        return r;
    // VACUUM INTO takes an empty file; the part is made empty and unique.
    PartFile part(target);
    if (!part.made())
        return part.whyNotMade();
    const Result copied = copyFile(db.databaseName(), part.path(), vacuumInto);
    if (!copied)
        return copied;
    return putInPlace(part, target, Replaced::Kept, BackupGenerations::holdings(db), kept);
}

} // namespace

Result exitBackup(QString *kept)
{
    UnfinishedCopies::removeLeft();
    return namingFullDisk(makeExitBackup(kept),
                          Db::inUseIsOnServer() ? serverBackupPath() : exitBackupPath());
}

QString doneText(const QString &kept)
{
    const QString done = QStringLiteral("数据库备份成功完成!");
    return kept.isEmpty() ? done : done + QLatin1Char('\n') + kept;
}

QString failedText(const QString &why)
{
    return QStringLiteral("数据库备份失败：") + why;
}

namespace {

Said saidOf(const Result &made, const QString &kept)
{
    // Stopped by the operator: no failure.
    if (made.error == stoppedText())
        return {made.error, false};
    return made ? Said{doneText(kept), false} : Said{failedText(made.error), true};
}

} // namespace

std::optional<QString> notMadeHere()
{
    if (serverWithoutDump())
        return ServerDump::serverBackupsApply();
    return std::nullopt;
}

Said exitBackupSaid()
{
    if (const auto why = notMadeHere())
        return {*why, false};
    QString kept;
    const Result made = exitBackup(&kept);
    return saidOf(made, kept);
}

QString chosenCopyFilter()
{
    // A server's copy is pg_dump's, restored with pg_restore, not a database file.
    return Db::inUseIsOnServer() ? QStringLiteral("数据库备份(*.dump);;所有文件(*)")
                                 : QStringLiteral("数据库文件(*.db);;所有文件(*)");
}

QString chosenCopyTarget(const QString &chosen)
{
    return withEnding(chosen, Db::inUseIsOnServer());
}

Said copySaid(const QString &target)
{
    QString error;
    Db::Connection db = Db::inUse(&error);
    if (!db.isValid())
        return saidOf(Result::failed(Reason::noDatabase(), error), {});
    QString kept;
    const Result made = copyTo(db, target, &kept);
    return saidOf(made, kept);
}

QString unfinishedAtStart()
{
    QList<UnfinishedCopies::Left> left = UnfinishedCopies::removeLeft();
    // Those of the exit backups, whether noted or not.
    for (const QString &fixed : {exitBackupPath(), serverBackupPath()})
        left << UnfinishedCopies::removeParts(BackupGenerations::leftovers(fixed));
    if (left.isEmpty())
        return {};
    QDateTime last;
    QStringList removed, stayed;
    for (const UnfinishedCopies::Left &part : std::as_const(left)) {
        last = qMax(last, part.lastWritten);
        (part.removed ? removed : stayed) << QDir::toNativeSeparators(part.part);
    }
    QStringList lines{QStringLiteral("上一次备份没有完成（最后写入于 %1）：程序在备份时被中断了（强制结束或断电）。以前的备份都没有改动。")
                          .arg(last.toString(QStringLiteral("yyyy-MM-dd HH:mm")))};
    if (!removed.isEmpty())
        lines << QStringLiteral("没有写完的文件已删除：%1").arg(removed.join(QStringLiteral("、")));
    if (!stayed.isEmpty())
        lines << QStringLiteral("没有写完的文件无法删除，请手工删除：%1").arg(stayed.join(QStringLiteral("、")));
    return lines.join(QLatin1Char('\n'));
}

} // namespace DatabaseBackup
