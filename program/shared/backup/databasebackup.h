#pragma once

#include "shared/data/sessions/connection.h"
#include "shared/data/saves/result.h"

#include <QString>
#include <optional>

// Copies of the main database. Both are made by SQLite itself from the open
// database (by pg_dump for a server's), so a copy is consistent even while
// other workstations write, and both appear under their name only once
// complete: an earlier copy is replaced, never half overwritten.
namespace DatabaseBackup {

// Both copies run away from the caller's thread on a connection of their
// own (AsideWork::run()), the caller waiting as its thread's waiter lets it:
// the window thread's keeps the windows painting and offers to stop. A copy
// stopped leaves no part of itself, and every backup as it was.

// The database of `source` copied to `target` with SQLite's online backup,
// or a server's dumped there by pg_dump. Refused when `target` is the
// database file itself. A target that is one of the exit backups is
// treated as one (see exitBackup()).
Result copyTo(Db::Connection source, const QString &target, QString *kept = nullptr);

// The file a copy goes to when the operator typed `chosen`: with the ending
// of its kind (".dump" for a server's, else ".db") when the name has none.
QString withEnding(const QString &chosen, bool server);

// Where the choice of that file starts: the data folder's bak, made when
// missing, so that a copy goes beside the shop's other backups rather than
// into the folder the program was started from.
QString chosenCopyFolder();

// The exit backup: bak/clcrm.db in the data folder.
QString exitBackupPath();

// The exit backup of a server's database: bak/clcrm.dump, pg_dump's format.
QString serverBackupPath();

// Whether the database in use is a server's and this machine cannot copy it
// (no pg_dump): the server's own backups apply.
bool serverWithoutDump();

// A compacted copy of the database in use (a workstation's shared file too)
// made with VACUUM INTO a fresh file beside the backup in this machine's bak,
// then renamed onto it; with a server in use, the server's database dumped
// into serverBackupPath(). The backup it replaces stays beside it under its
// time (see BackupGenerations), and what an interrupted backup left is
// removed, here and wherever a backup cut off left one. A database made
// empty at this start is refused while bak holds backups made before it;
// so is one that holds no member and no consumption while a backup in bak
// holds some (the refusal names the newest). Which earlier backups stay is
// KeepingRule's to say; what it held or could not read is said into `kept`.
Result exitBackup(QString *kept = nullptr);

// What the operator is told when a backup, chosen or at exit, was made:
// with what the generations kept (see exitBackup()), when anything.
QString doneText(const QString &kept);

// What the operator is told when a backup, chosen or at exit, failed.
QString failedText(const QString &why);

// What the windows show of a backup: a notice (also of one stopped), or a
// failure.
struct Said
{
    QString text;
    bool failed = false;
};

// Why no backup of the database in use can be made on this machine (a
// server's, without pg_dump here: the server's own backups apply), said as a
// notice; nothing when one can.
std::optional<QString> notMadeHere();

// The exit backup, or why it was not made, as the closing shows it.
Said exitBackupSaid();

// The kinds of file a chosen copy of the database in use may be, for the
// save dialog: a dump's for a server's, else a database file's.
QString chosenCopyFilter();
// The file a copy goes to when the operator chose `chosen` (see withEnding()).
QString chosenCopyTarget(const QString &chosen);
// A copy of the database in use to `target`, as 数据备份 shows it.
Said copySaid(const QString &target);

// What a start says of the backups that did not finish (the program killed
// or the power gone while one was written): when the last was written,
// and that what it left was removed, here and wherever a chosen copy went.
// Empty when there were none.
QString unfinishedAtStart();

} // namespace DatabaseBackup
