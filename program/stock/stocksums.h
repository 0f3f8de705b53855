#pragma once

#include "shared/data/values/money.h"

#include <QString>
#include <QVariant>
#include <optional>

// Totals over rows of the supplier list and the stock reports. Each value is
// added exactly (as ten-thousandths, like money) and the sum is rounded only
// where it is shown, so that 0.5 + 0.5 gives 1 and no sum is held in 16 bits.
namespace StockSums {

// A stored number; nothing for an empty value or text that is no number.
std::optional<double> number(const QVariant &stored);
// The same as an exact amount.
std::optional<Money> amount(const QVariant &stored);

// A stored value as a cell shows it: numbers as plain numbers, texts as
// stored, nothing for an empty value.
QString cellText(const QVariant &stored);

// A sum of quantities, shown as a whole number (a half to the even neighbour).
// Held as ten-thousandths in 128 bits: every quantity a column keeps (15
// digits) adds exactly, however many rows there are.
class Quantity
{
public:
    // An empty value or one that is no number adds nothing.
    void add(const QVariant &stored);
    void add(double quantity);

    double toDouble() const;
    QString text() const;

private:
    __int128 m_units = 0;
};

} // namespace StockSums
