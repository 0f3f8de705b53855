/*
 * Prints receipt text through a replaceable service: print() asks the service held by Slot, which
 * is DefaultPrinter unless install() put another there. DefaultPrinter opens the system's default
 * printer and hands the job to printOn(). printOn() picks the SongTi font, sized by fontSize only
 * when DriveInfo's print font sizes hold that size. It splits the text at line feeds and draws
 * each line through drawOnColumns(), starting a new page when the next line would not fit.
 */
#include "receiptprinter.h"

#include "songti.h"
#include "textwidth.h"

#include "shared/data/values/conversions.h"
#include "shared/data/schema/drivesettings.h"
#include "shared/data/state/replaceableservice.h"
#include "shared/ui/messages.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace ReceiptPrinter {

namespace {

class DefaultPrinter : public Service
{
public:
    bool print(const QString &receipt, const QString &fontSize) override
    {
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        if (info.isNull())
            return false;
        QPrinter printer(info, QPrinter::HighResolution);
        printer.setDocName(QStringLiteral("小票"));
        return printOn(printer, receipt, fontSize);
    }
};

using Slot = ReplaceableService<Service, DefaultPrinter>;

// Draws a line on the receipt's grid of columns, `cell` wide: each run of
// characters of one width is stretched or narrowed to the columns it takes,
// so that the columns line up whatever the font makes of a Chinese
// character's width against a letter's.
void drawOnColumns(QPainter &painter, const QFontMetricsF &metrics, double cell, double baseline, const QString &line)
{
    // UCS-4, so that a character outside the basic plane counts once rather than as two halves.
    const QList<uint> characters = line.toUcs4();
    int column = 0;
    for (qsizetype start = 0; start < characters.size();) {
        const int width = TextWidth::columnsOf(characters.at(start));
        qsizetype end = start + 1;
        // A run gathers neighbours of equal width: if columnsOf gives 1 for a letter and 2 for 中,
        // then "ab中文" gives "ab" over columns 0–1 and "中文" over columns 2–5.
        while (end < characters.size() && TextWidth::columnsOf(characters.at(end)) == width)
            ++end;
        const QString run = QString::fromUcs4(reinterpret_cast<const char32_t *>(characters.constData()) + start, end - start);
        const int columns = int(end - start) * width;
        const double drawn = metrics.horizontalAdvance(run);
        // Saved and restored so that each run's shift and scale start afresh instead of stacking
        // on the last run's.
        painter.save();
        painter.translate(column * cell, baseline);
        // A run with no advance is drawn as it is, since scaling by it would divide by zero.
        if (drawn > 0)
            painter.scale(columns * cell / drawn, 1);
        painter.drawText(QPointF(0, 0), run);
        painter.restore();
        column += columns;
        start = end;
    }
}

} // namespace

std::unique_ptr<Service> install(std::unique_ptr<Service> service)
{
    return Slot::install(std::move(service));
}

bool print(const QString &receipt, const QString &fontSize)
{
    return Slot::get().print(receipt, fontSize);
}

QString noPrinterMessage()
{
    return QStringLiteral("没有可用的打印机，小票未打印");
}

void printAfterSave(QWidget *parent, const QString &receipt, const QString &fontSize)
{
    if (!print(receipt, fontSize))
        Messages::information(parent, noPrinterMessage());
}

bool printOn(QPrinter &printer, const QString &receipt, const QString &fontSize)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    QFont font = SongTi::font();
    const auto size = Convert::toNumber(fontSize);
    if (size && DriveInfo::printFontSizes().holds(*size))
        font.setPointSizeF(*size);
    painter.setFont(font);
    const QFontMetricsF metrics(painter.font(), painter.device());
    const double cell = metrics.horizontalAdvance(QLatin1Char('0'));
    const double pageHeight = painter.viewport().height();
    double top = 0;
    for (const QString &line : receipt.split(QLatin1Char('\n'))) {
        // With top > 0, the first line of a page is drawn even when it is taller than the page,
        // instead of starting page after empty page.
        if (top + metrics.lineSpacing() > pageHeight && top > 0) {
            printer.newPage();
            top = 0;
        }
        drawOnColumns(painter, metrics, cell, top + metrics.ascent(), line);
        top += metrics.lineSpacing();
    }
    return painter.end();
}

} // namespace ReceiptPrinter
