/*
 * Turns a run's timings into the figures the suite prints and builds its tables. median and
 * percentile reduce a list of times, and any failed (NaN) time makes the whole result failed. ms,
 * ratio and load format numbers for the cells. Target judges a program time against a fixed limit
 * or a multiple of the raw time. Table gathers rows and renders them as Markdown.
 */
#include "measure.h"

#include <QFile>

namespace Bench {

double median(QList<double> ms)
{
    if (ms.isEmpty())
        return 0;
    // A NaN time is caught before sorting, since NaN breaks the ordering std::sort relies on.
    if (std::any_of(ms.begin(), ms.end(), isFailed))
        return failed;
    std::sort(ms.begin(), ms.end());
    const qsizetype n = ms.size();
    // An even count averages the two middle times: 3, 5, 7, 9 give (5 + 7) / 2 = 6.
    return n % 2 ? ms.at(n / 2) : (ms.at(n / 2 - 1) + ms.at(n / 2)) / 2;
}

double percentile(QList<double> ms, double share)
{
    if (ms.isEmpty())
        return 0;
    if (std::any_of(ms.begin(), ms.end(), isFailed))
        return failed;
    std::sort(ms.begin(), ms.end());
    // Nearest rank: for 10 times and share 0.95, ceil(9.5) - 1 = 9, the largest; share 0 gives -1,
    // clamped to 0.
    const qsizetype at = qBound<qsizetype>(0, qsizetype(std::ceil(share * double(ms.size()))) - 1, ms.size() - 1);
    return ms.at(at);
}

double loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    bool ok = false;
    // The first field of /proc/loadavg is the one-minute average; an unopenable or unparsable file
    // leaves ok false and gives -1.
    const double average = file.open(QIODevice::ReadOnly) ? file.readAll().split(' ').value(0).toDouble(&ok) : 0;
    return ok ? average : -1;
}

QString load(double average)
{
    return average < 0 ? QStringLiteral("?") : QString::number(average, 'f', 1);
}

QString ms(double value)
{
    if (isFailed(value))
        return QStringLiteral("failed");
    // Fewer decimals as the value grows: 123.4 shows as "123", 12.34 as "12.3", 1.234 as "1.23",
    // 0.1234 as "0.123".
    if (value >= 100)
        return QString::number(value, 'f', 0);
    if (value >= 10)
        return QString::number(value, 'f', 1);
    if (value >= 1)
        return QString::number(value, 'f', 2);
    return QString::number(value, 'f', 3);
}

QString ratio(double program, double raw)
{
    // !(raw > 0) also catches a NaN raw time, because every comparison with NaN is false.
    if (!(raw > 0) || isFailed(program))
        return QStringLiteral("–");
    return QString::number(program / raw, 'f', 2) + QStringLiteral("×");
}

QString Target::text() const
{
    switch (kind) {
    case Ratio: return QStringLiteral("≤ %1× raw").arg(limit);
    case Millis: return QStringLiteral("≤ %1 ms").arg(limit);
    case None: break;
    }
    return QStringLiteral("–");
}

QString Target::verdict(double program, double raw) const
{
    switch (kind) {
    // With a ratio limit of 2, program 30 against raw 12 is missed (30 > 24); without a raw time
    // the target is always missed.
    case Ratio: return raw > 0 && program <= limit * raw ? QStringLiteral("met") : QStringLiteral("**missed**");
    case Millis: return program <= limit ? QStringLiteral("met") : QStringLiteral("**missed**");
    case None: break;
    }
    return QStringLiteral("–");
}

Table::Table(const QString &title, const QStringList &headers, const QString &note)
    : m_title(title)
    , m_note(note)
    , m_headers(headers)
{
}

void Table::add(const QStringList &cells)
{
    m_rows << cells;
}

QString Table::markdown() const
{
    auto line = [](const QStringList &cells) { return QStringLiteral("| ") + cells.join(QStringLiteral(" | ")) + QStringLiteral(" |\n"); };
    QString out = QStringLiteral("### ") + m_title + QStringLiteral("\n\n");
    if (!m_note.isEmpty())
        out += m_note + QStringLiteral("\n\n");
    out += line(m_headers);
    QStringList rule;
    for (qsizetype i = 0; i < m_headers.size(); ++i)
        rule << (i == 0 ? QStringLiteral("---") : QStringLiteral("--:"));
    out += line(rule);
    for (const QStringList &row : m_rows)
        out += line(row);
    return out + QLatin1Char('\n');
}

} // namespace Bench
