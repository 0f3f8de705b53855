#pragma once

#include "shared/data/sessions/connection.h"
#include "shared/data/saves/result.h"

#include <QString>

// Adds a caller's number to a member's telephone numbers (HY_DH, numbers
// joined with "/"), as the new-number form offers for a caller that turns out
// to be a member already.
namespace MemberNumber {

enum class Outcome {
    Added,
    NoMember, // no member row with that key (or the key is not a number)
    Failed,   // the database refused; `reason` says why
};

struct Answer
{
    Outcome outcome = Outcome::Failed;
    QString reason;
};

// HY_DH becomes its old text, "/" and `number`; a number already there is
// added again. `memberId` is the key as the hidden box holds it.
Answer add(Db::Connection db, const QString &memberId, const QString &number);

} // namespace MemberNumber
