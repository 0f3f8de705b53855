/*
 * Reads the due reminders of four kinds with one SQL query each and turns every result row into a
 * display Row. due() checks the connection, reads the settings row, builds the queries of the
 * switched-on member kinds and then the follow-up query, and passes each to append(), which reads
 * the ten columns by position.
 */
#include "reminderlist.h"

#include "shared/data/values/conversions.h"
#include "shared/data/sessions/database.h"
#include "shared/data/sessions/dbtrouble.h"
#include "shared/data/sessions/dialect.h"
#include "shared/data/schema/drivesettings.h"
#include "shared/data/names/namedentry.h"


namespace ReminderList {
namespace {

// The columns of a row, the last one of the reminder's own table.
const QString memberColumns = QStringLiteral("HY_ID, HY_NO, HY_XM, HY_DH, HY_Mobil, HY_SR, HY_YE, HY_CS, HY_DQRQ, HY_CZZ");
const QString inUse = QStringLiteral("HY_KZT='可用'");

// A value that parses as a date and time shows as its short date; any other value shows as stored.
QString shownDate(const QVariant &stored)
{
    const auto d = Convert::toDateTime(stored.toString());
    return d ? Convert::shortDate(d->date()) : stored.toString();
}

// A non-null value that parses as a number is written with Convert::plainNumber; any other value
// shows as its own text.
QString shownNumber(const QVariant &stored)
{
    bool ok = false;
    const double n = stored.toDouble(&ok);
    return stored.isNull() || !ok ? stored.toString() : Convert::plainNumber(n);
}

// When a query fails, `error` is set and false is returned, but the rows of earlier kinds stay in
// `rows`; due() therefore returns an empty list rather than this partial one.
bool append(QList<Row> &rows, Db::Connection db, ReminderKind kind, const BoundSql &sql, QString *error)
{
    Db::Query q(db);
    if (!q.exec(sql)) {
        if (error)
            *error = Db::readFailure(db, DbTrouble::said(q.lastError()));
        return false;
    }
    while (q.next()) {
        Row row;
        row.kind = kind;
        row.key = q.value(0).toLongLong();
        row.number = q.value(1).toString();
        row.name = q.value(2).toString();
        row.phone = q.value(3).toString();
        row.mobile = q.value(4).toString();
        row.birthday = shownDate(q.value(5));
        row.balance = shownNumber(q.value(6));
        row.count = shownNumber(q.value(7));
        // For a follow-up this column holds the interaction's description, not a date, so it is
        // not reformatted.
        row.expiry = kind == ReminderKind::FollowUp ? q.value(8).toString() : shownDate(q.value(8));
        row.owner = q.value(9).toString();
        rows.append(row);
    }
    return true;
}

// HY_SR moved back by daysBefore must equal today's month-day. With daysBefore 3, a member whose
// HY_SR is three days after today's month-day is matched today and on no other day; rows whose
// HY_SR is not a date are left out.
BoundSql birthdays(const Dialect &dialect, int daysBefore, const QDate &today)
{
    const BoundSql shifted = dialect.monthDay(QStringLiteral("HY_SR"), -daysBefore);
    return {QStringLiteral("select %1 from company where %2 and %3 and %4 = ? order by HY_ID")
                .arg(memberColumns, inUse, dialect.isDate(QStringLiteral("HY_SR")), shifted.sql),
            shifted.values + QVariantList{today.toString(QStringLiteral("MM-dd"))}};
}

// The comparison is inclusive: with a threshold of 50, a balance of exactly 50 is listed.
BoundSql lowBalances(const Money &threshold)
{
    return {QStringLiteral("select %1 from company where %2 and HY_KLX='储值卡' and HY_YE <= ? order by HY_ID")
                .arg(memberColumns, inUse),
            {threshold.toDouble()}};
}

// This is an exact match, not a range: with daysAhead 7, a card is listed only on the one day that
// is seven days before its HY_DQRQ.
BoundSql expiries(int daysAhead, const QDate &today)
{
    return {QStringLiteral("select %1 from company where %2 and HY_DQRQ = ? order by HY_ID").arg(memberColumns, inUse),
            {Convert::isoDate(today.addDays(daysAhead))}};
}

// The operator's own follow-ups: those whose owner names him.
BoundSql followUps(const Dialect &dialect, const QDateTime &now, const QString &operatorName)
{
    // Three pieces are joined in order, each bringing its own bound values: the join, the owner
    // test on b.Action_CZZ and the due test. b.id takes the key position and the description takes
    // the expiry position that append() reads.
    return BoundSql{QStringLiteral("select b.id, a.HY_NO, a.HY_XM, a.HY_DH, a.HY_Mobil, a.HY_SR, a.HY_YE, a.HY_CS,"
                                   " b.Action_Discription, a.HY_CZZ from KH_ACT b, company a"
                                   " where a.HY_ID=b.companyid and "),
                    {}}
           + NamedEntry::naming(dialect, NamedEntry::operators(), QStringLiteral("b.Action_CZZ"), operatorName)
           + BoundSql{QStringLiteral(" and b.alert='1' and %1 <= ? order by b.id").arg(dialect.moment(QStringLiteral("b.alerttime"))),
                      {Convert::isoDateTime(now)}};
}

} // namespace

QString kindText(ReminderKind kind)
{
    switch (kind) {
    case ReminderKind::Birthday: return QStringLiteral("生日提醒");
    case ReminderKind::LowBalance: return QStringLiteral("余额提醒");
    case ReminderKind::Expiry: return QStringLiteral("到期提醒");
    case ReminderKind::FollowUp: return QStringLiteral("交往提醒");
    }
    return {};
}

// An invalid connection gives an empty list with the read failure in `error`. Rows come in kind
// order, and each kind is sorted by its id.
QList<Row> due(Db::Connection db, const QDateTime &now, const QString &operatorName, QString *error)
{
    QList<Row> rows;
    if (!db.isValid()) {
        if (error)
            *error = Db::readFailure(db);
        return rows;
    }
    const QDate today = now.date();
    const Dialect &dialect = Dialect::of(db);
    // A kind that cannot be read lists none of the others either: never a
    // list that looks complete.
    if (const auto settings = DriveInfo::settings(db)) {
        // When the settings row does not come back, the three member kinds are skipped and only
        // follow-ups are read.
        if (settings->birthdayReminder && settings->birthdayDaysBefore
            && !append(rows, db, ReminderKind::Birthday, birthdays(dialect, *settings->birthdayDaysBefore, today), error))
            return {};
        if (settings->lowBalanceReminder && settings->lowBalanceThreshold
            && !append(rows, db, ReminderKind::LowBalance, lowBalances(*settings->lowBalanceThreshold), error))
            return {};
        if (settings->expiryReminder && settings->expiryDaysAhead
            && !append(rows, db, ReminderKind::Expiry, expiries(*settings->expiryDaysAhead, today), error))
            return {};
    }
    if (!append(rows, db, ReminderKind::FollowUp, followUps(dialect, now, operatorName), error))
        return {};
    return rows;
}

} // namespace ReminderList
