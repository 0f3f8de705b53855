#include "receiptprinter.h"

#include "songti.h"

#include "shared/data/conversions.h"
#include "shared/data/replaceableservice.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace ReceiptPrinter {

namespace {

class DefaultPrinter : public Service
{
public:
    void print(const QString &receipt, const QString &fontSize) override
    {
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        if (info.isNull())
            return;
        QPrinter printer(info, QPrinter::HighResolution);
        printer.setDocName(QStringLiteral("小票"));
        printOn(printer, receipt, fontSize);
    }
};

using Slot = ReplaceableService<Service, DefaultPrinter>;

// The largest size a printer font takes.
constexpr double largestSize = 2160;

} // namespace

std::unique_ptr<Service> install(std::unique_ptr<Service> service)
{
    return Slot::install(std::move(service));
}

void print(const QString &receipt, const QString &fontSize)
{
    Slot::get().print(receipt, fontSize);
}

bool printOn(QPrinter &printer, const QString &receipt, const QString &fontSize)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    QFont font = SongTi::font();
    const auto size = Convert::toNumber(fontSize);
    if (size && *size > 0 && *size <= largestSize)
        font.setPointSizeF(*size);
    painter.setFont(font);
    const QFontMetrics metrics(painter.font(), painter.device());
    const int pageHeight = painter.viewport().height();
    int top = 0;
    for (const QString &line : receipt.split(QLatin1Char('\n'))) {
        if (top + metrics.lineSpacing() > pageHeight && top > 0) {
            printer.newPage();
            top = 0;
        }
        painter.drawText(0, top + metrics.ascent(), line);
        top += metrics.lineSpacing();
    }
    return painter.end();
}

} // namespace ReceiptPrinter
