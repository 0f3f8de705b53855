#include "analysischart.h"

#include "analysisvalues.h"

#include <QCursor>
#include <QFontMetrics>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSet>
#include <QToolTip>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QLegend>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

#include <algorithm>
#include <cmath>

namespace {

const QString seriesName = QStringLiteral("销售额");

// The narrowest place a group gets, in pixels: a bar stays a bar.
constexpr int slotPixels = 14;
// What the value axis and the margins take of the chart's width.
constexpr int besidePlot = 80;

// The labels a slice of groups gets: each group's own where its place
// holds it, else every so many, the others left blank. The axis takes each
// category once: two groups of one name, an empty name or a blank keep a
// place of their own by zero-width spaces that do not show.
// An upright label longer than `room` keeps both its ends (the groups of a
// composition often differ only at the end), the pointer names it whole.
QStringList categories(const QList<Analysis::Point> &points, qsizetype every, const QFontMetrics &metrics, int room)
{
    QStringList out;
    QSet<QString> seen;
    for (qsizetype i = 0; i < points.size(); ++i) {
        const Analysis::Point &p = points.at(i);
        QString label = i % every == 0 && !p.label.isNull() ? metrics.elidedText(p.label, Qt::ElideMiddle, room)
                                                            : QStringLiteral("");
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
    m_scroll = new QScrollBar(Qt::Horizontal, this);
    m_scroll->setObjectName(QStringLiteral("chartScroll"));
    m_scroll->hide();
    connect(m_scroll, &QScrollBar::valueChanged, this, [this](int first) {
        if (first != m_first) {
            m_first = first;
            rebuild();
        }
    });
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
    m_first = 0;
    rebuild();
}

QAbstractSeries *AnalysisChart::series() const
{
    const auto all = chart()->series();
    return all.isEmpty() ? nullptr : all.first();
}

qsizetype AnalysisChart::shownCount() const
{
    const qsizetype fits = std::max(1, (width() - besidePlot) / slotPixels);
    return std::min(m_points.size(), fits);
}

void AnalysisChart::resizeEvent(QResizeEvent *event)
{
    const qsizetype before = shownCount();
    QChartView::resizeEvent(event);
    placeScrollBar();
    if (shownCount() != before || m_first + shownCount() > m_points.size())
        rebuild();
}

void AnalysisChart::placeScrollBar()
{
    const int height = m_scroll->sizeHint().height();
    m_scroll->setGeometry(0, this->height() - height, width(), height);
}

void AnalysisChart::showTip(qsizetype index)
{
    if (index < 0 || index >= m_points.size())
        return;
    const Analysis::Point &p = m_points.at(index);
    QToolTip::showText(QCursor::pos(), QStringLiteral("%1：%2").arg(p.label, AnalysisValues::numberText(p.value)), this);
}

void AnalysisChart::rebuild()
{
    QChart *c = chart();
    c->removeAllSeries();
    for (QAbstractAxis *axis : c->axes()) {
        c->removeAxis(axis);
        delete axis;
    }

    const qsizetype count = shownCount();
    m_first = std::clamp<qsizetype>(m_first, 0, m_points.size() - count);
    const QList<Analysis::Point> shown = m_points.mid(m_first, count);
    const bool scrolls = count < m_points.size();
    {
        const QSignalBlocker quiet(m_scroll);
        m_scroll->setRange(0, int(m_points.size() - count));
        m_scroll->setPageStep(int(std::max<qsizetype>(1, count)));
        m_scroll->setValue(int(m_first));
    }
    m_scroll->setVisible(scrolls);
    setViewportMargins(0, 0, 0, scrolls ? m_scroll->sizeHint().height() : 0);
    placeScrollBar();

    QAbstractSeries *series = nullptr;
    switch (m_kind) {
    case Kind::Bars: {
        auto *bars = new QBarSeries;
        auto *set = new QBarSet(seriesName);
        for (const Analysis::Point &p : shown)
            set->append(p.value);
        bars->append(set);
        // Bars keep most of their place, so that many narrow ones still show.
        bars->setBarWidth(0.8);
        connect(bars, &QBarSeries::hovered, this, [this](bool on, int index) {
            if (on)
                showTip(m_first + index);
        });
        series = bars;
        break;
    }
    case Kind::Line: series = lineOf(shown, nullptr); break;
    case Kind::Area: {
        auto *area = new QAreaSeries(lineOf(shown, nullptr));
        area->upperSeries()->setParent(area);
        series = area;
        break;
    }
    }
    if (auto *line = qobject_cast<QLineSeries *>(m_kind == Kind::Area ? static_cast<QAreaSeries *>(series)->upperSeries()
                                                                       : series)) {
        connect(line, &QLineSeries::hovered, this, [this](const QPointF &at, bool on) {
            if (on)
                showTip(m_first + qRound(at.x()));
        });
    }
    series->setName(seriesName);
    c->addSeries(series);

    auto *x = new QBarCategoryAxis;
    // A label is written whole or not at all: side by side where each fits
    // its place, else upright, and upright ones only every so many when
    // their height is more than a place.
    const QFontMetrics metrics(x->labelsFont());
    int widest = 0;
    for (const Analysis::Point &p : shown)
        widest = std::max(widest, metrics.horizontalAdvance(p.label));
    const double place = double(std::max(1, width() - besidePlot)) / double(std::max<qsizetype>(1, count));
    const bool sideBySide = widest + 8 <= place;
    const qsizetype every = sideBySide ? 1 : std::max<qsizetype>(1, qsizetype(std::ceil((metrics.height() + 4) / place)));
    x->setTruncateLabels(false);
    x->setLabelsAngle(sideBySide ? 0 : -90);
    // Upright labels take at most a quarter of the chart's height.
    const int room = sideBySide ? QWIDGETSIZE_MAX : std::max(4 * metrics.height(), height() / 4);
    x->append(categories(shown, every, metrics, room));
    auto *y = new QValueAxis;
    // One scale for every group, so that moving along keeps the bars comparable.
    double low = 0;
    double high = 0;
    for (const Analysis::Point &p : std::as_const(m_points)) {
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
