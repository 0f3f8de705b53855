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

    // What is handed to a receiver once the work has ended: what it gave
    // (`always` false: not once it was cut short), or that it ended. The
    // receiver is forgotten, under the lock, as it goes.
    struct Delivery
    {
        quint64 id = 0;
        QObject *receiver = nullptr;
        std::function<void()> then;
        bool always = false;
        QMetaObject::Connection gone;
    };
    QList<Delivery> deliveries;
    quint64 lastDelivery = 0;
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
// gives back what a transaction held. A stop that lands as a statement
// begins ends it all the same: the session asks the work now and then while
// the statement runs.
class StoppableSession final : public Db::PassingSession
{
public:
    StoppableSession(std::unique_ptr<Db::Session> inner, std::shared_ptr<AsideWork::State> state)
        : PassingSession(std::move(inner))
        , m_state(std::move(state))
    {
        PassingSession::endWhen([this] { return m_state->cutShort() && !m_rollingBack; });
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
        m_rollingBack = isRollback(sql);
        if (m_state->cutShort() && !m_rollingBack)
            return {stoppedError()};
        return PassingSession::run(sql, sink);
    }
    QList<Db::Outcome> runTogether(const QList<BoundSql> &statements, const QList<Db::RowSink *> &sinks) override
    {
        m_rollingBack = std::all_of(statements.cbegin(), statements.cend(), isRollback);
        if (m_state->cutShort() && !m_rollingBack)
            return {Db::Outcome{stoppedError()}};
        return PassingSession::runTogether(statements, sinks);
    }

private:
    std::shared_ptr<AsideWork::State> m_state;
    // Set by the work's thread, read by the same as its statement runs.
    bool m_rollingBack = false;
};

// The works under way, so that the program's end stops them all: it then
// waits for none of them.
std::mutex runningLock;
QList<std::weak_ptr<AsideWork::State>> running;

void stopAll();

// The works' own threads, one for each work as it starts: a report waiting
// on a server for minutes never holds back another work, nor the common
// pool's.
QThreadPool &workThreads()
{
    static QThreadPool &pool = []() -> QThreadPool & {
        static QThreadPool p;
        p.setMaxThreadCount(64);
        if (QCoreApplication *app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, app, stopAll, Qt::DirectConnection);
        return p;
    }();
    return pool;
}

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

// The waiter of each thread that installed one.
thread_local AsideWork::Waiter *waiterHere = nullptr;

using Delivery = AsideWork::State::Delivery;

// Whether a delivery is still to be handed over; under the state's lock.
bool deliverable(const AsideWork::State &state, const Delivery &delivery)
{
    return delivery.receiver && (delivery.always || !state.cutShort());
}

// Hands a delivery over on its receiver's thread, once more asking, under
// the lock, whether its receiver lives and the work may deliver: the work
// may have been stopped since it was posted.
void deliver(const std::shared_ptr<AsideWork::State> &state, quint64 id)
{
    std::function<void()> then;
    {
        std::lock_guard<std::mutex> lock(state->mutex);
        const auto at = std::find_if(state->deliveries.begin(), state->deliveries.end(),
                                     [id](const Delivery &d) { return d.id == id; });
        if (at == state->deliveries.end())
            return;
        Delivery delivery = std::move(*at);
        state->deliveries.erase(at);
        QObject::disconnect(delivery.gone);
        if (!deliverable(*state, delivery))
            return;
        then = std::move(delivery.then);
    }
    then();
}

// Posts to its receiver each delivery still to be handed over and forgets
// the others; under the state's lock, once the work has ended.
void postDeliveries(const std::shared_ptr<AsideWork::State> &state)
{
    for (auto at = state->deliveries.begin(); at != state->deliveries.end();) {
        if (!deliverable(*state, *at)) {
            QObject::disconnect(at->gone);
            at = state->deliveries.erase(at);
            continue;
        }
        QMetaObject::invokeMethod(at->receiver, [state, id = at->id] { deliver(state, id); }, Qt::QueuedConnection);
        ++at;
    }
}

// Adds a delivery for `receiver`, posted at once when the work has ended.
void addDelivery(const std::shared_ptr<AsideWork::State> &state, QObject *receiver, std::function<void()> then,
                 bool always)
{
    quint64 id = 0;
    {
        std::lock_guard<std::mutex> lock(state->mutex);
        id = ++state->lastDelivery;
    }
    // The receiver gone, nothing is ever posted to it: forgotten under the
    // lock, while the work may be posting.
    const std::weak_ptr<AsideWork::State> weak = state;
    const QMetaObject::Connection gone = QObject::connect(receiver, &QObject::destroyed, [weak, id] {
        const std::shared_ptr<AsideWork::State> s = weak.lock();
        if (!s)
            return;
        std::lock_guard<std::mutex> lock(s->mutex);
        for (Delivery &d : s->deliveries) {
            if (d.id == id)
                d.receiver = nullptr;
        }
    });
    std::lock_guard<std::mutex> lock(state->mutex);
    state->deliveries.append({id, receiver, std::move(then), always, gone});
    if (state->ended)
        postDeliveries(state);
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
    if (receiver)
        addDelivery(state, receiver, std::move(finished), false);
    {
        std::lock_guard<std::mutex> lock(runningLock);
        running.removeIf([](const std::weak_ptr<State> &w) { return w.expired(); });
        running << state;
    }
    workThreads().start([state, work = std::move(work)] {
        if (!state->cutShort()) {
            // Its statements on a server wait as long as the server works on them.
            const Db::ServerWait::Stoppable stoppable;
            Control control(state);
            work(control);
        }
        std::lock_guard<std::mutex> lock(state->mutex);
        state->ended = true;
        state->endedNow.notify_all();
        postDeliveries(state);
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

bool AsideWork::cutShort() const
{
    return m_state->cutShort();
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

void AsideWork::whenEnded(QObject *receiver, std::function<void()> then)
{
    addDelivery(m_state, receiver, std::move(then), true);
}

void AsideWork::installWaiter(Waiter *waiter)
{
    waiterHere = waiter;
}

void AsideWork::waitHere(const QString &saying)
{
    if (waiterHere)
        waiterHere->wait(*this, saying);
    waitForEnd();
}

qint64 AsideWork::done() const
{
    return m_state->done;
}

qint64 AsideWork::total() const
{
    return m_state->total;
}

bool AsideWork::waitForAll(int ms)
{
    return workThreads().waitForDone(ms);
}
