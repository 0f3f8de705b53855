#include "gatewayprompt.h"

#include "shared/ui/messages.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QList>
#include <QPointer>
#include <QProgressDialog>
#include <QTimer>

#include <utility>

namespace GatewayPrompt {

namespace {

// The outcomes leaving waits for, in the order their calls run.
QList<AtLeaving> &due()
{
    static QList<AtLeaving> outcomes;
    return outcomes;
}

// The box that says leaving waits, while it does.
QPointer<QProgressDialog> &leavingBox()
{
    static QPointer<QProgressDialog> box;
    return box;
}

} // namespace

void unavailable(QWidget *window, const GatewayLibrary::Call &call, const QString &title)
{
    Messages::critical(window, call.unavailable, title);
}

bool hasAddress(QWidget *window, const QString &url, const QString &title)
{
    if (!url.trimmed().isEmpty())
        return true;
    Messages::critical(window, QStringLiteral("尚未设置短讯网关，请先在“短讯端口设置”中输入网关帐户和网关地址"), title);
    return false;
}

QString failureReason(int result, const QString &reached)
{
    const QString lead = GatewayLibrary::notReached(result) ? QStringLiteral("无法连接短讯网关：") : reached;
    return lead + GatewayLibrary::failureText(result);
}

void balanceFailed(QWidget *window, int result, const QString &title)
{
    Messages::critical(window, failureReason(result, QStringLiteral("短讯网关未能给出余额：")), title);
}

namespace detail {

void outcomeAwaited(const AtLeaving &atLeaving)
{
    due().append(atLeaving);
}

void outcomeArrived()
{
    if (!due().isEmpty())
        due().removeFirst();
    // The outcome is said without the waiting box behind it.
    if (leavingBox())
        leavingBox()->hide();
}

} // namespace detail

void awaitBeforeLeaving()
{
    if (due().isEmpty())
        return;
    // The gateway runs one call at a time: one already running may come first.
    const int seconds = int(due().size() + 1) * GatewayLibrary::callTimeoutSeconds + 5;
    const QDeadlineTimer deadline(seconds * 1000);

    auto *box = new QProgressDialog(due().constFirst().waiting, QString(), 0, 0);
    box->setWindowTitle(QStringLiteral("请稍候"));
    box->setMinimumDuration(0);
    box->show();
    leavingBox() = box;
    // Wakes the wait now and then, so that the deadline is seen.
    QTimer wake;
    wake.start(200);
    while (!due().isEmpty() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    delete box;

    const QList<AtLeaving> never = std::exchange(due(), {});
    for (const AtLeaving &outcome : never)
        Messages::critical(nullptr, outcome.givenUp, outcome.title);
}

} // namespace GatewayPrompt
