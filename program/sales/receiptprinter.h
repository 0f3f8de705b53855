#pragma once

#include <QString>
#include <memory>

class QPrinter;
class QWidget;

// Prints receipts on the default printer, in the font "宋体" at the shop's
// receipt font size. Tests install a service that prints elsewhere.
namespace ReceiptPrinter {

class Service
{
public:
    virtual ~Service() = default;
    // False when nothing was printed (no printer, or it failed).
    virtual bool print(const QString &receipt, const QString &fontSize) = 0;
};

// Replaces the service; the previous one is returned. Null restores the
// default printer.
std::unique_ptr<Service> install(std::unique_ptr<Service> service);

// Prints through the service; false when nothing was printed.
bool print(const QString &receipt, const QString &fontSize);

// Prints the receipt of a consumption saved already; when it cannot be
// printed the operator is told so (noPrinterMessage()), since the sale stands
// either way.
void printAfterSave(QWidget *parent, const QString &receipt, const QString &fontSize);
QString noPrinterMessage(); // 没有可用的打印机，小票未打印

// Prints the receipt on `printer` as one job: each line from the top left,
// "宋体" at `fontSize` points (the printer's own size when it is empty or not
// a size); further pages when the paper is full. False when the printer
// cannot print.
bool printOn(QPrinter &printer, const QString &receipt, const QString &fontSize);

} // namespace ReceiptPrinter
