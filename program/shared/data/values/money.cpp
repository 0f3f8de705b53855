/*
 * Fixed-point money arithmetic, with whole units of ten thousand to a yuan. Amounts enter through
 * yuan, fromDouble or fromText, which parses with Convert::toNumber and then calls fromDouble.
 * When fromDouble's quick scaled check fails, it falls back to the exact decimal route of
 * tenThousandthsOf. Sums, differences and products clamp at ±maxUnits instead of wrapping.
 */
#include "shared/data/values/money.h"

#include "shared/data/values/conversions.h"

#include <cmath>
#include <limits>

namespace {

// Saturates at ±maxUnits. Inside the range the cast truncates toward zero, so callers pass values
// that are already whole: a halfEven result, a sum of units or whole yuan times units.
qint64 clamp(long double units)
{
    if (units > Money::maxUnits)
        return Money::maxUnits;
    if (units < -Money::maxUnits)
        return -Money::maxUnits;
    return static_cast<qint64>(units);
}

// Nearest whole number, a half to the even neighbour.
long double halfEven(long double x)
{
    const long double lower = std::floor(x);
    const long double diff = x - lower;
    if (diff < 0.5L)
        return lower;
    if (diff > 0.5L)
        return lower + 1;
    // An exact half: 2.5 gives 2 and 3.5 gives 4. For -2.5 the floor is -3, fmod gives -1 and the
    // result is -2.
    return std::fmod(lower, 2.0L) == 0 ? lower : lower + 1;
}

} // namespace

Money Money::yuan(qint64 whole)
{
    // The product is formed in long double, so a count of yuan too large for the range clamps
    // instead of overflowing qint64.
    return Money(clamp(static_cast<long double>(whole) * unitsPerYuan));
}

std::optional<Money> Money::fromDouble(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    // Most amounts have four decimals or fewer: then the double is the one
    // nearest to that decimal, which has at most 15 digits and so is its
    // decimal text below. Analyses take a million of them.
    const double scaled = value * unitsPerYuan;
    // std::round takes halves away from zero. For 0.00005 the scaled value is about a half, and
    // whichever whole number round picks does not divide back to 0.00005, so the exact route below
    // decides.
    if (std::abs(scaled) < 1e15) {
        const double whole = std::round(scaled);
        // Accepted only when dividing back gives the very same double. For example, 12.5 scales to
        // 125000, and 125000 / 10000 == 12.5.
        if (whole / unitsPerYuan == value)
            return Money(qint64(whole));
    }
    // From the shortest decimal text of the double, so that 0.125 is 0.125
    // and 0.00005 an exact half, as the operator typed them.
    const auto units = tenThousandthsOf(value);
    // Out of range gives nothing rather than a saturated amount.
    if (!units || *units > maxUnits || *units < -maxUnits)
        return std::nullopt;
    return Money(qint64(*units));
}

std::optional<__int128> Money::tenThousandthsOf(double value)
{
    if (!std::isfinite(value) || std::abs(value) > 1e30)
        return std::nullopt;
    const QString text = QString::number(value, 'e', 14); // d.dddddddddddddde±x
    const bool negative = text.startsWith(QLatin1Char('-'));
    const qsizetype e = text.indexOf(QLatin1Char('e'));
    QString mantissa = text.mid(negative ? 1 : 0, e - (negative ? 1 : 0));
    mantissa.remove(QLatin1Char('.'));
    // For 0.125 the text is 1.25000000000000e-01, so the exponent is -1 - 14 + 4 = -11. The
    // mantissa 125000000000000 divided by 10^11 is 1250 with no rest.
    const int exponent = text.mid(e + 1).toInt() - 14 + 4; // units = digits x 10^exponent
    // The mantissa has at most 15 digits. With |value| at most 1e30 the exponent is at most 20, so
    // units stay below 10^35, inside __int128.
    __int128 units = mantissa.toLongLong();
    if (exponent >= 0) {
        for (int i = 0; i < exponent; ++i)
            units *= 10;
    } else if (exponent >= -18) {
        __int128 divisor = 1;
        for (int i = 0; i < -exponent; ++i)
            divisor *= 10;
        const __int128 rest = units % divisor;
        units /= divisor;
        // Half-even on the magnitude. 0.00005 has mantissa 5×10^14 and exponent -15, so the rest
        // is exactly half of 10^15 and the even quotient 0 stays. 0.00015 gives 1 with a half
        // rest, which becomes 2.
        if (2 * rest > divisor || (2 * rest == divisor && units % 2 != 0))
            ++units;
    } else {
        // Past -18 the divisor exceeds twice any 15-digit mantissa, so the value is under half a
        // unit and rounds to 0.
        units = 0;
    }
    // The sign goes on after rounding, so -0.00015 gives -2, the mirror of 0.00015.
    return negative ? -units : units;
}

