#include "recordingpurge.h"

#include "shared/conversions.h"
#include "shared/database.h"
#include "shared/drivesettings.h"
#include "shared/filenames.h"
#include "shared/programfolder.h"

#include <QFile>
#include <QSqlQuery>

namespace RecordingPurge {

std::optional<int> dayCount(const QString &delRecDay)
{
    const auto n = Convert::textToInt16(delRecDay);
    if (!n || *n < 0)
        return std::nullopt;
    return *n;
}

QDateTime cutoff(int days, const QDate &today)
{
    return QDateTime(today.addDays(-days), QTime(0, 0));
}

QString recordingFolder(QSqlDatabase db)
{
    const QString serno = DriveInfo::text(db, QStringLiteral("Serno")).trimmed();
    return serno.isEmpty() ? ProgramFolder::file(QStringLiteral("WavFile")) : serno;
}

Result purge(QSqlDatabase db, const QString &delRecDay, const QString &folder, const QDate &today)
{
    Result result;
    const auto days = dayCount(delRecDay);
    if (!days || !db.isValid())
        return result;

    QSqlQuery select(db);
    if (!Db::exec(select, {QStringLiteral("select ID, WavFile from CL_Cidlist where DateTime <= ? and trim(WavFile) <> ''"),
                           {Convert::isoDateTime(cutoff(*days, today))}}))
        return result;
    QList<QPair<qint64, QString>> calls;
    while (select.next())
        calls.append({select.value(0).toLongLong(), select.value(1).toString()});
    select.finish();
    if (calls.isEmpty())
        return result;

    Db::Transaction transaction(db);
    for (const auto &call : calls) {
        if (!Db::run(db, {QStringLiteral("update CL_Cidlist set WavFile = '' where ID = ?"), {call.first}}))
            return result;
    }
    if (!transaction.commit())
        return result;
    result.rowsCleared = static_cast<int>(calls.size());

    // Files go only once the rows no longer name them.
    for (const auto &call : calls) {
        const QString path = FileNames::inFolder(folder, call.second);
        if (!path.isEmpty() && QFile::remove(path))
            ++result.filesDeleted;
    }
    return result;
}

} // namespace RecordingPurge
