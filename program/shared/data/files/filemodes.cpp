/*
 * Decides and applies the permissions of what the program creates. Anything inside the data
 * folder, as DataFolder::contains judges it, gets owner-only modes (0600 files, 0700 folders);
 * anything else gets 0666 narrowed by the account's umask. makeFolder creates the missing folders
 * outermost first. createEmpty makes the parent with makeFolder, opens the file new-only with
 * forNewFile's modes, then calls settle to set those modes exactly.
 */
#include "shared/data/files/filemodes.h"

#include "shared/data/files/folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace FileModes {

namespace {

constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
// Owner read and write, plus execute so that a folder can be entered: 0700.
constexpr QFileDevice::Permissions ownerFolder = ownerOnly | QFileDevice::ExeOwner;

// The account's umask, read without changing it.
mode_t currentUmask()
{
    // Reading the Umask line leaves the process's umask untouched; the value is octal, so
    // "Umask:\t0022" gives 022.
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    return mode_t(mask);
            }
        }
    }
    // Without /proc, umask() can only be read by setting it, so it is set to 0 and put back at
    // once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

QFileDevice::Permissions fromMode(mode_t mode)
{
    QFileDevice::Permissions p;
    // An owner bit sets both the Owner and the User flag; 0640 gives ReadOwner, ReadUser,
    // WriteOwner, WriteUser and ReadGroup.
    const std::pair<mode_t, QFileDevice::Permissions> bits[] = {
        {S_IRUSR, QFileDevice::ReadOwner | QFileDevice::ReadUser},
        {S_IWUSR, QFileDevice::WriteOwner | QFileDevice::WriteUser},
        {S_IXUSR, QFileDevice::ExeOwner | QFileDevice::ExeUser},
        {S_IRGRP, QFileDevice::ReadGroup}, {S_IWGRP, QFileDevice::WriteGroup}, {S_IXGRP, QFileDevice::ExeGroup},
        {S_IROTH, QFileDevice::ReadOther}, {S_IWOTH, QFileDevice::WriteOther}, {S_IXOTH, QFileDevice::ExeOther},
    };
    for (const auto &[bit, permission] : bits) {
        if (mode & bit)
            p |= permission;
    }
    return p;
}

} // namespace

QFileDevice::Permissions forNewFile(const QString &path)
{
    if (DataFolder::contains(path))
        return ownerOnly;
    // With umask 022, 0666 & ~022 gives 0644.
    return fromMode(0666 & ~currentUmask());
}

bool makeFolder(const QString &folder, QString *why)
{
    const QString target = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    // The folders that are missing, outermost first.
    QStringList missing;
    // Walks up until a folder exists; for /a/b/c with only /a there, missing becomes /a/b then
    // /a/b/c.
    for (QString at = target; !at.isEmpty() && !QFileInfo::exists(at); at = QFileInfo(at).absolutePath()) {
        missing.prepend(at);
        if (QFileInfo(at).absolutePath() == at)
            break;
    }
    for (const QString &made : std::as_const(missing)) {
        // Another process may make it meanwhile.
        if (::mkdir(QFile::encodeName(made).constData(), 0777) != 0 && errno != EEXIST) {
            if (why)
                *why = QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
        if (DataFolder::contains(made))
            QFile::setPermissions(made, ownerFolder);
    }
    // A file already standing at the target passes mkdir as EEXIST and is caught here.
    if (!QFileInfo(target).isDir()) {
        if (why)
            *why = QString::fromLocal8Bit(std::strerror(ENOTDIR));
        return false;
    }
    return true;
}

bool settle(const QString &path)
{
    return QFile::setPermissions(path, forNewFile(path));
}

bool createEmpty(const QString &path, QString *why)
{
    if (QFileInfo::exists(path))
        return true;
    if (!makeFolder(QFileInfo(path).absolutePath())) {
        if (why)
            *why = QDir::toNativeSeparators(QFileInfo(path).absolutePath());
        return false;
    }
    QFile file(path);
    // NewOnly fails when the file exists, so a file another process made in between is never
    // truncated.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, forNewFile(path))) {
        // Another process made it meanwhile: that one is used as it is.
        if (file.exists())
            return true;
        if (why)
            *why = file.errorString();
        return false;
    }
    file.close();
    // The umask narrows what open() asks for; a file in the data folder is
    // set exactly, whatever the umask.
    if (DataFolder::contains(path) && !settle(path)) {
        if (why)
            *why = file.errorString();
        file.remove();
        return false;
    }
    return true;
}

} // namespace FileModes
