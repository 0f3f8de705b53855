/*
 * Reads one member's card for the consumption dialogs. memberKey turns text into a key, sql builds
 * a one-row query, find runs it and fromRow turns the row into text fields. The column order in
 * sql and the indexes in fromRow must match: eleven stored columns and then the readings count at
 * index 11.
 */
#include "membercard.h"

#include "storedtext.h"

#include "shared/data/values/conversions.h"
#include "shared/data/sessions/database.h"
#include "shared/data/sessions/dbtrouble.h"
#include "shared/data/sessions/dialect.h"
#include "shared/data/names/namedentry.h"

#include <QSqlError>
#include <QSqlRecord>

// Spaces around the number are ignored; empty text or text with other characters gives nothing,
// and a negative number is accepted.
std::optional<qint64> memberKey(const QString &text)
{
    bool ok = false;
    const qint64 key = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(key) : std::nullopt;
}

BoundSql MemberCard::sql(const Dialect &dialect, qint64 memberId)
{
    // The rate of the type his type names, and how many types it reads as
    // when none is spelled so.
    const QString type = QStringLiteral("a.HY_LB");
    // The rate subquery yields null when the type's key names no client_type row; only HY_ID is
    // bound.
    return {QStringLiteral("select a.HY_NO, a.HY_XM, a.HY_LB, a.HY_KLX, a.HY_KZT,"
                           " (select b.zkrate from client_type b where b.id = %1), a.HY_DQRQ,"
                           " a.HY_ZJE, a.HY_YE, a.HY_JF, a.HY_CS, %2"
                           " from company a where a.HY_ID = ?")
                .arg(NamedEntry::keySql(dialect, NamedEntry::memberTypes(), type),
                     NamedEntry::readingsSql(dialect, NamedEntry::memberTypes(), type)),
            {memberId}};
}

QString MemberCard::typeProblem() const
{
    // Zero or one reading is no problem; two or more give the twins message.
    if (typeReadings < 2)
        return {};
    return NamedEntry::twinsMessage(QStringLiteral("会员类别"), type, typeReadings, QStringLiteral("会员类别设置"));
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
    // A stored expiry that parses as a date is shown as a short date; anything else is shown as
    // stored.
    card.expiry = date ? Convert::shortDate(*date) : expiry;
    card.total = storedText(row.value(7));
    card.balance = storedText(row.value(8));
    card.points = storedText(row.value(9));
    card.uses = storedText(row.value(10));
    card.typeReadings = row.value(11).toLongLong();
    return card;
}

std::optional<MemberCard> MemberCard::find(Db::Connection db, const QString &memberId, QString *error)
{
    const auto key = memberKey(memberId);
    if (!key)
        return std::nullopt;
    Db::Query q(db);
    // An invalid connection skips the query; error is written only when a pointer was given, and
    // stays untouched for a bad key or a missing member.
    if (!db.isValid() || !q.exec(sql(Dialect::of(db), *key))) {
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
