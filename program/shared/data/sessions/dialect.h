#pragma once

#include "shared/data/sessions/boundsql.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace Db {
class Connection;
}

enum class ColumnKind;

// Where the SQL of the database engines differs: SQLite (the files of a
// stand-alone machine or a shared folder) and PostgreSQL (a server several
// workstations share). Everything else the program runs is written once and
// works on both. Each engine's texts are one class in a file of its own
// (sqlitedialect.cpp, serverdialect.cpp); an engine that lacks one is an
// error when the program is built, never another engine's text at run time.
// A statement takes its texts from the connection it runs on. The texts are
// SQL made of the program's own names and placeholders; every value goes in
// bound to a placeholder, never into the text:
//
//     const Dialect &sql = Dialect::of(db);
//     q.exec({"select HY_ID from company where " + sql.contains("HY_DH"), {typedNumber}});
class Dialect
{
public:
    enum class Engine { Sqlite, Postgres };

    virtual ~Dialect() = default;

    // The texts for the engine of `db`.
    static const Dialect &of(const Db::Connection &db);
    static const Dialect &of(Engine engine);
    // The texts of the database in use, known without opening it.
    static const Dialect &inUse();

    // A table or column name, quoted and in lower case: SQLite matches names
    // without regard to case, and the server keeps its names in lower case.
    static QString name(const QString &name);

    // The statements that begin a transaction; one that `writes` waits for
    // its turn among the writers, so that each sees what the one before
    // committed.
    virtual QStringList beginSql(bool writes) const = 0;
    // The statement by which a transaction begun without its turn takes it
    // later (Db::Lock::Late); none where only the beginning can take it.
    virtual QString turnSql() const { return {}; }
    // The same when no other transaction holds the turn now, never waiting
    // for it: its one row tells whether it took it. None where only the
    // beginning can take it (a file's write lock)...
    virtual QString tryTurnSql() const { return {}; }
    // ... which is then asked for without waiting (`wait` false) as a save
    // waits for it, or with that wait again; none where the turn is tried.
    virtual QString lockWaitSql(bool wait) const
    {
        Q_UNUSED(wait);
        return {};
    }

    // The statement that reads the database's own clock, one row: the moment
    // as the database writes it (yyyy-MM-dd HH:mm:ss) and in seconds since
    // 1970. None where the database has no clock but this machine's (a file).
    virtual QString clockSql() const { return {}; }

    // Whether the key of a row an insert made is known without asking for
    // it in the insert ("returning").
    virtual bool tellsNewKeys() const = 0;
    // After rows were written with their keys, the statement that moves the
    // key counter of `table` past them; empty where the counter follows the
    // keys written by itself.
    virtual BoundSql keyCounterPast(const QString &table, const QString &key) const = 0;

    // The type a column of `kind` is made with.
    virtual QString columnType(ColumnKind kind) const = 0;
    // A table or column name as tables are made with it.
    virtual QString declared(const QString &name) const = 0;
    // A table's name as the database's catalogue lists it.
    virtual QString catalogued(const QString &name) const = 0;
    // The statements that make the types the tables are made with, before
    // the first table.
    virtual QStringList typesSql() const = 0;
    // The statement that names the indexes made, a row each.
    virtual QString indexesSql() const = 0;
    // The statement that waits for another workstation building the tables
    // to finish, and holds the others off until the transaction ends; empty
    // where the database's own write lock does that.
    virtual QString buildersTurn() const = 0;
    // The same turn taken only when no other holds it: one row, true when taken.
    virtual QString buildersTurnIfFree() const = 0;

    // `expr` compared and sorted exactly, letter case included, where the
    // program compares names itself.
    virtual QString exact(const QString &expr) const = 0;

    // `expr` as a floating-point number.
    virtual QString asReal(const QString &expr) const = 0;

    // The text of `expr` as TextFold::key() reads it (NFKC_Casefold), to be
    // compared exactly with a key folded in the program: by code point, on
    // both engines. Null stays null. A form an index can hold: a list sorted
    // by a folded text sorts by it, and its index is made of it.
    virtual QString foldKey(const QString &expr) const = 0;
    // A name's key as TextFold::nameKey() reads it: foldKey() with the
    // blanks (U+0020) around it removed, as trim() removes them on both
    // engines. What the indexes of unique names are made of, so that a
    // statement comparing it finds its row through them.
    QString nameKey(const QString &expr) const;
    // The statement whose one row says whether what foldKey() calls is
    // made (1, else 0); none where the program gives it to each session...
    virtual BoundSql foldKeyMadeSql() const { return {}; }
    // ...and the statements that make it.
    virtual QStringList foldKeySql() const = 0;
    // The statement that names, a row each, the indexes of the fold rule's
    // keys that an earlier version of the rule made (TextFold::version):
    // their keys no longer match the rule and are made anew.
    virtual QString outdatedFoldIndexesSql() const = 0;
    // The statements by which the database notes that its fold indexes are
    // made under this version; none where the name of the function they
    // call says so.
    virtual QStringList foldVersionSql() const = 0;

