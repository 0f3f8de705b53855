/*
 * Answers whether any reminder is due by reusing the reminder window's due list and giving the
 * first kind present in a fixed order. Settings are read first, and settings that are off or
 * unreadable end the check before any list is built.
 */
#include "reminderchecks.h"

#include "membercare/reminderlist.h"

#include "shared/data/schema/drivesettings.h"

namespace ReminderChecks {

std::optional<ReminderKind> firstDue(Db::Connection db, const QDateTime &now, const QString &operatorName)
{
    const auto settings = DriveInfo::settings(db);
    if (!settings || !settings->reminders)
        return std::nullopt;
    // The reminder window's own lists, so that the timer and the window
    // always agree on what is due.
    const QList<ReminderList::Row> rows = ReminderList::due(db, now, operatorName);
    auto any = [&rows](ReminderList::ReminderKind kind) {
        return std::any_of(rows.begin(), rows.end(), [kind](const ReminderList::Row &r) { return r.kind == kind; });
    };
    const std::pair<ReminderList::ReminderKind, ReminderKind> order[] = {
        {ReminderList::ReminderKind::Birthday, ReminderKind::Birthday},
        {ReminderList::ReminderKind::Expiry, ReminderKind::Expiry},
        {ReminderList::ReminderKind::LowBalance, ReminderKind::LowBalance},
        {ReminderList::ReminderKind::FollowUp, ReminderKind::FollowUp},
    };
    // The order decides ties: with a birthday and a follow-up both due, Birthday is returned.
    for (const auto &[listed, kind] : order) {
        if (any(listed))
            return kind;
    }
    return std::nullopt;
}

} // namespace ReminderChecks
