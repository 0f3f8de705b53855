#pragma once

#include "boundsql.h"
#include "result.h"
#include "schema.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <optional>

// Access to the database files. Connections are opened once per file and kept;
// SQLite runs in rollback-journal mode with a busy timeout, since several
// workstations may share one file.
namespace Db {

enum class Create { IfMissing, Never };

// The connection to `path`, with the tables of `tables` ensured. Creates the
// file (and its folder) only with Create::IfMissing. Invalid connection when the
// file is missing or cannot be opened; `error` then says why.
QSqlDatabase open(const QString &path, const QList<TableDef> &tables, Create create, QString *error = nullptr);

// The database in use: the file ConnectionString names. Never creates it.
QSqlDatabase inUse(QString *error = nullptr);
// The main database on this machine, created with its shipped rows when missing.
QSqlDatabase local(QString *error = nullptr);

// Closes every connection (tests, and before a file is replaced).
void closeAll();

// The folder that holds the database in use; photos and attachments live there.
QString databaseFolder();

// Prepares and runs `sql` with its values bound in order.
bool exec(QSqlQuery &query, const BoundSql &sql);
// Runs a statement that returns no rows; on failure the reason says why.
Result run(QSqlDatabase db, const BoundSql &sql);
// Runs an insert; its result carries the new row's key.
Result insert(QSqlDatabase db, const BoundSql &sql);
// The first column of the first row, or nothing.
std::optional<QVariant> scalar(QSqlDatabase db, const BoundSql &sql);

// The SQL for "this column holds a stored date" (yyyy-MM-dd text).
QString isDateSql(const QString &column);

// How a transaction takes its lock. A transaction that reads before it writes
// (a save that checks a row, then changes it) takes the write lock at its
// start, so that two workstations never both hold a read lock and then find
// each other in the way of their writes.
enum class Lock { Deferred, Immediate };

// Begins a transaction and rolls it back unless commit() succeeded.
class Transaction
{
public:
    explicit Transaction(QSqlDatabase db, Lock lock = Lock::Deferred);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    bool isActive() const { return m_active; }
    Result commit();

private:
    QSqlDatabase m_db;
    bool m_active = false;
};

} // namespace Db
