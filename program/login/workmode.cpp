#include "workmode.h"

#include "loginservice.h"

#include "shared/data/drivesettings.h"

#include <QFileInfo>

namespace WorkMode {

SaveOutcome save(QSqlDatabase local, const QString &mode, const QString &typedShare)
{
    QVariantMap columns;
    if (mode == QLatin1String(workstation)) {
        const QString share = typedShare.trimmed();
        if (share.isEmpty())
            return {Status::EmptyShare, {}};
        columns = {{QStringLiteral("WorkModel"), mode}, {QStringLiteral("WorkPath"), share}};
    } else if (mode == QLatin1String(server) || mode == QLatin1String(standAlone)) {
        columns = {{QStringLiteral("WorkModel"), mode}};
    } else {
        return {};
    }
    const Result written = DriveInfo::write(local, columns);
    return written ? SaveOutcome{} : SaveOutcome{Status::Failed, written.error};
}

bool shareReachable(const QString &typedShare)
{
    const QString database = Login::shareDatabase(typedShare);
    return !database.isEmpty() && QFileInfo(database).isFile();
}

} // namespace WorkMode
