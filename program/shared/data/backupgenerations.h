#pragma once

#include "shared/data/connection.h"
#include "shared/data/result.h"

#include <QString>
#include <QStringList>
#include <optional>

// The exit backups kept in bak: the newest under its fixed name (clcrm.db,
// or clcrm.dump for a server's), the ones before it beside it under the time
// each was made (clcrm-yyyyMMdd-HHmmss.db). Kept by count and by age: the
// newest few, and the newest of each of the last days, weeks and months, so
// that no number of exits in one day reaches last week's backup.
namespace BackupGenerations {

// A whole copy of the shop each (some 360 MB for 300,000 consumptions):
// about 10 after a month of one exit a day, 14 at most.
constexpr int keptNewest = 3;
constexpr int keptDays = 7;
constexpr int keptWeeks = 4; // weeks from Monday
constexpr int keptMonths = 3;

// What a shop's backup holds: its members and its consumptions.
struct Holdings
{
    qint64 members = 0;
    qint64 consumptions = 0;
};

// What a database holds; nothing when it cannot be read.
std::optional<Holdings> holdings(const Db::Connection &db);
// What a backup holds, a file's read as it stands, a dump's with pg_restore;
// nothing when it cannot be read.
std::optional<Holdings> holdingsOf(const QString &backup);

// Whether `now` holds fewer than half the members or fewer than half the
// consumptions of `before`: a bad day (a wrong delete, a mistaken import).
bool farFewer(const Holdings &now, const Holdings &before);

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

// Right after a backup took the fixed name `newest`, holding `holds`: removes
// the timed backups that are neither among the newest few nor the newest of
// one of the last days, weeks or months (counted back from Clock::now()).
// The newest generation the new backup holds far fewer than, or that cannot
// be read, is kept whatever its age. Says, when the new backup holds far
// fewer than the one before it or than one kept so, which it kept; empty
// otherwise.
QString prune(const QString &newest, const std::optional<Holdings> &holds);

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

// Removes the half-written copies an interrupted backup left beside
// `newest` (and their journals).
void removeLeftovers(const QString &newest);

} // namespace BackupGenerations
