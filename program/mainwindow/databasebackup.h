#pragma once

#include "shared/data/result.h"

#include <QSqlDatabase>
#include <QString>
#include <functional>

// Copies of the main database. Both are made by SQLite itself from the open
// database, so a copy is consistent even while other workstations write, and
// both appear under their name only once complete: an earlier copy is
// replaced, never half overwritten.
namespace DatabaseBackup {

// Both copies run on a thread of their own, on a connection of their own:
// `whileWorking`, when given, is called on the caller's thread now and then
// until the copy ends, so that the windows keep painting meanwhile.

// The database of `source` copied to `target` with SQLite's online backup.
// Refused when `target` is the database file itself.
Result copyTo(QSqlDatabase source, const QString &target, const std::function<void()> &whileWorking = {});

// The exit backup: bak/clcrm.db in the data folder.
QString exitBackupPath();

// A compacted copy of this machine's own database (whatever the database in
// use) made with VACUUM INTO a fresh file beside the backup, then renamed onto
// it.
Result exitBackup(const std::function<void()> &whileWorking = {});

} // namespace DatabaseBackup
