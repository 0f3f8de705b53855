/*
 * Ties CTimer objects to one table of slotCount entries shared by the process. setInterval adds a
 * timer to the table, which starts its QTimer and gives it a nonzero id. The timer is removed when
 * its interval drops to 0 or it is destroyed. Each QTimer timeout is looked up in the table by
 * that id, and the matching CTimer emits ThatTime. The QPointer entries turn null when a CTimer is
 * deleted, which frees their slots.
 */
#include "ctimer.h"

#include "chromeerror.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <array>

namespace {

struct Table
{
    std::array<QPointer<CTimer>, TimerTable::slotCount> entries;
    int highestUsed = 0; // searches run up to here; never lowered
    quint32 lastId = 0;
};

Table &table()
{
    static Table *t = new Table; // outlives every timer, even at exit
    return *t;
}

} // namespace

// Lets the table functions reach a CTimer's QTimer, id and interval.
struct TimerTableAccess
{
    static QTimer *systemTimer(CTimer *t) { return t->m_timer; }
    static void setId(CTimer *t, quint32 id) { t->m_systemTimerId = id; }
    static void stop(CTimer *t)
    {
        t->m_timer->stop();
        t->m_systemTimerId = 0;
        t->m_interval = 0;
    }
};

CTimer::CTimer(QObject *parent)
    : QObject(parent)
    , m_timer(new QTimer(this))
{
    // A timer taken out of the table has id 0, so a timeout that arrives after its removal does
    // nothing.
    connect(m_timer, &QTimer::timeout, this, [this] {
        if (m_systemTimerId != 0)
            TimerTable::TimerTick(m_systemTimerId);
    });
}

CTimer::~CTimer()
{
    // Takes the entry out of the table and stops the QTimer before the object goes.
    setInterval(0);
}

void CTimer::setInterval(qint32 iIntervalA)
{
    // Zero or a negative value switches the timer off; only a running timer has an entry to
    // remove.
    if (iIntervalA <= 0) {
        if (m_interval > 0) {
            m_interval = 0;
            TimerTable::RemoveTimerEntry(this);
        }
        return;
    }
    if (iIntervalA == m_interval)
        return;
    // A new interval removes the entry and adds it again, so the QTimer restarts and the timer
    // gets a fresh id.
    if (m_interval != 0)
        TimerTable::RemoveTimerEntry(this);
    m_interval = iIntervalA;
    // On either failure, the table has already reset the interval to 0 before raise throws.
    switch (TimerTable::AddTimerEntry(this)) {
    case TimerTable::Entry::Started:
        return;
    case TimerTable::Entry::NoSystemTimer:
        ChromeError::raise(ChromeError::NoSystemTimer);
    case TimerTable::Entry::TableFull:
        ChromeError::raise(ChromeError::TooManyTimers);
    }
}

void CTimer::PulseTimer()
{
    emit ThatTime();
}

namespace TimerTable {

Entry AddTimerEntry(CTimer *timer)
{
    Table &t = table();
    int free = -1;
    for (int i = 0; i < slotCount; ++i) {
        if (t.entries[i].isNull()) {
            free = i;
            break;
        }
    }
    if (free < 0) {
        // A full table starts nothing: a timer outside the table would run
        // for ever without firing.
        TimerTableAccess::stop(timer);
        return Entry::TableFull;
    }
    QTimer *system = TimerTableAccess::systemTimer(timer);
    system->start(timer->Interval());
    // A timerId of 0 or less means the QTimer did not start.
    if (system->timerId() <= 0) {
        system->stop();
        TimerTableAccess::stop(timer);
        return Entry::NoSystemTimer;
    }
    // Ids only go up and skip 0, which marks no timer: after 0xFFFFFFFF the next id is 1.
    TimerTableAccess::setId(timer, ++t.lastId == 0 ? ++t.lastId : t.lastId);
    t.entries[free] = timer;
    // Taking slot 3 makes the searches cover at least the first 4 slots.
    t.highestUsed = std::max(t.highestUsed, free + 1);
    return Entry::Started;
}

bool RemoveTimerEntry(CTimer *timer)
{
    Table &t = table();
    const quint32 id = timer->SystemTimerId();
    for (int i = 0; i < t.highestUsed; ++i) {
        // Matching is by id, the same key TimerTick uses.
        if (!t.entries[i].isNull() && t.entries[i]->SystemTimerId() == id) {
            TimerTableAccess::systemTimer(t.entries[i])->stop();
            TimerTableAccess::setId(t.entries[i], 0);
            t.entries[i].clear();
            return true;
        }
    }
    return false;
}

void TimerTick(quint32 id)
{
    Table &t = table();
    for (int i = 0; i < t.highestUsed; ++i) {
        if (!t.entries[i].isNull() && t.entries[i]->SystemTimerId() == id) {
            t.entries[i]->PulseTimer();
            return;
        }
    }
}

int runningCount()
{
    const Table &t = table();
    return static_cast<int>(std::count_if(t.entries.begin(), t.entries.end(), [](const QPointer<CTimer> &p) { return !p.isNull(); }));
}

} // namespace TimerTable
