#include "reminderchecks.h"

#include "shared/data/conversions.h"
#include "shared/data/database.h"
#include "shared/data/drivesettings.h"


namespace ReminderChecks {
namespace {

bool any(QSqlDatabase db, const BoundSql &sql)
{
    return Db::scalar(db, sql).has_value();
}

// Members whose birthday less `before` days falls on today's month and day;
// the subtraction is done in the year of birth, so 1 March less one day is 29
// February in leap years of birth only.
bool birthdayDue(QSqlDatabase db, int before, const QDate &today)
{
    return any(db, {QStringLiteral("select 1 from company where HY_KZT='可用' and %1"
                                   " and strftime('%m-%d', date(HY_SR, ?)) = ? limit 1")
                        .arg(Db::isDateSql(QStringLiteral("HY_SR"))),
                    {QStringLiteral("%1 days").arg(-before), today.toString(QStringLiteral("MM-dd"))}});
}

// Cards expiring `ahead` days from today.
bool expiryDue(QSqlDatabase db, int ahead, const QDate &today)
{
    return any(db, {QStringLiteral("select 1 from company where HY_KZT='可用' and HY_DQRQ = ? limit 1"),
                    {Convert::isoDate(today.addDays(ahead))}});
}

bool lowBalanceDue(QSqlDatabase db, const Money &threshold)
{
    return any(db, {QStringLiteral("select 1 from company where HY_KZT='可用' and HY_KLX='储值卡' and HY_YE <= ? limit 1"),
                    {threshold.toDouble()}});
}

bool followUpDue(QSqlDatabase db, const QDateTime &now, const QString &operatorName)
{
    return any(db, {QStringLiteral("select 1 from KH_ACT b, company a where a.HY_ID=b.companyid and b.Action_CZZ=?"
                                   " and b.alert='1' and datetime(b.alerttime) <= ? limit 1"),
                    {operatorName, Convert::isoDateTime(now)}});
}

} // namespace

std::optional<ReminderKind> firstDue(QSqlDatabase db, const QDateTime &now, const QString &operatorName)
{
    const auto settings = DriveInfo::settings(db);
    if (!settings || !settings->reminders)
        return std::nullopt;
    const QDate today = now.date();
    if (settings->birthdayReminder && settings->birthdayDaysBefore
        && birthdayDue(db, *settings->birthdayDaysBefore, today))
        return ReminderKind::Birthday;
    if (settings->expiryReminder && settings->expiryDaysAhead && expiryDue(db, *settings->expiryDaysAhead, today))
        return ReminderKind::Expiry;
    if (settings->lowBalanceReminder && settings->lowBalanceThreshold
        && lowBalanceDue(db, *settings->lowBalanceThreshold))
        return ReminderKind::LowBalance;
    if (followUpDue(db, now, operatorName))
        return ReminderKind::FollowUp;
    return std::nullopt;
}

} // namespace ReminderChecks
