#pragma once

#include "shared/backup/databasebackup.h"
#include "shared/data/values/clock.h"
#include "shared/data/saves/result.h"

#include <QDateTime>
#include <QFile>
#include <QString>

// Exit backups at chosen times: the clock pinned to `when`, and the backup
// dated so, as if it had been made then (its timed name, once the next one
// takes its place, comes from its time).
namespace BackupExits {

inline Result at(const QString &newest, const QDateTime &when, QString *kept = nullptr)
{
    Clock::Pinned now(when);
    const Result done = DatabaseBackup::exitBackup(kept);
    QFile made(newest);
    if (done && !(made.open(QIODevice::ReadWrite) && made.setFileTime(when, QFileDevice::FileModificationTime)))
        return Result::failed(QStringLiteral("cannot date ") + newest);
    return done;
}

} // namespace BackupExits
