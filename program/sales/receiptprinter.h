#pragma once

#include <QString>
#include <memory>

class QPrinter;

// Prints receipts on the default printer, in the font "宋体" at the shop's
// receipt font size. Tests install a service that prints elsewhere.
namespace ReceiptPrinter {

class Service
{
public:
    virtual ~Service() = default;
    virtual void print(const QString &receipt, const QString &fontSize) = 0;
};

// Replaces the service; the previous one is returned. Null restores the
// default printer.
std::unique_ptr<Service> install(std::unique_ptr<Service> service);

// Prints through the service. With no default printer nothing is printed
// and nothing is said: the sale is booked either way.
void print(const QString &receipt, const QString &fontSize);

// Prints the receipt on `printer` as one job: each line from the top left,
// "宋体" at `fontSize` points (the printer's own size when it is empty or not
// a size); further pages when the paper is full. False when the printer
// cannot print.
bool printOn(QPrinter &printer, const QString &receipt, const QString &fontSize);

} // namespace ReceiptPrinter
