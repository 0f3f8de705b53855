#include "bandpainter.h"

#include <QFontMetricsF>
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

// A text too wide for its box is set smaller, down to a floor that stays
// readable; what still does not fit is cut with "…" where the cut shows, at
// its end or, for a box that keeps the end, in the middle.
struct Fitted
{
    QFont font;
    QString text;
};

Fitted fitted(const QString &text, QFont font, double width, bool keepsEnd, QPaintDevice *device)
{
    const double designed = font.pointSizeF();
    const double floor = std::min(designed, std::max(6.0, designed * 0.6));
    for (double size = designed;; size = std::max(floor, size - 0.25)) {
        font.setPointSizeF(size);
        const QFontMetricsF metrics(font, device);
        if (metrics.horizontalAdvance(text) <= width)
            return {font, text};
        if (size <= floor)
            return {font, metrics.elidedText(text, keepsEnd ? Qt::ElideMiddle : Qt::ElideRight, width)};
    }
}

void paintControl(QPainter &painter, const Band::Report &report, const Band::Control &c, int sectionTop,
                  const QString &text, const Scale &at)
{
    const double left = at(report.margins.left + c.left);
    const double top = at(sectionTop + c.top);
    switch (c.kind) {
    case Band::Kind::SolidLine:
    case Band::Kind::DottedLine: {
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
        const QRectF box(left, top, at(c.width), at(c.height));
        const Fitted fit = fitted(text, f, box.width(), c.keepsEnd, painter.device());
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
            paintControl(painter, report, c, placed.top, text, at);
        }
    }
}

int pageHeight(const QPrinter &printer)
{
    return qRound(printer.pageLayout().fullRectPoints().height() * 20.0);
}

bool print(QPrinter *printer, const Band::Report &report, const Band::Rows &rows)
{
    // The layout sets its own margins, measured from the paper's edge.
    printer->setFullPage(true);
    const QList<Band::Page> pages = Band::paginate(report, rows.count(), pageHeight(*printer));
    QPainter painter;
    if (!painter.begin(printer))
        return false;
    for (int i = 0; i < pages.size(); ++i) {
        if (i > 0)
            printer->newPage();
        paintPage(painter, report, pages.at(i), rows, printer->resolution());
    }
    return painter.end();
}

} // namespace BandPainter
