#pragma once

#include "shared/data/sessions/connection.h"
#include "shared/data/saves/result.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The exit backups kept in bak: the newest under its fixed name (clcrm.db,
// or clcrm.dump for a server's), the ones before it beside it under the time
// each was made (clcrm-yyyyMMdd-HHmmss.db). Which of them stay is
// KeepingRule's to say.
namespace BackupGenerations {

// What a shop's backup holds: its members and its consumptions.
struct Holdings
{
    qint64 members = 0;
    qint64 consumptions = 0;
};

// What a database holds; nothing when it cannot be read.
std::optional<Holdings> holdings(const Db::Connection &db);
// What a backup holds, a file's read as it stands, a dump's with pg_restore;
// nothing when it cannot be read (`why` then says what stood in the way).
std::optional<Holdings> holdingsOf(const QString &backup, QString *why = nullptr);

// "12 位会员、300 条消费记录".
QString shown(const Holdings &holds);

// The newest exit backup of this machine's database, bak/clcrm.db in the
// data folder, and of a server's database, bak/clcrm.dump.
QString localBackup();
QString serverBackup();

// The name the backup at `newest` keeps once a newer one takes its place:
// its time in its own folder, with a count added when that name is taken.
QString timedName(const QString &newest);

// Keeps the backup at `newest`, when there is one, under its timed name, so
// that the next backup may take the fixed name. The file stays under both
// names until the next one is renamed onto the fixed name.
Result keep(const QString &newest);

// A backup kept under the time it was made.
struct Earlier
{
    QString path;
    QDateTime made; // from its name
};

// The backups kept under their time beside `newest`, newest first.
QList<Earlier> earlier(const QString &newest);

// A file as the system knows it, whatever name it has now: a backup keeps
// its file when it takes its timed name. Its size and time tell it from a
// file copied over it, or given the name of a removed one. Empty when there
// is none.
QString identity(const QString &path);

// The backups of `newest`'s kind, newest first: the fixed name, then the
// timed ones by their time.
QStringList all(const QString &newest);

// Whether a database holds the shop: any member or consumption. Nothing
// when it cannot be read.
std::optional<bool> holdsShop(const Db::Connection &db);

// The newest of the backups of `newest`'s kind (see all()) that holds the
// shop, a file's read as it stands, a dump's with pg_restore; empty when
// none does. One that cannot be read counts as holding it.
QString newestHoldingShop(const QString &newest);

// A backup as messages name it: its path and when it was made,
// "/home/…/bak/clcrm.db（2026-12-13 18:30）".
QString shown(const QString &backup);
// When a backup was made, as shown() says it: "2026-12-13 18:30".
QString madeAt(const QString &backup);

// The half-written copies an interrupted backup left beside `newest`.
QStringList leftovers(const QString &newest);
// Removes them, with the journals SQLite may have left beside them.
void removeLeftovers(const QString &newest);

} // namespace BackupGenerations
