#include "reminderchecks.h"

#include "shared/conversions.h"
#include "shared/database.h"
#include "shared/drivesettings.h"

#include <QSqlRecord>

namespace ReminderChecks {
namespace {

bool any(QSqlDatabase db, const BoundSql &sql)
{
    return Db::scalar(db, sql).has_value();
}

std::optional<qint32> days(const QSqlRecord &settings, const char *column)
{
    return Convert::textToInt32(settings.value(QLatin1String(column)).toString());
}

bool on(const QSqlRecord &settings, const char *column)
{
    return settings.value(QLatin1String(column)).toString() == QLatin1String("1");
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

bool lowBalanceDue(QSqlDatabase db, double threshold)
{
    return any(db, {QStringLiteral("select 1 from company where HY_KZT='可用' and HY_KLX='储值卡' and HY_YE <= ? limit 1"),
                    {threshold}});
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
    const auto settings = DriveInfo::read(db);
    if (!settings || !on(*settings, "Sys_alert"))
        return std::nullopt;
    const QDate today = now.date();
    if (on(*settings, "SRtx")) {
        if (const auto before = days(*settings, "SRday"); before && birthdayDue(db, *before, today))
            return ReminderKind::Birthday;
    }
    if (on(*settings, "DQTX")) {
        if (const auto ahead = days(*settings, "DQday"); ahead && expiryDue(db, *ahead, today))
            return ReminderKind::Expiry;
    }
    if (on(*settings, "HYTX")) {
        if (const auto threshold = Convert::toNumber(settings->value(QStringLiteral("HYJE")).toString());
            threshold && lowBalanceDue(db, *threshold))
            return ReminderKind::LowBalance;
    }
    if (followUpDue(db, now, operatorName))
        return ReminderKind::FollowUp;
    return std::nullopt;
}

} // namespace ReminderChecks
