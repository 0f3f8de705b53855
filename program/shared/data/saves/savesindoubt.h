#pragma once

#include "shared/data/saves/commitkeys.h"
#include "shared/data/saves/result.h"
#include "shared/data/saves/unsurecommits.h"

#include <QDateTime>
#include <QList>
#include <QString>

// The saves whose outcome was still open when the operator closed their
// window: kept in this machine's data folder (a file its owner alone reads)
// until they are found out, later while the program runs or at its next
// start, so that what became of them is said rather than forgotten.
namespace SavesInDoubt {

struct Save
{
    QString window;   // the window's caption ("会员消费")
    QDateTime closed; // when it was closed
    QList<Db::UnsureCommit> commits;
};

// The file is written whole beside itself and renamed onto it, so that a
// write cut off leaves the saves kept before as they were. One that does not
// read as the program wrote it (damaged, unreadable) is never overwritten:
// it is set aside under a name of its own (savesindoubt-damaged-<time>.json)
// and what the owner is told of it goes into `damaged` (empty otherwise).

// Keeps `save`; a failure, with why, when it cannot be written (the disk
// full, the folder read-only, a damaged file that cannot be set aside).
Result keep(const Save &save, QString *damaged = nullptr);
QList<Save> all(QString *damaged = nullptr);
// Forgets `saves` (found out), keeping those kept meanwhile.
void forget(const QList<Save> &saves, QString *damaged = nullptr);

// How long a server keeps the keys that tell (CommitKeys::prepare): a save
// closed earlier than that can no longer be found out.
constexpr int daysAnswerable = 29;

// What became of a save: stored when any commit is (a save stored in part
// is taken as stored: nothing of it is written again); unknown while any
// cannot tell (`why` then says why); else not stored. Asked on the
// program's connections (Db::findOut).
Db::Stored findOut(const QList<Db::UnsureCommit> &commits, QString *why = nullptr);
// The same asked on a session of its own for each, from any thread: a
// server that does not answer holds no window.
Db::Stored findOutAside(const QList<Db::UnsureCommit> &commits);

} // namespace SavesInDoubt
