#pragma once

#include <QObject>

#include <functional>

// How a statement on a server waits for the answer. By default the thread
// waits in poll(); a program with windows installs a wait for its window
// thread that keeps the windows painting meanwhile. What its event loop runs
// during such a wait and needs the database (a timer, the caller-ID line, a
// list's next rows) takes its turn afterwards (afterWaits()): it never
// enters a statement that is in flight.
namespace Db::ServerWait {

class Wait
{
public:
    virtual ~Wait() = default;
    // Returns once `socket` is ready to be read (or written, when `write`)
    // or failed: true; false when `ms` passed first (no limit when < 0).
    virtual bool until(int socket, bool write, int ms) = 0;
};

// Installs `wait` for the statements of the calling thread (null: poll()
// again); the caller keeps it.
void install(Wait *wait);
// Waits for `socket` through the wait installed for this thread, else in poll().
bool until(int socket, bool write, int ms = -1);
// Whether this thread waits for a server's answer now.
bool waiting();
// Runs `work` now when this thread waits for no server, else once the wait
// is over; not when `context` is gone by then.
void afterWaits(QObject *context, std::function<void()> work);

// While one lives on this thread, its statements are long by nature: an
// index built over a shop's rows, which a server works on for minutes in a
// large shop without a word (the first start after an update, a shop copied
// onto a server). Their answer is awaited for longer than the usual limit
// (ServerSession::answerLimitMs).
class LongStatements
{
public:
    LongStatements();
    ~LongStatements();
    LongStatements(const LongStatements &) = delete;
    LongStatements &operator=(const LongStatements &) = delete;
};
// Whether the calling thread runs long statements now.
bool longStatements();

// While one lives on this thread, its statements belong to work that the
// operator can stop (a report run away from the window, AsideWork): past the
// usual limit their answer is awaited for as long as the server is found
// working on them, asked on a connection of its own; a dead path, or a
// server that answers that connection neither, is told within the limit.
class Stoppable
{
public:
    Stoppable();
    ~Stoppable();
    Stoppable(const Stoppable &) = delete;
    Stoppable &operator=(const Stoppable &) = delete;
};
// Whether the calling thread runs statements that can be stopped now.
bool stoppable();

} // namespace Db::ServerWait
