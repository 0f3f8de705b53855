#include "windowwork.h"

#include "busyindicator.h"

#include <QTimer>

namespace {
// How often the box says how far the work got.
constexpr int tickMs = 100;
} // namespace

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
