/*
 * Resolves the data folder from CLCRM_HOME or the platform's app data folder. It also resolves the
 * program's folder from a chosen override or the executable's folder.
 */
#include "folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace DataFolder {

QString path()
{
    // An empty variable counts as unset.
    const QString home = qEnvironmentVariable("CLCRM_HOME");
    if (!home.isEmpty())
        return QDir::cleanPath(home);
    return QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

QString file(const QString &relative)
{
    return QDir(path()).filePath(relative);
}

QString localDatabase()
{
    return file(QStringLiteral("clcrm/clcrm.db"));
}

} // namespace DataFolder

namespace ProgramFiles {

static QString &chosen()
{
    // One folder shared by the whole process; empty means none chosen.
    static QString folder;
    return folder;
}

QString path()
{
    if (!chosen().isEmpty())
        return chosen();
    return QDir::cleanPath(QCoreApplication::applicationDirPath());
}

QString file(const QString &relative)
{
    return QDir(path()).filePath(relative);
}

void setPath(const QString &folder)
{
    chosen() = folder.isEmpty() ? QString() : QDir::cleanPath(folder);
}

} // namespace ProgramFiles
