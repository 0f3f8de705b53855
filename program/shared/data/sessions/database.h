#pragma once

#include "shared/data/sessions/boundsql.h"
#include "shared/data/sessions/connection.h"
#include "shared/data/sessions/dbtrouble.h"
#include "shared/data/saves/result.h"
#include "shared/data/schema/schema.h"
#include "shared/data/saves/unsurecommits.h"

#include <QString>
#include <optional>

// The program's databases, opened once each and kept: a SQLite file, or (the
// main database of workstations that share a server) a PostgreSQL database
// named by its address (postgresql://user@host:port/dbname, see
// ServerAddress). Statements reach them through Db::Connection.
namespace Db {

enum class Create { IfMissing, Never };

// The connection to `path` (a file, or a server address), with the tables of
// `tables` ensured. Creates the file (and its folder) only with
// Create::IfMissing; an empty file (0 bytes) counts as missing then, and as
// a fault otherwise. A server's database is never created; a server database
// that holds none of the tables is opened as it is with Create::Never (see
// isEmptyServer), and gets the tables with Create::IfMissing. Invalid
// connection when the file is missing or the database cannot be opened;
// `error` (or `trouble`) then says why.
Connection open(const QString &path, const QList<TableDef> &tables, Create create, QString *error = nullptr);
Connection open(const QString &path, const QList<TableDef> &tables, Create create, DbTrouble::Trouble *trouble);

// The database in use: the file or server ConnectionString names. Never creates it.
Connection inUse(QString *error = nullptr);
// Whether the database in use is on a server, as the settings name it:
// known without reaching it.
bool inUseIsOnServer();
Connection inUse(DbTrouble::Trouble *trouble);
// The main database on this machine, created with its shipped rows when
// missing, but only in a data folder that holds no data yet (see
// DataFolder::holdsData): a shop's missing database is never replaced by an
// empty one.
Connection local(QString *error = nullptr);
Connection local(DbTrouble::Trouble *trouble);

// Whether the server database at `address` takes this machine's login.
bool reachable(const QString &address, QString *error = nullptr);

// Whether a commit whose outcome was unknown is stored, found out now on a
// sound session with its database. Unknown, with why in `why`, while the
// server cannot tell.
Stored findOut(const UnsureCommit &commit, QString *why = nullptr);

// Whether `db` is a server database that holds none of the main tables yet.
bool isEmptyServer(const Connection &db);
// Builds the main tables with their shipped rows in a server database.
Result createTables(const Connection &db);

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

} // namespace Db
