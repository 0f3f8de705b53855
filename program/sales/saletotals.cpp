#include "saletotals.h"

#include "shared/data/values/conversions.h"
#include "shared/data/values/money.h"
#include "shared/data/saves/numberrange.h"

#include <cmath>

namespace SaleLines {

namespace {

// Whether a line holds nothing: no product and no quantity, blanks aside.
// The first such line ends the lines (the dialog keeps one below the last).
bool isBlank(const SaleLine &line)
{
    return line.product.trimmed().isEmpty() && line.num.trimmed().isEmpty();
}

} // namespace

bool asLoaded(const QList<SaleLine> &lines, const QList<SaleLine> &loaded, int i)
{
    return i < loaded.size() && lines.at(i) == loaded.at(i);
}

QList<int> counted(const QList<SaleLine> &lines, const QList<SaleLine> &loaded)
{
    QList<int> out;
    for (int i = 0; i < lines.size(); ++i) {
        if (isBlank(lines.at(i)) && !asLoaded(lines, loaded, i))
            break;
        out.append(i);
    }
    return out;
}

QList<Stored> stored(const QList<SaleLine> &lines, const QList<SaleLine> &loaded)
{
    QList<Stored> out;
    for (int i : counted(lines, loaded)) {
        const auto quantity = Convert::typedNumber(lines.at(i).num);
        if (asLoaded(lines, loaded, i))
            out.append({i, quantity ? std::optional(quantity->value) : std::nullopt});
        else if (quantity && quantity->plain != QLatin1String("0"))
            out.append({i, quantity->value});
    }
    return out;
}

} // namespace SaleLines

namespace SaleTotalsOf {

namespace {

// Whether a x b lies beyond what Money holds, computed wide enough to tell.
bool pastMoney(double a, double b)
{
    return std::abs(static_cast<long double>(a) * b) >= Money::maxUnits / Money::unitsPerYuan;
}

// A sum of amount x quantity over lines, exact while Money holds it.
struct Sum
{
    Money value;
    bool past = false; // a product or the sum beyond what Money holds

    // Adds amount x quantity when both texts are numbers.
    void add(const QString &amount, const QString &quantity)
    {
        const auto typedAmount = Convert::typedNumber(amount);
        const auto typedQuantity = Convert::typedNumber(quantity);
        if (!typedAmount || !typedQuantity)
            return;
        const double a = typedAmount->value;
        const double q = typedQuantity->value;
        const auto money = Money::fromDouble(a);
        if (!money || pastMoney(a, q)) {
            past = true;
            return;
        }
        value += money->times(q);
    }

    // The text of the sum, or the words of its refusal when a column of
    // the kind that keeps it cannot (sales: Sal_ZJE, Sal_SKJE and Sal_ZHJE
    // are money, field1 a number).
    QString text(const Money &shown, ColumnKind kind) const
    {
        const auto range = NumberRange::ofColumn(kind);
        if (past || (range && !range->holds(shown.toDouble())))
            return NumberRange::pastText();
        return shown.toString();
    }
};

} // namespace

SaleTotals compute(const QList<SaleLine> &lines, const QString &discountRate)
{
    Sum market, preferential, points;
    for (int i : SaleLines::counted(lines)) {
        const SaleLine &line = lines.at(i);
        market.add(line.price, line.num);
        preferential.add(line.yfprice, line.num);
        points.add(line.points, line.num);
    }
    SaleTotals totals;
    totals.points = points.text(points.value, ColumnKind::Real);
    totals.market = market.text(market.value.roundedToCents(), ColumnKind::Money);
    totals.preferential = preferential.text(preferential.value.roundedToCents(), ColumnKind::Money);
    if (discountRate.trimmed().isEmpty()) {
        totals.discounted = preferential.text(preferential.value, ColumnKind::Money);
    } else if (const auto rate = Convert::toNumber(discountRate)) {
        // rate % of the total, to cents: the total x rate, to whole hundredths
        // of a yuan x 100, is exact for any rate with up to four decimals.
        Sum discounted = preferential;
        if (pastMoney(preferential.value.toDouble(), *rate))
            discounted.past = true;
        const Money hundredfold = preferential.value.times(*rate).roundedToYuan();
        totals.discounted = discounted.text(Money::fromUnits(hundredfold.units() / 100), ColumnKind::Money);
    }
    return totals;
}

} // namespace SaleTotalsOf
