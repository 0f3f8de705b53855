#include "databasebackup.h"

#include "shared/data/appstate.h"
#include "shared/data/backupgenerations.h"
#include "shared/data/database.h"
#include "shared/data/dialect.h"
#include "shared/data/filemodes.h"
#include "shared/data/folders.h"
#include "shared/data/serverdump.h"
#include "shared/data/shopfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <sqlite3.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <tuple>
#include <thread>

namespace DatabaseBackup {
namespace {

// A fresh empty file beside `target` that will take its place.
struct PartFile
{
    explicit PartFile(const QString &target)
        : file(QFileInfo(target).absolutePath() + QLatin1Char('/') + QFileInfo(target).fileName()
               + QStringLiteral("-XXXXXX.part"))
    {
        file.setAutoRemove(true);
        if (file.open())
            file.close();
    }
    bool made() const { return !file.fileName().isEmpty() && QFileInfo::exists(file.fileName()); }
    QString path() const { return file.fileName(); }
    // Renames the finished part onto the target, replacing it in one step.
    Result moveOnto(const QString &target)
    {
        if (std::rename(QFile::encodeName(path()).constData(), QFile::encodeName(target).constData()) != 0)
            return Result::failed(Reason::writeFailed(), QString::fromLocal8Bit(std::strerror(errno)));
        file.setAutoRemove(false);
        return Result::done();
    }

