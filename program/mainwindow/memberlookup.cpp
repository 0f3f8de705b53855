/*
 * Finds a member key from a typed member number. cleanNumber trims the text and strips ";" and
 * "?". find then runs one bound query that compares HY_NO through TextMatch::equal in the
 * connection's dialect, and takes the lowest HY_ID.
 */
#include "memberlookup.h"

#include "shared/data/sessions/database.h"
#include "shared/data/sessions/dbtrouble.h"
#include "shared/data/sessions/dialect.h"
#include "shared/data/names/textmatch.h"

namespace MemberLookup {

QString cleanNumber(const QString &typed)
{
    QString number = typed.trimmed();
    number.remove(QLatin1Char(';'));
    number.remove(QLatin1Char('?'));
    return number;
}

std::optional<qint32> find(Db::Connection db, const QString &typed, QString *readError)
{
    const QString number = cleanNumber(typed);
    if (number.isEmpty())
        return std::nullopt;
    Db::Query q(db);
    // An invalid connection takes the same path as a failed query, so it is reported as a read
    // failure and not as "no member".
    if (!db.isValid()
        || !q.exec(BoundSql{QStringLiteral("select HY_ID from company where "), {}}
                   + TextMatch::equal(Dialect::of(db), QStringLiteral("HY_NO"), number)
                   + QStringLiteral(" order by HY_ID limit 1"))) {
        if (readError)
            *readError = Db::readFailure(db, DbTrouble::said(q.lastError()));
        return std::nullopt;
    }
    if (!q.next())
        return std::nullopt;
    bool ok = false;
    const qint32 key = q.value(0).toInt(&ok);
    // A key that does not convert to an int, or a key of 0, gives nothing.
    return ok && key != 0 ? std::optional<qint32>(key) : std::nullopt;
}

} // namespace MemberLookup
