#pragma once

#include "shared/data/aside/asidework.h"
#include "shared/data/sessions/connection.h"
#include "shared/data/aside/listquery.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QObject;

// Reads the keys of a list on a session of its own away from the window
// thread, so that a list can show its first page before the rest of it is
// known: of a list ordered by its key, those after the keys shown, which it
// hands back after them; of a list sorted by a value, every key. Either way
// the outcome is the whole list from its first, which the window takes as it
// is: millions of keys are never copied on the window's thread. On a file it reads a chunk
// of keys at a time, each by a statement of its own: another workstation's
// write waits for one chunk at most, never for the whole list. On a server,
// where a reader holds no writer back, one statement reads them all, fetched
// a chunk at a time from a cursor. A read that is cancelled
// ends at once, its statement interrupted: closing a list or the program
// never waits for a server that does not answer. It is work away from the
// window's thread like any other (AsideWork).
class BackgroundKeys
{
public:
    struct Outcome
    {
        bool ok = false;
        std::vector<qint64> keys; // every key of the list from its first, in its order
        QString error;            // why not, as the database said
        bool lost = false;        // the connection went away
    };

    // Starts the read after `known`, the list's first keys as shown (never
    // none). `finished` runs on the thread of `receiver` when the read has
    // ended, unless it was cancelled; never after `receiver` is gone.
    static std::shared_ptr<BackgroundKeys> start(const Db::Connection &db, const ListQuery &query,
                                                 std::vector<qint64> known, QObject *receiver,
                                                 std::function<void()> finished);

    // The same read, done at once on `db`; with none `known`, every key from
    // the list's first.
    static Outcome readNow(const Db::Connection &db, const ListQuery &query, const std::vector<qint64> &known);

    // Stops the read now; `finished` does not run.
    void cancel();
    // The outcome once the read has ended, handed over once; with `wait`,
    // first waits for the read to end.
    std::optional<Outcome> take(bool wait);

    ~BackgroundKeys();

    struct State; // shared by the read and its owner

private:
    BackgroundKeys(std::shared_ptr<AsideWork> work, std::shared_ptr<State> state);
    std::shared_ptr<AsideWork> m_work;
    std::shared_ptr<State> m_state;
};