    // An index of the substrings of the folded text of `column` of `table`
    // (foldKey()), each row named by `key`, the table's whole-number key: the
    // statements that make it over the rows the table holds, and with which
    // the database keeps it in step with them. A file's is a table of the
    // full-text extension, which the stock sqlite3 shell has, kept by
    // triggers; a server's an index of trigrams (the extension pg_trgm).
    virtual QStringList substringIndexSql(const QString &name, const QString &table, const QString &column,
                                          const QString &key) const = 0;
    // The statements that remove it.
    virtual QStringList dropSubstringIndexSql(const QString &name, const QString &table) const = 0;
    // The statement whose one row says whether the database can make one
    // (1, else 0).
    virtual QString substringIndexPossibleSql() const = 0;
    // "the folded text of `column` holds `folded`" (a text TextFold::key()
    // made; letters compared exactly, '%' and '_' characters like any other),
    // as the index `name` of the column's substrings finds its rows: `key`
    // names the column's row as the statement reads it. Nothing where the
    // index cannot find them: a text of fewer than three characters. It may
    // let through a row the text is not in: the caller tests each.
    virtual std::optional<BoundSql> foundBySubstrings(const QString &name, const QString &key, const QString &column,
                                                      const QString &folded) const = 0;

    // An index's part that serves "order by `expr` desc nulls last" (the
    // rows without a value last) as it is read forward or back.
    virtual QString indexedDescending(const QString &expr) const = 0;

    // "the text `needle` occurs in the text `haystack`" (exactly, letter case
    // included); either may be a placeholder.
    virtual QString contains(const QString &haystack, const QString &needle = QStringLiteral("?")) const = 0;

    // "`column` holds text that begins with a date written yyyy-MM-dd".
    virtual QString startsWithIsoDate(const QString &column) const = 0;

    // "`column` holds exactly a day that exists, written yyyy-MM-dd". Year
    // 0000 is none: the calendar the program writes has no year 0.
    virtual QString isDate(const QString &column) const = 0;

    // The month and day ("MM-dd") of the date in `column` moved by `days`;
    // null when the column holds no date.
    virtual BoundSql monthDay(const QString &column, int days) const = 0;

    // The moment in `column` written out in full (yyyy-MM-dd HH:mm:ss, a day
    // alone taken at 00:00:00); null when it holds no moment.
    virtual QString moment(const QString &column) const = 0;

    // The number in `column` (a number, or text holding one, read as far as
    // a number goes); null when it holds no number.
    virtual QString number(const QString &column) const = 0;

    // The same rounded to a whole number, a half going to the even neighbour.
    virtual QString wholeNumber(const QString &column) const = 0;

    // "`column` holds a text from `from` up to before `until`" (dates and
    // moments written yyyy-MM-dd..., `from` and `until` days), as the
    // planner should take it: few rows, found by the column's index.
    virtual BoundSql withinDays(const QString &column, const QString &from, const QString &until) const = 0;

    // `condition` as a test of rows read in another order, never as the way
    // to find them: a list that runs along its key then reads its first page
    // without first sorting every row the condition lets through. SQLite
    // would take an index for an owner test that most rows pass; the server
    // plans by its statistics and gets the condition as it is.
    virtual BoundSql filterOnly(const BoundSql &condition) const = 0;

    // "from `rows` ..., `table` `alias` where" with each of `rows` joined to
    // the one row of `table` whose `key` is `rowKey`, read by that key for
    // each row in turn, and ready for the conditions that follow ("... and"
    // or "... where"): `columns` of `table` are those the statement reads.
    // A server's planner would rather read every row of `table` to find those
    // of a few `rows`.
    virtual QString eachWithItsRow(const QString &rows, const QString &table, const QString &alias,
                                   const QString &columns, const QString &key, const QString &rowKey) const = 0;

private:
    // Each engine's texts, defined in its own file.
    static const Dialect &sqlite();
    static const Dialect &server();
};
