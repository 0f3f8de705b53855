#pragma once

#include "shared/data/sessions/connection.h"

#include <QString>

// An operator's password change, and the rename that may come with it: a new
// name goes into the operator's row and into every owner column of the
// records, so that the operator keeps what he owns. All of it is written in
// one transaction.
namespace PasswordChange {

struct Request
{
    QString name;        // the present name
    QString oldPassword;
    QString newName;     // empty keeps the name
    QString newPassword;
    QString repeated;    // the new password again
};

enum class Status {
    Changed,
    EmptyName,
    Mismatch,         // the two new passwords differ
    NoSuchOperator,
    WrongOldPassword,
    NameTaken,        // another operator holds the new name
    Failed,           // nothing was written
};

struct Outcome
{
    Status status = Status::Changed;
    QString reason;
    bool renamed = false;   // owner columns were carried to the new name
    QString storedName;     // the operator's name as it was stored
    QString newName;        // trimmed
};

// Checks and writes, the rename through Operators::rename(). Names and
// passwords are taken without blanks around them; the operator is found by
// the rule for names (Operators::named), a new name that reads as nothing
// is refused (EmptyName). What was read of him before the shop's turn is
// read again with the writes: renamed, given another password or deleted
// meanwhile, he is looked up and checked afresh.
Outcome apply(Db::Connection db, const Request &request);

} // namespace PasswordChange
