#pragma once

#include "shared/data/sessions/connection.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QObject;

// Work that grows with the shop or waits on the outside (a report, an
// analysis, a printout, an export, an import, a backup, the list of backups,
// the shop copied onto a server, the follow-up of saves in doubt, the first
// start's index builds, the login's password check), done away from the window's thread so that the
// window goes on painting and answering: the one road for all of it. It
// reads or writes on sessions of its own with the database
// (Control::open()). Stopped, it ends at once with its statement
// (sqlite3_interrupt on a file, a cancel request on a server; one that was
// about to begin as well), every statement after that fails at once, and
// what it gives is never handed over. On a server its statements may wait for as long as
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

    // How a thread waits for a work it cannot go on without (a backup at the
    // program's end, the backups a window lists as it opens). Without one
    // installed it simply waits; the window thread's keeps the windows
    // painting, holds the operator's input and offers to stop the work.
    class Waiter
    {
    public:
        virtual ~Waiter() = default;
        // Returns once `work` has ended; `saying` is what it shows meanwhile.
        virtual void wait(AsideWork &work, const QString &saying) = 0;
    };
    // Installs `waiter` for the calling thread (null: none); the caller keeps it.
    static void installWaiter(Waiter *waiter);

    // Runs `work` as start() does and returns what it gave once it has ended,
    // this thread waiting meanwhile through the waiter installed for it.
    // Nothing when it was stopped (and the stop interrupts).
    template<typename T>
    static std::optional<T> run(const Db::Connection &db, std::function<T(Control &)> work, const QString &saying,
                                Stopping stopping = Stopping::Interrupts)
    {
        auto given = std::make_shared<std::optional<T>>();
        const std::shared_ptr<AsideWork> aside = begin(
            db, [work = std::move(work), given](Control &control) { given->emplace(work(control)); }, nullptr, {},
            stopping);
        aside->waitHere(saying);
        if (aside->cutShort())
            return std::nullopt;
        return std::move(*given);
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
    // `then` runs on the thread of `receiver` once the work's thread is done
    // with it, stopped or not (soon when it is already); never after
    // `receiver` is gone.
    void whenEnded(QObject *receiver, std::function<void()> then);
    // How far it got, as the work said.
    qint64 done() const;
    qint64 total() const;

    // Waits up to `ms` for every work's thread to be done; true when none is
    // left (the program's end lets a work that was stopped end first).
    static bool waitForAll(int ms);

private:
    explicit AsideWork(std::shared_ptr<State> state);
    static std::shared_ptr<AsideWork> begin(const Db::Connection &db, std::function<void(Control &)> work,
                                            QObject *receiver, std::function<void()> finished, Stopping stopping);
    // Waits for its end through this thread's waiter.
    void waitHere(const QString &saying);
    // Stopped, and the stop interrupts: what it gives is not handed over.
    bool cutShort() const;
    std::shared_ptr<State> m_state;
};
