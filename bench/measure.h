#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

// Timing and the tables the suite prints.
namespace Bench {

// The time of an operation that failed: shown as "failed", never as a time,
// and never meeting a target.
inline constexpr double failed = std::numeric_limits<double>::quiet_NaN();
inline bool isFailed(double ms)
{
    return std::isnan(ms);
}

// The median of a list of times; failed when one of them is.
double median(QList<double> ms);
// The value below which `share` of the sorted times lie; failed when one of
// them is.
double percentile(QList<double> ms, double share);

// The median time of `runs` runs of `work` in milliseconds, after one run
// that is not counted (it warms the caches both sides share). A `work` that
// returns false has failed, and so has the time.
template<typename F>
double timeMedian(int runs, F work)
{
    const auto ran = [&] {
        if constexpr (std::is_same_v<decltype(work()), bool>)
            return work();
        work();
        return true;
    };
    bool ok = ran();
    QList<double> ms;
    for (int i = 0; i < qMax(1, runs); ++i) {
        QElapsedTimer clock;
        clock.start();
        ok = ran() && ok;
        ms << clock.nsecsElapsed() / 1e6;
    }
    return ok ? median(ms) : failed;
}

// The longest time the thread did not tick while `work` ran, its events
// processed meanwhile by `work` itself: the longest hold of a window while
// it works. -1 when `work` returns false.
template<typename Work>
double longestHold(Work work)
{
    QElapsedTimer sinceTick;
    double longest = 0;
    QTimer tick;
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longest = qMax(longest, sinceTick.nsecsElapsed() / 1e6);
        sinceTick.start();
    });
    tick.start();
    sinceTick.start();
    const bool ok = work();
    longest = qMax(longest, sinceTick.nsecsElapsed() / 1e6);
    return ok ? longest : -1;
}

// The machine's load: the processes running or waiting for a core, averaged
// over the last minute; -1 when it cannot be read.
double loadAverage();
// It as the tables show it.
QString load(double average);

// The longest a window's thread may be held, the program on two cores.
inline constexpr double windowHoldMs = 100;

// Milliseconds as the tables show them; "failed" for a failed operation.
QString ms(double value);
// program / raw, as "1.23×"; "–" without a raw time or when either failed.
QString ratio(double program, double raw);

// What a measure has to meet.
struct Target
{
    enum Kind { None, Ratio, Millis };
    Kind kind = None;
    double limit = 0;

    static Target ratio(double limit) { return {Ratio, limit}; }
    static Target millis(double limit) { return {Millis, limit}; }
    QString text() const;
    // "met", "missed", or empty without a target.
    QString verdict(double program, double raw) const;
};

// A Markdown table.
class Table
{
public:
    Table(const QString &title, const QStringList &headers, const QString &note = {});
    void add(const QStringList &cells);
    QString markdown() const;

private:
    QString m_title;
    QString m_note;
    QStringList m_headers;
    QList<QStringList> m_rows;
};

} // namespace Bench
