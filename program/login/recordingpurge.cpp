/*
 * Blanks the recording file names of old call-log rows, then deletes the files. purge() selects
 * the rows up to cutoff(), clears them in one transaction and, only after the commit, removes each
 * file from the folder that recordingFolder() gives.
 */
#include "recordingpurge.h"

#include "shared/data/values/conversions.h"
#include "shared/data/sessions/database.h"
#include "shared/data/schema/drivesettings.h"
#include "shared/data/files/filenames.h"
#include "shared/data/files/folders.h"

#include <QFile>

namespace RecordingPurge {

QDateTime cutoff(int days, const QDate &today)
{
    // Days 0 gives today's midnight, so calls made later today keep their recordings.
    return QDateTime(today.addDays(-days), QTime(0, 0));
}

QString recordingFolder(Db::Connection db)
{
    const auto settings = DriveInfo::settings(db);
    const QString serno = settings ? settings->recordingFolder : QString();
    return serno.isEmpty() ? DataFolder::file(QStringLiteral("WavFile")) : serno;
}

Result purge(Db::Connection db, std::optional<int> days, const QString &folder, const QDate &today)
{
    Result result;
    if (!days || !db.isValid())
        return result;

    Db::Query select(db);
    if (!select.exec({QStringLiteral("select ID, WavFile from CL_Cidlist where DateTime <= ? and trim(WavFile) <> ''"),
                      {Convert::isoDateTime(cutoff(*days, today))}}))
        return result;
    QList<QPair<qint64, QString>> calls;
    while (select.next())
        calls.append({select.value(0).toLongLong(), select.value(1).toString()});
    // The select is finished so that it no longer holds the table before the updates run.
    select.finish();
    if (calls.isEmpty())
        return result;

    Db::Transaction transaction(db);
    for (const auto &call : calls) {
        if (!Db::run(db, {QStringLiteral("update CL_Cidlist set WavFile = '' where ID = ?"), {call.first}}))
            return result;
    }
    const ::Result committed = transaction.commit();
    if (!committed)
        return result;
    result.rowsCleared = static_cast<int>(calls.size());

    // Files go only once the rows no longer name them: a commit whose
    // outcome is unknown failed above, as nothing here takes it.
    for (const auto &call : calls) {
        const QString path = FileNames::inFolder(folder, call.second);
        // Rows stay cleared even when a file cannot be removed; only removed files are counted.
        if (!path.isEmpty() && QFile::remove(path))
            ++result.filesDeleted;
    }
    return result;
}

} // namespace RecordingPurge
