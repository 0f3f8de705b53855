#include "datafolderaccess.h"

#include "filemodes.h"
#include "folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <pwd.h>
#include <unistd.h>

namespace DataFolderAccess {

namespace {

QString systemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The file on the way to `folder` (or in its place) that keeps it from
// being a folder; empty when there is none.
QString fileOnTheWay(const QString &folder)
{
    for (QString at = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());;) {
        const QFileInfo info(at);
        if (info.exists() && !info.isDir())
            return at;
        const QString up = info.absolutePath();
        if (up == at)
            return {};
        at = up;
    }
}

std::optional<Problem> writable(const QString &folder)
{
    if (!QFileInfo(folder).isDir())
        return Problem{folder, systemText(ENOTDIR), fileOnTheWay(folder)};
    if (::access(QFile::encodeName(folder).constData(), W_OK | X_OK) != 0)
        return Problem{folder, systemText(errno), {}};
    return std::nullopt;
}

} // namespace

std::optional<Problem> check()
{
    const QString root = DataFolder::path();
    if (!QFileInfo::exists(root)) {
        QString why;
        if (!FileModes::makeFolder(root, &why))
            return Problem{root, why, fileOnTheWay(root)};
    }
    if (auto problem = writable(root))
        return problem;
    // Made beside the database when it is missing.
    const QString own = DataFolder::file(QStringLiteral("clcrm"));
    if (QFileInfo::exists(own) || QFileInfo(own).isSymLink())
        return writable(own);
    return std::nullopt;
}

QString accountName()
{
    if (const passwd *user = ::getpwuid(::geteuid()))
        return QString::fromLocal8Bit(user->pw_name);
    return QString::number(::geteuid());
}

} // namespace DataFolderAccess
