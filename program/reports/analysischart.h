#pragma once

#include "analysisoutcome.h"

#include <QtCharts/QChartView>

#include <optional>

class QScrollBar;

// The analyses' chart: one series "销售额" of one point per group on a
// category axis, with its title and a legend. It draws bars, a line or an
// area; the kind stays when new points come. However many groups a range
// gives, each stays readable at whatever size the window has: the chart
// shows as many as its width holds (a scroll bar below moves along the
// rest), labels turn upright when they do not fit side by side, a long one
// is shortened where it differs from the others, only every so many is
// written when even upright ones would overlap (unless every group is to
// be named), the value axis reads in plain numbers, and pointing at a group
// names it whole with its value. It is drawn anew for each size.
class AnalysisChart : public QChartView
{
    Q_OBJECT
public:
    enum class Kind { Bars, Line, Area };

    explicit AnalysisChart(QWidget *parent = nullptr);

    Kind kind() const { return m_kind; }
    void setKind(Kind kind);
    // Every group shown carries its label (groups that have no order to be
    // read by, as products and members); fewer are shown at a time.
    void setNamesEveryGroup(bool every);
    // `partings` of the points' labels (ChartLabels::partings()), when known.
    void feed(const QString &title, const QList<Analysis::Point> &points,
              std::optional<QList<qsizetype>> partings = std::nullopt);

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
    // The narrowest place a group gets, in pixels.
    int slotPixels() const;

    Kind m_kind = Kind::Bars;
    bool m_namesEveryGroup = false;
    QList<Analysis::Point> m_points;
    QList<qsizetype> m_partings; // of the points' labels
    qsizetype m_first = 0;
    QScrollBar *m_scroll = nullptr;
    // What the value axis and the margins take of the width, as last drawn.
    int m_besidePlot = 80;
    QSize m_drawnFor;
    bool m_rebuilding = false;
};
