#pragma once

#include "shared/data/values/money.h"

#include <QList>
#include <QString>
#include <functional>

namespace Analysis {

// One point of the chart: a group's label and its amount.
struct Point
{
    QString label;
    double value = 0;

    bool operator==(const Point &) const = default;
};

// What one run of an analysis shows: the text table (lines joined by CR LF,
// starting with an empty line), the two totals under it, and the chart.
struct Outcome
{
    QString table;
    QString total1;
    QString total2;
    QString chartTitle;
    QList<Point> points;
};

// Told now and then how many rows a long run has read, so that the window
// can show it is busy.
using Progress = std::function<void(qint64 rowsRead)>;
constexpr qint64 progressStep = 5000;

inline QString blanks(int count)
{
    return QString(count, QLatin1Char(' '));
}

inline QString lineBreak()
{
    return QStringLiteral("\r\n");
}

// The sums of one group, and what one row adds to them.
struct Sums
{
    Money amount;
    Money unpaid;
    double quantity = 0;

    Sums &operator+=(const Sums &row);
};

// Groups rows that arrive sorted by their key, so that equal keys lie next to
// each other. Each group that closes adds a line to the text table and a
// point to the chart. The last group closes only when its amount is not 0;
// earlier groups always close.
class SortedGroups
{
public:
    using LabelOf = std::function<QString(const QString &key)>;
    using LineOf = std::function<QString(const QString &label, const Sums &sums)>;

    SortedGroups(LabelOf labelOf, LineOf lineOf);

    void add(const QString &key, const Sums &row);
    void finish();

    // CR LF and a line for each closed group.
    const QString &lines() const { return m_lines; }
    const QList<Point> &points() const { return m_points; }

private:
    void close();

    LabelOf m_labelOf;
    LineOf m_lineOf;
    bool m_open = false;
    QString m_key;
    Sums m_sums;
    QString m_lines;
    QList<Point> m_points;
};

// "总金额：" and the like, followed by the total, or by nothing while no row
// has added to it.
QString totalText(const QString &caption, const std::optional<Money> &total);
QString totalText(const QString &caption, const std::optional<double> &total);

} // namespace Analysis
