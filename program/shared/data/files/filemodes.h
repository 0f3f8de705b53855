#pragma once

#include <QFileDevice>
#include <QString>

// Who may read the files the program writes. Those in this machine's own
// data folder (databases, backups, exports, photos, recordings) are its
// owner's alone: folders 0700, files 0600. Those in a shared folder (a
// workstation's WorkPath) follow the account's umask, so that the accounts
// of the other counters can use them too.
namespace FileModes {

// The permissions a new file at `path` gets.
QFileDevice::Permissions forNewFile(const QString &path);

// Makes `folder` with every missing folder above it; those it makes inside
// the data folder are its owner's alone. False when it cannot be made;
// `why` then holds what the system said.
bool makeFolder(const QString &folder, QString *why = nullptr);

// Gives a file just written at `path` the permissions of a new file there
// (a copy keeps its source's otherwise). False when they cannot be set.
bool settle(const QString &path);

// Makes an empty file at `path` with the permissions of a new file there,
// its folder too; SQLite takes an empty file for a new database and gives
// its journal the file's permissions. An existing file is left as it is.
bool createEmpty(const QString &path, QString *why = nullptr);

} // namespace FileModes
