#include "shared/data/schema/shoppreparation.h"

#include "shared/data/sessions/dbtrouble.h"
#include "shared/data/files/filemodes.h"

#include <QFile>
#include <QLockFile>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <memory>
#include <utime.h>

namespace ShopPreparation {

namespace {

std::atomic<Runner *> runnerInstalled{nullptr};
std::atomic<QThread *> runnerThread{nullptr};

// A lock file left by a program that died is taken over: on this machine at
// once, from another machine sharing the folder once it is this old; its
// holder keeps it younger.
constexpr int lockStaleMs = 60000;
constexpr int lockFreshenMs = 10000;

void runPreparing(const QString &where, const std::function<void(const Schema::Progress &)> &work)
{
    Runner *runner = runnerInstalled.load();
    if (runner && runnerThread.load() == QThread::currentThread())
        runner->run(where, work);
    else
        work({});
}

std::unique_ptr<QLockFile> preparingLock(const QString &path)
{
    auto lock = std::make_unique<QLockFile>(lockFileOf(path));
    lock->setStaleLockTime(lockStaleMs);
    return lock;
}

// The file's lock file while this program prepares it.
class HeldLock
{
public:
    explicit HeldLock(std::unique_ptr<QLockFile> lock)
        : m_lock(std::move(lock))
    {
        const QByteArray file = QFile::encodeName(m_lock->fileName());
        // QLockFile writes it under the umask; in the data folder it is the owner's alone.
        FileModes::settle(m_lock->fileName());
        // The runner's wait runs this thread's timers.
        QObject::connect(&m_freshen, &QTimer::timeout, &m_freshen, [file] { ::utime(file.constData(), nullptr); });
        m_freshen.start(lockFreshenMs);
    }

private:
    std::unique_ptr<QLockFile> m_lock;
    QTimer m_freshen;
};

// Takes the file's lock file: the lock, or null when another program holds
// it; a lock file that cannot be written at all holds nobody back.
std::unique_ptr<HeldLock> takeLock(const QString &path, bool *othersHold)
{
    std::unique_ptr<QLockFile> lock = preparingLock(path);
    *othersHold = false;
    if (lock->tryLock(0))
        return std::make_unique<HeldLock>(std::move(lock));
    *othersHold = lock->error() == QLockFile::LockFailedError;
    return nullptr;
}

} // namespace

void install(Runner *runner)
{
    runnerThread = runner ? QThread::currentThread() : nullptr;
    runnerInstalled = runner;
}

Runner *installedRunner()
{
    return runnerInstalled.load();
}

QString lockFileOf(const QString &path)
{
    return path + QStringLiteral("-prepare.lock");
}

void awaitOthers(const QString &path)
{
    if (!QFile::exists(lockFileOf(path)))
        return;
    bool othersHold = false;
    if (takeLock(path, &othersHold) || !othersHold)
        return;
    runPreparing(path, [&](const Schema::Progress &progress) {
        if (progress)
            progress({0, 0, true});
        std::unique_ptr<QLockFile> lock = preparingLock(path);
        while (!lock->tryLock(250)) {
            if (lock->error() != QLockFile::LockFailedError)
                return;
        }
    });
}

bool ensure(const Db::Connection &db, const QList<TableDef> &tables, QString *error)
{
    std::unique_ptr<HeldLock> held;
    for (;;) {
        // Nothing to build over rows (or no catalogue to tell): made here, as ever.
        const auto due = Schema::indexBuildsDue(db, tables);
        if (!due || *due == 0)
            return Schema::ensure(db, tables, error);
        if (db.engine() != Dialect::Engine::Sqlite)
            break;
        bool othersHold = false;
        held = takeLock(db.location(), &othersHold);
        if (held || !othersHold)
            break;
        // Another program builds them; once it is done, what is left is asked again.
        awaitOthers(db.location());
    }
    bool built = false;
    QString why;
    const Db::Opener opener = db.opener();
    runPreparing(db.location(), [&](const Schema::Progress &progress) {
        QSqlError openError;
        std::unique_ptr<Db::Session> session = opener ? opener(Db::Access::ReadWrite, &openError) : nullptr;
        if (!session) {
            why = DbTrouble::said(openError);
            return;
        }
        built = Schema::ensure(Db::Connection::aside(std::move(session)), tables, &why, progress);
    });
    held.reset();
    if (!built) {
        if (error)
            *error = why;
        return false;
    }
    return Schema::ensure(db, tables, error);
}

} // namespace ShopPreparation
