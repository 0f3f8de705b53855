/*
 * Turns a QVariant into a BoundValue by its type: booleans and the integer types into an integer,
 * floats and doubles into a real, byte arrays and strings into UTF-8 text, dates and times into
 * ISO text, and any other type into its string form. An invalid or null variant, a null byte array
 * or string, and an invalid date or time all return the default-constructed value.
 */
#include "boundvalue.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace {

// A day, a time or a moment as its ISO text; no value when it is none.
template<typename Moment>
BoundValue text(const Moment &moment, const QString &format)
{
    BoundValue out;
    if (moment.isValid()) {
        out.kind = BoundValue::Kind::Text;
        out.bytes = moment.toString(format).toUtf8();
    }
    return out;
}

} // namespace

BoundValue BoundValue::of(const QVariant &v)
{
    BoundValue out;
    // A variant that holds no value, or a null of any type, binds as the default BoundValue.
    if (!v.isValid() || v.isNull())
        return out;
    switch (v.typeId()) {
    case QMetaType::Bool:
        out.kind = Kind::Integer;
        out.integer = v.toBool() ? 1 : 0;
        return out;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        out.kind = Kind::Integer;
        out.integer = v.toLongLong();
        return out;
    case QMetaType::ULongLong: {
        const qulonglong n = v.toULongLong();
        // An unsigned value above 2^63-1, such as 2^63, has no qint64 form, so it is bound as its
        // decimal digits instead.
        if (n > qulonglong(std::numeric_limits<qint64>::max())) {
            out.kind = Kind::Text; // beyond every column; the database refuses it
            out.bytes = QByteArray::number(n);
            return out;
        }
        out.kind = Kind::Integer;
        out.integer = qint64(n);
        return out;
    }
    case QMetaType::Float:
    case QMetaType::Double:
        out.kind = Kind::Real;
        out.real = v.toDouble();
        return out;
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        if (b.isNull())
            return out;
        out.kind = Kind::Text;
        out.bytes = b;
        // Only byte arrays may hold text that is not UTF-8; the bytes are kept as given, and
        // validText records whether they decode.
        out.validText = QByteArrayView(b).isValidUtf8();
        return out;
    }
    case QMetaType::QString: {
        const QString s = v.toString();
        if (s.isNull())
            return out;
        out.kind = Kind::Text;
        out.bytes = s.toUtf8();
        return out;
    }
    case QMetaType::QDate: return text(v.toDate(), QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QTime: return text(v.toTime(), QStringLiteral("HH:mm:ss"));
    case QMetaType::QDateTime: return text(v.toDateTime(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    default: break;
    }
    // Any other type falls back to its string conversion; a type that has none gives a null string
    // and so the default value.
    const QString s = v.toString();
    if (s.isNull())
        return out;
    out.kind = Kind::Text;
    out.bytes = s.toUtf8();
    return out;
}
