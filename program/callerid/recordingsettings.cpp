/*
 * Loads, checks and saves the five call settings held in the settings row that DriveInfo reads and
 * writes. The two numeric fields go through NumberBox both for the check and for turning typed
 * text into the plain number text that is saved. check() is meant to run before save(), which does
 * not check again.
 */
#include "recordingsettings.h"

#include "shared/data/values/conversions.h"
#include "shared/data/schema/drivesettings.h"
#include "shared/data/saves/numberrange.h"

namespace RecordingSettings {

Values load(Db::Connection db)
{
    Values v;
    const auto row = DriveInfo::read(db);
    // With no settings row, every value keeps its default, such as 30 days.
    if (!row)
        return v;
    auto take = [&](const char *column, QString &into) {
        const QVariant value = row->value(QLatin1String(column));
        // A null column keeps the default, while an empty but non-null text replaces it.
        if (!value.isNull())
            into = value.toString();
    };
    take("FlterChar", v.filter);
    take("OutLine", v.outsideLine);
    take("DelRecDay", v.delRecDay);
    take("Serno", v.folder);
    v.recordCalls = DriveInfo::isOn(row->value(QStringLiteral("RecordFlag")));
    return v;
}

namespace {

// The outside-line digit, and the age in days a purge takes (what it reads
// beyond is no age); both may be left empty.
const NumberBox &outsideLineBox()
{
    // The number is 0 to 9, and the message is what check() returns for text that is no number.
    static const NumberBox box{QStringLiteral("号码"), NumberRange{0, 9, 0}, true, QStringLiteral("号码不是一个数值")};
    return box;
}

const NumberBox &delRecDayBox()
{
    static const NumberBox box{QStringLiteral("天数"), NumberRange{0, 32767, 0}, true, QStringLiteral("天数不是一个数值")};
    return box;
}

// A box's number as plain text, empty for an empty box.
QString plain(const NumberBox &box, const QString &typed)
{
    // Text that yields no number gives empty text, so an empty box is saved as an empty column.
    const auto number = box.read(typed).number;
    return number ? Convert::plainNumber(*number) : QString();
}

} // namespace

QString check(const Values &typed)
{
    // The outside-line digit is checked before the days, and only the first refusal is returned.
    for (const NumberBox::Read &read : {outsideLineBox().read(typed.outsideLine), delRecDayBox().read(typed.delRecDay)}) {
        if (!read.refusal.isEmpty())
            return read.refusal;
    }
    // A folder of only blanks fails too, matching the trimmed text that save() writes.
    if (typed.folder.trimmed().isEmpty())
        return QStringLiteral("录音文件保存路径不能为空");
    return {};
}

Result save(Db::Connection db, const Values &typed)
{
    return DriveInfo::write(db, {
                                    {QStringLiteral("OutLine"), plain(outsideLineBox(), typed.outsideLine)},
                                    {QStringLiteral("FlterChar"), typed.filter.trimmed()},
                                    {QStringLiteral("RecordFlag"), DriveInfo::switchText(typed.recordCalls)},
                                    {QStringLiteral("DelRecDay"), plain(delRecDayBox(), typed.delRecDay)},
                                    {QStringLiteral("Serno"), typed.folder.trimmed()},
                                });
}

} // namespace RecordingSettings
