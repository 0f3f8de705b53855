#include "analysisvalues.h"

#include "shared/data/conversions.h"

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
    const Money product = moneyOf(price).times(moneyOf(num).toDouble()).times(moneyOf(zk).toDouble());
    return product.times(0.01);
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
    return QString::number(value, 'g', 15);
}

std::optional<QDateTime> storedMoment(const QString &stored)
{
    // The stored forms first, without a parser: these run once per row.
    const QStringView t(stored);
    if (t.size() >= 10 && t[4] == QLatin1Char('-') && t[7] == QLatin1Char('-')) {
        const QDate date(t.mid(0, 4).toInt(), t.mid(5, 2).toInt(), t.mid(8, 2).toInt());
        if (date.isValid()) {
            if (t.size() == 10)
                return QDateTime(date, QTime(0, 0));
            if (t.size() == 19 && t[10] == QLatin1Char(' ')) {
                const QTime time(t.mid(11, 2).toInt(), t.mid(14, 2).toInt(), t.mid(17, 2).toInt());
                if (time.isValid())
                    return QDateTime(date, time);
            }
        }
    }
    return Convert::toDateTime(stored);
}

QString momentText(const QDateTime &moment)
{
    const QString day = Convert::shortDate(moment.date());
    if (moment.time() == QTime(0, 0))
        return day;
    return day + QLatin1Char(' ') + moment.time().toString(QStringLiteral("H:mm:ss"));
}

} // namespace AnalysisValues
