/*
 * Runs statements through libpq on a connection of its own, as the raw side of a measure on a
 * PostgreSQL server. Each distinct statement text is prepared once under a generated name, then
 * reused. Parameters are sent as text, the way the program binds them. run is the shared path: it
 * prepares when needed, executes, and returns a result only on success, setting m_error otherwise.
 * rows, keys and exec wrap that result in an owner that clears it.
 */
#include "rawpostgres.h"

#include "shared/data/sessions/boundvalue.h"
#include "shared/data/sessions/serversession.h"

#include <QByteArray>
#include <QLocale>

#include <libpq-fe.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// Lets unique_ptr release a libpq result with PQclear, so every return path frees it.
struct ResultFree
{
    void operator()(PGresult *r) const { PQclear(r); }
};
using Owned = std::unique_ptr<PGresult, ResultFree>;

// The values as texts the server reads for each parameter's type: as the
// program binds them.
struct Parameters
{
    explicit Parameters(const QVariantList &list)
    {
        for (const QVariant &value : list) {
            // Integer and real values get their text here; every other kind is sent with v.bytes
            // as it stands.
            BoundValue v = BoundValue::of(value);
            if (v.kind == BoundValue::Kind::Integer)
                v.bytes = QByteArray::number(v.integer);
            else if (v.kind == BoundValue::Kind::Real)
                v.bytes = QByteArray::number(v.real, 'g', QLocale::FloatingPointShortest);
            // Format 0 marks each parameter as text, which the server parses by the type it
            // infers.
            formats.push_back(0);
            lengths.push_back(int(v.bytes.size()));
            bound.push_back(v);
        }
        // The pointers are taken only after bound stops growing, since push_back can move its
        // elements and would leave earlier pointers dangling; a null pointer sends SQL NULL.
        for (const BoundValue &v : bound)
            values.push_back(v.kind == BoundValue::Kind::Null ? nullptr : v.bytes.constData());
    }
    int count() const { return int(bound.size()); }

    std::vector<BoundValue> bound;
    std::vector<const char *> values;
    std::vector<int> lengths;
    std::vector<int> formats;
};

} // namespace

RawPostgres::RawPostgres(const QString &conninfo)
{
    // Appended as one more key=value pair, so the server lists this connection under that name.
    const QByteArray info = (conninfo + QStringLiteral(" application_name=clhy_bench")).toUtf8();
    m_connection = PQconnectdb(info.constData());
    if (PQstatus(m_connection) != CONNECTION_OK) {
        m_error = QString::fromUtf8(PQerrorMessage(m_connection)).trimmed();
        // The handle is nulled after finishing, so every later run fails with "not open".
        PQfinish(m_connection);
        m_connection = nullptr;
        return;
    }
    // As the program's connection sees its texts.
    Owned(PQexec(m_connection, "set client_encoding to 'UTF8'"));
}

RawPostgres::~RawPostgres()
{
    PQfinish(m_connection);
}

QString RawPostgres::serverVersion() const
{
    // Empty when the connection never opened or the server did not report a version.
    const char *version = m_connection ? PQparameterStatus(m_connection, "server_version") : nullptr;
    return version ? QString::fromUtf8(version) : QString();
}

PGresult *RawPostgres::run(const BoundSql &sql)
{
    if (!m_connection) {
        m_error = QStringLiteral("not open");
        return nullptr;
    }
    const Parameters parameters(sql.values);
    // The cache is keyed by statement text, and names are raw_1, raw_2 and so on in order of first
    // use.
    QByteArray name = m_prepared.value(sql.sql);
    if (name.isEmpty()) {
        name = "raw_" + QByteArray::number(m_prepared.size() + 1);
        // Parameter types left to the server, as it infers them from the statement.
        const Owned made(PQprepare(m_connection, name.constData(), Db::numbered(sql.sql).toUtf8().constData(),
                                   parameters.count(), nullptr));
        // A failed prepare is not cached, so the next call with that text tries to prepare it
        // again.
        if (PQresultStatus(made.get()) != PGRES_COMMAND_OK) {
            m_error = QString::fromUtf8(PQresultErrorMessage(made.get())).trimmed();
            if (m_error.isEmpty())
                m_error = QString::fromUtf8(PQerrorMessage(m_connection)).trimmed();
            return nullptr;
        }
        m_prepared.insert(sql.sql, name);
    }
    PGresult *result = PQexecPrepared(m_connection, name.constData(), parameters.count(), parameters.values.data(),
                                      parameters.lengths.data(), parameters.formats.data(), 0);
    const ExecStatusType status = PQresultStatus(result);
    // Both row-returning statements and commands such as BEGIN or a write count as success.
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
        m_error = QString::fromUtf8(PQresultErrorMessage(result)).trimmed();
        if (m_error.isEmpty())
            m_error = QString::fromUtf8(PQerrorMessage(m_connection)).trimmed();
        // A failed result is cleared here, so callers only ever own successful ones.
        PQclear(result);
        return nullptr;
    }
    return result;
}

qint64 RawPostgres::rows(const BoundSql &sql)
{
    const Owned result(run(sql));
    if (!result)
        return -1;
    const int rows = PQntuples(result.get());
    const int columns = PQnfields(result.get());
    // What a reader of the values would touch; kept so the reads stay.
    volatile qint64 sink = 0;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            // NULL columns carry no bytes, so they are skipped.
            if (PQgetisnull(result.get(), r, c))
                continue;
            // Every byte, as anything that shows or keeps the text reads it.
            const char *value = PQgetvalue(result.get(), r, c);
            const int bytes = PQgetlength(result.get(), r, c);
            unsigned char sum = 0;
            for (int i = 0; i < bytes; ++i)
                sum += static_cast<unsigned char>(value[i]);
            sink = sink + bytes + sum;
        }
    }
    return rows;
}

std::optional<std::vector<qint64>> RawPostgres::keys(const BoundSql &sql)
{
    std::vector<qint64> out;
    const Owned result(run(sql));
    if (!result)
        return std::nullopt;
    const int rows = PQntuples(result.get());
    out.reserve(size_t(rows));
    for (int r = 0; r < rows; ++r)
        out.push_back(std::strtoll(PQgetvalue(result.get(), r, 0), nullptr, 10));
    return out;
}

bool RawPostgres::exec(const BoundSql &sql)
{
    // The result is freed at once, because only success matters to a write or a transaction step.
    return Owned(run(sql)) != nullptr;
}
