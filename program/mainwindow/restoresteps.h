#pragma once

#include <QString>

// How a backup is put back. The program restores nothing itself: a backup
// goes back by hand, with the program closed, and 数据恢复 says how. The
// steps are those of the README, kept here alone.
namespace RestoreSteps {

// For the database file `databaseFile`: this machine's own (clcrm/clcrm.db
// in the data folder `dataFolder`), or a workstation's shared file; the
// backups are in the data folder's bak/ either way.
QString forFile(const QString &dataFolder, const QString &databaseFile);

// For a database on a PostgreSQL server: its dumps, the newest at `dump`
// on this machine, are copied to the server and go back there.
QString forServer(const QString &dump);

} // namespace RestoreSteps
