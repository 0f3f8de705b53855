#include "backgroundkeys.h"

#include "dbtrouble.h"
#include "rowreader.h"

#include <QMetaObject>
#include <QObject>
#include <QSqlError>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <limits>
#include <mutex>

struct BackgroundKeys::State
{
    std::atomic<bool> cancelled{false};
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    bool taken = false;
    Outcome outcome;
    Db::Connection reading; // while the read runs: interrupted by cancel()
};

namespace {

// Keys a statement reads: some milliseconds on the largest list.
constexpr int chunk = 8192;

bool isLost(const Db::Connection &db)
{
    return db.engine() == Dialect::Engine::Postgres && !db.isOpen();
}

// On a server every key in one pass, through a cursor fetched in chunks: a
// reader holds no writer back there, while a statement a chunk would start
// its plan (parallel workers and all) anew each time.
BackgroundKeys::Outcome readByCursor(const Db::Connection &db, const BoundSql &keys, const std::atomic<bool> &cancelled)
{
    BackgroundKeys::Outcome out;
    const auto failed = [&](const QSqlError &error) {
        out.error = DbTrouble::said(error);
        out.lost = isLost(db);
        return out;
    };
    Db::Transaction reading(db);
    if (!reading.isActive())
        return failed(db.lastError());
    // Every row is read: planned for all of them, not for the first few.
    for (const BoundSql &sql : {BoundSql{QStringLiteral("set local cursor_tuple_fraction = 1"), {}},
                                BoundSql{QStringLiteral("declare clhy_keys no scroll cursor for "), {}} + keys}) {
        if (const Db::Outcome done = Db::execute(db, sql); !done.ok())
            return failed(done.error);
    }
    const BoundSql next{QStringLiteral("fetch %1 from clhy_keys").arg(8 * chunk), {}};
    while (!cancelled) {
        QString why;
        const auto keys = RowReader::keys(db, next, &why);
        if (!keys) {
            out.error = why;
            out.lost = isLost(db);
            break;
        }
        out.keys.insert(out.keys.end(), keys->begin(), keys->end());
        if (keys->size() < size_t(8 * chunk)) {
            out.ok = true;
            break;
        }
    }
    return out;
}

// On a file a reader holds writers back while its statement runs: the keys
// a chunk at a time along the list's key.
BackgroundKeys::Outcome readInChunks(const Db::Connection &db, const ListQuery &query, qint64 after,
                                     const std::atomic<bool> &cancelled)
{
    BackgroundKeys::Outcome out;
    std::optional<qint64> last = after;
    while (!cancelled) {
        QString why;
        const auto keys = RowReader::keys(db, query.keysAfter(last, chunk), &why);
        if (!keys) {
            out.error = why;
            break;
        }
        out.keys.insert(out.keys.end(), keys->begin(), keys->end());
        if (keys->size() < size_t(chunk)) {
            out.ok = true;
            break;
        }
        last = keys->back();
    }
    return out;
}

// Keys read in any order, put in the list's (by key); the read done.
void inListOrder(const ListQuery &query, BackgroundKeys::Outcome &out)
{
    if (query.descending())
        std::sort(out.keys.begin(), out.keys.end(), std::greater<qint64>());
    else
        std::sort(out.keys.begin(), out.keys.end());
    out.ok = true;
}

// Every key one statement gives, as it gives them.
BackgroundKeys::Outcome readOnce(const Db::Connection &db, const BoundSql &sql)
{
    BackgroundKeys::Outcome out;
    auto keys = RowReader::keys(db, sql, &out.error);
    if (!keys)
        return out;
    out.keys = std::move(*keys);
    out.ok = true;
    return out;
}

// A list that is a join alone, on a file: its keys range by range of the
// joined table's key, each range through the index of the column that holds
// it, so that the joined rows are looked up in their own order rather than
// once a row all over their table; then put in the list's order.
BackgroundKeys::Outcome readByRanges(const Db::Connection &db, const ListQuery &query, qint64 after,
                                     const std::atomic<bool> &cancelled)
{
    // Joined keys a statement covers: some milliseconds' work.
    constexpr qint64 width = 4096;
    BackgroundKeys::Outcome out;
    QString why;
    const auto lowest = RowReader::keys(db, query.rangeEnd(after, false), &why);
    const auto highest = lowest ? RowReader::keys(db, query.rangeEnd(after, true), &why) : std::nullopt;
    if (!highest) {
        out.error = why;
        return out;
    }
    if (lowest->empty() || highest->empty()) {
        out.ok = true;
        return out;
    }
    if (lowest->front() == std::numeric_limits<qint64>::min()) // no range starts below it
        return readInChunks(db, query, after, cancelled);
    const qint64 last = highest->front();
    for (qint64 low = lowest->front() - 1; low < last;) {
        if (cancelled)
            return out;
        const qint64 high = last - low > width ? low + width : last;
        const auto keys = RowReader::keys(db, query.keysInRange(after, low, high), &why);
        if (!keys) {
            out.error = why;
            return out;
        }
        out.keys.insert(out.keys.end(), keys->begin(), keys->end());
        low = high;
    }
    inListOrder(query, out);
    return out;
}

// A list sorted by a value, on a file: every key from its first, in one
// statement along the value's index. A read a chunk at a time would start
// each chunk's walk (or, without an index, its sort) anew; another
// workstation's write waits for this one read, as it would for the list
// read whole.
BackgroundKeys::Outcome readByValues(const Db::Connection &db, const ListQuery &query)
{
    return readOnce(db, query.keysSql());
}

// A list whose condition finds few rows through an index of its own, on a
// file: its keys at once, through that index rather than along the list's
// key, then put in the list's order.
BackgroundKeys::Outcome readFew(const Db::Connection &db, const ListQuery &query)
{
    BackgroundKeys::Outcome out = readOnce(db, query.keysInAnyOrder());
    if (out.ok)
        inListOrder(query, out);
    return out;
}

// Every key of the list from its first.
BackgroundKeys::Outcome readKeys(const Db::Connection &db, const ListQuery &query, const std::vector<qint64> &known,
                                 const std::atomic<bool> &cancelled)
{
    const bool server = db.engine() == Dialect::Engine::Postgres;
    // A list sorted by a value: every key, from its first.
    if (query.orderedByValue())
        return server ? readByCursor(db, query.keysSql(), cancelled) : readByValues(db, query);
    if (!server && query.fewRows)
        return readFew(db, query);
    const qint64 after = known.back();
    BackgroundKeys::Outcome out = server                       ? readByCursor(db, query.keysAfter(after, std::nullopt), cancelled)
                                  : !query.rangeKey.isEmpty() ? readByRanges(db, query, after, cancelled)
                                                              : readInChunks(db, query, after, cancelled);
    // Here rather than on the window's thread.
    out.keys.insert(out.keys.begin(), known.begin(), known.end());
    return out;
}

// The read on a session of its own, opened and closed by this thread.
BackgroundKeys::Outcome readAside(const Db::Opener &opener, Dialect::Engine engine, const ListQuery &query,
                                  const std::vector<qint64> &known, BackgroundKeys::State &state)
{
    BackgroundKeys::Outcome out;
    if (state.cancelled || !opener) // another list was set before this read began
        return out;
    QSqlError error;
    // Only reads: a file that is gone is never made anew.
    std::unique_ptr<Db::Session> session = opener(Db::Access::ReadOnly, &error);
    if (!session) {
        out.error = DbTrouble::said(error);
        out.lost = engine == Dialect::Engine::Postgres;
        return out;
    }
    const Db::Connection db = Db::Connection::aside(std::move(session));
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        if (state.cancelled)
            return out;
        state.reading = db;
    }
    out = readKeys(db, query, known, state.cancelled);
    std::lock_guard<std::mutex> lock(state.mutex);
    state.reading = {};
    return out;
}

} // namespace

