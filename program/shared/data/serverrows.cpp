/*
 * Runs statements through libpq on the connection Qt's QPSQL driver already holds, and reads their
 * rows. handle() lends that connection only when it is open and idle. Rows then rewrites the '?'
 * placeholders with numbered(), converts the values through Parameters, runs it all in one
 * PQexecParams call with text results, and keeps the PGresult until it is destroyed. Each column's
 * type number decides, through readAs(), how cell() and value() turn its text into integers,
 * reals, bytes or text.
 */
#include "serverrows.h"

#include <QLocale>
#include <QSqlDriver>

#include <libpq-fe.h>

#include <cstdlib>
#include <vector>

namespace ServerRows {

namespace {

// The server's type numbers (pg_type.oid) of the values read here.
enum : Oid {
    boolType = 16,
    byteaType = 17,
    int8Type = 20,
    int2Type = 21,
    int4Type = 23,
    float4Type = 700,
    float8Type = 701,
    dateType = 1082,
    timeType = 1083,
    timestampType = 1114,
    timestampTzType = 1184,
    timeTzType = 1266,
    numericType = 1700,
};

// QtOnly marks the date and time types: cell() still reads them as text, but readable() turns away
// any result that holds one.
enum class Read { Integer, Truth, Real, Bytes, Text, QtOnly };

Read readAs(Oid type)
{
    switch (type) {
    case int8Type:
    case int2Type:
    case int4Type: return Read::Integer;
    case boolType: return Read::Truth;
    case float4Type:
    case float8Type:
    case numericType: return Read::Real;
    case byteaType: return Read::Bytes;
    case dateType:
    case timeType:
    case timestampType:
    case timestampTzType:
    case timeTzType: return Read::QtOnly;
    default: return Read::Text; // as Qt's driver reads any type it does not know
    }
}

} // namespace

pg_conn *handle(const QSqlDatabase &db)
{
    if (db.driverName() != QLatin1String("QPSQL") || !db.isOpen())
        return nullptr;
    const QVariant v = db.driver()->handle();
    // Qt names the type by libpq's struct.
    if (!v.isValid() || (qstrcmp(v.typeName(), "pg_conn*") != 0 && qstrcmp(v.typeName(), "PGconn*") != 0))
        return nullptr;
    // The handle variant stores a PGconn pointer and constData() points at that pointer, hence the
    // double indirection.
    PGconn *connection = *static_cast<PGconn *const *>(v.constData());
    // A statement of Qt's still being read holds the connection; a lost one
    // is Qt's driver's to notice and close.
    if (!connection || PQstatus(connection) != CONNECTION_OK || PQtransactionStatus(connection) == PQTRANS_ACTIVE)
        return nullptr;
    return connection;
}

QString numbered(const QString &sql)
{
    QString out;
    out.reserve(sql.size() + 16);
    QChar quote; // inside '…' or "…" while set; a doubled quote closes and opens again
    int n = 0;
    for (const QChar c : sql) {
        if (!quote.isNull()) {
            // The same quote character ends the span, so in 'it''s ?' the doubled quote closes and
            // reopens and the '?' stays text; select 'a?', ? becomes select 'a?', $1.
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('?')) {
            out += QLatin1Char('$') + QString::number(++n);
            continue;
        }
        out += c;
    }
    return out;
}

// All four vectors are sized once up front, so the pointers later stored in values never move. A
// null entry keeps a null pointer, length 0 and text format, which libpq sends as SQL NULL.
Parameters::Parameters(const QVariantList &list)
    : texts(size_t(list.size()))
    , values(size_t(list.size()), nullptr)
    , lengths(size_t(list.size()), 0)
    , formats(size_t(list.size()), 0)
{
    for (size_t i = 0; i < texts.size(); ++i) {
        const QVariant &v = list.at(qsizetype(i));
        if (v.isNull())
            continue;
        switch (v.typeId()) {
        case QMetaType::Bool: texts[i] = v.toBool() ? "1" : "0"; break;
        case QMetaType::Int:
        case QMetaType::Short:
        case QMetaType::Long:
        case QMetaType::LongLong: texts[i] = QByteArray::number(v.toLongLong()); break;
        case QMetaType::UInt:
        case QMetaType::UShort:
        case QMetaType::ULong:
        // Unsigned types are printed unsigned, so 18446744073709551615 keeps its digits instead of
        // wrapping to -1.
        case QMetaType::ULongLong: texts[i] = QByteArray::number(v.toULongLong()); break;
        case QMetaType::Float:
        // The shortest form that reads back as the same double: 0.1 is sent as 0.1, not
        // 0.10000000000000001.
        case QMetaType::Double: texts[i] = QByteArray::number(v.toDouble(), 'g', QLocale::FloatingPointShortest); break;
        case QMetaType::QByteArray:
            texts[i] = v.toByteArray();
            // Format 1 sends the bytes raw with their length, so zero bytes inside them need no
            // escaping.
            formats[i] = 1;
            break;
        default: texts[i] = v.toString().toUtf8(); break;
        }
        // values points into texts[i], so texts must not change before the statement has run.
        values[i] = texts[i].constData();
        lengths[i] = int(texts[i].size());
    }
}

Rows::Rows(pg_conn *connection, const BoundSql &sql)
{
    const QByteArray statement = numbered(sql.sql).toUtf8();
    const Parameters parameters(sql.values);
    // The parameters' types are the server's to infer from the statement,
    // as for Qt's PREPARE.
    PGresult *result = PQexecParams(connection, statement.constData(), parameters.count(), nullptr,
                                    parameters.values.data(), parameters.lengths.data(), parameters.formats.data(), 0);
    const ExecStatusType status = PQresultStatus(result);
    // TUPLES_OK covers statements with rows and COMMAND_OK those without. Anything else is a
    // failure and leaves m_result null, so ok() is false.
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
        // A missing result means the connection failed, so the connection's message is taken; an
        // empty result message falls back to it as well.
        m_error = QString::fromUtf8(result ? PQresultErrorMessage(result) : PQerrorMessage(connection)).trimmed();
        if (m_error.isEmpty())
            m_error = QString::fromUtf8(PQerrorMessage(connection)).trimmed();
        if (const char *state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr)
            m_state = QString::fromLatin1(state);
        PQclear(result);
        return;
    }
    m_result = result;
    // One type is kept per column, and m_bytes gets one blob slot per column for cell() to fill.
    for (int c = 0; c < PQnfields(result); ++c)
        m_types << PQftype(result, c);
    m_bytes.resize(m_types.size());
}

