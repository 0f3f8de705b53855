/*
 * Builds the recording and outside-line settings dialog from a layout table and fills its fields
 * from RecordingSettings for the database in use. On save it gathers the fields back and lets
 * RecordingSettings::check refuse them with a message. It then writes them through UnsureSave and
 * closes once the write has succeeded. Every control is found by the object name given in the
 * table, so the names used in the constructor, load and save must match those entries.
 */
#include "sysother.h"

#include "recordingsettings.h"

#include "shared/data/sessions/database.h"
#include "shared/ui/filepicker.h"
#include "shared/ui/imagebutton.h"
#include "shared/ui/layouttable.h"
#include "shared/ui/messages.h"
#include "shared/ui/unsuresave.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The Custom entry's factory makes a plain QPushButton, not an ImageButton. So the constructor
// sets its text and connects QPushButton::clicked.
QWidget *makeBrowseButton(QWidget *parent)
{
    return new QPushButton(parent);
}

const Layout::Table &controls()
{
    using namespace Layout;
    static const Table table = {
        {Frame, "Frame1", "录音设置", 240, 600, 4020, 1080},
        {CheckBox, "Check1", "来电自动启动录音", 180, 270, 2400, 300, "Frame1"},
        {Label, {}, "自动删除", 180, 660, 840, 300, "Frame1"},
        {FigureBox, "Text3", "30", 1020, 630, 660, 300, "Frame1"},
        {Label, {}, "天以前的录音文件", 1770, 660, 1800, 300, "Frame1"},
        {Frame, "Frame2", "外线设置", 240, 1800, 4020, 1080},
        {Label, {}, "接到外线号：", 180, 300, 1200, 300, "Frame2"},
        {FigureBox, "Text1", {}, 1380, 270, 660, 300, "Frame2"},
        {Label, {}, "系统号码中过滤", 180, 690, 1440, 300, "Frame2"},
        {TextBox, "Text2", {}, 1620, 660, 660, 300, "Frame2"},
        {Label, {}, "号后比较", 2370, 690, 1000, 300, "Frame2"},
        {Label, {}, "录音文件存放路径：", 240, 3000, 2000, 300},
        {TextBox, "Text4", {}, 240, 3330, 3180, 300},
        {Custom, "Command3", "浏览", 3480, 3315, 780, 330, {}, makeBrowseButton},
        {Button, "command1", "保存", 1000, 3870, 1000, 360},
        {Button, "command2", "关闭", 2500, 3870, 1000, 360},
    };
    return table;
}

} // namespace

sysOther::sysOther(QWidget *parent)
    : SkinnedDialog(QStringLiteral("录音及外线设置"), 4590, 5040, "Image1", "Image2", parent)
{
    setWindowFlag(Qt::Tool);
    // The findChild lookups that follow rely on build having created the named controls.
    Layout::build(this, controls());
    auto *browse = findChild<QPushButton *>(QStringLiteral("Command3"));
    browse->setText(QStringLiteral("浏览"));
    connect(browse, &QPushButton::clicked, this, &sysOther::browseFolder);
    connect(findChild<ImageButton *>(QStringLiteral("command1")), &ImageButton::clicked, this, &sysOther::save);
    // Closing this way saves nothing.
    connect(findChild<ImageButton *>(QStringLiteral("command2")), &ImageButton::clicked, this, &QWidget::close);
    load();
}

void sysOther::load()
{
    const RecordingSettings::Values v = RecordingSettings::load(Db::inUse());
    findChild<QLineEdit *>(QStringLiteral("Text2"))->setText(v.filter);
    findChild<QLineEdit *>(QStringLiteral("Text1"))->setText(v.outsideLine);
    findChild<QLineEdit *>(QStringLiteral("Text3"))->setText(v.delRecDay);
    findChild<QLineEdit *>(QStringLiteral("Text4"))->setText(v.folder);
    findChild<QCheckBox *>(QStringLiteral("Check1"))->setChecked(v.recordCalls);
}

void sysOther::save()
{
    RecordingSettings::Values typed;
    typed.filter = findChild<QLineEdit *>(QStringLiteral("Text2"))->text();
    typed.outsideLine = findChild<QLineEdit *>(QStringLiteral("Text1"))->text();
    typed.delRecDay = findChild<QLineEdit *>(QStringLiteral("Text3"))->text();
    typed.folder = findChild<QLineEdit *>(QStringLiteral("Text4"))->text();
    typed.recordCalls = findChild<QCheckBox *>(QStringLiteral("Check1"))->isChecked();
    // An empty refusal means the typed values are accepted.
    const QString refusal = RecordingSettings::check(typed);
    if (!refusal.isEmpty()) {
        Messages::information(this, refusal);
        return;
    }
    Result saved;
    // When run returns false the dialog stays open and nothing more is shown.
    if (!UnsureSave::run(this, saved, [&] { return RecordingSettings::save(Db::inUse(), typed); }))
        return;
    // A failed write shows its error and leaves the dialog open so the values can be corrected.
    if (!saved) {
        Messages::saveFailed(this, saved.error);
        return;
    }
    Messages::information(this, QStringLiteral("设置已生效"));
    close();
}

void sysOther::browseFolder()
{
    // The folder is picked by accepting a proposed file name inside it.
    auto *folderBox = findChild<QLineEdit *>(QStringLiteral("Text4"));
    const QString start = folderBox->text().trimmed();
    // The save dialog needs a file name, but only its folder part is kept.
    const QString proposed = QStringLiteral("2010-1212001.wav");
    const QString chosen = FilePicker::saveFileName(this, QStringLiteral("所有文件夹(*)"),
                                                    start.isEmpty() ? proposed : QDir(start).filePath(proposed));
    // For example, "/home/u/rec/x.wav" gives "/home/u/rec" and "/x.wav" gives "/". An answer
    // without a slash, such as an empty one, leaves the field unchanged.
    const qsizetype slash = chosen.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return;
    folderBox->setText(slash == 0 ? QStringLiteral("/") : chosen.left(slash));
}

QList<QWidget *> sysOther::saveButtons() const
{
    // Names command1 as the dialog's save control.
    return OpeningReads::named(this, {"command1"});
}
