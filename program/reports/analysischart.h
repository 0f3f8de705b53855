#pragma once

#include "analysisoutcome.h"

#include <QtCharts/QChartView>

// The analyses' chart: one series "销售额" of one point per group on a
// category axis, with its title and a legend. It draws bars, a line or an
// area; the kind stays when new points come.
class AnalysisChart : public QChartView
{
    Q_OBJECT
public:
    enum class Kind { Bars, Line, Area };

    explicit AnalysisChart(QWidget *parent = nullptr);

    Kind kind() const { return m_kind; }
    void setKind(Kind kind);
    void feed(const QString &title, const QList<Analysis::Point> &points);

    // The series shown (bars, line or area).
    QAbstractSeries *series() const;

private:
    void rebuild();

    Kind m_kind = Kind::Bars;
    QList<Analysis::Point> m_points;
};
