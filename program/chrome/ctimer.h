#pragma once

#include <QObject>
#include <QVariant>

class QTimer;

// A timer object: `ThatTime` fires every `Interval` milliseconds while the
// interval is positive; 0 stops it. At most 100 run at once (one table for the
// whole program); a timer that cannot start raises a ChromeError and stays
// stopped. Ending a timer stops it.
class CTimer : public QObject
{
    Q_OBJECT
public:
    explicit CTimer(QObject *parent = nullptr);
    ~CTimer() override;

    qint32 Interval() const { return m_interval; }
    void setInterval(qint32 iIntervalA);
    // Fires ThatTime now.
    void PulseTimer();

    // Whatever the owner keeps with the timer; the timer never reads it.
    QVariant Item;

    // The number of the running system timer; 0 while stopped. A restart gets
    // a new number.
    quint32 SystemTimerId() const { return m_systemTimerId; }

signals:
    void ThatTime();

private:
    friend struct TimerTableAccess;
    QTimer *m_timer;
    qint32 m_interval = 0;
    quint32 m_systemTimerId = 0;
};

// The table of running timers.
namespace TimerTable {

constexpr int slotCount = 100;

enum class Entry { Started, NoSystemTimer, TableFull };

// Starts the timer's system timer at its interval and enters it into the
// first free slot. A failure leaves the timer stopped (interval 0).
Entry AddTimerEntry(CTimer *timer);
// Kills the timer's system timer and frees its slot; false when not entered.
bool RemoveTimerEntry(CTimer *timer);
// A tick of system timer `id`: the entered timer with that id fires.
void TimerTick(quint32 id);

int runningCount();

} // namespace TimerTable
