/*
 * Turns stored database values into numbers, exact amounts and cell texts, and sums quantities as
 * 128-bit ten-thousandths. number() is the one reading that amount() and Quantity::add build on.
 * Quantity rounds only in text().
 */
#include "stocksums.h"

#include "shared/data/values/conversions.h"
#include "shared/data/values/money.h"

#include <cmath>

namespace StockSums {

std::optional<double> number(const QVariant &stored)
{
    if (stored.isNull())
        return std::nullopt;
    // Numeric variants are taken as they are; other types, such as strings, go through the text
    // parser, so "12.5" counts and a text that is no number gives nothing.
    switch (stored.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
        return stored.toDouble();
    default:
        return Convert::toNumber(stored.toString());
    }
}

std::optional<Money> amount(const QVariant &stored)
{
    const auto n = number(stored);
    return n ? Money::fromDouble(*n) : std::nullopt;
}

QString cellText(const QVariant &stored)
{
    if (stored.isNull())
        return QString();
    switch (stored.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
        return Convert::plainNumber(stored.toDouble());
    default:
        return stored.toString();
    }
}

void Quantity::add(const QVariant &stored)
{
    if (const auto n = number(stored))
        add(*n);
}

namespace {

constexpr __int128 unitsPerOne = 10000;

} // namespace

void Quantity::add(double quantity)
{
    // Nothing is added when tenThousandthsOf gives no value.
    if (const auto units = Money::tenThousandthsOf(quantity))
        m_units += *units;
}

double Quantity::toDouble() const
{
    // The whole and fractional parts convert separately: 25000 units give 2 + 0.5. Division
    // truncates toward zero, so -25000 gives -2 + -0.5.
    return double(m_units / unitsPerOne) + double(m_units % unitsPerOne) / double(unitsPerOne);
}

QString Quantity::text() const
{
    // Whole, a half to the even neighbour.
    __int128 whole = m_units / unitsPerOne;
    const __int128 rest = m_units % unitsPerOne;
    const __int128 twice = 2 * (rest < 0 ? -rest : rest);
    // For 25000 units the whole part is 2, rest 5000 and twice 10000, and 2 is even, so 2 stays;
    // 35000 gives 4; -15000 moves to -2 through rest's sign.
    if (twice > unitsPerOne || (twice == unitsPerOne && whole % 2 != 0))
        whole += rest < 0 ? -1 : 1;
    const bool negative = whole < 0;
    // Negating in unsigned form keeps the most negative value; digits are built by hand because
    // __int128 has no standard text conversion.
    unsigned __int128 magnitude = negative ? -(unsigned __int128)whole : (unsigned __int128)whole;
    QString digits;
    do {
        digits.prepend(QLatin1Char(char('0' + int(magnitude % 10))));
        magnitude /= 10;
    } while (magnitude);
    return negative ? QLatin1Char('-') + digits : digits;
}

} // namespace StockSums
