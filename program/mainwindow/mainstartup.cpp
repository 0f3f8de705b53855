/*
 * Reads the two start-up switches from the database's settings row, and gives the SMS program's
 * file and the work-mode text shown in the status row.
 */
#include "mainstartup.h"

#include "shared/data/values/conversions.h"
#include "shared/data/schema/drivesettings.h"
#include "shared/data/files/folders.h"


namespace MainStartup {

Switches switches(Db::Connection db)
{
    const auto settings = DriveInfo::settings(db);
    // A row that cannot be read gives the default Switches, with both switches off.
    if (!settings)
        return {};
    return {settings->startSmsProgram, settings->reminders};
}

QString smsProgram()
{
    return ProgramFiles::file(QStringLiteral("Clsms"));
}

QString workModeText(const QString &connectionString)
{
    return DataFolder::isLocalDatabase(connectionString) ? QStringLiteral("工作模式：单机运行") : QStringLiteral("工作模式：联机运行");
}

} // namespace MainStartup
