#pragma once

#include "shared/data/sessions/connection.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QObject;

// Work of a window that grows with the shop (a report, an analysis, a
// printout, an export, an import), done away from the window's thread so
// that the window goes on painting and answering. It reads or writes on
// sessions of its own with the database (Control::open()). Stopped, it ends
// at once with its statement (sqlite3_interrupt on a file, a cancel request
// on a server), every statement after that fails at once, and what it gives
// is never handed over. On a server its statements may wait for as long as
// the server works on them: past the usual limit the server is asked, on a
// connection of its own, whether it still does, so that a dead path or a
// server that does not answer is told within the limit all the same.
class AsideWork
{
public:
    struct State; // shared by the work and its owner

    // What the work sees while it runs.
    class Control
    {
    public:
        explicit Control(std::shared_ptr<State> state);
        // Whether it was stopped: it ends as soon as it can.
        bool stopped() const;
        // How far it got, for the window: `done` of `total` (0: not known).
        void progress(qint64 done, qint64 total = 0);
        // A session of its own with the database the work was started on:
        // its statements end when the work is stopped. Invalid, with why in
        // `why` (a lost connection or a file that cannot be opened, and what
        // was said), when it cannot be opened; without a database, `why`
        // keeps what it holds ("数据库无法打开" when nothing). Read-only where the engine allows it,
        // unless asked; one that writes can ask on a session again what
        // became of a commit whose answer was lost (see Db::UnsureCommits).
        // `error`, when given, takes what the database said.
        Db::Connection open(Db::Access access, QString *why, QSqlError *error = nullptr) const;

    private:
        std::shared_ptr<State> m_state;
    };

    // How a stop ends the work: at once, its statement interrupted and what
    // it gives dropped; or by asking it (Control::stopped()), for work that
    // writes: it ends where it can, its transaction whole or not at all, and
    // what it gives is handed over all the same.
    enum class Stopping { Interrupts, Asks };

    // Starts `work` on a thread of its own, with sessions of its own on the
    // database of `db` (which may be invalid: the work opens nothing then).
    // `done` runs on the thread of `receiver` with what it gave, unless it
    // was stopped (and the stop interrupts); never after `receiver` is gone.
    template<typename T>
    static std::shared_ptr<AsideWork> start(const Db::Connection &db, std::function<T(Control &)> work,
                                            QObject *receiver, std::function<void(T)> done,
                                            Stopping stopping = Stopping::Interrupts)
    {
        auto given = std::make_shared<std::optional<T>>();
        return begin(
            db, [work = std::move(work), given](Control &control) { given->emplace(work(control)); }, receiver,
            [given, done = std::move(done)] {
                if (*given)
                    done(std::move(**given));
            },
            stopping);
    }

    ~AsideWork();
    AsideWork(const AsideWork &) = delete;
    AsideWork &operator=(const AsideWork &) = delete;

    // Stops it now: its statement ends, `done` does not run. The program's
    // end stops every work under way.
    void stop();
    static void stop(State &state);
    bool isStopped() const;
    // Whether the work's thread is done with it (stopped or not).
    bool hasEnded() const;
    // Waits until it has ended.
    void waitForEnd() const;
    // How far it got, as the work said.
    qint64 done() const;
    qint64 total() const;

private:
    explicit AsideWork(std::shared_ptr<State> state);
    static std::shared_ptr<AsideWork> begin(const Db::Connection &db, std::function<void(Control &)> work,
                                            QObject *receiver, std::function<void()> finished, Stopping stopping);
    std::shared_ptr<State> m_state;
};
