#pragma once

#include "saleline.h"

#include <QString>
#include <optional>

// The four totals of a consumption, as the dialog's boxes show them. A total
// past what its column holds shows NumberRange::pastText(), as the save's
// refusal will say it, never another number.
struct SaleTotals
{
    QString points;       // field1: points x quantity, not rounded
    QString market;       // totalMx: price x quantity, to cents
    QString preferential; // receivemoney: preferential price x quantity, to cents
    // Text1: the preferential total at the member's discount, to cents; the
    // unrounded preferential total while no member is shown; nothing (the box
    // keeps its text) when the discount shown is not a number.
    std::optional<QString> discounted;
};

namespace SaleTotalsOf {

// The totals of the counted lines (SaleLines::counted) at the discount rate
// shown in LB_ZKR (percent; blank while no member is shown). A product of two
// texts that are not both numbers adds nothing; halves round to even.
SaleTotals compute(const QList<SaleLine> &lines, const QString &discountRate);

} // namespace SaleTotalsOf
