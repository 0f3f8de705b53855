/*
 * Routes each wait for a server's socket either through the Wait installed for one thread or
 * through poll(), and counts nested waits per thread. Work handed to afterWaits() during a wait is
 * queued, then posted to the event loop once the outermost wait returns. The installed wait serves
 * only the thread that installed it; every other thread polls. LongStatements and Stoppable
 * objects raise per-thread counters for as long as they live, which longStatements() and
 * stoppable() read.
 */
#include "shared/data/sessions/serverwait.h"

#include <QDeadlineTimer>
#include <QList>
#include <QPointer>
#include <QThread>

#include <poll.h>

#include <atomic>
#include <cerrno>

namespace Db::ServerWait {

namespace {

std::atomic<Wait *> installed{nullptr};
std::atomic<QThread *> installedFor{nullptr};

struct Deferred
{
    QPointer<QObject> context;
    std::function<void()> work;
};

thread_local int depth = 0;
thread_local int longDepth = 0;
thread_local int stoppableDepth = 0;
thread_local QList<Deferred> deferred;

bool polled(int socket, bool write, int ms)
{
    // One deadline for the whole call, so retries after a signal do not restart the limit; a
    // negative ms waits without limit.
    const QDeadlineTimer deadline(ms < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(ms));
    for (;;) {
        pollfd p{socket, short(write ? POLLOUT : POLLIN), 0};
        const int r = ::poll(&p, 1, deadline.isForever() ? -1 : int(deadline.remainingTime()));
        if (r >= 0)
            return r > 0;
        if (errno != EINTR)
            return true; // the socket's own failure shows when it is read
    }
}

} // namespace

void install(Wait *wait)
{
    installedFor = wait ? QThread::currentThread() : nullptr;
    installed = wait;
}

bool until(int socket, bool write, int ms)
{
    Wait *wait = installed.load();
    ++depth;
    // The installed wait is used only on the thread recorded by install(); other threads poll even
    // while a wait is installed.
    const bool ready = wait && installedFor.load() == QThread::currentThread() ? wait->until(socket, write, ms)
                                                                                : polled(socket, write, ms);
    // Only the outermost wait empties the queue; work deferred by a nested wait waits for it.
    if (--depth == 0 && !deferred.isEmpty()) {
        // Each in its turn, from the event loop: the statement that waited
        // goes on first.
        const QList<Deferred> due = std::exchange(deferred, {});
        for (const Deferred &d : due) {
            // A context destroyed meanwhile drops its work; the queued call goes through
            // afterWaits() again, so it defers once more if another wait has begun by then.
            if (d.context)
                QMetaObject::invokeMethod(d.context, [context = d.context, work = d.work] { afterWaits(context, work); },
                                          Qt::QueuedConnection);
        }
    }
    return ready;
}

bool waiting()
{
    return depth > 0;
}

void afterWaits(QObject *context, std::function<void()> work)
{
    if (!context)
        return;
    if (depth == 0)
        work();
    else
        deferred.append({context, std::move(work)});
}

LongStatements::LongStatements()
{
    ++longDepth;
}

LongStatements::~LongStatements()
{
    --longDepth;
}

bool longStatements()
{
    return longDepth > 0;
}

Stoppable::Stoppable()
{
    ++stoppableDepth;
}

Stoppable::~Stoppable()
{
    --stoppableDepth;
}

bool stoppable()
{
    return stoppableDepth > 0;
}

} // namespace Db::ServerWait
