/*
 * Runs the bench's statements straight through the SQLite C library on one connection, outside the
 * program's query layer. bound() prepares each distinct statement text once and keeps the handle
 * in m_prepared for the connection's lifetime, then binds fresh values on every call. step() walks
 * the rows and resets the statement so the next bound() can reuse it. rows(), keys() and exec()
 * differ only in what they do with each row: read every column, collect the first one, or ignore
 * them. Failures leave their text in m_error and show as -1, nullopt or false.
 */
#include "rawsqlite.h"

#include "shared/data/sessions/sqlitefunctions.h"

#include <QFile>

#include <sqlite3.h>

RawSqlite::RawSqlite(const QString &path)
{
    // A failed sqlite3_open_v2 can still hand back a handle that carries the error text, so the
    // message is read before the handle is closed and cleared; isOpen() then reports false.
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_handle, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        m_error = QString::fromUtf8(sqlite3_errmsg(m_handle));
        sqlite3_close(m_handle);
        m_handle = nullptr;
        return;
    }
    // As the program's connection: a busy timeout, rollback journal.
    sqlite3_busy_timeout(m_handle, 5000);
    sqlite3_exec(m_handle, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
    // The program's own functions, which its statements call.
    SqliteFunctions::install(m_handle);
}

RawSqlite::~RawSqlite()
{
    // Every cached statement is finalized before sqlite3_close, which does not close a connection
    // that still has unfinalized statements.
    for (sqlite3_stmt *statement : std::as_const(m_prepared))
        sqlite3_finalize(statement);
    sqlite3_close(m_handle);
}

sqlite3_stmt *RawSqlite::bound(const BoundSql &sql)
{
    // A connection whose open failed keeps a null handle, and each of rows(), keys() and exec()
    // goes through here, so none of them touches it.
    if (!m_handle) {
        m_error = QStringLiteral("not open");
        return nullptr;
    }
    // Keyed by the SQL text: two calls with the same text share one prepared statement and differ
    // only in their bound values.
    sqlite3_stmt *statement = m_prepared.value(sql.sql);
    if (!statement) {
        const QByteArray text = sql.sql.toUtf8();
        // SQLITE_PREPARE_PERSISTENT tells SQLite the statement will be kept and reused many times.
        if (sqlite3_prepare_v3(m_handle, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT, &statement,
                               nullptr)
            != SQLITE_OK) {
            m_error = QString::fromUtf8(sqlite3_errmsg(m_handle));
            // Nothing is cached after a failed prepare, so the next call with the same text tries
            // again; finalizing a null statement does nothing.
            sqlite3_finalize(statement);
            return nullptr;
        }
        m_prepared.insert(sql.sql, statement);
    }
    // Clearing first means a call that binds fewer values than the statement has placeholders
    // leaves NULL in the rest, not the previous call's values.
    sqlite3_clear_bindings(statement);
    for (int i = 0; i < sql.values.size(); ++i) {
        const QVariant &v = sql.values.at(i);
        int rc = SQLITE_OK;
        // Placeholders are numbered from 1, hence i + 1.
        if (v.isNull()) {
            rc = sqlite3_bind_null(statement, i + 1);
        } else {
            // Int, LongLong, UInt and Bool go in as 64-bit integers (true as 1), Double as REAL,
            // and every other type as the UTF-8 of its toString().
            switch (v.typeId()) {
            case QMetaType::Int:
            case QMetaType::LongLong:
            case QMetaType::UInt:
            case QMetaType::Bool: rc = sqlite3_bind_int64(statement, i + 1, v.toLongLong()); break;
            case QMetaType::Double: rc = sqlite3_bind_double(statement, i + 1, v.toDouble()); break;
            default: {
                const QByteArray utf8 = v.toString().toUtf8();
                // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because utf8 is
                // destroyed when this block ends.
                rc = sqlite3_bind_text(statement, i + 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
            }
            }
        }
        if (rc != SQLITE_OK) {
            m_error = QString::fromUtf8(sqlite3_errmsg(m_handle));
            return nullptr;
        }
    }
    return statement;
}

template<typename Row>
bool RawSqlite::step(sqlite3_stmt *statement, Row row)
{
    int rc;
    // Any result other than SQLITE_ROW ends the loop, and only SQLITE_DONE counts as success.
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
        row();
    if (rc != SQLITE_DONE)
        m_error = QString::fromUtf8(sqlite3_errmsg(m_handle));
    // The reset runs even after an error, so the cached statement is ready for its next use.
    sqlite3_reset(statement);
    return rc == SQLITE_DONE;
}

qint64 RawSqlite::rows(const BoundSql &sql)
{
    sqlite3_stmt *s = bound(sql);
    if (!s)
        return -1;
    qint64 count = 0;
    // What a reader of the values would touch; kept so the reads stay.
    volatile qint64 sink = 0;
    const bool ok = step(s, [&] {
        const int columns = sqlite3_column_count(s);
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(s, c)) {
            case SQLITE_INTEGER: sink = sink + sqlite3_column_int64(s, c); break;
            case SQLITE_FLOAT: sink = sink + qint64(sqlite3_column_double(s, c)); break;
            case SQLITE_TEXT: {
                // Every byte, as anything that shows or keeps the text reads it.
                const auto *text = sqlite3_column_text(s, c);
                const int bytes = sqlite3_column_bytes(s, c);
                // The byte sum wraps modulo 256 in an unsigned char; it only has to depend on
                // every byte.
                unsigned char sum = 0;
                for (int i = 0; i < bytes; ++i)
                    sum += text[i];
                sink = sink + bytes + sum;
                break;
            }
            // NULL and BLOB columns are not read.
            default: break;
            }
        }
        ++count;
    });
    // -1 marks a failure, so a query with no rows (0) stays distinct from an error.
    return ok ? count : -1;
}

std::optional<std::vector<qint64>> RawSqlite::keys(const BoundSql &sql)
{
    sqlite3_stmt *s = bound(sql);
    if (!s)
        return std::nullopt;
    std::vector<qint64> out;
    // Column 0 of each row is read as an integer; a query with no rows gives an empty vector, not
    // nullopt.
    if (!step(s, [&] { out.push_back(sqlite3_column_int64(s, 0)); }))
        return std::nullopt;
    return out;
}

bool RawSqlite::exec(const BoundSql &sql)
{
    sqlite3_stmt *s = bound(sql);
    // The row callback does nothing: stepping to SQLITE_DONE is what carries out an insert, update
    // or DDL statement.
    return s && step(s, [] {});
}
