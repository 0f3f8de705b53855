#pragma once

#include "shared/data/result.h"

#include <QSqlDatabase>
#include <QString>

// Copies of the main database. Both are made by SQLite itself from the open
// database, so a copy is consistent even while other workstations write, and
// both appear under their name only once complete: an earlier copy is
// replaced, never half overwritten.
namespace DatabaseBackup {

// The database of `source` copied to `target` with SQLite's online backup.
// Refused when `target` is the database file itself.
Result copyTo(QSqlDatabase source, const QString &target);

// The exit backup: bak/clcrm.db in the data folder.
QString exitBackupPath();

// A compacted copy of this machine's own database (whatever the database in
// use) made with VACUUM INTO a fresh file beside the backup, then renamed onto
// it.
Result exitBackup();

} // namespace DatabaseBackup
