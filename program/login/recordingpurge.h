#pragma once

#include "shared/data/sessions/connection.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

// At login, the recordings of old calls are deleted; the call log rows stay
// with their file names cleared.
namespace RecordingPurge {

// Calls made up to and including this moment lose their recordings: 00:00 of
// the day `days` before `today`.
QDateTime cutoff(int days, const QDate &today);

// The folder recordings are written to: the Serno setting of the database in
// use, or WavFile beside the program when that is empty.
QString recordingFolder(Db::Connection db);

struct Result
{
    int rowsCleared = 0;
    int filesDeleted = 0;
};

// Clears the file names of the calls `days` old or older in one transaction,
// then deletes their files from `folder`. No day count purges nothing.
Result purge(Db::Connection db, std::optional<int> days, const QString &folder, const QDate &today);

} // namespace RecordingPurge
