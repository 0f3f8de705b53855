#include "analysisvalues.h"

#include "shared/data/values/conversions.h"

#include <cmath>

namespace AnalysisValues {

std::optional<double> numberOf(const QVariant &stored)
{
    if (stored.isNull())
        return std::nullopt;
    switch (stored.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float: return stored.toDouble();
    default: return Convert::toNumber(stored.toString());
    }
}

Money moneyOf(const QVariant &stored)
{
    const auto n = numberOf(stored);
    return n ? Money::fromDouble(*n).value_or(Money()) : Money();
}

Money lineAmount(const QVariant &price, const QVariant &num, const QVariant &zk)
{
    // Exact ratios all the way: a product that ends on half a ten-thousandth
    // goes to the even neighbour, as currency does, not a hair above it.
    return moneyOf(price)
        .timesRatio(moneyOf(num).units(), Money::unitsPerYuan)
        .timesRatio(moneyOf(zk).units(), Money::unitsPerYuan)
        .timesRatio(1, 100);
}

Money storedLineAmount(const QVariant &price, const QVariant &num, const QVariant &zk)
{
    const double product = numberOf(price).value_or(0) * numberOf(num).value_or(0) * numberOf(zk).value_or(0) / 100;
    return Money::fromDouble(product).value_or(Money());
}

qint64 lineQuantity(const QVariant &num)
{
    const auto n = numberOf(num);
    return n ? Convert::roundToWhole(*n).value_or(0) : 0;
}

QString numberText(double value)
{
    if (value == 0.0)
        return QStringLiteral("0"); // never "-0"
    // Whole numbers below 15 digits read the same without the float formatter.
    if (std::abs(value) < 1e15 && value == std::trunc(value))
        return QString::number(qint64(value));
    return QString::number(value, 'g', 15);
}

std::optional<QDateTime> storedMoment(const QString &stored)
{
    return Convert::toDateTime(stored);
}

QString storedMomentText(const QString &stored)
{
    // The stored forms without a parser: reports show one a row.
    if (const auto form = Convert::fromStoredForm(stored)) {
        const QString day = Convert::shortDate(form->date);
        if (!form->time || *form->time == QTime(0, 0))
            return day;
        return day + QLatin1Char(' ') + QString::number(form->time->hour()) + stored.mid(13); // H, then ":mm:ss"
    }
    const auto moment = storedMoment(stored);
    return moment ? momentText(*moment) : stored;
}

QString momentText(const QDateTime &moment)
{
    const QString day = Convert::shortDate(moment.date());
    if (moment.time() == QTime(0, 0))
        return day;
    return day + QLatin1Char(' ') + moment.time().toString(QStringLiteral("H:mm:ss"));
}

} // namespace AnalysisValues
