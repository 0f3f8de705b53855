/*
 * Checks that file names read from stored data hold no folder part before they are joined to a
 * folder.
 */
#include "shared/data/files/filenames.h"

#include <QDir>

namespace FileNames {

bool isPlain(const QString &name)
{
    const QString t = name.trimmed();
    // Blankness and dots are judged on the trimmed name, so " .. " is refused too.
    return !t.isEmpty() && t != QLatin1String(".") && t != QLatin1String("..") && !name.contains(QLatin1Char('/'))
           && !name.contains(QLatin1Char('\\'));
}

QString inFolder(const QString &folder, const QString &name)
{
    return isPlain(name) ? QDir(folder).filePath(name) : QString();
}

} // namespace FileNames