BackgroundKeys::BackgroundKeys(std::shared_ptr<State> state)
    : m_state(std::move(state))
{
}

BackgroundKeys::~BackgroundKeys()
{
    cancel();
}

std::shared_ptr<BackgroundKeys> BackgroundKeys::start(const Db::Connection &db, const ListQuery &query,
                                                      std::vector<qint64> known, QObject *receiver,
                                                      std::function<void()> finished)
{
    auto state = std::make_shared<State>();
    const Db::Opener opener = db.opener();
    const Dialect::Engine engine = db.engine();
    QThreadPool::globalInstance()->start([state, opener, engine, query, known = std::move(known), receiver, finished] {
        Outcome outcome = readAside(opener, engine, query, known, *state);
        std::lock_guard<std::mutex> lock(state->mutex);
        state->outcome = std::move(outcome);
        state->done = true;
        state->ended.notify_all();
        // Under the lock: once cancel() has returned, nothing more is posted
        // to the receiver, which may be gone then.
        if (!state->cancelled) {
            QMetaObject::invokeMethod(
                receiver,
                [state, finished] {
                    if (!state->cancelled)
                        finished();
                },
                Qt::QueuedConnection);
        }
    });
    return std::shared_ptr<BackgroundKeys>(new BackgroundKeys(state));
}

BackgroundKeys::Outcome BackgroundKeys::readNow(const Db::Connection &db, const ListQuery &query,
                                                const std::vector<qint64> &known)
{
    const std::atomic<bool> never{false};
    return readKeys(db, query, known, never);
}

void BackgroundKeys::cancel()
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    if (m_state->cancelled)
        return;
    m_state->cancelled = true;
    m_state->reading.interrupt();
}

std::optional<BackgroundKeys::Outcome> BackgroundKeys::take(bool wait)
{
    std::unique_lock<std::mutex> lock(m_state->mutex);
    if (wait)
        m_state->ended.wait(lock, [this] { return m_state->done; });
    if (!m_state->done || m_state->taken)
        return std::nullopt;
    m_state->taken = true;
    return std::move(m_state->outcome);
}
