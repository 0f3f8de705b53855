#include "timeslices.h"

#include <QElapsedTimer>

#include <algorithm>

namespace {

// A step takes at least this many units (a small amount goes in at once)
// and at most twice the last: a cost per unit that grows is found out
// before it can take much more than a slice.
constexpr qsizetype fewestUnits = 64;

} // namespace

TimeSlices::TimeSlices(QObject *parent)
    : QObject(parent)
{
    m_next.setSingleShot(true);
    m_next.setInterval(0);
    connect(&m_next, &QTimer::timeout, this, &TimeSlices::slice);
}

void TimeSlices::start(Step step)
{
    ++m_work;
    m_step = std::move(step);
    m_nsPerUnit = 0;
    m_lastUnits = 0;
    m_next.stop();
    slice();
}

void TimeSlices::stop()
{
    ++m_work;
    m_next.stop();
    m_step = {};
}

void TimeSlices::slice()
{
    // The step may stop this work or start another: it is kept until this
    // slice ends, and the slice ends with it.
    const Step step = m_step;
    const quint64 work = m_work;
    QElapsedTimer clock;
    clock.start();
    qint64 spent = 0;
    while (spent < sliceNs) {
        qsizetype units = fewestUnits;
        if (m_nsPerUnit > 0) {
            const auto fits = qsizetype(double(sliceNs - spent) / m_nsPerUnit);
            units = std::clamp(fits, fewestUnits, std::max(fewestUnits, 2 * m_lastUnits));
        }
        const qint64 before = clock.nsecsElapsed();
        const qsizetype done = step(units);
        if (m_work != work)
            return;
        if (done <= 0) {
            m_step = {};
            emit finished();
            return;
        }
        spent = clock.nsecsElapsed();
        m_nsPerUnit = std::max(1.0, double(spent - before) / double(done));
        m_lastUnits = done;
    }
    m_next.start();
}
