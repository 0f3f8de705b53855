#pragma once

#include "gatewaylibrary.h"

#include "shared/ui/busyindicator.h"

#include <QFutureWatcher>
#include <QString>
#include <functional>
#include <memory>

class QWidget;

// What the three gateway-account windows share around a gateway call.
namespace GatewayPrompt {

// Says why the library could not be called (critical box, the window's title).
void unavailable(QWidget *window, const GatewayLibrary::Call &call, const QString &title);

// Says that no gateway has been set up yet, when `url` is empty; true when one is.
bool hasAddress(QWidget *window, const QString &url, const QString &title);

// Says why the gateway did not give the balance: "无法连接短讯网关：…" when
// it was not reached (critical box, the window's title).
void balanceFailed(QWidget *window, int result, const QString &title);

// Waits for a gateway call running in the background (GatewayLibrary::
// inBackground): the busy indicator shows over `window`, which meanwhile
// stays live and may be closed. `done` then runs on this thread with the
// outcome, also when the window has gone (the caller keeps a QPointer to
// tell); a call dropped because its window went before it started has no
// outcome, and `done` does not run.
template<typename T>
void whenDone(QWidget *window, const QFuture<T> &future, std::function<void(const T &)> done)
{
    auto busy = std::make_shared<BusyIndicator>(window, QStringLiteral("正在连接短讯网关，请稍候…"));
    busy->waitInBackground();
    auto *watcher = new QFutureWatcher<T>();
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [watcher, busy, done]() mutable {
        busy.reset(); // the box goes before any message
        watcher->deleteLater();
        if (watcher->future().resultCount() == 0)
            return;
        done(watcher->result());
    });
    watcher->setFuture(future);
}

} // namespace GatewayPrompt
