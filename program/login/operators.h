#pragma once

#include "shared/data/sessions/connection.h"
#include "shared/data/saves/exchange.h"
#include "shared/data/aside/listquery.h"
#include "shared/data/saves/result.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QSqlRecord>
#include <QString>
#include <optional>

// The operators (table sys_user) as the operators dialog keeps them: names,
// passwords (stored as hashes, never shown), the record scope and the 16
// right flags.
namespace Operators {

// The operators list: key and name, in table order.
ListQuery listQuery();

// What the dialog holds for an operator.
struct Input
{
    QString name;             // as typed
    QString password;         // as typed
    QString scope;            // Uright: "1", "2" or "3"
    QMap<QString, bool> flags; // by flag key; a missing key is not granted
};

// An operator's row as the dialog shows it. A flag or scope that is empty or
// not a valid value is absent, so the dialog leaves its control as it was.
struct Shown
{
    QString name;
    QMap<QString, bool> flags;
    QString scope; // empty unless "1", "2" or "3"
};
std::optional<Shown> byId(Db::Connection db, qint64 id);

// Operator names are told apart by the one rule for names (TextFold::nameKey:
// blanks around removed, letter case and full-width forms folded): two
// operators who read as one would share their records for good.

// The refusal of a name another operator holds.
QString nameTaken();
// The refusal of a name that reads as nothing.
QString nameEmpty();

// For a check sent with a save's writes: the statement that reads the names
// of the operators but the one keyed `exceptId` that `name` reads as, and
// the verdict on its rows: done when there are none, else failed with
// nameTaken().
BoundSql namesSql(Db::Connection db, const QString &name, qint64 exceptId = -1);
Result nameFreeAmong(const QList<QVariantList> &names);

// The rows of the operators whose names read as `name`: the one stored
// exactly so first, then in table order. Nothing when the table cannot be read.
std::optional<QList<QSqlRecord>> named(Db::Connection db, const QString &name);
// Of such rows the first whose password is `password` (blanks around
// ignored): each operator keeps his own password. Null when none matches.
const QSqlRecord *withPassword(const QList<QSqlRecord> &rows, const QString &password);

// Names that read as one, held from before they were kept apart: each group
// two or more stored names. Nothing when the table cannot be read.
std::optional<QList<QStringList>> sameNames(Db::Connection db);
// What the login says about them: which to rename, and where.
QString sameNamesNotice(const QList<QStringList> &groups);

// Appends an operator: the name and password trimmed, the password hashed,
// every flag "1" or "0". The administrator mark is never written. A name
// another operator holds is refused (nameTaken()), and so is one that reads
// as nothing (nameEmpty()).
Result add(Db::Connection db, const Input &input);

// Changes the operator whose name `lookupName` reads as (named(): the one
// stored exactly so first): name trimmed, scope and flags; the password
// only when one was typed. A name that differs from the stored one (in
// letter case or width, say) renames him, as rename() does, in the same
// transaction; `renamed` then says from what to what. Fails when no
// operator bears that name, and for a name that reads as nothing.
struct Renamed
{
    QString from; // the name as it was stored
    QString to;   // empty: not renamed
};
Result modify(Db::Connection db, const QString &lookupName, const Input &input, Renamed *renamed = nullptr);

// The columns that hold a record's owner operator: every column of the main
// tables whose name ends in "_CZZ", as (table, column).
QList<QPair<QString, QString>> ownerColumns();

// Renames the operator keyed `id` to `newName` (as the eye reads it,
// ShownName), with the caller's other writes in `writes`, the exchange that
// takes the shop's turn: his row, and every owner column that names him
// (HeldNames::carrySql: any spelling of his name, his own alone while a twin
// reads as it too), so that his records stay his; with the
// check that no other operator holds a name that reads as the new one,
// which renameAllowed() reads once the exchange is back: refused with
// nameTaken() then, and the caller's transaction keeps nothing. Every
// window that changes an operator's name renames through it.
struct Rename
{
    Db::Exchange::Step names;
    QString name;
};
Rename rename(Db::Exchange &writes, Db::Connection db, qint64 id, const QString &newName);
Result renameAllowed(const Db::Exchange &writes, const Rename &rename);

// After a rename: the operator logged in here, if he renamed himself, works
// on under his new name.
void followRename(const Renamed &renamed);

enum class Removal { Deleted, NotFound, Administrator, Failed };
struct RemoveOutcome
{
    Removal status = Removal::Deleted;
    QString reason;
};
// Deletes an operator by key; the administrator's row is never deleted.
RemoveOutcome remove(Db::Connection db, qint64 id);

// The reason given when a modify finds nobody of that name.
QString noSuchOperator();

} // namespace Operators
