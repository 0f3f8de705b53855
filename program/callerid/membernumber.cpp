/*
 * Adds a caller's number to one member's HY_DH in a single UPDATE and reports the outcome.
 */
#include "membernumber.h"

#include "shared/data/sessions/database.h"

#include <QSqlError>

namespace MemberNumber {

Answer add(Db::Connection db, const QString &memberId, const QString &number)
{
    bool isKey = false;
    // Blanks around the key are ignored; an empty or non-numeric key gives NoMember before the
    // database is touched.
    const qint64 id = memberId.trimmed().toLongLong(&isKey);
    if (!isKey)
        return {Outcome::NoMember, {}};
    if (!db.isValid())
        return {Outcome::Failed, Reason::noDatabase()};
    // Appended in SQL, so that a number another workstation adds meanwhile stays.
    Db::Query q(db);
    if (!q.exec({QStringLiteral("update company set HY_DH = coalesce(HY_DH, '') || '/' || ? where HY_ID = ?"),
                 {number, id}}))
        return {Outcome::Failed, Db::writeFailure(q).error};
    // Zero rows changed means no member has that key.
    return {q.numRowsAffected() > 0 ? Outcome::Added : Outcome::NoMember, {}};
}

} // namespace MemberNumber
