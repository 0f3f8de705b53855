#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

// Work that grows with the shop (a copy of the database, a dump read) done on
// a thread of its own, so that the windows keep painting meanwhile.
namespace Aside {

// Runs `work` on a thread of its own, calling `whileWorking` on this thread
// now and then until it ends; without `whileWorking`, runs it here.
template <typename Work>
auto run(Work work, const std::function<void()> &whileWorking) -> decltype(work())
{
    if (!whileWorking)
        return work();
    std::atomic<bool> done = false;
    decltype(work()) result{};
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

} // namespace Aside
