#include "shared/data/aside/backgroundkeys.h"

#include "shared/data/sessions/dbtrouble.h"
#include "shared/data/sessions/rowreader.h"

#include <QSqlError>

#include <algorithm>
#include <functional>
#include <limits>
#include <mutex>

struct BackgroundKeys::State
{
    std::mutex mutex;
    std::optional<Outcome> outcome; // once the read has ended
    bool taken = false;
};

namespace {

// Whether the read was let go: it ends then.
using Stopped = std::function<bool()>;

// Keys a statement reads: some milliseconds on the largest list.
constexpr int chunk = 8192;

bool isLost(const Db::Connection &db)
{
    return db.engine() == Dialect::Engine::Postgres && !db.isOpen();
}

// On a server every key in one pass, through a cursor fetched in chunks: a
// reader holds no writer back there, while a statement a chunk would start
// its plan (parallel workers and all) anew each time.
BackgroundKeys::Outcome readByCursor(const Db::Connection &db, const BoundSql &keys, const Stopped &stopped)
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
    while (!stopped()) {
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
BackgroundKeys::Outcome readInChunks(const Db::Connection &db, const ListQuery &query, std::optional<qint64> after,
                                     const Stopped &stopped)
{
    BackgroundKeys::Outcome out;
    std::optional<qint64> last = after;
    while (!stopped()) {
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
                                     const Stopped &stopped)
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
        return readInChunks(db, query, after, stopped);
    const qint64 last = highest->front();
    for (qint64 low = lowest->front() - 1; low < last;) {
        if (stopped())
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
                                 const Stopped &stopped)
{
    const bool server = db.engine() == Dialect::Engine::Postgres;
    // A list sorted by a value: every key, from its first.
    if (query.orderedByValue())
        return server ? readByCursor(db, query.keysSql(), stopped) : readByValues(db, query);
    if (!server && query.fewRows)
        return readFew(db, query);
    // None known: from the list's first.
    const std::optional<qint64> after = known.empty() ? std::nullopt : std::optional(known.back());
    BackgroundKeys::Outcome out = server                                ? readByCursor(db, query.keysAfter(after, std::nullopt), stopped)
                                  : !query.rangeKey.isEmpty() && after ? readByRanges(db, query, *after, stopped)
                                                                       : readInChunks(db, query, after, stopped);
    // Here rather than on the window's thread.
    out.keys.insert(out.keys.begin(), known.begin(), known.end());
    return out;
}

} // namespace

BackgroundKeys::BackgroundKeys(std::shared_ptr<AsideWork> work, std::shared_ptr<State> state)
    : m_work(std::move(work))
    , m_state(std::move(state))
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
    const bool server = db.engine() == Dialect::Engine::Postgres;
    // On a session of its own, opened and closed by the read's thread; only
    // reads: a file that is gone is never made anew.
    auto work = AsideWork::start<bool>(
        db,
        [state, query, known = std::move(known), server](AsideWork::Control &control) {
            Outcome out;
            QString why;
            QSqlError error;
            const Db::Connection aside = control.open(Db::Access::ReadOnly, &why, &error);
            if (aside.isValid()) {
                out = readKeys(aside, query, known, [&control] { return control.stopped(); });
            } else if (error.isValid()) {
                out.error = DbTrouble::said(error);
                out.lost = server;
            }
            std::lock_guard<std::mutex> lock(state->mutex);
            state->outcome = std::move(out);
            return true;
        },
        receiver, [finished](bool) { finished(); });
    return std::shared_ptr<BackgroundKeys>(new BackgroundKeys(std::move(work), std::move(state)));
}

BackgroundKeys::Outcome BackgroundKeys::readNow(const Db::Connection &db, const ListQuery &query,
                                                const std::vector<qint64> &known)
{
    return readKeys(db, query, known, [] { return false; });
}

void BackgroundKeys::cancel()
{
    m_work->stop();
}

std::optional<BackgroundKeys::Outcome> BackgroundKeys::take(bool wait)
{
    if (wait)
        m_work->waitForEnd();
    std::lock_guard<std::mutex> lock(m_state->mutex);
    if (!m_state->outcome || m_state->taken)
        return std::nullopt;
    m_state->taken = true;
    return std::move(m_state->outcome);
}
