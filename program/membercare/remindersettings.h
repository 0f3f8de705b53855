#pragma once

#include "shared/data/sessions/connection.h"
#include "carecheck.h"

#include "shared/data/saves/formvalues.h"
#include "shared/data/saves/result.h"


// The reminder columns of the settings row as the reminder settings dialog
// shows and writes them. The values are keyed by the dialog's control names:
// the switches Sys_alert, srtx, HYTX and DQTX ("1"/"0"), and the boxes Text1
// (days before a birthday), Text2 (the balance threshold) and Text3 (days
// before a card expires).
namespace ReminderSettings {

// The stored switches and texts; nothing when the settings row cannot be read.
std::optional<FormValues> load(Db::Connection db);

// Each of the three boxes must hold a number (else "设置中含非法数字"), the
// day counts whole ones (NumberBox).
CareCheck check(const FormValues &values);

// Writes the switches and the three numbers as plain text ("7", "9.5"), after
// check() let them pass.
Result save(Db::Connection db, const FormValues &values);

// Whether the values switch the reminders on.
bool remindersOn(const FormValues &values);

} // namespace ReminderSettings
