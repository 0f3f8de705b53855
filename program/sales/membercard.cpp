#include "membercard.h"

#include "storedtext.h"

#include "shared/data/conversions.h"
#include "shared/data/database.h"
#include "shared/data/dbtrouble.h"

#include <QSqlError>

std::optional<qint64> memberKey(const QString &text)
{
    bool ok = false;
    const qint64 key = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(key) : std::nullopt;
}

std::optional<MemberCard> MemberCard::find(Db::Connection db, const QString &memberId, QString *error)
{
    const auto key = memberKey(memberId);
    if (!key)
        return std::nullopt;
    Db::Query q(db);
    if (!db.isValid()
        || !q.exec({QStringLiteral("select a.HY_NO, a.HY_XM, a.HY_LB, a.HY_KLX, a.HY_KZT, b.zkrate, a.HY_DQRQ,"
                                   " a.HY_ZJE, a.HY_YE, a.HY_JF, a.HY_CS"
                                   " from company a left join client_type b on a.HY_LB = b.client_type"
                                   " where a.HY_ID = ? order by b.id"),
                    {*key}})) {
        if (error)
            *error = Db::readFailure(db, DbTrouble::said(q.lastError()));
        return std::nullopt;
    }
    if (!q.next())
        return std::nullopt;
    MemberCard card;
    card.number = storedText(q.value(0));
    card.name = storedText(q.value(1));
    card.type = storedText(q.value(2));
    card.cardKind = storedText(q.value(3));
    card.cardState = storedText(q.value(4));
    card.discountRate = storedText(q.value(5));
    const QString expiry = storedText(q.value(6));
    const auto date = Convert::toDate(expiry);
    card.expiry = date ? Convert::shortDate(*date) : expiry;
    card.total = storedText(q.value(7));
    card.balance = storedText(q.value(8));
    card.points = storedText(q.value(9));
    card.uses = storedText(q.value(10));
    return card;
}
