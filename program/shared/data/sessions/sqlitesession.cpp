/*
 * Opens a SQLite file with the program's textfold() function and runs statements on it. Each
 * statement is prepared from its text, taken out of a cache while it runs and put back, reset,
 * when it ends. Values are checked with refusedValue() and bound through BoundValue. Rows reach a
 * RowSink as Cells that point into SQLite's own buffers. interrupt() and the progress handler set
 * by endWhen() end a running statement.
 */
#include "shared/data/sessions/sqlitesession.h"

#include "shared/data/sessions/boundvalue.h"
#include "shared/data/sessions/sqlitefunctions.h"

#include <QFile>
#include <QList>
#include <QUrl>

#include <sqlite3.h>

namespace Db {

namespace {

bool bind(sqlite3_stmt *statement, int index, const QVariant &value)
{
    const BoundValue v = BoundValue::of(value);
    switch (v.kind) {
    case BoundValue::Kind::Null: return sqlite3_bind_null(statement, index) == SQLITE_OK;
    case BoundValue::Kind::Integer: return sqlite3_bind_int64(statement, index, v.integer) == SQLITE_OK;
    case BoundValue::Kind::Real: return sqlite3_bind_double(statement, index, v.real) == SQLITE_OK;
    case BoundValue::Kind::Text:
        // SQLITE_TRANSIENT makes SQLite copy the bytes, since v is gone when bind() returns.
        return sqlite3_bind_text64(statement, index, v.bytes.constData(), sqlite3_uint64(v.bytes.size()), SQLITE_TRANSIENT,
                                   SQLITE_UTF8)
               == SQLITE_OK;
    }
    return false;
}

// Text and blob cells point into SQLite's memory, which stays valid only until the next step,
// reset or finalize of the statement.
RowReader::Cell cellOf(sqlite3_stmt *statement, int column)
{
    using RowReader::Cell;
    Cell cell;
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        cell.kind = Cell::Kind::Integer;
        cell.integer = sqlite3_column_int64(statement, column);
        break;
    case SQLITE_FLOAT:
        cell.kind = Cell::Kind::Real;
        cell.real = sqlite3_column_double(statement, column);
        break;
    case SQLITE_NULL: break;
    case SQLITE_BLOB: {
        // A blob of zero bytes gives a null pointer with size 0.
        const auto *blob = static_cast<const char *>(sqlite3_column_blob(statement, column));
        cell.kind = Cell::Kind::Blob;
        cell.bytes = QByteArrayView(blob, sqlite3_column_bytes(statement, column));
        break;
    }
    default: {
        // The text first, then its length in that form.
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
        cell.kind = Cell::Kind::Text;
        cell.bytes = QByteArrayView(text, sqlite3_column_bytes(statement, column));
        break;
    }
    }
    return cell;
}

// A column's name as a field is named: no quotes, no table before a dot.
QString fieldName(const char *raw)
{
    // For example "t"."price" becomes price; with no dot lastIndexOf() gives -1 and mid(0) keeps
    // the whole name.
    QString name = QString::fromUtf8(raw).remove(QLatin1Char('"'));
    return name.mid(name.lastIndexOf(QLatin1Char('.')) + 1);
}

// Steps every row of `statement` into `sink`; the step's last result.
int stepAll(sqlite3_stmt *statement, RowSink *sink)
{
    const int columns = sqlite3_column_count(statement);
    if (sink && sink->wantsNames()) {
        QStringList names;
        for (int c = 0; c < columns; ++c)
            names << fieldName(sqlite3_column_name(statement, c));
        sink->names(names);
    }
    QList<RowReader::Cell> cells(columns);
    int step = SQLITE_DONE;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
        // Without a sink the rows are still stepped, so the statement runs to its end.
        if (!sink)
            continue;
        for (int c = 0; c < columns; ++c)
            cells[c] = cellOf(statement, c);
        sink->row(cells.constData(), columns);
    }
    return step;
}

} // namespace

std::unique_ptr<SqliteSession> SqliteSession::open(const QString &path, Mode mode, QSqlError *error)
{
    sqlite3 *db = nullptr;
    // NOMUTEX leaves SQLite's own locking of the handle off, as a session is used by one thread at
    // a time; Unchanged opens read-only too.
    int flags = (mode == Mode::ReadWrite ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY) | SQLITE_OPEN_NOMUTEX;
    QByteArray name = QFile::encodeName(path);
    if (mode == Mode::Unchanged) {
        flags |= SQLITE_OPEN_URI;
        // For example "/a b/x.db" becomes "file:/a%20b/x.db?immutable=1"; immutable tells SQLite
        // the file cannot change, so it takes no locks.
        name = "file:" + QUrl::toPercentEncoding(path, "/") + "?immutable=1";
    }
    const int rc = sqlite3_open_v2(name.constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        if (error) {
            const int code = db ? sqlite3_extended_errcode(db) : rc;
            *error = QSqlError(QString(), QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)),
                               QSqlError::ConnectionError, QString::number(code));
        }
        // SQLite usually hands out a handle even when opening fails, and it must be closed.
        sqlite3_close(db);
        return nullptr;
    }
    // Extended codes make the numbers in every later QSqlError more specific.
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, busyTimeoutMs);
    if (!SqliteFunctions::install(db)) {
        if (error)
            *error = QSqlError(QString(), QString::fromUtf8(sqlite3_errmsg(db)), QSqlError::ConnectionError,
                               QString::number(sqlite3_extended_errcode(db)));
        sqlite3_close(db);
        return nullptr;
    }
    return std::unique_ptr<SqliteSession>(new SqliteSession(db, path));
}

