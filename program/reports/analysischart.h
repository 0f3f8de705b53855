#pragma once

#include "analysisoutcome.h"

#include <QtCharts/QChartView>

class QScrollBar;

// The analyses' chart: one series "销售额" of one point per group on a
// category axis, with its title and a legend. It draws bars, a line or an
// area; the kind stays when new points come. However many groups a range
// gives, each stays readable: the chart shows as many as its width holds
// (a scroll bar below moves along the rest), labels turn upright when they
// do not fit side by side and are never cut short, only every so many is
// written when even upright ones would overlap, and pointing at a group
// names it with its value.
class AnalysisChart : public QChartView
{
    Q_OBJECT
public:
    enum class Kind { Bars, Line, Area };

    explicit AnalysisChart(QWidget *parent = nullptr);

    Kind kind() const { return m_kind; }
    void setKind(Kind kind);
    void feed(const QString &title, const QList<Analysis::Point> &points);

    const QList<Analysis::Point> &points() const { return m_points; }
    // The series shown (bars, line or area).
    QAbstractSeries *series() const;
    // The groups the chart shows now, and what moves it along the others.
    qsizetype firstShown() const { return m_first; }
    qsizetype shownCount() const;
    QScrollBar *scrollBar() const { return m_scroll; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    void placeScrollBar();
    void showTip(qsizetype index);

    Kind m_kind = Kind::Bars;
    QList<Analysis::Point> m_points;
    qsizetype m_first = 0;
    QScrollBar *m_scroll = nullptr;
};
