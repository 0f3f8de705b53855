#pragma once

#include "boundsql.h"

#include <QString>

namespace Db {
class Connection;
}

// The few places where the SQL of the two database engines differs: SQLite
// (the files of a stand-alone machine or a shared folder) and PostgreSQL (a
// server several workstations share). Everything else the program runs is
// written once and works on both. Each function gives the SQL fragment to put
// where the engine's own form would go.
namespace Dialect {

enum class Engine { Sqlite, Postgres };

Engine of(const Db::Connection &db);
// The engine of the database in use, as ConnectionString names it.
Engine inUse();

// A table or column name, quoted and in lower case: SQLite matches names
// without regard to case, and the server keeps its names in lower case.
QString name(const QString &name);

// `expr` compared and sorted exactly, letter case included, where the
// program compares names itself.
QString exact(Engine engine, const QString &expr);

// "`expr` like ?" (or "not like"): '%' and '_' are the only wildcards; no
// character escapes another.
QString like(Engine engine, const QString &expr, bool negated = false);

// `expr` as a floating-point number.
QString asReal(Engine engine, const QString &expr);

// The text of `expr` as TextFold::key() reads it (letter case folded,
// full-width forms as plain, one character for one), to be compared
// exactly with a key folded in the program: by code point, on both engines.
// Null stays null.
QString folded(Engine engine, const QString &expr);

// "the text `needle` occurs in the text `haystack`" (exactly, letter case
// included); either may be a placeholder.
QString contains(Engine engine, const QString &haystack, const QString &needle = QStringLiteral("?"));

// "`column` holds text that begins with a date written yyyy-MM-dd".
QString startsWithIsoDate(Engine engine, const QString &column);

// "`column` holds exactly a day that exists, written yyyy-MM-dd". Year 0000
// is none: the calendar the program writes has no year 0.
QString isDate(Engine engine, const QString &column);

// The month and day ("MM-dd") of the date in `column` moved by `days`; null
// when the column holds no date.
BoundSql monthDay(Engine engine, const QString &column, int days);

// The moment in `column` written out in full (yyyy-MM-dd HH:mm:ss, a day alone
// taken at 00:00:00); null when it holds no moment.
QString moment(Engine engine, const QString &column);

// The number in `column` (a number, or text holding one, read as far as a
// number goes); null when it holds no number.
QString number(Engine engine, const QString &column);

// The same rounded to a whole number, a half going to the even neighbour.
QString wholeNumber(Engine engine, const QString &column);

// `condition` (a comparison of an indexed column) as the planner should
// take it: true of few rows. SQLite, without statistics, takes a range
// between two bound texts for a wide one and would rather read every row
// than join several such ranges from an index.
QString rarelyTrue(Engine engine, const QString &condition);

// `condition` as a test of rows read in another order, never as the way to
// find them: a list that runs along its key then reads its first page
// without first sorting every row the condition lets through. SQLite would
// take an index for an owner test that most rows pass; the server plans by
// its statistics and gets the condition as it is.
BoundSql filterOnly(Engine engine, const BoundSql &condition);

} // namespace Dialect
