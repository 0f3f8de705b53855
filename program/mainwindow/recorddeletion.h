#pragma once

#include "shared/data/sessions/connection.h"
#include "listmodes.h"

#include <QString>

// Deleting the record of a list row, with what belongs to it: a consumption
// with its lines; a member with its recharges, interactions, points exchanges
// and their lines, consumptions and their lines and feedback, all in one
// transaction, and then the member's photo and attachment copies. Nothing is
// given back: balances, points and stock stay as they are.
namespace RecordDeletion {

// The right that deleting a record of the list needs, and the refusal shown
// without it.
struct Rule
{
    QString right;   // "d_cust", "d_acti", ...
    QString refusal; // "您无权删除会员资料", ...
};
Rule rule(ListMode mode);

struct Outcome
{
    enum Status { Deleted, Gone, Failed };
    Status status = Failed;
    QString error; // why it failed, in Chinese; nothing was deleted then
};

// Deletes the record of `key` shown in a list of `mode`. Gone when no such
// record is there (any more).
Outcome remove(Db::Connection db, ListMode mode, qint64 key);

} // namespace RecordDeletion
