#pragma once

#include "shared/data/sessions/connection.h"

#include <QDateTime>
#include <QString>
#include <algorithm>
#include <optional>

// The checks of the reminder timer: is any reminder due now? They look at
// every member whatever the operator's scope, and at the operator's own
// follow-ups. A day count or threshold that is not a number makes its check
// find nothing.
namespace ReminderChecks {

enum class ReminderKind { Birthday, Expiry, LowBalance, FollowUp };

// The first due kind, in the fixed order birthday, expiry, low balance,
// follow-up; nothing when reminders are off, the settings row cannot be read
// or nothing is due.
std::optional<ReminderKind> firstDue(Db::Connection db, const QDateTime &now, const QString &operatorName);

} // namespace ReminderChecks
