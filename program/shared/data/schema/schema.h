#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

namespace Db {
class Connection;
}

// Tables are declared once, as data, by the subsystem that owns them. The DDL,
// the conversion of typed values and the rows a new database ships with all
// follow from these declarations.

enum class ColumnKind {
    AutoKey,  // whole number assigned by the database on insert
    Integer,  // whole number
    Real,     // number
    Money,    // number, rounded to 4 decimals on write
    Text,     // text, also flags ("1"/"0") and codes
    Date,     // stored as yyyy-MM-dd text; empty text allowed
    DateTime, // stored as yyyy-MM-dd HH:mm:ss text
};

struct ColumnDef
{
    QString name;
    ColumnKind kind = ColumnKind::Text;
    QVariant defaultValue = {}; // null: no default
};

struct IndexDef
{
    QString name;
    QStringList columns;
    // Its first column by the fold rule's key (TextFold), then the rest, each
    // from its highest down, the rows without a value last: the order a list
    // sorted by that text reads (ListQuery::sortedBy()).
    bool folded = false;
    // The same order for a number or a date, its first column as stored.
    bool descending = false;
    // Unique over the one column's text as the program reads names (blanks
    // around removed, then TextFold), on both engines. A table that already
    // holds two such names goes without it until they differ.
    bool uniqueName = false;
    // The one column's folded text (TextFold) by its substrings, so that a
    // search for a text the column holds finds its rows through it rather
    // than by folding every row (TextMatch::search()); the second column is
    // the table's whole-number key, which names each row in it. Kept in
    // step with the table by the database itself. Where the database cannot
    // make it, the table goes without it and the searches read every row.
    bool substrings = false;
    // Its first column by a name's key as the program reads names (blanks
    // around removed, then TextFold), then the rest as stored: the records
    // that hold a name, found by it (NamedEntry::naming()).
    bool nameKeyed = false;
};

struct TableDef
{
    QString name;
    QList<ColumnDef> columns;
    QList<IndexDef> indexes = {};
    // Rows that every new database holds; run once, when the table is created.
    std::function<bool(const Db::Connection &)> shipRows = {};
    // Rows that shipRows makes from other tables' rows (a lookup aid): a copy
    // of the database makes them anew rather than copying them.
    bool derived = false;
    // One of the tables that make a file the shop's database: a file that
    // lacks one is refused as it is, never completed (see ShopFile).
    bool core = false;

    const ColumnDef *column(const QString &name) const; // case-insensitive
};

// The one way a table declaration names a column or an index, a line each:
//   col("HY_YE", ColumnKind::Money, 0), index("company_HY_NO", {"HY_NO"}),
//   foldedIndex("company_HY_XM_folded", {"HY_XM", "HY_ID"}),
//   descendingIndex("company_HY_YE_desc", {"HY_YE", "HY_ID"}),
//   substringIndex("company_HY_XM_substrings", "HY_XM", "HY_ID"),
//   nameKeyIndex("company_CZZ_name", {"HY_CZZ", "HY_ID"})
ColumnDef col(const char *name, ColumnKind kind = ColumnKind::Text, const QVariant &defaultValue = {});
IndexDef index(const char *name, std::initializer_list<const char *> columns);
IndexDef foldedIndex(const char *name, std::initializer_list<const char *> columns);
IndexDef descendingIndex(const char *name, std::initializer_list<const char *> columns);
IndexDef uniqueNameIndex(const char *name, const char *column);
IndexDef substringIndex(const char *name, const char *column, const char *key);
IndexDef nameKeyIndex(const char *name, std::initializer_list<const char *> columns);

namespace Schema {

// The tables of the main database. The program assembles them from its
// subsystems and installs them once at start, before any database is opened.
void installMainTables(const QList<TableDef> &tables);
const QList<TableDef> &mainTables();

// The declaration of a main-database table, or null. Case-insensitive.
const TableDef *mainTable(const QString &name);

// Whether an index of main-database table `table` begins with `column`, so
// that a search for its values can start from the index. Case-insensitive.
bool leadsAnIndex(const QString &table, const QString &column);

// The index of the substrings of `column` of main-database table `table`,
// or null. Case-insensitive.
const IndexDef *substringIndexOf(const QString &table, const QString &column);

// How far a build is: `done` of the `total` indexes it makes made; or, with
// `othersTurn`, waiting while another program builds.
struct BuildProgress
{
    int done = 0;
    int total = 0;
    bool othersTurn = false;
};
// Told of each step, from the thread that builds.
using Progress = std::function<void(const BuildProgress &)>;

// Creates the tables, columns and indexes that the file lacks and fills each
// newly created table with its shipped rows, all in one transaction. Columns and
// rows that exist are never touched.
bool ensure(const Db::Connection &db, const QList<TableDef> &tables, QString *error = nullptr,
            const Progress &progress = {});

// The work of ensure() inside a transaction the caller holds: creates what is
// missing, filling new tables with their shipped rows only with Rows::Shipped.
enum class Rows { Shipped, None };
bool build(const Db::Connection &db, const QList<TableDef> &tables, Rows rows, QString *error = nullptr,
           const Progress &progress = {});

// Inside the caller's transaction: on a server, waits until no other
// workstation is building tables, and keeps them waiting until the
// transaction ends. Nothing to wait for in a file. With `progress`, it is
// told once it waits, and waits as long as the other builds.
bool awaitBuilders(const Db::Connection &db, QString *error = nullptr, const Progress &progress = {});

// The indexes ensure() would build over the rows of tables the database
// holds: those it lacks and those an earlier fold rule made. None for a new
// database; nothing when they cannot be read.
std::optional<int> indexBuildsDue(const Db::Connection &db, const QList<TableDef> &tables);

// The texts of the column of a uniqueName index that read as one name,
// each group of two or more in key order; nothing when it cannot be read.
std::optional<QList<QStringList>> sameNames(const Db::Connection &db, const QString &table, const IndexDef &index);

// Whether the database holds any of the tables.
bool hasAny(const Db::Connection &db, const QList<TableDef> &tables);

// The CREATE TABLE statement for the engine of `db`.
QString createTableSql(const Db::Connection &db, const TableDef &table);

} // namespace Schema