Rows::~Rows()
{
    PQclear(m_result);
}

QSqlError Rows::sqlError() const
{
    if (ok())
        return {};
    return QSqlError(QStringLiteral("Unable to run the statement"), m_error, QSqlError::StatementError, m_state);
}

bool Rows::readable() const
{
    for (const unsigned type : m_types) {
        if (readAs(type) == Read::QtOnly)
            return false;
    }
    return true;
}

int Rows::rows() const
{
    return m_result ? PQntuples(m_result) : 0;
}

int Rows::columns() const
{
    return int(m_types.size());
}

QStringList Rows::names() const
{
    QStringList out;
    for (int c = 0; c < columns(); ++c)
        out << QString::fromUtf8(PQfname(m_result, c));
    return out;
}

qint64 Rows::integer(int row, int column) const
{
    // strtoll stops at the first non-digit: "42" gives 42, while a null cell's empty text, or "t",
    // gives 0.
    return std::strtoll(PQgetvalue(m_result, row, column), nullptr, 10);
}

QVariant Rows::value(int row, int column) const
{
    const Oid type = m_types.at(column);
    // The type a null comes back as: int for int2 and int4, qlonglong for int8, then bool, double
    // and QByteArray, and QString for every other type.
    QMetaType as = QMetaType::fromType<QString>();
    switch (type) {
    case int2Type:
    case int4Type: as = QMetaType::fromType<int>(); break;
    case int8Type: as = QMetaType::fromType<qlonglong>(); break;
    case boolType: as = QMetaType::fromType<bool>(); break;
    case float4Type:
    case float8Type:
    case numericType: as = QMetaType::fromType<double>(); break;
    case byteaType: as = QMetaType::fromType<QByteArray>(); break;
    default: break;
    }
    if (PQgetisnull(m_result, row, column))
        return QVariant(as);
    const RowReader::Cell read = cell(row, column);
    switch (readAs(type)) {
    case Read::Integer:
        // int2 and int4 narrow to int; an int8 of 5 comes back as qulonglong, one of -5 as
        // qlonglong.
        if (type != int8Type)
            return QVariant(int(read.integer));
        // Qt's driver: unsigned unless negative.
        return read.integer < 0 ? QVariant(qlonglong(read.integer)) : QVariant(qulonglong(read.integer));
    case Read::Truth: return QVariant(read.integer != 0);
    default: return read.toVariant();
    }
}

RowReader::Cell Rows::cell(int row, int column) const
{
    using Kind = RowReader::Cell::Kind;
    RowReader::Cell cell;
    if (PQgetisnull(m_result, row, column))
        return cell;
    const char *text = PQgetvalue(m_result, row, column);
    switch (readAs(m_types.at(column))) {
    case Read::Integer:
        cell.kind = Kind::Integer;
        cell.integer = std::strtoll(text, nullptr, 10);
        break;
    case Read::Truth:
        cell.kind = Kind::Integer;
        // PostgreSQL writes a boolean as t or f in text results, which gives 1 or 0 here.
        cell.integer = text[0] == 't' ? 1 : 0;
        break;
    case Read::Real:
        // In the C locale, whatever the machine's.
        cell.kind = Kind::Real;
        cell.real = QByteArrayView(text, PQgetlength(m_result, row, column)).toDouble();
        break;
    case Read::Bytes: {
        size_t size = 0;
        // The escaped text is decoded into a libpq buffer, copied into m_bytes[column] and freed.
        // The copy is kept because the returned cell only views it.
        unsigned char *bytes = PQunescapeBytea(reinterpret_cast<const unsigned char *>(text), &size);
        QByteArray &kept = m_bytes[column];
        kept = bytes ? QByteArray(reinterpret_cast<const char *>(bytes), qsizetype(size)) : QByteArray();
        PQfreemem(bytes);
        cell.kind = Kind::Blob;
        cell.bytes = kept;
        break;
    }
    case Read::Text:
    case Read::QtOnly:
        cell.kind = Kind::Text;
        cell.bytes = QByteArrayView(text, PQgetlength(m_result, row, column));
        break;
    }
    return cell;
}

} // namespace ServerRows
