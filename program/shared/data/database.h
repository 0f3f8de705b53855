#pragma once

#include "boundsql.h"
#include "dbtrouble.h"
#include "result.h"
#include "schema.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <optional>

// Access to the databases. Connections are opened once per database and kept.
// A database is a SQLite file, or (the main database of workstations that
// share a server) a PostgreSQL database named by its address
// (postgresql://user@host:port/dbname, see ServerAddress). SQLite runs in
// rollback-journal mode with a busy timeout, since several workstations may
// share one file.
namespace Db {

enum class Create { IfMissing, Never };

// The connection to `path` (a file, or a server address), with the tables of
// `tables` ensured. Creates the file (and its folder) only with
// Create::IfMissing; an empty file (0 bytes) counts as missing then, and as
// a fault otherwise. A server's database is never created; a server database
// that holds none of the tables is opened as it is with Create::Never (see
// isEmptyServer), and gets the tables with Create::IfMissing. Invalid
// connection when the file is missing or the database cannot be opened;
// `error` (or `trouble`) then says why. A server connection that was lost
// while the program ran is made again at the next call.
QSqlDatabase open(const QString &path, const QList<TableDef> &tables, Create create, QString *error = nullptr);
QSqlDatabase open(const QString &path, const QList<TableDef> &tables, Create create, DbTrouble::Trouble *trouble);

// The database in use: the file or server ConnectionString names. Never creates it.
QSqlDatabase inUse(QString *error = nullptr);
QSqlDatabase inUse(DbTrouble::Trouble *trouble);
// The main database on this machine, created with its shipped rows when
// missing, but only in a data folder that holds no data yet (see
// DataFolder::holdsData): a shop's missing database is never replaced by an
// empty one.
QSqlDatabase local(QString *error = nullptr);
QSqlDatabase local(DbTrouble::Trouble *trouble);

// Whether the server database at `address` takes this machine's login.
bool reachable(const QString &address, QString *error = nullptr);

// Whether `db` is a server database that holds none of the main tables yet.
bool isEmptyServer(const QSqlDatabase &db);
// Builds the main tables with their shipped rows in a server database.
Result createTables(QSqlDatabase db);

// Closes the connection to one database (a file or a server address).
void close(const QString &path);
// Closes every connection (tests, and before a file is replaced).
void closeAll();

// The folder that holds the database in use; photos and attachments live
// there. For a server, this machine's own database folder.
QString databaseFolder();

// This machine's password file for servers (the format of ~/.pgpass). The
// login uses it when it exists, else libpq's own ~/.pgpass.
QString serverPasswordFile();

// Prepares and runs `sql` with its values bound in order.
bool exec(QSqlQuery &query, const BoundSql &sql);
// Runs a statement that returns no rows; on failure the reason says why.
Result run(QSqlDatabase db, const BoundSql &sql);
// The failure of a write run by exec(): another workstation in the way, a
// server that went away, or the database refusing it; what the database
// said in brackets, once.
Result writeFailure(const QSqlQuery &q);
// Runs an insert; its result carries the new row's key.
Result insert(QSqlDatabase db, const BoundSql &sql);
// The first column of the first row, or nothing.
std::optional<QVariant> scalar(QSqlDatabase db, const BoundSql &sql);

// A value as read, a missing one always as the null text SQLite gives: a
// server gives a number column's missing value as a null number, which
// shows as "0".
QVariant stored(const QVariant &value);

// The SQL for "this column holds a stored date" (yyyy-MM-dd text) in `db`.
QString isDateSql(const QSqlDatabase &db, const QString &column);

// How a transaction takes its lock. A transaction that reads before it writes
// (a save that checks a row, then changes it) takes the write lock at its
// start, so that two workstations never both hold a read lock and then find
// each other in the way of their writes. On a server these transactions wait
// for one another, as SQLite's writers do.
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
    // Why it could not begin: another workstation in the way, a server that
    // went away, else "无法开始事务"; what the database said in brackets.
    Result failure() const;
    Result commit();

private:
    QSqlDatabase m_db;
    bool m_active = false;
    QSqlError m_error;
};

// Whether a statement on `db` failed since `since` because another
// workstation held what it needed (a lock, a conflicting write, a deadlock),
// with no commit after it. See retried().
struct Attempt
{
    quint64 conflicts = 0;
    quint64 commits = 0;
};
Attempt attempt(const QSqlDatabase &db);
bool conflictedSince(const QSqlDatabase &db, const Attempt &since);
void pauseBeforeRetry(int attempt);
constexpr int saveAttempts = 3;

// Runs a save (one transaction) again, a few times with a short pause, while
// it fails only because another workstation held what it needed. A save that
// committed is never run twice. The last outcome is returned as it is.
template <typename Save>
auto retried(const QSqlDatabase &db, Save save) -> decltype(save())
{
    for (int n = 1;; ++n) {
        const Attempt before = attempt(db);
        auto outcome = save();
        if (n >= saveAttempts || !conflictedSince(db, before))
            return outcome;
        pauseBeforeRetry(n);
    }
}

} // namespace Db
