#include "singleinstance.h"

#include "shared/data/sessions/database.h"
#include "shared/data/files/filemodes.h"
#include "shared/data/files/folders.h"

#include <QDir>

#include <cstdlib>

namespace SingleInstance {
namespace {
std::function<void()> &endHandler()
{
    static std::function<void()> end;
    return end;
}
} // namespace

Claim claim()
{
    FileModes::makeFolder(DataFolder::path());
    const QString path = DataFolder::file(QStringLiteral("Cl_HY.lock"));
    auto lock = std::make_unique<QLockFile>(path);
    // Only a dead owner makes a lock stale, however long the first copy runs.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
        // QLockFile writes it under the umask; the data folder's files are the owner's alone.
        FileModes::settle(path);
        return {std::move(lock), false};
    }
    return {nullptr, lock->error() == QLockFile::LockFailedError};
}

void endProgram()
{
    if (endHandler()) {
        endHandler()();
        return;
    }
    Db::closeAll();
    std::exit(0);
}

void setEndProgram(std::function<void()> end)
{
    endHandler() = std::move(end);
}

} // namespace SingleInstance
