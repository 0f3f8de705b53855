#pragma once

#include "shared/data/connection.h"
#include "shared/data/result.h"

#include <QString>
#include <QStringList>
#include <optional>

// The exit backups kept in bak: the newest under its fixed name (clcrm.db,
// or clcrm.dump for a server's), the ones before it beside it under the time
// each was made (clcrm-yyyyMMdd-HHmmss.db), the last ten in all.
namespace BackupGenerations {

constexpr int kept = 10;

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

// Removes the oldest timed backups beyond the last `kept` (the newest included).
void prune(const QString &newest);

// The backups of `newest`'s kind, newest first: the fixed name, then the
// timed ones by their time.
QStringList all(const QString &newest);

// Whether a database holds the shop: any member or consumption. Nothing
// when it cannot be read.
std::optional<bool> holdsShop(const Db::Connection &db);

// The newest of the backups of `newest`'s kind (see all()) that holds the
// shop, a file's read as it stands, a dump's with pg_restore; empty when
// none does. One that cannot be read holds nothing that could be put back.
QString newestHoldingShop(const QString &newest);

// A backup as messages name it: its path and when it was made,
// "/home/…/bak/clcrm.db（2026-12-13 18:30）".
QString shown(const QString &backup);

// Removes the half-written copies an interrupted backup left beside
// `newest` (and their journals).
void removeLeftovers(const QString &newest);

} // namespace BackupGenerations
