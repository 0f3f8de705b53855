#include "remindersettings.h"

#include "shared/data/conversions.h"
#include "shared/data/drivesettings.h"

#include <QVariantMap>

namespace ReminderSettings {
namespace {

// Dialog control and settings column of each switch and box.
struct Pair
{
    const char *control;
    const char *column;
};

constexpr Pair switches[] = {{"Sys_alert", "Sys_alert"}, {"srtx", "SRtx"}, {"HYTX", "HYTX"}, {"DQTX", "DQTX"}};
constexpr Pair numbers[] = {{"Text1", "SRday"}, {"Text2", "HYJE"}, {"Text3", "DQday"}};

} // namespace

std::optional<FormValues> load(Db::Connection db)
{
    const auto row = DriveInfo::read(db);
    if (!row)
        return std::nullopt;
    FormValues values;
    for (const Pair &p : switches)
        values.insert(QLatin1String(p.control), DriveInfo::switchText(DriveInfo::isOn(row->value(QLatin1String(p.column)))));
    for (const Pair &p : numbers)
        values.insert(QLatin1String(p.control), row->value(QLatin1String(p.column)).toString());
    return values;
}

CareCheck check(const FormValues &values)
{
    for (const Pair &p : numbers) {
        if (!Convert::isNumber(values.value(QLatin1String(p.control))))
            return CareCheck::stop(QStringLiteral("设置中含非法数字"));
    }
    return CareCheck::pass();
}

bool remindersOn(const FormValues &values)
{
    return values.value(QStringLiteral("Sys_alert")) == QLatin1String("1");
}

Result save(Db::Connection db, const FormValues &values)
{
    QVariantMap columns;
    for (const Pair &p : switches)
        columns.insert(QLatin1String(p.column),
                       DriveInfo::switchText(values.value(QLatin1String(p.control)) == QLatin1String("1")));
    for (const Pair &p : numbers)
        columns.insert(QLatin1String(p.column), values.value(QLatin1String(p.control)).trimmed());
    return DriveInfo::write(db, columns);
}

} // namespace ReminderSettings
