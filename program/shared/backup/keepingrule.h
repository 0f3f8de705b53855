#pragma once

#include "backupgenerations.h"

#include <QString>
#include <optional>

// Which exit backups stay in bak. After each exit backup, bak keeps:
//  1. the newest few;
//  2. the newest of each of the last days, of each of the last weeks (from
//     Monday) and of each of the last months, so that no number of exits in
//     one day reaches last week's;
//  3. every backup held. When the new backup holds fewer than half the
//     members, or fewer than half the consumptions, of a recent backup (one
//     of the last days, or the one it replaced) that holds more than every
//     backup after it, that backup is held for a month from this exit. A
//     shop deleted in steps keeps the largest of the day whatever the number
//     of exits: a hold in the same decline of a backup made that day or later
//     that holds as much (kept, or deleted by hand) covers the steps before
//     it. A shop shrinking
//     over days holds the largest of each day.
//     The holds of one decline are said once, at its first loss, naming the
//     backup from before it. A decline goes on as long as the shop does not
//     grow again in a count it lost: while each exit backup holds no more
//     members (when it holds fewer than half the members of that backup) and
//     no more consumptions (likewise) than the exit backup before it, sales
//     or members of the count it did not lose going on meanwhile. One that
//     holds more (entered again, put back, or the shop going on after a
//     clean-up), or at least half of both again, ends it; a later loss is
//     another decline, said again, among the backups made from then on;
//  4. every backup that cannot be read: it is never deleted unread, and the
//     owner is told once what stands in the way (for dumps, pg_restore).
// Everything else is deleted. A held backup the owner no longer wants may be
// deleted by hand; past its day it goes as the others.
namespace KeepingRule {

// Each a whole copy of the shop (some 360 MB for 300,000 consumptions):
// about 10 after a month of one exit a day, 14 at most, and those held.
constexpr int keptNewest = 3;
constexpr int keptDays = 7;
constexpr int keptWeeks = 4; // weeks from Monday
constexpr int keptMonths = 3;
// How long a backup is held after the exit that held it.
constexpr int heldDays = 30;

// Right after a backup holding `holds` (nothing when it could not be
// counted) took the fixed name `newest`: removes what the rule lets go,
// counted back from Clock::now(). Says what it held and what it could not
// read, when it is new to say; empty otherwise.
QString prune(const QString &newest, const std::optional<BackupGenerations::Holdings> &holds);

} // namespace KeepingRule
