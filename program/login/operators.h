#pragma once

#include "shared/data/connection.h"
#include "shared/data/listquery.h"
#include "shared/data/result.h"

#include <QMap>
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

// Whether an operator of that name exists (letter case ignored); nothing when
// the table cannot be read, with why in `error`.
std::optional<bool> nameExists(Db::Connection db, const QString &name, QString *error = nullptr);

// Appends an operator: the name and password trimmed, the password hashed,
// every flag "1" or "0". The administrator mark is never written.
Result add(Db::Connection db, const Input &input);

// Changes the first operator whose name is `lookupName` as typed (blanks
// included): name trimmed, scope and flags; the password only when one was
// typed. Fails when no operator bears that name.
Result modify(Db::Connection db, const QString &lookupName, const Input &input);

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
