#pragma once

#include "databasebackup.h"

#include "shared/data/connection.h"

#include <QString>
#include <optional>

// How a backup is put back. The program restores nothing itself: a backup
// goes back by hand, with the program closed, and 数据恢复 says how. The
// steps are those of the README, kept here alone.
namespace RestoreSteps {

// For the database file `databaseFile`: this machine's own (clcrm/clcrm.db
// in the data folder `dataFolder`), or a workstation's shared file; the
// backups are in the data folder's bak/ either way.
QString forFile(const QString &dataFolder, const QString &databaseFile);

// The server database a counter works on: its host and port as the counter
// reaches it, its name, and its owner as the server says.
struct ServerDatabase
{
    QString host; // a name, a number, or the folder of the server's socket
    int port = 5432;
    QString database;
    QString owner;
};

// The database of the connection `db`, reached at `address`: its name and
// owner read from the server; nothing when the server does not answer.
std::optional<ServerDatabase> serverDatabase(const Db::Connection &db, const QString &address);

// For a database on a PostgreSQL server: its dumps, the newest at `dump`
// on this machine, are copied to the server and go back into `database`
// there, as its owner; no other database is named.
QString forServer(const QString &dump, const ServerDatabase &database);

// The steps for the database in use, as 数据恢复 shows them: its file's,
// or, asked of the server now, its server database's; a failure when the
// server does not answer.
DatabaseBackup::Said forDatabaseInUse();

} // namespace RestoreSteps
