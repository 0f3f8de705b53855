#pragma once

#include "shared/data/sessions/connection.h"
#include "shared/data/sessions/dbtrouble.h"
#include "shared/data/schema/schema.h"

#include <QString>
#include <QStringList>
#include <optional>

// Whether a sound SQLite file that was already there is one the program may
// use: one that holds its tables, and every table of their core. Another
// program's database, a file without tables, or one holding some of the
// tables but not their core (a half-copied file, an old file that shares a
// table name) is refused as it is, never filled with the program's tables,
// so that a shop's data is never taken for a new one. (SQLite itself finds a
// file cut short or damaged as it first reads it.)
namespace ShopFile {

// The tables of the SQLite file at `path`, read without changing anything:
// no lock taken for long, and a journal left beside it by a writer that
// stopped is not played back into it. Nothing, with SQLite's error in
// `error`, when the file cannot be read.
std::optional<QStringList> tablesIn(const QString &path, QSqlError *error);

// Why the file at `path` that holds the tables `held` is not a database of
// `tables`: it holds none of them, or lacks one of their core (NotOurs, with
// what it holds and lacks). One that holds the shop's members and
// consumptions but lacks a core table is CoreMissing, said with how many
// members and consumptions it holds and the newest consumption's date.
// Nothing when it is one, or when `tables` is empty.
std::optional<DbTrouble::Trouble> refusal(const QString &path, const QStringList &held, const QList<TableDef> &tables);

// A database made empty at this start: the file's path, or a server's
// address. An exit backup of such a database never takes the place of the
// backups that were there before it.
void noteMade(const QString &where);
bool madeThisRun(const QString &where);

} // namespace ShopFile
