#include "bandpainter.h"

#include <QFontMetricsF>
#include <QPageRanges>
#include <QPainter>
#include <QPrinter>

namespace BandPainter {
namespace {

// Lines are one screen pixel wide.
constexpr double lineWidthTwips = 15;

struct Scale
{
    double dotsPerTwip;
    double operator()(double twips) const { return twips * dotsPerTwip; }
};

// A text too wide for its room is set smaller, down to a floor that stays
// readable; what still does not fit is cut with "…" where the cut shows, at
// its end or in the middle. A number is never cut: it is set as small as it
// must be.
struct Fitted
{
    QFont font;
    QString text;
};

Fitted fitted(const QString &text, QFont font, double width, Band::Cut cut, QPaintDevice *device)
{
    const double designed = font.pointSizeF();
    const double floor = cut == Band::Cut::Never ? std::min(designed, 1.0) : std::min(designed, std::max(6.0, designed * 0.6));
    for (double size = designed;; size = std::max(floor, size - 0.25)) {
        font.setPointSizeF(size);
        const QFontMetricsF metrics(font, device);
        if (metrics.horizontalAdvance(text) <= width)
            return {font, text};
        if (size <= floor) {
            if (cut == Band::Cut::Never)
                return {font, text};
            return {font, metrics.elidedText(text, cut == Band::Cut::InMiddle ? Qt::ElideMiddle : Qt::ElideRight, width)};
        }
    }
}

bool isVerticalLine(const Band::Control &c)
{
    return (c.kind == Band::Kind::SolidLine || c.kind == Band::Kind::DottedLine) && c.width == 0 && c.height != 0;
}

// Where a text may stand across, in twips: its box, kept off the ruling
// lines of its section that reach into it, so that no character stands
// under a column's line.
std::pair<double, double> textRoom(const Band::Section &section, const Band::Control &c)
{
    double left = c.left;
    double right = c.left + c.width;
    const double middle = c.left + c.width / 2.0;
    const double clearance = lineWidthTwips / 2 + lineWidthTwips;
    for (const Band::Control &line : section.controls) {
        if (!isVerticalLine(line))
            continue;
        const int top = std::min(line.top, line.top + line.height);
        const int bottom = std::max(line.top, line.top + line.height);
        if (bottom <= c.top || top >= c.top + c.height)
            continue;
        if (line.left <= middle)
            left = std::max(left, line.left + clearance);
        else
            right = std::min(right, line.left - clearance);
    }
    return {left, std::max(left, right)};
}

void paintControl(QPainter &painter, const Band::Report &report, const Band::Section &section, const Band::Control &c,
                  int sectionTop, const QString &text, const Scale &at)
{
    const double top = at(sectionTop + c.top);
    switch (c.kind) {
    case Band::Kind::SolidLine:
    case Band::Kind::DottedLine: {
        const double left = at(report.margins.left + c.left);
        QPen pen(Qt::black, at(lineWidthTwips), c.kind == Band::Kind::DottedLine ? Qt::DotLine : Qt::SolidLine,
                 Qt::FlatCap);
        painter.setPen(pen);
        painter.drawLine(QPointF(left, top), QPointF(left + at(c.width), top + at(c.height)));
        return;
    }
    case Band::Kind::TextBox:
    case Band::Kind::Label: {
        if (text.isEmpty())
            return;
        const Band::Font font = c.font.value_or(report.font);
        QFont f(fontFamily());
        f.setPointSizeF(font.points);
        f.setBold(font.bold);
        const auto [roomLeft, roomRight] = textRoom(section, c);
        const QRectF box(at(report.margins.left + roomLeft), top, at(roomRight - roomLeft), at(c.height));
        const Fitted fit = fitted(text, f, box.width(), c.cut, painter.device());
        f = fit.font;
        painter.setFont(f);
        painter.setPen(Qt::black);
        // Text stays inside its box across, as the designed boxes clip it;
        // glyphs taller than a low box still show whole.
        const double lineHeight = QFontMetricsF(f, painter.device()).height();
        painter.save();
        painter.setClipRect(QRectF(box.left(), box.top(), box.width(), std::max(box.height(), lineHeight)));
        const int align = Qt::AlignTop | Qt::TextSingleLine | (c.align == Band::Align::Centre ? Qt::AlignHCenter : Qt::AlignLeft);
        painter.drawText(QRectF(box.left(), box.top(), box.width(), std::max(box.height(), lineHeight)), align, fit.text);
        painter.restore();
        return;
    }
    }
}

} // namespace

QString fontFamily()
{
    return QStringLiteral("WenQuanYi Micro Hei");
}

void paintPage(QPainter &painter, const Band::Report &report, const Band::Page &page, const Band::Rows &rows,
               double dotsPerInch)
{
    const Scale at{dotsPerInch / 1440.0};
    for (const Band::Placed &placed : page) {
        const Band::Section &section = Band::section(report, placed.section);
        for (const Band::Control &c : section.controls) {
            QString text;
            if (c.kind == Band::Kind::Label)
                text = c.content;
            else if (c.kind == Band::Kind::TextBox)
                text = rows.value(placed.row, c.content);
            paintControl(painter, report, section, c, placed.top, text, at);
        }
    }
}

int pageHeight(const QPrinter &printer)
{
    return qRound(printer.pageLayout().fullRectPoints().height() * 20.0);
}

bool print(QPrinter *printer, const Band::Report &report, const Band::Rows &rows)
{
    return print(printer, report, rows, {});
}

bool print(QPrinter *printer, const Band::Report &report, const Band::Rows &rows,
           const std::function<bool(int printed, int pages)> &going)
{
    // The layout sets its own margins, measured from the paper's edge.
    printer->setFullPage(true);
    const QList<Band::Page> pages = Band::paginate(report, rows.count(), pageHeight(*printer));
    const QPageRanges ranges = printer->pageRanges();
    QList<int> chosen;
    for (int i = 0; i < pages.size(); ++i) {
        if (ranges.isEmpty() || ranges.contains(i + 1))
            chosen << i;
    }
    QPainter painter;
    if (!painter.begin(printer))
        return false;
    for (int n = 0; n < chosen.size(); ++n) {
        if (n > 0)
            printer->newPage();
        paintPage(painter, report, pages.at(chosen.at(n)), rows, printer->resolution());
        if (going && !going(n + 1, int(chosen.size()))) {
            printer->abort();
            painter.end();
            return false;
        }
    }
    return painter.end();
}

} // namespace BandPainter
