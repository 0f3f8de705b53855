/*
 * Reads the first column of each row a statement returns as a 64-bit integer, and gives nothing
 * when any step fails. read() first checks the connection. With the QSQLITE driver and a native
 * sqlite3 handle, it prepares the statement, binds the values in order and steps it through the
 * SQLite C library. Any other driver runs the statement through a forward-only QSqlQuery.
 */
#include "keyreader.h"

#include "database.h"

#include <QSqlDriver>
#include <QSqlQuery>

#include <sqlite3.h>

namespace KeyReader {
namespace {

// Int, LongLong, UInt and Bool bind as 64-bit integers, and Double as a real. Every other type
// binds as its string in UTF-8, and SQLITE_TRANSIENT makes SQLite keep its own copy because the
// byte array dies on return.
bool bind(sqlite3_stmt *statement, int index, const QVariant &value)
{
    if (value.isNull())
        return sqlite3_bind_null(statement, index) == SQLITE_OK;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Bool: return sqlite3_bind_int64(statement, index, value.toLongLong()) == SQLITE_OK;
    case QMetaType::Double: return sqlite3_bind_double(statement, index, value.toDouble()) == SQLITE_OK;
    default: {
        const QByteArray text = value.toString().toUtf8();
        return sqlite3_bind_text(statement, index, text.constData(), int(text.size()), SQLITE_TRANSIENT) == SQLITE_OK;
    }
    }
}

std::optional<std::vector<qint64>> readWithSqlite(sqlite3 *handle, const BoundSql &sql)
{
    sqlite3_stmt *statement = nullptr;
    const QByteArray text = sql.sql.toUtf8();
    if (sqlite3_prepare_v2(handle, text.constData(), int(text.size()), &statement, nullptr) != SQLITE_OK)
        return std::nullopt;
    bool ok = true;
    // SQLite numbers placeholders from 1, so value i goes to index i + 1. The first failed bind
    // also stops the stepping below.
    for (int i = 0; ok && i < sql.values.size(); ++i)
        ok = bind(statement, i + 1, sql.values.at(i));
    std::vector<qint64> keys;
    int step = SQLITE_DONE;
    while (ok && (step = sqlite3_step(statement)) == SQLITE_ROW)
        keys.push_back(sqlite3_column_int64(statement, 0));
    // The statement is finalized on every path after a successful prepare. A step that ends in
    // anything but SQLITE_DONE discards the keys already read.
    sqlite3_finalize(statement);
    if (!ok || step != SQLITE_DONE)
        return std::nullopt;
    return keys;
}

sqlite3 *sqliteHandle(const QSqlDatabase &db)
{
    if (db.driverName() != QLatin1String("QSQLITE"))
        return nullptr;
    const QVariant v = db.driver()->handle();
    // Only a handle whose type name is "sqlite3*" is used; anything else falls back to QSqlQuery.
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(v.constData());
}

} // namespace

std::optional<std::vector<qint64>> read(QSqlDatabase db, const BoundSql &sql)
{
    if (!db.isValid())
        return std::nullopt;
    if (sqlite3 *handle = sqliteHandle(db))
        return readWithSqlite(handle, sql);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!Db::exec(q, sql))
        return std::nullopt;
    std::vector<qint64> keys;
    while (q.next())
        keys.push_back(q.value(0).toLongLong());
    return keys;
}

} // namespace KeyReader
