#pragma once

#include <QObject>
#include <QPointer>

class QEventLoop;

// A timed wait that keeps the program live: while it waits, events are
// handled (line events, timers, the user's clicks), and any of them may end
// it early with Cancel. Every wait, run out or cancelled, ends with OnTimer.
// One wait at a time per object: a second period needs a second object.
class CWaitNDispatch : public QObject
{
    Q_OBJECT
public:
    explicit CWaitNDispatch(QObject *parent = nullptr);
    // A running wait is cancelled.
    ~CWaitNDispatch() override;

    // The instance the caller-ID window's line handling uses; made on first use.
    static CWaitNDispatch &defaultInstance();

    bool IsWaiting() const { return m_waiting; }

    // Waits `milliseconds`, handling events meanwhile. 0 returns at once,
    // without OnTimer. A wait started while this object waits raises
    // LineError::NotReentrant.
    void Wait(qint32 milliseconds);
    // Ends a running wait; it still raises OnTimer.
    void Cancel();

signals:
    void OnTimer();

private:
    bool m_waiting = false;
    QPointer<QEventLoop> m_loop;
};
