#pragma once

#include "gatewaylibrary.h"

#include "shared/ui/busyindicator.h"

#include <QFutureWatcher>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

// What the three gateway-account windows share around a gateway call.
namespace GatewayPrompt {

// Says why the library could not be called (critical box, the window's title).
void unavailable(QWidget *window, const GatewayLibrary::Call &call, const QString &title);

// Says that no gateway has been set up yet, when `url` is empty; true when one is.
bool hasAddress(QWidget *window, const QString &url, const QString &title);

// Why a gateway call failed with `result`: "无法连接短讯网关：…" when the
// gateway was not reached, else `reached` followed by what went wrong.
QString failureReason(int result, const QString &reached);

// Says why the gateway did not give the balance: "无法连接短讯网关：…" when
// it was not reached (critical box, the window's title).
void balanceFailed(QWidget *window, int result, const QString &title);

// An outcome the program does not end without: leaving waits for it, up to
// the gateway's time-outs, and says so meanwhile.
struct AtLeaving
{
    QString waiting; // what the box says while leaving waits
    QString givenUp; // what is said when it never came (critical box)
    QString title;   // the title of that box
};

namespace detail {
void outcomeAwaited(const AtLeaving &atLeaving);
void outcomeArrived();
} // namespace detail

// Waits for a gateway call running in the background (GatewayLibrary::
// inBackground): the busy indicator shows over `window`, which meanwhile
// stays live and may be closed. `done` then runs on this thread with the
// outcome, also when the window has gone (the caller keeps a QPointer to
// tell); a call dropped because its window went before it started has no
// outcome, and `done` does not run. With `atLeaving`, the program waits for
// the outcome before it ends (see awaitBeforeLeaving); the call must then be
// one that always runs.
template<typename T>
void whenDone(QWidget *window, const QFuture<T> &future, std::function<void(const T &)> done,
              const std::optional<AtLeaving> &atLeaving = std::nullopt)
{
    auto busy = std::make_shared<BusyIndicator>(window, QStringLiteral("正在连接短讯网关，请稍候…"));
    busy->waitInBackground();
    if (atLeaving)
        detail::outcomeAwaited(*atLeaving);
    auto *watcher = new QFutureWatcher<T>();
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [watcher, busy, done, awaited = atLeaving.has_value()]() mutable {
        busy.reset(); // the box goes before any message
        watcher->deleteLater();
        if (awaited)
            detail::outcomeArrived();
        if (watcher->future().resultCount() == 0)
            return;
        done(watcher->result());
    });
    watcher->setFuture(future);
}

// At the program's end, once its windows have gone: while outcomes that
// leaving waits for are due, says so in a box and lets them arrive and be
// handled (stored, said). A call may wait behind another and each may take
// the gateway's time-out; past both, what never came is said as given up.
// Returns at once when none is due.
void awaitBeforeLeaving();

} // namespace GatewayPrompt
