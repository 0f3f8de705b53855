#include "membercard.h"

#include "storedtext.h"

#include "shared/data/values/conversions.h"
#include "shared/data/sessions/database.h"
#include "shared/data/sessions/dbtrouble.h"

#include <QSqlError>
#include <QSqlRecord>

std::optional<qint64> memberKey(const QString &text)
{
    bool ok = false;
    const qint64 key = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(key) : std::nullopt;
}

BoundSql MemberCard::sql(qint64 memberId)
{
    return {QStringLiteral("select a.HY_NO, a.HY_XM, a.HY_LB, a.HY_KLX, a.HY_KZT, b.zkrate, a.HY_DQRQ,"
                           " a.HY_ZJE, a.HY_YE, a.HY_JF, a.HY_CS"
                           " from company a left join client_type b on a.HY_LB = b.client_type"
                           " where a.HY_ID = ? order by b.id"),
            {memberId}};
}

MemberCard MemberCard::fromRow(const QVariantList &row)
{
    MemberCard card;
    card.number = storedText(row.value(0));
    card.name = storedText(row.value(1));
    card.type = storedText(row.value(2));
    card.cardKind = storedText(row.value(3));
    card.cardState = storedText(row.value(4));
    card.discountRate = storedText(row.value(5));
    const QString expiry = storedText(row.value(6));
    const auto date = Convert::toDate(expiry);
    card.expiry = date ? Convert::shortDate(*date) : expiry;
    card.total = storedText(row.value(7));
    card.balance = storedText(row.value(8));
    card.points = storedText(row.value(9));
    card.uses = storedText(row.value(10));
    return card;
}

std::optional<MemberCard> MemberCard::find(Db::Connection db, const QString &memberId, QString *error)
{
    const auto key = memberKey(memberId);
    if (!key)
        return std::nullopt;
    Db::Query q(db);
    if (!db.isValid() || !q.exec(sql(*key))) {
        if (error)
            *error = Db::readFailure(db, DbTrouble::said(q.lastError()));
        return std::nullopt;
    }
    if (!q.next())
        return std::nullopt;
    QVariantList row;
    for (int i = 0; i < q.record().count(); ++i)
        row << q.value(i);
    return fromRow(row);
}