SqliteSession::SqliteSession(sqlite3 *db, QString path)
    : m_db(db)
    , m_path(std::move(path))
{
}

SqliteSession::~SqliteSession()
{
    for (sqlite3_stmt *statement : std::as_const(m_prepared))
        sqlite3_finalize(statement);
    sqlite3_close_v2(m_db);
}

QSqlError SqliteSession::error(int code) const
{
    // Falls back to the given code when the handle records no error.
    const int extended = sqlite3_extended_errcode(m_db);
    return QSqlError(QString(), QString::fromUtf8(sqlite3_errmsg(m_db)), QSqlError::StatementError,
                     QString::number(extended != SQLITE_OK ? extended : code));
}

sqlite3_stmt *SqliteSession::prepared(const QString &sql, int *rc)
{
    // Taking the statement out means a second run of the same text, while the first still steps,
    // prepares its own handle.
    if (sqlite3_stmt *kept = m_prepared.take(sql)) {
        *rc = SQLITE_OK;
        return kept;
    }
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt *statement = nullptr;
    *rc = sqlite3_prepare_v3(m_db, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
    return statement;
}

void SqliteSession::keep(const QString &sql, sqlite3_stmt *statement)
{
    // Reset, so that it holds no lock and no value until it runs again.
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    // A full cache is emptied at once rather than one entry at a time.
    if (m_prepared.size() >= preparedKept) {
        for (sqlite3_stmt *old : std::as_const(m_prepared))
            sqlite3_finalize(old);
        m_prepared.clear();
    }
    m_prepared.insert(sql, statement);
}

Outcome SqliteSession::run(const BoundSql &sql, RowSink *sink)
{
    Outcome out;
    int rc = SQLITE_OK;
    sqlite3_stmt *statement = prepared(sql.sql, &rc);
    if (rc != SQLITE_OK) {
        out.error = error(rc);
        sqlite3_finalize(statement);
        return out;
    }
    if (!statement) // nothing but blanks or a comment
        return out;
    // Every path past a successful prepare hands the statement back to the cache through done().
    const auto done = [&] { keep(sql.sql, statement); };
    // For example "a = ? and b = ?" with one value fails here, before anything is bound.
    if (sqlite3_bind_parameter_count(statement) != sql.values.size()) {
        out.error = QSqlError(QString(), QStringLiteral("%1 values for %2 placeholders")
                                            .arg(sql.values.size()).arg(sqlite3_bind_parameter_count(statement)),
                              QSqlError::StatementError, QString::number(SQLITE_RANGE));
        done();
        return out;
    }
    for (int i = 0; i < sql.values.size(); ++i) {
        if (const QSqlError refused = refusedValue(sql.values.at(i), i + 1); refused.isValid()) {
            out.error = refused;
            done();
            return out;
        }
        if (!bind(statement, i + 1, sql.values.at(i))) {
            out.error = error(SQLITE_MISUSE);
            done();
            return out;
        }
    }
    // Read before stepping; wrote marks statements that change rows or tables.
    out.wrote = !sqlite3_stmt_readonly(statement);
    rc = stepAll(statement, sink);
    if (rc != SQLITE_DONE) {
        out.error = error(rc);
    } else {
        // sqlite3_last_insert_rowid() is per connection, so a statement that inserted nothing
        // reports the key of an earlier insert.
        out.changes = sqlite3_changes64(m_db);
        out.lastKey = sqlite3_last_insert_rowid(m_db);
    }
    done();
    return out;
}

void SqliteSession::interrupt()
{
    // The running statement ends with SQLITE_INTERRUPT, which run() returns as its error; the file
    // session stays usable.
    sqlite3_interrupt(m_db);
}

void SqliteSession::endWhen(std::function<bool()> stopped)
{
    // Asked every thousand steps of a statement: a few microseconds.
    m_stopped = std::move(stopped);
    // A nonzero return makes SQLite end the statement as if interrupted; the count is in virtual
    // machine steps.
    sqlite3_progress_handler(
        m_db, 1000, [](void *self) { return static_cast<SqliteSession *>(self)->m_stopped() ? 1 : 0; }, this);
}

bool SqliteSession::isReadOnly() const
{
    // -1 means there is no database named main; only 1 counts as read-only.
    return sqlite3_db_readonly(m_db, "main") == 1;
}

BoundSql SqliteSession::tablesSql() const
{
    // The escape makes the underscore literal, since LIKE reads it as any character:
    // sqlite_sequence is left out, a table named sqliteX is not.
    return {QStringLiteral("select name from sqlite_master where type = 'table' and name not like 'sqlite\\_%' escape '\\'"), {}};
}

BoundSql SqliteSession::columnsSql(const QString &table) const
{
    return {QStringLiteral("select name from pragma_table_info(?)"), {table}};
}

} // namespace Db
