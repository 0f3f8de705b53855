#include "analysischart.h"

#include "analysisvalues.h"
#include "chartlabels.h"

#include "shared/ui/letgo.h"

#include <QCursor>
#include <QGraphicsLayout>
#include <QFontMetrics>
#include <QResizeEvent>
#include <QScopedValueRollback>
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
constexpr int barPixels = 14;

// The labels a slice of groups gets: each group's own where its place
// holds it, else every so many, the others left blank. The axis takes each
// category once: two groups of one name, an empty name or a blank keep a
// place of their own by zero-width spaces that do not show.
// A label longer than `room` is shortened where it differs from the others
// (the groups of a composition often share their start); the pointer names
// it whole.
QStringList categories(const QList<Analysis::Point> &points, const QList<qsizetype> &partings, qsizetype every,
                       const QFontMetrics &metrics, int room)
{
    QStringList written;
    QList<qsizetype> writtenPartings;
    for (qsizetype i = 0; i < points.size(); i += every) {
        written << points.at(i).label;
        writtenPartings << partings.value(i);
    }
    const QStringList shortened = ChartLabels::shortened(written, writtenPartings, metrics, room);
    QStringList out;
    QSet<QString> seen;
    for (qsizetype i = 0; i < points.size(); ++i) {
        QString label = i % every == 0 && !points.at(i).label.isNull() ? shortened.at(i / every) : QStringLiteral("");
        while (label.isEmpty() || seen.contains(label))
            label += QChar(0x200B);
        seen.insert(label);
        out << label;
    }
    return out;
}

// Plain numbers on the value axis, with as many decimals as its steps need.
QString valueFormat(const QValueAxis *axis)
{
    const int steps = std::max(1, axis->tickCount() - 1);
    const double step = (axis->max() - axis->min()) / steps;
    int decimals = 0;
    for (; decimals < 4; ++decimals) {
        const double unit = std::pow(10.0, -decimals);
        const bool exact = [&] {
            for (int i = 0; i <= steps; ++i) {
                const double tick = axis->min() + i * step;
                if (std::abs(tick / unit - std::round(tick / unit)) > 1e-6)
                    return false;
            }
            return true;
        }();
        if (exact)
            break;
    }
    return QStringLiteral("%.%1f").arg(decimals);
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

void AnalysisChart::setNamesEveryGroup(bool every)
{
    if (every == m_namesEveryGroup)
        return;
    m_namesEveryGroup = every;
    rebuild();
}

void AnalysisChart::feed(const QString &title, const QList<Analysis::Point> &points,
                         std::optional<QList<qsizetype>> partings)
{
    chart()->setTitle(title);
    // A million groups before are let go away from the window's thread.
    letGo(std::exchange(m_points, points));
    if (partings && partings->size() == points.size()) {
        m_partings = std::move(*partings);
    } else {
        QStringList labels;
        for (const Analysis::Point &p : points)
            labels << p.label;
        m_partings = ChartLabels::partings(labels);
    }
    m_first = 0;
    rebuild();
}

int AnalysisChart::slotPixels() const
{
    if (!m_namesEveryGroup)
        return barPixels;
    // Upright labels side by side, each as wide as a line of text (axes
    // write in the program's font).
    const QFontMetrics metrics{QFont()};
    return std::max(barPixels, metrics.height() + 4);
}

QAbstractSeries *AnalysisChart::series() const
{
    const auto all = chart()->series();
    return all.isEmpty() ? nullptr : all.first();
}

qsizetype AnalysisChart::shownCount() const
{
    const qsizetype fits = std::max(1, (width() - m_besidePlot) / slotPixels());
    return std::min(m_points.size(), fits);
}

void AnalysisChart::resizeEvent(QResizeEvent *event)
{
    QChartView::resizeEvent(event);
    placeScrollBar();
    // Labels are laid out for a size: drawn anew for another.
    if (!m_rebuilding && size() != m_drawnFor)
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
    const QScopedValueRollback<bool> busy(m_rebuilding, true);
    QChart *c = chart();
    c->removeAllSeries();
    for (QAbstractAxis *axis : c->axes()) {
        c->removeAxis(axis);
        delete axis;
    }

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
    y->setLabelFormat(valueFormat(y));
    c->addAxis(y, Qt::AlignLeft);

    // What the value axis takes beside the plot is known once it is laid
    // out at the chart's width; until the chart has its width, a guess.
    m_drawnFor = QSize();
    if (c->layout() && qRound(c->size().width()) == width()) {
        c->layout()->activate();
        if (const QRectF plot = c->plotArea(); plot.width() > 0) {
            m_besidePlot = width() - int(std::floor(plot.width()));
            m_drawnFor = size();
        }
    }
    const double plotWidth = width() - m_besidePlot;

    const qsizetype count = shownCount();
    m_first = std::clamp<qsizetype>(m_first, 0, m_points.size() - count);
    const QList<Analysis::Point> shown = m_points.mid(m_first, count);
    const QList<qsizetype> partings = m_partings.mid(m_first, count);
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

    // A label is written side by side where each fits its place, or where
    // a place gives more room than an upright label has, else upright; and
    // upright ones only every so many when their height is more than a place
    // (unless every group is named: then each has room).
    auto *x = new QBarCategoryAxis;
    x->setTruncateLabels(false);
    const QFontMetrics metrics(x->labelsFont());
    int widest = 0;
    for (const Analysis::Point &p : shown)
        widest = std::max(widest, metrics.horizontalAdvance(p.label));
    const double place = std::max(1.0, plotWidth) / double(std::max<qsizetype>(1, count));
    // Upright labels take five lines' width, or a quarter of the chart's
    // height when that is more.
    const int upright = std::max(5 * metrics.height(), height() / 4);
    const int across = int(place) - 8;
    const bool sideBySide = widest <= across || across >= upright;
    const qsizetype every = sideBySide || m_namesEveryGroup
                                ? 1
                                : std::max<qsizetype>(1, qsizetype(std::ceil((metrics.height() + 4) / place)));
    x->setLabelsAngle(sideBySide ? 0 : -90);
    x->append(categories(shown, partings, every, metrics, sideBySide ? across : upright));
    c->addAxis(x, Qt::AlignBottom);
    series->attachAxis(x);
    series->attachAxis(y);
}
