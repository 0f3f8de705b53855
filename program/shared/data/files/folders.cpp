/*
 * Resolves where the program's data and its shipped files live. DataFolder derives every path from
 * path(): the environment override, else the platform's app data folder. ProgramFiles keeps one
 * process-wide chosen folder, which setPath sets and path() falls back from to the executable's
 * folder.
 */
#include "shared/data/files/folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace DataFolder {

QString path()
{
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

bool isLocalDatabase(const QString &path)
{
    // Absolute paths are compared as text; links are not resolved.
    return !path.isEmpty() && QFileInfo(path).absoluteFilePath() == QFileInfo(localDatabase()).absoluteFilePath();
}

bool holdsData()
{
    const QDir folder(path());
    // Any one of these entries present is enough.
    for (const char *made : {"bak", "clcrm/Photo", "clcrm/AttechFiles", "clcrm/SMS.db"}) {
        if (QFileInfo::exists(folder.filePath(QLatin1String(made))))
            return true;
    }
    // The recordings' folder may have been made before any call was recorded.
    return !QDir(folder.filePath(QStringLiteral("WavFile"))).isEmpty(QDir::Files | QDir::NoDotAndDotDot);
}

bool contains(const QString &path)
{
    const QString root = QDir::cleanPath(QDir(DataFolder::path()).absolutePath());
    const QString inside = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // The '/' keeps /data/clcrm2 from counting as inside /data/clcrm.
    return inside == root || inside.startsWith(root + QLatin1Char('/'));
}

} // namespace DataFolder

namespace ProgramFiles {

static QString &chosen()
{
    // Shared by every caller for the life of the process.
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
    // Cleaned here so that path() returns it unchanged.
    chosen() = folder.isEmpty() ? QString() : QDir::cleanPath(folder);
}

} // namespace ProgramFiles