    QTemporaryFile file;
};

Result prepareFolder(const QString &target)
{
    const QString folder = QFileInfo(target).absolutePath();
    if (!FileModes::makeFolder(folder))
        return Result::failed(Reason::noFolder(), QDir::toNativeSeparators(folder));
    return Result::done();
}

// Whether the backup replaced keeps its place as a generation (the exit
// backups) or is simply replaced (a copy to a chosen file).
enum class Replaced { Kept, Gone };

// A file as the system knows it, whatever name it has now: a generation
// keeps its file under its new name. Its size and time tell it from a later
// file that was given the number of a removed one.
using FileIdentity = std::tuple<quint64, quint64, qint64, qint64, qint64>;

std::optional<FileIdentity> identity(const QString &path)
{
    struct stat st{};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return FileIdentity{quint64(st.st_dev), quint64(st.st_ino), qint64(st.st_size), qint64(st.st_mtim.tv_sec),
                        qint64(st.st_mtim.tv_nsec)};
}

// The exit backups this run wrote.
std::set<FileIdentity> &writtenThisRun()
{
    static std::set<FileIdentity> files;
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
        const auto file = identity(backup);
        if (!file || !writtenThisRun().count(*file)) {
            return Result::failed(QStringLiteral("数据库是本次启动时新建的，不会替换 %1 中以前的备份")
                                      .arg(QDir::toNativeSeparators(QFileInfo(target).absolutePath())));
        }
    }
    return Result::done();
}

// Puts a finished copy in the place of `target`.
Result putInPlace(PartFile &part, const QString &target, Replaced replaced)
{
    if (replaced == Replaced::Kept) {
        if (Result r = BackupGenerations::keep(target); !r)
            return r;
    }
    if (Result r = part.moveOnto(target); !r)
        return r;
    if (replaced == Replaced::Kept) {
        if (const auto file = identity(target))
            writtenThisRun().insert(*file);
        BackupGenerations::prune(target);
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
    // As the program's own connections: another workstation writing holds the file a moment.
    sqlite3_busy_timeout(handle, 5000);
    return handle;
}

// Runs `work` on a thread of its own, calling `whileWorking` on this thread
// until it ends.
Result aside(const std::function<Result()> &work, const std::function<void()> &whileWorking)
{
    if (!whileWorking)
        return work();
    std::atomic<bool> done = false;
    Result result;
    std::thread worker([&] {
        result = work();
        done = true;
    });
    do {
        whileWorking();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (!done);
    worker.join();
    return result;
}

Result onlineBackup(sqlite3 *source, const QString &target)
{
    sqlite3 *copy = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(target).constData(), &copy,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        const QString why = QString::fromUtf8(copy ? sqlite3_errmsg(copy) : sqlite3_errstr(rc));
        sqlite3_close(copy);
        return Result::failed(Reason::writeFailed(), why);
    }
    sqlite3_backup *backup = sqlite3_backup_init(copy, "main", source, "main");
    if (!backup) {
        const QString why = QString::fromUtf8(sqlite3_errmsg(copy));
        sqlite3_close(copy);
        return Result::failed(Reason::writeFailed(), why);
    }
    // Another workstation writing holds the file a moment; wait up to ten seconds.
    for (int waited = 0;; waited += 100) {
        rc = sqlite3_backup_step(backup, -1);
        if ((rc != SQLITE_BUSY && rc != SQLITE_LOCKED) || waited >= 10000)
            break;
        sqlite3_sleep(100);
    }
    sqlite3_backup_finish(backup);
    const int done = rc == SQLITE_DONE ? sqlite3_errcode(copy) : rc;
    const QString why = QString::fromUtf8(sqlite3_errstr(done));
    sqlite3_close(copy);
    if (done != SQLITE_OK)
        return Result::failed(Reason::writeFailed(), why);
    return Result::done();
}

// A server's database written by pg_dump into a fresh part beside `target`,
// then renamed onto it.
Result dumpTo(const QString &address, const QString &target, const std::function<void()> &whileWorking,
              Replaced replaced)
{
    if (!ServerDump::available())
        return Result::failed(ServerDump::serverBackupsApply());
    if (QFileInfo(target).isDir())
        return Result::failed(Reason::writeFailed(), QStringLiteral("%1 是文件夹").arg(QDir::toNativeSeparators(target)));
    if (Result r = prepareFolder(target); !r)
        return r;
    PartFile part(target);
    if (!part.made())
        return Result::failed(Reason::writeFailed(), part.file.errorString());
    const QString into = part.path();
    if (Result r = aside([&] { return ServerDump::dump(address, into); }, whileWorking); !r)
        return r;
    return putInPlace(part, target, replaced);
}

} // namespace

Result copyTo(Db::Connection source, const QString &target, const std::function<void()> &whileWorking)
{
    if (source.isValid() && Dialect::of(source) == Dialect::Engine::Postgres)
        return dumpTo(appState().ConnectionString, target, whileWorking, Replaced::Gone);
    if (!source.isValid() || !source.isOpen() || source.engine() != Dialect::Engine::Sqlite)
        return Result::failed(Reason::noDatabase());
    const QFileInfo live(source.databaseName());
    const QFileInfo chosen(target);
    if (chosen.exists() && chosen.canonicalFilePath() == live.canonicalFilePath())
        return Result::failed(Reason::writeFailed(), QStringLiteral("不能备份到正在使用的数据库文件"));
    if (chosen.isDir())
        return Result::failed(Reason::writeFailed(), QStringLiteral("%1 是文件夹").arg(QDir::toNativeSeparators(target)));
    if (Result r = prepareFolder(target); !r)
        return r;
    PartFile part(target);
    if (!part.made())
        return Result::failed(Reason::writeFailed(), part.file.errorString());
    const QString file = live.absoluteFilePath();
    const Result copied = aside(
        [&] {
            QString why;
            sqlite3 *handle = openFile(file, &why);
            if (!handle)
                return Result::failed(Reason::noDatabase(), why);
            const Result r = onlineBackup(handle, part.path());
            sqlite3_close(handle);
            return r;
        },
        whileWorking);
    if (!copied)
        return copied;
    return putInPlace(part, target, Replaced::Gone);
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
    return Dialect::inUse() == Dialect::Engine::Postgres && !ServerDump::available();
}

Result exitBackup(const std::function<void()> &whileWorking)
{
    // This machine's own file then holds little more than its settings; the
    // shop's data is on the server.
    if (Dialect::inUse() == Dialect::Engine::Postgres) {
        const QString address = appState().ConnectionString;
        BackupGenerations::removeLeftovers(serverBackupPath());
        if (Result r = freshOverOlder(address, serverBackupPath()); !r)
            return r;
        return dumpTo(address, serverBackupPath(), whileWorking, Replaced::Kept);
    }
    // The database in use: a workstation's is the shared file, whose copy
    // goes into this machine's own bak as well.
    QString error;
    Db::Connection db = Db::inUse(&error);
    if (!db.isValid())
        return Result::failed(Reason::noDatabase(), error);
    if (Result r = freshOverOlder(db.databaseName(), exitBackupPath()); !r)
        return r;
    const QString target = exitBackupPath();
    if (Result r = prepareFolder(target); !r)
        return r;
    BackupGenerations::removeLeftovers(target);
    if (QFileInfo(target).isDir())
        return Result::failed(Reason::writeFailed(), QStringLiteral("%1 是文件夹").arg(QDir::toNativeSeparators(target)));
    // VACUUM INTO takes an empty file; the part is made empty and unique.
    PartFile part(target);
    if (!part.made())
        return Result::failed(Reason::writeFailed(), part.file.errorString());
    const QString file = db.databaseName();
    const Result copied = aside(
        [&] {
            QString why;
            sqlite3 *handle = openFile(file, &why);
            if (!handle)
                return Result::failed(Reason::noDatabase(), why);
            sqlite3_stmt *vacuum = nullptr;
            const QByteArray into = part.path().toUtf8();
            int rc = sqlite3_prepare_v2(handle, "VACUUM INTO ?", -1, &vacuum, nullptr);
            if (rc == SQLITE_OK)
                rc = sqlite3_bind_text(vacuum, 1, into.constData(), int(into.size()), SQLITE_TRANSIENT);
            if (rc == SQLITE_OK)
                rc = sqlite3_step(vacuum);
            const Result r = rc == SQLITE_DONE
                                 ? Result::done()
                                 : Result::failed(Reason::writeFailed(), QString::fromUtf8(sqlite3_errmsg(handle)));
            sqlite3_finalize(vacuum);
            sqlite3_close(handle);
            return r;
        },
        whileWorking);
    if (!copied)
        return copied;
    return putInPlace(part, target, Replaced::Kept);
}

} // namespace DatabaseBackup
