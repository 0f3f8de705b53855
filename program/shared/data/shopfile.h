#pragma once

#include "connection.h"
#include "dbtrouble.h"
#include "schema.h"

#include <QString>
#include <optional>

// Whether a sound SQLite file that was already there is one the program may
// use: one that holds its tables. Another program's database or a file
// without tables is refused as it is, never filled with the program's
// tables, so that a shop's data is never taken for a new one. (SQLite itself
// finds a file cut short or damaged as it first reads it.)
namespace ShopFile {

// Why the file opened as `db` (and read once) is not a database of `tables`:
// it holds none of them (NotOurs, with the tables it does hold). Nothing
// when it holds at least one of them, or when `tables` is empty.
std::optional<DbTrouble::Trouble> refusal(const Db::Connection &db, const QList<TableDef> &tables);

// A database made empty at this start: the file's path, or a server's
// address. An exit backup of such a database never takes the place of the
// backups that were there before it.
void noteMade(const QString &where);
bool madeThisRun(const QString &where);

} // namespace ShopFile
