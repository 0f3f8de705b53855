#include "boundvalue.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

BoundValue BoundValue::of(const QVariant &v)
{
    BoundValue out;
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
    case QMetaType::QDate: {
        const QDate d = v.toDate();
        if (!d.isValid())
            return out;
        out.kind = Kind::Text;
        out.bytes = d.toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
        return out;
    }
    case QMetaType::QTime: {
        const QTime t = v.toTime();
        if (!t.isValid())
            return out;
        out.kind = Kind::Text;
        out.bytes = t.toString(QStringLiteral("HH:mm:ss")).toUtf8();
        return out;
    }
    case QMetaType::QDateTime: {
        const QDateTime t = v.toDateTime();
        if (!t.isValid())
            return out;
        out.kind = Kind::Text;
        out.bytes = t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
        return out;
    }
    default: break;
    }
    const QString s = v.toString();
    if (s.isNull())
        return out;
    out.kind = Kind::Text;
    out.bytes = s.toUtf8();
    return out;
}
