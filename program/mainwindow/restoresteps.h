#pragma once

#include <QString>

// How a backup is put back. The program restores nothing itself: a backup
// goes back by hand, with the program closed, and 数据恢复 says how. The
// steps are those of the README, kept here alone.
namespace RestoreSteps {

// For a database file: the data folder `dataFolder` holds it (clcrm/clcrm.db)
// and its backups (bak/).
QString forFile(const QString &dataFolder);

// For a database on a PostgreSQL server: its dumps go back on the server.
QString forServer();

} // namespace RestoreSteps
