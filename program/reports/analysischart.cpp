#include "analysischart.h"

#include <QSet>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QLegend>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

#include <algorithm>

namespace {

const QString seriesName = QStringLiteral("销售额");

// The axis takes each category once; two members of one name, or an empty
// name, still get a place of their own. Zero-width spaces tell them apart
// without showing.
QStringList categories(const QList<Analysis::Point> &points)
{
    QStringList out;
    QSet<QString> seen;
    for (const Analysis::Point &p : points) {
        QString label = p.label.isNull() ? QStringLiteral("") : p.label;
        while (label.isEmpty() || seen.contains(label))
            label += QChar(0x200B);
        seen.insert(label);
        out << label;
    }
    return out;
}

QLineSeries *lineOf(const QList<Analysis::Point> &points, QObject *parent)
{
    auto *line = new QLineSeries(parent);
    line->setPointsVisible(true); // a single group still shows
    for (int i = 0; i < points.size(); ++i)
        line->append(i, points.at(i).value);
    return line;
}

} // namespace

AnalysisChart::AnalysisChart(QWidget *parent)
    : QChartView(parent)
{
    setRenderHint(QPainter::Antialiasing);
    chart()->setAnimationOptions(QChart::NoAnimation);
    chart()->legend()->setVisible(true);
    chart()->legend()->setAlignment(Qt::AlignBottom);
    chart()->setMargins(QMargins(4, 4, 4, 4));
    rebuild();
}

void AnalysisChart::setKind(Kind kind)
{
    if (kind == m_kind)
        return;
    m_kind = kind;
    rebuild();
}

void AnalysisChart::feed(const QString &title, const QList<Analysis::Point> &points)
{
    chart()->setTitle(title);
    m_points = points;
    rebuild();
}

QAbstractSeries *AnalysisChart::series() const
{
    const auto all = chart()->series();
    return all.isEmpty() ? nullptr : all.first();
}

void AnalysisChart::rebuild()
{
    QChart *c = chart();
    c->removeAllSeries();
    for (QAbstractAxis *axis : c->axes()) {
        c->removeAxis(axis);
        delete axis;
    }

    QAbstractSeries *series = nullptr;
    switch (m_kind) {
    case Kind::Bars: {
        auto *bars = new QBarSeries;
        auto *set = new QBarSet(seriesName);
        for (const Analysis::Point &p : m_points)
            set->append(p.value);
        bars->append(set);
        series = bars;
        break;
    }
    case Kind::Line: series = lineOf(m_points, nullptr); break;
    case Kind::Area: {
        auto *area = new QAreaSeries(lineOf(m_points, nullptr));
        area->upperSeries()->setParent(area);
        series = area;
        break;
    }
    }
    series->setName(seriesName);
    c->addSeries(series);

    auto *x = new QBarCategoryAxis;
    x->append(categories(m_points));
    auto *y = new QValueAxis;
    double low = 0;
    double high = 0;
    for (const Analysis::Point &p : m_points) {
        low = std::min(low, p.value);
        high = std::max(high, p.value);
    }
    y->setRange(low, high > low ? high : low + 1);
    y->applyNiceNumbers();
    y->setLabelFormat(QStringLiteral("%g"));
    c->addAxis(x, Qt::AlignBottom);
    c->addAxis(y, Qt::AlignLeft);
    series->attachAxis(x);
    series->attachAxis(y);
}
