#include "stocksums.h"

#include "shared/data/conversions.h"

namespace StockSums {

std::optional<double> number(const QVariant &stored)
{
    if (stored.isNull())
        return std::nullopt;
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

void Quantity::add(double quantity)
{
    if (const auto m = Money::fromDouble(quantity))
        m_sum += *m;
}

} // namespace StockSums
