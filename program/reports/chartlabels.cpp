#include "chartlabels.h"

#include <QFontMetrics>
#include <QHash>

#include <algorithm>
#include <numeric>

namespace ChartLabels {
namespace {

qsizetype commonStart(const QString &a, const QString &b)
{
    const qsizetype n = std::min(a.size(), b.size());
    qsizetype i = 0;
    while (i < n && a.at(i) == b.at(i))
        ++i;
    return i;
}

const QString ellipsis = QString(QChar(0x2026));

// How many more of its first characters a short form may keep to read
// apart from another.
constexpr int mostLead = 6;

// One label with `lead` of its first characters before the "…".
QString shortenedOne(const QString &label, qsizetype parting, qsizetype lead, const QFontMetrics &metrics, int room)
{
    if (metrics.horizontalAdvance(label) <= room)
        return label;
    // Characters are kept whole.
    if (lead > 0 && lead < label.size() && label.at(lead).isLowSurrogate())
        ++lead;
    if (parting < label.size() && label.at(parting).isLowSurrogate())
        --parting;
    if (parting <= lead || parting >= label.size())
        return metrics.elidedText(label, Qt::ElideRight, room);
    const QString start = label.left(lead) + ellipsis;
    // As much of what leads to the parting as fits before the rest.
    for (qsizetype from = lead + 1; from <= parting; ++from) {
        if (label.at(from).isLowSurrogate())
            continue;
        const QString text = start + label.mid(from);
        if (metrics.horizontalAdvance(text) <= room)
            return text;
    }
    return metrics.elidedText(start + label.mid(parting), Qt::ElideRight, room);
}

} // namespace

QList<qsizetype> partings(const QStringList &labels)
{
    // The label most like another lies next to it in sorted order.
    QList<qsizetype> order(labels.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&labels](qsizetype a, qsizetype b) { return labels.at(a) < labels.at(b); });
    QList<qsizetype> out(labels.size(), 0);
    for (qsizetype i = 0; i + 1 < order.size(); ++i) {
        const qsizetype shared = commonStart(labels.at(order.at(i)), labels.at(order.at(i + 1)));
        out[order.at(i)] = std::max(out.at(order.at(i)), shared);
        out[order.at(i + 1)] = std::max(out.at(order.at(i + 1)), shared);
    }
    return out;
}

QStringList shortened(const QStringList &labels, const QList<qsizetype> &partings, const QFontMetrics &metrics,
                      int room)
{
    QList<qsizetype> leads(labels.size(), 0);
    QStringList out;
    for (qsizetype i = 0; i < labels.size(); ++i)
        out << shortenedOne(labels.at(i), partings.value(i), 0, metrics, room);
    for (int round = 0; round < mostLead; ++round) {
        QHash<QString, int> uses;
        for (const QString &text : std::as_const(out))
            ++uses[text];
        bool changed = false;
        for (qsizetype i = 0; i < out.size(); ++i) {
            if (uses.value(out.at(i)) > 1 && out.at(i) != labels.at(i)) {
                out[i] = shortenedOne(labels.at(i), partings.value(i), ++leads[i], metrics, room);
                changed = true;
            }
        }
        if (!changed)
            break;
    }
    return out;
}

} // namespace ChartLabels
