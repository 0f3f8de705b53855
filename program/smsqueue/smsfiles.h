#pragma once

#include "shared/data/sessions/connection.h"

#include <QString>

// Where the two copies of SMS.db lie. The queue copy is beside the database
// in use (the server's share on a workstation); the account copy is always in
// this machine's own data folder. On a stand-alone machine and on the server
// they are one file.
namespace SmsFiles {

QString queuePath();
QString accountPath();

// The file at `path` with its tables, created when missing. A new file in
// this machine's data folder (the account copy, which may come to hold the
// gateway password) is readable and writable by its owner only before
// anything is written into it; the queue copy in a shared folder follows the
// umask, so that the other counters' accounts can write to it.
Db::Connection open(const QString &path, QString *error = nullptr);

inline Db::Connection queue(QString *error = nullptr) { return open(queuePath(), error); }
inline Db::Connection account(QString *error = nullptr) { return open(accountPath(), error); }

} // namespace SmsFiles
