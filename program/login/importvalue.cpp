/*
 * Turns a value read from an import source into what a column of a given kind receives. forColumn
 * picks the conversion by column kind and uses three helpers. numberOf reads a number from numeric
 * variants or from text, textOf renders any value as text, and momentOf reads a moment from date
 * variants or from text. Null comes back whenever the source is null or the value does not
 * convert.
 */
#include "importvalue.h"

#include "shared/data/values/conversions.h"
#include "shared/data/values/money.h"

#include <QDateTime>

namespace ImportValue {
namespace {

bool isNumber(const QVariant &v)
{
    // Bool counts as a number, so a yes/no field becomes 1 or 0 in number columns and "1" or "0"
    // in text columns.
    switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

bool isMoment(const QVariant &v)
{
    return v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate;
}

std::optional<double> numberOf(const QVariant &v)
{
    if (isNumber(v))
        return v.toDouble();
    if (v.typeId() == QMetaType::QString)
        return Convert::toNumber(v.toString());
    return std::nullopt;
}

QString textOf(const QVariant &v)
{
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
        return QString::number(v.toLongLong());
    if (v.typeId() == QMetaType::Double)
        return Convert::plainNumber(v.toDouble());
    if (isMoment(v)) {
        const QDateTime moment = v.toDateTime();
        // A moment at exactly midnight is written as the date alone, so a date-only field does not
        // gain a zero time in a text column.
        return moment.time() == QTime(0, 0) ? Convert::isoDate(moment.date()) : Convert::isoDateTime(moment);
    }
    return v.toString();
}

std::optional<QDateTime> momentOf(const QVariant &v)
{
    if (isMoment(v))
        return v.toDateTime();
    if (v.typeId() != QMetaType::QString)
        return std::nullopt;
    return Convert::toDateTime(v.toString());
}

} // namespace

QVariant forColumn(ColumnKind kind, const QVariant &source)
{
    // Null and invalid sources both end as null, and the column is then left unwritten in that
    // row.
    if (source.isNull() || !source.isValid())
        return {};
    switch (kind) {
    case ColumnKind::Text:
        return textOf(source);
    case ColumnKind::AutoKey:
        return {}; // keys are the database's
    case ColumnKind::Integer: {
        const auto n = numberOf(source);
        // A number that Convert::toInt32 refuses gives null, as text that is no number does.
        const auto whole = n ? Convert::toInt32(*n) : std::nullopt;
        return whole ? QVariant(*whole) : QVariant();
    }
    case ColumnKind::Real: {
        const auto n = numberOf(source);
        return n ? QVariant(*n) : QVariant();
    }
    case ColumnKind::Money: {
        // Text goes through Money::fromText and numbers (yes/no too) through Money::fromDouble;
        // dates and other types give no money, hence null.
        const auto m = source.typeId() == QMetaType::QString ? Money::fromText(source.toString())
                       : isNumber(source)                   ? Money::fromDouble(source.toDouble())
                                                            : std::nullopt;
        return m ? QVariant(m->toDouble()) : QVariant();
    }
    case ColumnKind::Date: {
        const auto moment = momentOf(source);
        return moment && moment->isValid() ? QVariant(Convert::isoDate(moment->date())) : QVariant();
    }
    case ColumnKind::DateTime: {
        const auto moment = momentOf(source);
        return moment && moment->isValid() ? QVariant(Convert::isoDateTime(*moment)) : QVariant();
    }
    }
    // Reached only for a kind outside the listed cases.
    return {};
}

} // namespace ImportValue
