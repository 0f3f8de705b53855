/*
 * The reminder settings dialog. The constructor builds the controls from a layout table, loads the
 * stored settings, then wires the master switch and the two commands. save() collects the switches
 * as "1" or "0" and the boxes as typed, then checks and writes them through ReminderSettings. Only
 * after a successful write does it tell the main window's reminder timer to start or stop.
 */
#include "systx.h"

#include "remindersettings.h"

#include "shared/data/sessions/database.h"
#include "shared/data/state/notifier.h"
#include "shared/ui/imagebutton.h"
#include "shared/ui/messages.h"
#include "shared/ui/unsuresave.h"

#include <QCheckBox>
#include <QLineEdit>

namespace {

const Layout::Table &controls()
{
    using namespace Layout;
    static const Table table = {
        {Frame, "Frame1", "提醒设置", 360, 480, 5775, 2775},
        {CheckBox, "Sys_alert", "启用系统提醒功能", 360, 480, 3015, 255, "Frame1"},
        {CheckBox, "srtx", "启用生日提醒", 360, 960, 1695, 255, "Frame1"},
        {Label, {}, "提前", 2160, 960, 480, 285, "Frame1"},
        {FigureBox, "Text1", {}, 2640, 960, 1200, 285, "Frame1"},
        {Label, {}, "天提醒", 3900, 960, 900, 285, "Frame1"},
        {CheckBox, "HYTX", "会员卡余额不足提醒", 360, 1440, 2295, 255, "Frame1"},
        {Label, {}, "余额少于", 2700, 1440, 840, 285, "Frame1"},
        {FigureBox, "Text2", {}, 3540, 1440, 1500, 285, "Frame1"},
        {Label, {}, "元提醒", 5100, 1440, 660, 285, "Frame1"},
        {CheckBox, "DQTX", "到期提醒", 360, 1920, 1455, 255, "Frame1"},
        {Label, {}, "到期前", 2520, 1920, 720, 285, "Frame1"},
        {FigureBox, "Text3", {}, 3240, 1920, 1200, 285, "Frame1"},
        {Label, {}, "日提醒", 4500, 1920, 900, 285, "Frame1"},
        {Button, "command1", "确定", 2400, 3360, 735, 330},
        {Button, "command2", "取消", 3480, 3360, 735, 330},
    };
    return table;
}

// The dialog's switches and boxes, by control name.
const char *const switchNames[] = {"Sys_alert", "srtx", "HYTX", "DQTX"};
// These names are also the keys that ReminderSettings reads, so they must match the control names
// in the table.
const char *const boxNames[] = {"Text1", "Text2", "Text3"};

} // namespace

systx::systx(QWidget *parent)
    : CareDialog(QStringLiteral("系统提醒设置"), 6420, 4635, controls(), parent)
{
    // No close box: the two commands are the only ways out.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    for (const char *box : boxNames)
        control<QLineEdit>(box)->setAlignment(Qt::AlignRight);
    // load() runs before the master switch is connected, so a stored master switch of "0" leaves
    // the kind switches as stored instead of clearing them.
    load();
    // Switching all reminders off switches each kind off; on again leaves them.
    connect(control<QCheckBox>("Sys_alert"), &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            return;
        for (const char *kind : {"srtx", "HYTX", "DQTX"})
            control<QCheckBox>(kind)->setChecked(false);
    });
    connect(control<ImageButton>("command1"), &ImageButton::clicked, this, &systx::save);
    connect(control<ImageButton>("command2"), &ImageButton::clicked, this, &QWidget::close);
}

void systx::load()
{
    // When the settings row cannot be read, the boxes keep their defaults and no error is shown.
    const auto stored = ReminderSettings::load(Db::inUse());
    if (!stored)
        return;
    for (const char *name : switchNames)
        control<QCheckBox>(name)->setChecked(stored->value(QLatin1String(name)) == QLatin1String("1"));
    for (const char *name : boxNames)
        control<QLineEdit>(name)->setText(stored->value(QLatin1String(name)));
}

void systx::save()
{
    FormValues v;
    for (const char *name : switchNames)
        v.insert(QLatin1String(name), control<QCheckBox>(name)->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    for (const char *name : boxNames)
        v.insert(QLatin1String(name), control<QLineEdit>(name)->text());
    // A box that holds no number stops the save with the check's message before the database is
    // opened.
    if (!passes(ReminderSettings::check(v)))
        return;
    Db::Connection db = databaseForSave();
    if (!db.isValid())
        return;
    Result written;
    // When UnsureSave::run returns false, the dialog stays open and nothing is notified.
    if (!UnsureSave::run(this, written, [&] { return ReminderSettings::save(db, v); }))
        return;
    // A failed write is reported, the timer keeps its state and the dialog stays open.
    if (!written) {
        writeFailed(written.error);
        return;
    }
    // Only settings that are stored switch the timer.
    notifier().reminderTimerChanged(ReminderSettings::remindersOn(v) ? 1 : 0);
    close();
    Messages::information(nullptr, QStringLiteral("设置已生效"));
}

QList<QWidget *> systx::saveButtons() const
{
    // command1 is the only control that saves.
    return OpeningReads::named(this, {"command1"});
}
