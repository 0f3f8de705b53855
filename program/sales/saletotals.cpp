#include "saletotals.h"

#include "shared/data/conversions.h"
#include "shared/data/money.h"

namespace SaleLines {

QList<int> counted(const QList<SaleLine> &lines)
{
    QList<int> out;
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0 && !Convert::isNumber(lines.at(i).num))
            break;
        out.append(i);
    }
    return out;
}

QList<Stored> stored(const QList<SaleLine> &lines)
{
    QList<Stored> out;
    for (int i : counted(lines)) {
        const QString &typed = lines.at(i).num;
        const auto quantity = Convert::toNumber(typed);
        if (quantity && typed.trimmed() != QLatin1String("0"))
            out.append({i, *quantity});
    }
    return out;
}

} // namespace SaleLines

namespace SaleTotalsOf {

namespace {

// Adds amount x quantity to `sum` when both texts are numbers.
void add(Money &sum, const QString &amount, const QString &quantity)
{
    const auto a = Money::fromText(amount);
    const auto q = Convert::toNumber(quantity);
    if (a && q)
        sum += a->times(*q);
}

} // namespace

SaleTotals compute(const QList<SaleLine> &lines, const QString &discountRate)
{
    Money market, preferential, points;
    for (int i : SaleLines::counted(lines)) {
        const SaleLine &line = lines.at(i);
        add(market, line.price, line.num);
        add(preferential, line.yfprice, line.num);
        add(points, line.points, line.num);
    }
    SaleTotals totals;
    totals.points = points.toString();
    totals.market = market.roundedToCents().toString();
    totals.preferential = preferential.roundedToCents().toString();
    if (discountRate.trimmed().isEmpty()) {
        totals.discounted = preferential.toString();
    } else if (const auto rate = Convert::toNumber(discountRate)) {
        // rate % of the total, to cents: the total x rate, to whole hundredths
        // of a yuan x 100, is exact for any rate with up to four decimals.
        const Money hundredfold = preferential.times(*rate).roundedToYuan();
        totals.discounted = Money::fromUnits(hundredfold.units() / 100).toString();
    }
    return totals;
}

} // namespace SaleTotalsOf
