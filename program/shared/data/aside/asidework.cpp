#include "shared/data/aside/asidework.h"

#include "shared/data/sessions/dbtrouble.h"
#include "shared/data/saves/result.h"
#include "shared/data/sessions/serverwait.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QSqlError>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>

struct AsideWork::State
{
    std::atomic<bool> stopped{false};
    AsideWork::Stopping stopping = AsideWork::Stopping::Interrupts;
    // Whether the work's statements are cut short: stopped, and a stop interrupts.
    bool cutShort() const { return stopped && stopping == AsideWork::Stopping::Interrupts; }
    std::atomic<qint64> done{0};
    std::atomic<qint64> total{0};
    Db::Opener opener; // null: no database to open
    Dialect::Engine engine = Dialect::Engine::Sqlite;
    mutable std::mutex mutex;
    mutable std::condition_variable endedNow;
    bool ended = false;
    QList<Db::Session *> sessions; // open now: interrupted by stop()
};

namespace {

// What a statement of a stopped work says.
QSqlError stoppedError()
{
    return QSqlError(QString(), QStringLiteral("interrupted"), QSqlError::StatementError);
}

bool isRollback(const BoundSql &sql)
{
    return sql.sql.trimmed().compare(QLatin1String("ROLLBACK"), Qt::CaseInsensitive) == 0;
}

// A session of the work: once the work is stopped, its statement running
// then ends and every one after fails at once, but for the rollback that
// gives back what a transaction held.
class StoppableSession final : public Db::PassingSession
{
public:
    StoppableSession(std::unique_ptr<Db::Session> inner, std::shared_ptr<AsideWork::State> state)
        : PassingSession(std::move(inner))
        , m_state(std::move(state))
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->sessions << this;
    }
    ~StoppableSession() override
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->sessions.removeOne(this);
    }

    Db::Outcome run(const BoundSql &sql, Db::RowSink *sink) override
    {
        if (m_state->cutShort() && !isRollback(sql))
            return {stoppedError()};
        return PassingSession::run(sql, sink);
    }
    QList<Db::Outcome> runTogether(const QList<BoundSql> &statements, const QList<Db::RowSink *> &sinks) override
    {
        if (m_state->cutShort() && !std::all_of(statements.cbegin(), statements.cend(), isRollback))
            return {Db::Outcome{stoppedError()}};
        return PassingSession::runTogether(statements, sinks);
    }

private:
    std::shared_ptr<AsideWork::State> m_state;
};

// The works under way, so that the program's end stops them all: it then
// waits for none of them.
std::mutex runningLock;
QList<std::weak_ptr<AsideWork::State>> running;

void stopAll();

// The works' own threads: a report waiting on a server for minutes never
// holds back the common pool's.
QThreadPool &workThreads()
{
    static QThreadPool &pool = []() -> QThreadPool & {
        static QThreadPool p;
        p.setMaxThreadCount(std::max(4, QThread::idealThreadCount()));
        if (QCoreApplication *app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, app, stopAll, Qt::DirectConnection);
        return p;
    }();
    return pool;
}

} // namespace

namespace {

void stopAll()
{
    QList<std::weak_ptr<AsideWork::State>> works;
    {
        std::lock_guard<std::mutex> lock(runningLock);
        works = std::exchange(running, {});
    }
    for (const std::weak_ptr<AsideWork::State> &work : std::as_const(works)) {
        if (const std::shared_ptr<AsideWork::State> state = work.lock())
            AsideWork::stop(*state);
    }
}

} // namespace

AsideWork::Control::Control(std::shared_ptr<State> state)
    : m_state(std::move(state))
{
}

bool AsideWork::Control::stopped() const
{
    return m_state->stopped;
}

void AsideWork::Control::progress(qint64 done, qint64 total)
{
    m_state->done = done;
    m_state->total = total;
}

Db::Connection AsideWork::Control::open(Db::Access access, QString *why, QSqlError *said) const
{
    const std::shared_ptr<State> state = m_state;
    if (!state->opener) {
        // What the window was told when it asked for the database stays.
        if (why->isEmpty())
            *why = Reason::noDatabase();
        return {};
    }
    if (state->cutShort()) {
        *why = DbTrouble::said(stoppedError());
        return {};
    }
    // Opened again the same way when a server's session is lost between
    // transactions: stopped along with the work.
    const Db::Opener opener = [state](Db::Access a, QSqlError *error) -> std::unique_ptr<Db::Session> {
        std::unique_ptr<Db::Session> session = state->opener(a, error);
        if (!session)
            return nullptr;
        return std::make_unique<StoppableSession>(std::move(session), state);
    };
    QSqlError error;
    std::unique_ptr<Db::Session> session = opener(access, &error);
    if (said)
        *said = error;
    if (!session) {
        const DbTrouble::Kind kind = state->engine == Dialect::Engine::Postgres ? DbTrouble::Kind::ConnectionLost
                                                                                : DbTrouble::ofFile(error);
        *why = Result::failed(DbTrouble::reason(kind), DbTrouble::said(error)).error;
        return {};
    }
    // One that writes keeps its commits' keys to ask about.
    return access == Db::Access::ReadWrite ? Db::Connection::aside(std::move(session), opener)
                                           : Db::Connection::aside(std::move(session));
}

AsideWork::AsideWork(std::shared_ptr<State> state)
    : m_state(std::move(state))
{
}

AsideWork::~AsideWork()
{
    stop();
}

std::shared_ptr<AsideWork> AsideWork::begin(const Db::Connection &db, std::function<void(Control &)> work,
                                            QObject *receiver, std::function<void()> finished, Stopping stopping)
{
    auto state = std::make_shared<State>();
    state->stopping = stopping;
    state->opener = db.isValid() ? db.opener() : Db::Opener();
    state->engine = db.engine();
    {
        std::lock_guard<std::mutex> lock(runningLock);
        running.removeIf([](const std::weak_ptr<State> &w) { return w.expired(); });
        running << state;
    }
    workThreads().start([state, work = std::move(work), receiver, finished = std::move(finished)] {
        if (!state->cutShort()) {
            // Its statements on a server wait as long as the server works on them.
            const Db::ServerWait::Stoppable stoppable;
            Control control(state);
            work(control);
        }
        std::lock_guard<std::mutex> lock(state->mutex);
        state->ended = true;
        state->endedNow.notify_all();
        // Under the lock: once stop() has returned, nothing more is posted
        // to the receiver, which may be gone then.
        if (!state->cutShort()) {
            QMetaObject::invokeMethod(
                receiver,
                [state, finished] {
                    if (!state->cutShort())
                        finished();
                },
                Qt::QueuedConnection);
        }
    });
    return std::shared_ptr<AsideWork>(new AsideWork(state));
}

void AsideWork::stop()
{
    stop(*m_state);
}

void AsideWork::stop(State &state)
{
    std::lock_guard<std::mutex> lock(state.mutex);
    if (state.stopped)
        return;
    state.stopped = true;
    if (state.stopping == Stopping::Asks)
        return;
    for (Db::Session *session : std::as_const(state.sessions))
        session->interrupt();
}

bool AsideWork::isStopped() const
{
    return m_state->stopped;
}

bool AsideWork::hasEnded() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->ended;
}

void AsideWork::waitForEnd() const
{
    std::unique_lock<std::mutex> lock(m_state->mutex);
    m_state->endedNow.wait(lock, [this] { return m_state->ended; });
}

qint64 AsideWork::done() const
{
    return m_state->done;
}

qint64 AsideWork::total() const
{
    return m_state->total;
}
