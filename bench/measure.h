#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>

// Timing and the tables the suite prints.
namespace Bench {

// The median of a list of times.
double median(QList<double> ms);

// The median time of `runs` runs of `work` in milliseconds, after one run
// that is not counted (it warms the caches both sides share).
template<typename F>
double timeMedian(int runs, F work)
{
    work();
    QList<double> ms;
    for (int i = 0; i < qMax(1, runs); ++i) {
        QElapsedTimer clock;
        clock.start();
        work();
        ms << clock.nsecsElapsed() / 1e6;
    }
    return median(ms);
}

// Milliseconds as the tables show them.
QString ms(double value);
// program / raw, as "1.23×"; "–" without a raw time.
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
