#pragma once

#include <QString>
#include <optional>

// Whether this account can keep the shop's data in the data folder: the
// folder (made when missing, as at a first start) and its clcrm folder must
// be folders it may write.
namespace DataFolderAccess {

struct Problem
{
    QString folder;     // the folder that cannot be made or written
    QString systemText; // what the system said, once
    QString fileInPlace; // a file standing where a folder must be; empty when none
    // The folder this account owns but may not write, that keeps `folder`
    // from being made or written (itself, or the nearest one above it that
    // is there); empty when that folder is another account's.
    QString ownLocked = {};
};

// Nothing when the data folder can be used.
std::optional<Problem> check();

// The account the program runs as.
QString accountName();

// Whether this account owns the file or folder at `path`.
bool ownedByAccount(const QString &path);

// The command that lets this account write `path`, a folder (or a file
// when `folder` is false): chmod for its own; for another account's, chown,
// and chmod after it when the owner itself may not write there (a folder at
// 0555 given away stays 0555). The path is quoted for a shell.
QString writeCommand(const QString &path, bool folder);

// What lets this account write into `folder`, with the command:
// "文件夹 … 属于账户 …，但没有写入权限：请给它加上写入权限（例如：chmod u+rwx …）",
// or, for another account's, "…请把它交给账户 …（例如：sudo chown … && sudo chmod u+rwx …）".
QString folderAdvice(const QString &folder);

} // namespace DataFolderAccess
