#pragma once

#include <QList>
#include <QStringList>

class QFontMetrics;

// Short forms of a chart's group labels that still tell the groups apart.
namespace ChartLabels {

// For each label, how many of its first characters it shares with the
// label most like it: from there on it differs from every other.
QList<qsizetype> partings(const QStringList &labels);

// The labels in at most `room` pixels each: whole where they fit; else
// "…" and a label's end from where it parts from the others ("会员0001号张三丰"
// among "会员0001号…" reads "…张三丰"), with more of what comes before the
// parting as the room allows, cut again at its end when even that is too
// long. Where two short forms would read alike, they keep more of their
// start before the "…" ("可…330ml罐装", "雪…330ml罐装"). A label that parts
// at its start is cut at its end.
QStringList shortened(const QStringList &labels, const QList<qsizetype> &partings, const QFontMetrics &metrics,
                      int room);

} // namespace ChartLabels
