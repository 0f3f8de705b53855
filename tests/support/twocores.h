#pragma once

#include <QDir>

#include <sched.h>

// The program as a shop's counter runs it: every thread of this process on
// two cores (the first two it may use), as `taskset -c 0,1` starts it.
// Threads started later keep to them as well. False when it cannot be done.
namespace TwoCores {

inline bool pin()
{
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return false;
    cpu_set_t two;
    CPU_ZERO(&two);
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < 2; ++cpu) {
        if (CPU_ISSET(cpu, &allowed)) {
            CPU_SET(cpu, &two);
            ++taken;
        }
    }
    bool pinned = true;
    for (const QString &thread : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        pinned = sched_setaffinity(thread.toInt(), sizeof two, &two) == 0 && pinned;
    return pinned;
}

} // namespace TwoCores
