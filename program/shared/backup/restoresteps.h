#pragma once

#include "backupgenerations.h"

#include "shared/data/sessions/connection.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

// How a backup is put back. The program restores nothing itself: a backup
// goes back by hand, with the program closed, and 数据恢复 lists the backups
// and says how to put back the one the owner picks. The steps are those of
// docs/data-and-backups.md, kept here alone.
namespace RestoreSteps {

// A backup 数据恢复 lists.
struct Backup
{
    // The newest exit backup (under the fixed name), an earlier one (under
    // its time), or a copy 数据备份 wrote into bak.
    enum class Kind { Newest, Earlier, Copy };

    Kind kind = Kind::Newest;
    QString path;
    QDateTime made;
    std::optional<BackupGenerations::Holdings> holds; // nothing when it cannot be read
    QString why;                                      // then what stood in the way
    QDate heldUntil; // held after a loss (KeepingRule) until that day; null when not held
    // The loss it is held for: the exit that found it, what that exit's
    // backup held (unknown for holds noted by earlier versions), and the
    // decline it belongs to.
    QDateTime heldAt = {};
    std::optional<BackupGenerations::Holdings> left = {};
    QString decline = {};
    bool asBefore = false; // it holds as much as the shop held before that decline
};

// The backups in the folder of `newest` (bak/clcrm.db, or bak/clcrm.dump for
// a server's): the exit backups and the copies 数据备份 wrote there. The held
// ones come first, by decline, the newest decline first; in each, those
// holding as much as the shop held before it first, so that the first of all
// is the shop from before the first loss of the newest decline; then the
// others, newest first. What each holds is taken from the notes beside them,
// else read (a dump with pg_restore) away from this thread
// (AsideWork::run()); asked to stop, the rest are listed unread.
QList<Backup> backups(const QString &newest);

// A backup as the steps name it: "2026-06-30 13:00，200 位会员、200 条消费记录".
QString shown(const Backup &backup);
// What the list says of a backup beside its time and counts: held, and for
// which loss ("数据大量减少之前的（2026-06-30 15:00 会员从 200 位减到 60 位），
// 保留到 2026-07-30"), which exit backup it is, or that it cannot be read and
// why.
QString noteOf(const Backup &backup);

// For the database file `databaseFile`: this machine's own (clcrm/clcrm.db
// in the data folder `dataFolder`), or a workstation's shared file; the
// backup `backup` is copied over it.
QString forFile(const QString &dataFolder, const QString &databaseFile, const Backup &backup);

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

// For a database on a PostgreSQL server: the dump `backup`, on this machine,
// is copied to the server and goes back into `database` there, as its owner;
// no other database is named. The query that lists the counters still
// connected comes first; the restore itself is one command that stops at the
// first step that fails and refuses while any is, with its form for a
// server without sudo.
QString forServer(const Backup &backup, const ServerDatabase &database);

// What 数据恢复 shows for the database in use: its backups, and the steps
// that put back each; when the server does not answer, why no steps can be
// given.
struct ForDatabaseInUse
{
    QList<Backup> backups;
    QString failure;
    std::function<QString(const Backup &)> steps;
};
ForDatabaseInUse forDatabaseInUse();

} // namespace RestoreSteps
