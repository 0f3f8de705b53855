#include "recordingsettings.h"

#include "shared/data/conversions.h"
#include "shared/data/drivesettings.h"

namespace RecordingSettings {

Values load(Db::Connection db)
{
    Values v;
    const auto row = DriveInfo::read(db);
    if (!row)
        return v;
    auto take = [&](const char *column, QString &into) {
        const QVariant value = row->value(QLatin1String(column));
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

QString check(const Values &typed)
{
    if (!typed.outsideLine.isEmpty() && !Convert::isNumber(typed.outsideLine))
        return QStringLiteral("号码不是一个数值");
    if (!typed.delRecDay.isEmpty() && !Convert::isNumber(typed.delRecDay))
        return QStringLiteral("天数不是一个数值");
    if (typed.folder.trimmed().isEmpty())
        return QStringLiteral("录音文件保存路径不能为空");
    return {};
}

Result save(Db::Connection db, const Values &typed)
{
    return DriveInfo::write(db, {
                                    {QStringLiteral("OutLine"), typed.outsideLine.trimmed()},
                                    {QStringLiteral("FlterChar"), typed.filter.trimmed()},
                                    {QStringLiteral("RecordFlag"), DriveInfo::switchText(typed.recordCalls)},
                                    {QStringLiteral("DelRecDay"), typed.delRecDay.trimmed()},
                                    {QStringLiteral("Serno"), typed.folder.trimmed()},
                                });
}

} // namespace RecordingSettings
