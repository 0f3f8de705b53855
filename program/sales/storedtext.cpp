/*
 * Values of the four numeric types go through double to Convert::plainNumber; every other type
 * keeps QVariant's own text.
 */
#include "storedtext.h"

#include "shared/data/values/conversions.h"

QString storedText(const QVariant &value)
{
    if (value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
        return Convert::plainNumber(value.toDouble());
    default:
        return value.toString();
    }
}
