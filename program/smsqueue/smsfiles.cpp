#include "smsfiles.h"

#include "smstables.h"

#include "shared/data/appstate.h"
#include "shared/data/database.h"
#include "shared/data/folders.h"
#include "shared/data/result.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace SmsFiles {

namespace {

constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Creates an empty file with owner-only permissions; SQLite takes an empty
// file for a new database and gives its journal the file's permissions.
bool createPrivate(const QString &path, QString *error)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        if (error)
            *error = Reason::noFolder() + QStringLiteral("：") + QFileInfo(path).absolutePath();
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, ownerOnly)) {
        // Another process made it meanwhile: that one is used as it is.
        if (file.exists())
            return true;
        if (error)
            *error = Result::failed(Reason::noDatabase(), file.errorString()).error;
        return false;
    }
    file.close();
    if (!file.setPermissions(ownerOnly)) {
        file.remove();
        if (error)
            *error = Result::failed(Reason::noDatabase(), file.errorString()).error;
        return false;
    }
    return true;
}

} // namespace

QString queuePath()
{
    if (appState().ConnectionString.isEmpty())
        return {};
    return QDir(Db::databaseFolder()).filePath(QStringLiteral("SMS.db"));
}

QString accountPath()
{
    return DataFolder::file(QStringLiteral("clcrm/SMS.db"));
}

QSqlDatabase open(const QString &path, QString *error)
{
    if (!path.isEmpty() && !QFileInfo::exists(path) && !createPrivate(path, error))
        return {};
    return Db::open(path, SmsTables::tables(), Db::Create::IfMissing, error);
}

} // namespace SmsFiles
