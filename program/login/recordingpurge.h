#pragma once

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <optional>

// At login, the recordings of old calls are deleted; the call log rows stay
// with their file names cleared.
namespace RecordingPurge {

// The day count of the DelRecDay setting: a number from 0 to 32767, rounded to
// a whole number. Anything else (empty, not a number, out of range) purges
// nothing.
std::optional<int> dayCount(const QString &delRecDay);

// Calls made up to and including this moment lose their recordings: 00:00 of
// the day `days` before `today`.
QDateTime cutoff(int days, const QDate &today);

// The folder recordings are written to: the Serno setting of the database in
// use, or WavFile beside the program when that is empty.
QString recordingFolder(QSqlDatabase db);

struct Result
{
    int rowsCleared = 0;
    int filesDeleted = 0;
};

// Clears the file names of the old calls in one transaction, then deletes their
// files from `folder`.
Result purge(QSqlDatabase db, const QString &delRecDay, const QString &folder, const QDate &today);

} // namespace RecordingPurge
