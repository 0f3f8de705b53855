#include "backgroundkeys.h"

#include "dbtrouble.h"
#include "rowreader.h"

#include <QMetaObject>
#include <QObject>
#include <QSqlError>
#include <QThreadPool>

#include <atomic>
#include <condition_variable>
#include <mutex>

struct BackgroundKeys::State
{
    std::atomic<bool> cancelled{false};
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    bool taken = false;
    Outcome outcome;
};

namespace {

// Keys a statement reads: some milliseconds on the largest list.
constexpr int chunk = 8192;

std::atomic<quint64> connections{0};

BackgroundKeys::Outcome readKeys(const QSqlDatabase &db, const ListQuery &query, qint64 after,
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

// The read on a connection of its own, opened and closed by this thread.
BackgroundKeys::Outcome readAside(const QString &connection, const ListQuery &query, qint64 after,
                                  const std::atomic<bool> &cancelled)
{
    BackgroundKeys::Outcome out;
    if (cancelled) // another list was set before this read began
        return out;
    const QString name = QStringLiteral("clhy-keys-%1").arg(++connections);
    {
        QSqlDatabase db = QSqlDatabase::cloneDatabase(connection, name);
        // Only reads: a file that is gone is never made anew.
        if (db.driverName() == QLatin1String("QSQLITE"))
            db.setConnectOptions(db.connectOptions() + QStringLiteral(";QSQLITE_OPEN_READONLY"));
        if (db.open())
            out = readKeys(db, query, after, cancelled);
        else
            out.error = DbTrouble::driverText(db.lastError());
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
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

std::shared_ptr<BackgroundKeys> BackgroundKeys::start(const QSqlDatabase &db, const ListQuery &query, qint64 after,
                                                      QObject *receiver, std::function<void()> finished)
{
    auto state = std::make_shared<State>();
    const QString connection = db.connectionName();
    QThreadPool::globalInstance()->start([state, connection, query, after, receiver, finished] {
        Outcome outcome = readAside(connection, query, after, state->cancelled);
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

BackgroundKeys::Outcome BackgroundKeys::readNow(const QSqlDatabase &db, const ListQuery &query, qint64 after)
{
    const std::atomic<bool> never{false};
    return readKeys(db, query, after, never);
}

void BackgroundKeys::cancel()
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->cancelled = true;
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
