/*
 * Finds the program folder, with $CLCRM_HOME taking precedence over the executable's folder, and
 * builds paths inside it.
 */
#include "programfolder.h"

#include <QCoreApplication>
#include <QDir>

namespace ProgramFolder {

QString path()
{
    // An empty value counts as unset.
    const QString home = qEnvironmentVariable("CLCRM_HOME");
    if (!home.isEmpty())
        return QDir::cleanPath(home);
    return QDir::cleanPath(QCoreApplication::applicationDirPath());
}

QString file(const QString &relative)
{
    return QDir(path()).filePath(relative);
}

QString localDatabase()
{
    return file(QStringLiteral("clcrm/clcrm.db"));
}

} // namespace ProgramFolder
