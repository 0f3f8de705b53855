/*
 * Lets the window thread wait for a database socket while its windows keep painting; install()
 * registers one static instance as the thread's Db::ServerWait. until() polls briefly, then runs a
 * local event loop that excludes user input until a socket notifier fires or the limit ends, while
 * a timer brings up a busy indicator.
 */
#include "windowwait.h"

#include "busyindicator.h"
#include "heldcloses.h"

#include <QApplication>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>

#include <poll.h>

#include <memory>

namespace {

// Most answers come within this: waited for without an event loop.
constexpr int quickMs = 10;
// The wait cursor, and then the indicator's box, after this.
constexpr int showAfterMs = 300;

} // namespace

void WindowWait::install()
{
    static WindowWait wait;
    Db::ServerWait::install(&wait);
}

bool WindowWait::until(int socket, bool write, int ms)
{
    pollfd p{socket, short(write ? POLLOUT : POLLIN), 0};
    // With ms = 500, the poll takes 10 ms, the limit is 490 ms and the indicator is due at 300 ms;
    // with ms = 5, it polls 5 ms and then returns false; a negative ms sets no limit.
    const int quick = ms < 0 ? quickMs : qMin(ms, quickMs);
    if (::poll(&p, 1, quick) != 0)
        return true;
    if (ms >= 0 && ms <= quick)
        return false;

    QEventLoop loop;
    bool ready = false;
    QSocketNotifier notifier(qintptr(socket), write ? QSocketNotifier::Write : QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &loop, [&] {
        ready = true;
        loop.quit();
    });
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    if (ms >= 0)
        limit.start(ms - quick);
    std::unique_ptr<BusyIndicator> busy;
    QTimer moment;
    QObject::connect(&moment, &QTimer::timeout, &loop, [&] {
        if (!busy) {
            busy = std::make_unique<BusyIndicator>(QApplication::activeWindow(), QStringLiteral("正在等待数据库服务器…"));
            moment.setInterval(100);
        }
        busy->showWhenDue();
    });
    moment.start(showAfterMs - quick);
    HeldCloses closes;
    qApp->installEventFilter(&closes);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    qApp->removeEventFilter(&closes);
    return ready;
}
