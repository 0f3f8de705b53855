#pragma once

#include "shared/data/sessions/connection.h"

#include <QString>

// What the main window reads when it starts: the switches of the settings row
// in the database in use, and the texts of its status row.
namespace MainStartup {

struct Switches
{
    bool startSmsProgram = false; // StarSMS "1"
    bool reminders = false;       // Sys_alert 1, compared as a number
};

// Both off when the settings row cannot be read.
Switches switches(Db::Connection db);

// The separate SMS sending program beside the program.
QString smsProgram();

// "工作模式：联机运行" when the database in use is not this machine's own
// file (a workstation on the server's share), else "工作模式：单机运行".
QString workModeText(const QString &connectionString);

} // namespace MainStartup
