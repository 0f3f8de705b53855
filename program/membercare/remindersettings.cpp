#include "remindersettings.h"

#include "shared/data/values/conversions.h"
#include "shared/data/schema/drivesettings.h"
#include "shared/data/saves/numberrange.h"

#include <QVariantMap>

namespace ReminderSettings {
namespace {

// Dialog control and settings column of each switch.
struct Pair
{
    const char *control;
    const char *column;
};

constexpr Pair switches[] = {{"Sys_alert", "Sys_alert"}, {"srtx", "SRtx"}, {"HYTX", "HYTX"}, {"DQTX", "DQTX"}};

// A number box of the dialog, its settings column and how it is read.
struct NumberSetting
{
    const char *control;
    const char *column;
    NumberBox box;

    NumberBox::Read read(const FormValues &values) const { return box.read(values.value(QLatin1String(control))); }
};

// The boxes, in order: two day counts, whole numbers as the reminders read
// them, and an amount. Text that is no number, an empty box among it, has the
// dialog's own words.
QList<NumberSetting> numbers()
{
    const QString illegal = QStringLiteral("设置中含非法数字");
    return {{"Text1", "SRday", {QStringLiteral("生日提醒天数"), NumberRange::int32(), false, illegal, illegal}},
            {"Text2", "HYJE",
             {QStringLiteral("余额提醒金额"), *NumberRange::ofColumn(ColumnKind::Money), false, illegal, illegal}},
            {"Text3", "DQday", {QStringLiteral("到期提醒天数"), NumberRange::int32(), false, illegal, illegal}}};
}

} // namespace

std::optional<FormValues> load(Db::Connection db)
{
    const auto row = DriveInfo::read(db);
    if (!row)
        return std::nullopt;
    FormValues values;
    for (const Pair &p : switches)
        values.insert(QLatin1String(p.control), DriveInfo::switchText(DriveInfo::isOn(row->value(QLatin1String(p.column)))));
    for (const NumberSetting &n : numbers())
        values.insert(QLatin1String(n.control), row->value(QLatin1String(n.column)).toString());
    return values;
}

CareCheck check(const FormValues &values)
{
    for (const NumberSetting &n : numbers()) {
        if (const QString refused = n.read(values).refusal; !refused.isEmpty())
            return CareCheck::stop(refused);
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
    // The numbers, never the texts typed: the reminders compare them as numbers.
    for (const NumberSetting &n : numbers()) {
        const auto number = n.read(values).number;
        columns.insert(QLatin1String(n.column), number ? Convert::plainNumber(*number) : QString());
    }
    return DriveInfo::write(db, columns);
}

} // namespace ReminderSettings
