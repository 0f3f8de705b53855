#include "datafolderaccess.h"

#include "filemodes.h"
#include "folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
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

// The folder that keeps `folder` from being made or written (itself, or
// the nearest one above it that is there) when it is this account's own
// and only its mode forbids writing: write permission for its owner mends
// it. Empty otherwise (another account's folder, a read-only disk).
QString ownLocked(const QString &folder)
{
    QString at = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    while (!QFileInfo::exists(at) && QFileInfo(at).absolutePath() != at)
        at = QFileInfo(at).absolutePath();
    const bool locked = ::access(QFile::encodeName(at).constData(), W_OK | X_OK) != 0 && errno == EACCES;
    return locked && ownedByAccount(at) ? at : QString();
}

std::optional<Problem> writable(const QString &folder)
{
    if (!QFileInfo(folder).isDir())
        return Problem{folder, systemText(ENOTDIR), fileOnTheWay(folder)};
    if (::access(QFile::encodeName(folder).constData(), W_OK | X_OK) != 0) {
        const int error = errno;
        return Problem{folder, systemText(error), {}, ownLocked(folder)};
    }
    return std::nullopt;
}

} // namespace

std::optional<Problem> check()
{
    const QString root = DataFolder::path();
    if (!QFileInfo::exists(root)) {
        QString why;
        if (!FileModes::makeFolder(root, &why)) {
            const QString file = fileOnTheWay(root);
            return Problem{root, why, file, file.isEmpty() ? ownLocked(root) : QString()};
        }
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

bool ownedByAccount(const QString &path)
{
    struct stat st{};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && st.st_uid == ::geteuid();
}

QString folderAdvice(const QString &folder)
{
    const QString shown = QDir::toNativeSeparators(folder);
    const QString account = accountName();
    if (ownedByAccount(folder))
        return QStringLiteral("文件夹 %1 属于账户 %2，但没有写入权限：请给它加上写入权限（例如：chmod u+rwx %1）").arg(shown, account);
    return QStringLiteral("文件夹 %1 属于别的账户：请把它交给账户 %2（例如：sudo chown %2: %1）").arg(shown, account);
}

} // namespace DataFolderAccess
