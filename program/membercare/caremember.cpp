/*
 * Finds the member of a member-care record by HY_ID in the company table, and reads a member key
 * from a hidden box's text.
 */
#include "caremember.h"

#include "shared/data/values/conversions.h"
#include "shared/data/sessions/database.h"
#include "shared/data/sessions/dbtrouble.h"

#include <QSqlError>

namespace CareMember {

std::optional<Member> find(Db::Connection db, const QVariant &memberId, QString *error)
{
    // A null id returns nothing and leaves error untouched.
    if (memberId.isNull())
        return std::nullopt;
    Db::Query q(db);
    if (!q.exec({QStringLiteral("select HY_ID, HY_NO, HY_XM from company where HY_ID = ?"), {memberId}})) {
        if (error)
            *error = Db::readFailure(db, DbTrouble::said(q.lastError()));
        return std::nullopt;
    }
    // No matching member also leaves error untouched, so callers tell a missing member from a
    // failed read by error alone.
    if (!q.next())
        return std::nullopt;
    return Member{q.value(0).toString(), q.value(1).toString(), q.value(2).toString()};
}

std::optional<qint32> keyOf(const QString &box)
{
    return Convert::textToInt32(box);
}

} // namespace CareMember
