#include "singleinstance.h"

#include "shared/database.h"
#include "shared/programfolder.h"

#include <cstdlib>

namespace SingleInstance {
namespace {
std::function<void()> &endHandler()
{
    static std::function<void()> end;
    return end;
}
} // namespace

std::unique_ptr<QLockFile> claim()
{
    auto lock = std::make_unique<QLockFile>(ProgramFolder::file(QStringLiteral("Cl_HY.lock")));
    // Only a dead owner makes a lock stale, however long the first copy runs.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0))
        return nullptr;
    return lock;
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
