#pragma once

#include "unsurecommits.h"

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

void keep(const Save &save);
QList<Save> all();
// Keeps only `saves` (those still open).
void keepOnly(const QList<Save> &saves);

// What became of a save: stored when every commit is; unknown while any is
// (`why` then says why); else not stored.
Db::Stored findOut(const QList<Db::UnsureCommit> &commits, QString *why = nullptr);

} // namespace SavesInDoubt
