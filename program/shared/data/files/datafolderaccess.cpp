#include "shared/data/files/datafolderaccess.h"

#include "shared/data/files/filemodes.h"
#include "shared/data/files/folders.h"
#include "shared/data/files/shellquoting.h"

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

namespace {

// Whether the owner of `path` may write it (and enter it, a folder).
bool ownerMayWrite(const QString &path, bool folder)
{
    struct stat st{};
    const mode_t needed = folder ? S_IWUSR | S_IXUSR : S_IWUSR;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && (st.st_mode & needed) == needed;
}

} // namespace

QString writeCommand(const QString &path, bool folder)
{
    const QString shown = ShellQuoting::quoted(QDir::toNativeSeparators(path));
    const QString bits = folder ? QStringLiteral("u+rwx") : QStringLiteral("u+w");
    if (ownedByAccount(path))
        return QStringLiteral("chmod %1 %2").arg(bits, shown);
    const QString chown = QStringLiteral("sudo chown %1: %2").arg(ShellQuoting::quoted(accountName()), shown);
    if (ownerMayWrite(path, folder))
        return chown;
    return chown + QStringLiteral(" && sudo chmod %1 %2").arg(bits, shown);
}

QString folderAdvice(const QString &folder)
{
    const QString shown = QDir::toNativeSeparators(folder);
    const QString account = accountName();
    const QString command = writeCommand(folder, true);
    if (ownedByAccount(folder))
        return QStringLiteral("文件夹 %1 属于账户 %2，但没有写入权限：请给它加上写入权限（例如：%3）").arg(shown, account, command);
    if (ownerMayWrite(folder, true))
        return QStringLiteral("文件夹 %1 属于别的账户：请把它交给账户 %2（例如：%3）").arg(shown, account, command);
    return QStringLiteral("文件夹 %1 属于别的账户，也没有写入权限：请把它交给账户 %2，并给它加上写入权限（例如：%3）")
        .arg(shown, account, command);
}

} // namespace DataFolderAccess
