#include "windowwork.h"

#include "busyindicator.h"
#include "heldcloses.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

namespace {

// How often the box says how far the work got.
constexpr int tickMs = 100;

// The window thread waits in an event loop of its own until the work tells
// it has ended: first with the operator's input held back, then, once the
// box shows (saying how far the work got), with the box alone taking it.
class WindowWaiter final : public AsideWork::Waiter
{
public:
    void wait(AsideWork &work, const QString &saying) override
    {
        QEventLoop loop;
        constexpr int ended = 0, boxDue = 1;
        work.whenEnded(&loop, [&loop] { loop.exit(ended); });
        BusyIndicator busy(QApplication::activeWindow(), saying);
        busy.offerStop([&work] { work.stop(); });
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, &loop, [&] { busy.reached(work.done(), work.total()); });
        tick.start(tickMs);
        QTimer moment;
        moment.setSingleShot(true);
        QObject::connect(&moment, &QTimer::timeout, &loop, [&loop] { loop.exit(boxDue); });
        moment.start(BusyIndicator::showAfterMs);
        int why = ended;
        {
            HeldCloses closes;
            qApp->installEventFilter(&closes);
            why = loop.exec(QEventLoop::ExcludeUserInputEvents);
            qApp->removeEventFilter(&closes);
        }
        if (why == boxDue && !work.hasEnded()) {
            busy.showModal();
            loop.exec();
        }
    }
};

} // namespace

void WindowWork::installWaiter()
{
    static WindowWaiter waiter;
    AsideWork::installWaiter(&waiter);
}

WindowWork::WindowWork(QWidget *window, const QString &text)
    : QObject(window)
    , m_window(window)
    , m_text(text)
    , m_tick(new QTimer(this))
{
    m_tick->setInterval(tickMs);
    connect(m_tick, &QTimer::timeout, this, [this] {
        if (m_busy && m_work)
            m_busy->reached(m_work->done(), m_work->total());
    });
}

WindowWork::~WindowWork()
{
    if (m_work)
        m_work->stop();
}

void WindowWork::began()
{
    m_running = true;
    m_busy = std::make_unique<BusyIndicator>(m_window, m_text);
    m_busy->offerStop([this] { stop(); });
    m_busy->waitInBackground();
    m_tick->start();
}

void WindowWork::ended()
{
    m_tick->stop();
    m_busy.reset();
    m_running = false;
}

void WindowWork::stop()
{
    if (!m_running || m_work->isStopped())
        return;
    m_work->stop();
    if (m_stopping == AsideWork::Stopping::Asks)
        return; // its outcome comes as always
    ended();
    emit stopped();
}