std::optional<Money> Money::fromText(const QString &text)
{
    const auto n = Convert::toNumber(text);
    return n ? fromDouble(*n) : std::nullopt;
}

double Money::toDouble() const
{
    // Exact only as far as a double can hold the quotient.
    return static_cast<double>(m_units) / unitsPerYuan;
}

Money Money::roundedTo(qint64 step) const
{
    // Division truncates toward zero, so q and r share the sign of m_units. 135000 by 10000 gives
    // q 13 and r 5000, a half with odd q, so the result is 140000. -135000 gives -140000.
    qint64 q = m_units / step;
    const qint64 r = m_units % step;
    const qint64 twice = 2 * (r < 0 ? -r : r);
    if (twice > step || (twice == step && q % 2 != 0))
        q += r < 0 ? -1 : 1;
    return Money(q * step);
}

Money Money::roundedToYuan() const
{
    return roundedTo(unitsPerYuan);
}

Money Money::roundedToCents() const
{
    // A cent is 100 units.
    return roundedTo(unitsPerYuan / 100);
}

Money Money::times(double factor) const
{
    // A NaN or infinite factor gives a zero amount.
    if (!std::isfinite(factor))
        return Money();
    return Money(clamp(halfEven(static_cast<long double>(m_units) * factor)));
}

Money Money::timesRatio(qint64 numerator, qint64 denominator) const
{
    if (denominator == 0)
        return Money();
    // Any product of two qint64 values fits in __int128, so nothing overflows before the division.
    __int128 product = static_cast<__int128>(m_units) * numerator;
    __int128 divisor = denominator;
    // The sign moves to the product, leaving a positive divisor and a rest with the product's
    // sign.
    if (divisor < 0) {
        divisor = -divisor;
        product = -product;
    }
    __int128 quotient = product / divisor;
    const __int128 rest = product % divisor;
    const __int128 twice = 2 * (rest < 0 ? -rest : rest);
    // For 3 units times (1, 2): quotient 1 and rest 1, so twice the rest equals the divisor, and
    // the odd 1 becomes 2. For 1 unit the even 0 stays.
    if (twice > divisor || (twice == divisor && quotient % 2 != 0))
        quotient += rest < 0 ? -1 : 1;
    if (quotient > maxUnits)
        return Money(maxUnits);
    if (quotient < -maxUnits)
        return Money(-maxUnits);
    return Money(static_cast<qint64>(quotient));
}

QString Money::toString() const
{
    const qint64 magnitude = m_units < 0 ? -m_units : m_units;
    // For -125000 the whole part is 12 and the fraction 5000 pads to "5000", strips to "5", and
    // gives "-12.5". 25 units pad to "0025", giving "0.0025".
    QString out = QString::number(magnitude / unitsPerYuan);
    qint64 fraction = magnitude % unitsPerYuan;
    if (fraction) {
        QString digits = QStringLiteral("%1").arg(fraction, 4, 10, QLatin1Char('0'));
        while (digits.endsWith(QLatin1Char('0')))
            digits.chop(1);
        out += QLatin1Char('.') + digits;
    }
    return m_units < 0 ? QLatin1Char('-') + out : out;
}

Money Money::operator+(Money other) const
{
    // Summed in long double, so a sum beyond the range clamps instead of wrapping.
    return Money(clamp(static_cast<long double>(m_units) + other.m_units));
}

Money Money::operator-(Money other) const
{
    return Money(clamp(static_cast<long double>(m_units) - other.m_units));
}

Money Money::operator-() const
{
    // The range is symmetric, so the negation of an amount inside it stays inside.
    return Money(-m_units);
}
