#include "mainstartup.h"

#include "shared/conversions.h"
#include "shared/drivesettings.h"
#include "shared/programfolder.h"

#include <QFileInfo>

namespace MainStartup {

Switches switches(QSqlDatabase db)
{
    const auto row = DriveInfo::read(db);
    if (!row)
        return {};
    const auto alert = Convert::toNumber(row->value(QStringLiteral("Sys_alert")).toString());
    return {row->value(QStringLiteral("StarSMS")).toString() == QLatin1String("1"), alert && *alert == 1.0};
}

QString smsProgram()
{
    return ProgramFolder::file(QStringLiteral("Clsms"));
}

QString workModeText(const QString &connectionString)
{
    const bool local = QFileInfo(connectionString).absoluteFilePath()
                       == QFileInfo(ProgramFolder::localDatabase()).absoluteFilePath();
    return local ? QStringLiteral("工作模式：单机运行") : QStringLiteral("工作模式：联机运行");
}

} // namespace MainStartup
