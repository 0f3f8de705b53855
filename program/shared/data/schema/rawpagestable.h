#pragma once

struct sqlite3;

// The table sqlite_dbpage for a shell whose SQLite is built without it
// (Debian's is): the raw pages of a database file, read from the file as it
// stands, which the shell's ".recover" reads. Read only: one row per page,
//   pgno INTEGER, data BLOB, schema HIDDEN ("main" unless given:
//   sqlite_dbpage('main')).
// Part of the loadable extension only: its SQLite calls go through the
// table the shell hands over.
namespace RawPagesTable {

// Adds the table to `db` unless its SQLite has one; false when SQLite
// refuses it.
bool installWhereMissing(sqlite3 *db);

} // namespace RawPagesTable
