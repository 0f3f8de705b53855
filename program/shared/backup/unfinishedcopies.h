#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

// The files a backup writes beside its target under a name of their own
// ("<name>-XXXXXX.part") and then renames onto it, so that the target is
// replaced in one step and never half written. Each is noted in the
// per-user settings, under the data folder in use, before it is made and
// forgotten once it took its target's place or was removed: one that a
// backup cut off by a kill or a power cut left, wherever the operator chose
// to write, is removed by the next backup in the same data folder. A part
// belongs to its data folder: a copy of the program working in another
// removes none of it, though it be written at that moment.
namespace UnfinishedCopies {

// A new empty file beside `target`, noted; empty when it cannot be made
// (`error` then holds what the system said).
QString make(const QString &target, int *error);

// `part` took its target's place, or is gone.
void forget(const QString &part);

// Removes `part` with a journal SQLite may have left beside it; whether
// `part` is gone. It stays noted: see forget().
bool remove(const QString &part);

// A part that a backup cut off left.
struct Left
{
    QString part;
    QDateTime lastWritten;
    bool removed = false; // else it stays noted, for the next try
};

// Removes every file noted for this data folder that is still there, with a
// journal SQLite may have left beside it, and forgets it; what it found.
// Of the parts that earlier versions noted for every folder together, those
// inside this data folder are taken as its own; the others stay noted.
QList<Left> removeLeft();

// Removes `parts` (named as make() names them) with their journals, whether
// noted or not; what it found.
QList<Left> removeParts(const QStringList &parts);

} // namespace UnfinishedCopies
