/*
 * A wait that keeps events flowing. Wait runs a nested QEventLoop that a precise single-shot timer
 * quits. Cancel quits the same loop through m_loop. Both paths reach the end of Wait, which clears
 * the state and emits OnTimer. m_waiting rejects a second Wait on the same object until the first
 * returns.
 */
#include "cwaitndispatch.h"

#include "lineerror.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

CWaitNDispatch::CWaitNDispatch(QObject *parent)
    : QObject(parent)
{
}

CWaitNDispatch::~CWaitNDispatch()
{
    Cancel();
}

CWaitNDispatch &CWaitNDispatch::defaultInstance()
{
    // QPointer goes null if the shared instance is deleted, so the next call builds a new one
    // under the application object.
    static QPointer<CWaitNDispatch> instance;
    if (!instance)
        instance = new CWaitNDispatch(QCoreApplication::instance());
    return *instance;
}

void CWaitNDispatch::Wait(qint32 milliseconds)
{
    // Zero returns without emitting OnTimer. A negative value is clamped to 0 below, so the loop
    // ends almost at once but OnTimer is still emitted.
    if (milliseconds == 0)
        return;
    if (m_waiting)
        throw LineError(LineError::NotReentrant, QStringLiteral("CWaitNDispatch"),
                        QStringLiteral("This function is not reentrant. If you want to wait for a second period use a new object"));
    m_waiting = true;
    QPointer<CWaitNDispatch> alive(this);
    {
        QEventLoop loop;
        // Kept so that Cancel, run from a handler during loop.exec, can quit this loop. The
        // QPointer goes null once the loop leaves scope.
        m_loop = &loop;
        QTimer deadline;
        deadline.setSingleShot(true);
        deadline.setTimerType(Qt::PreciseTimer);
        connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
        deadline.start(qMax(milliseconds, 0));
        loop.exec();
    }
    // A handler that ran during the wait may have deleted this object.
    if (!alive)
        return;
    // Reset only while the object still exists; the guard above returns before touching members of
    // a deleted object.
    m_loop = nullptr;
    m_waiting = false;
    emit OnTimer();
}

void CWaitNDispatch::Cancel()
{
    if (m_loop)
        m_loop->quit();
}
