/*
 * Turns a QVariant into a BoundValue. An invalid or null variant gives an empty one, booleans and
 * whole numbers give an Integer, and floats give a Real. Byte arrays, dates, times, moments and
 * every other type give UTF-8 Text, and byte arrays are also marked by whether they are valid
 * UTF-8.
 */
#include "shared/data/sessions/boundvalue.h"

#include "shared/data/values/conversions.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace {

BoundValue wholeNumber(qint64 n)
{
    BoundValue out;
    out.kind = BoundValue::Kind::Integer;
    out.integer = n;
    return out;
}

BoundValue text(QByteArray bytes)
{
    BoundValue out;
    out.kind = BoundValue::Kind::Text;
    out.bytes = std::move(bytes);
    return out;
}

// A day, a time or a moment as its ISO text; no value when it is none.
template<typename Moment>
BoundValue text(const Moment &moment, QString (*iso)(const Moment &))
{
    return moment.isValid() ? text(iso(moment).toUtf8()) : BoundValue();
}

QString isoTime(const QTime &time)
{
    // Whole seconds only: 09:05:30.250 becomes 09:05:30.
    return time.toString(QStringLiteral("HH:mm:ss"));
}

} // namespace

BoundValue BoundValue::of(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return {};
    switch (v.typeId()) {
    // true binds as 1, false as 0.
    case QMetaType::Bool: return wholeNumber(v.toBool() ? 1 : 0);
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar: return wholeNumber(v.toLongLong());
    case QMetaType::ULongLong: {
        const qulonglong n = v.toULongLong();
        // Beyond every column: as text, which the database refuses.
        return n > qulonglong(std::numeric_limits<qint64>::max()) ? text(QByteArray::number(n)) : wholeNumber(qint64(n));
    }
    case QMetaType::Float:
    case QMetaType::Double: {
        BoundValue out;
        out.kind = Kind::Real;
        out.real = v.toDouble();
        return out;
    }
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        // A null byte array binds as no value, while an empty non-null one binds as empty text.
        if (b.isNull())
            return {};
        BoundValue out = text(b);
        out.validText = QByteArrayView(b).isValidUtf8();
        return out;
    }
    case QMetaType::QDate: return text(v.toDate(), &Convert::isoDate);
    case QMetaType::QTime: return text(v.toTime(), &isoTime);
    case QMetaType::QDateTime: return text(v.toDateTime(), &Convert::isoDateTime);
    default: break;
    }
    // Texts, and whatever else as its text.
    const QString s = v.toString();
    // Likewise a null string gives no value, and an empty one gives empty text.
    return s.isNull() ? BoundValue() : text(s.toUtf8());
}
