/*
 * Builds the points rules dialog from a layout table, fills its boxes with defaults from
 * PointsRules, then lets load() put the stored rules row over them. Every control is found later
 * by the object name the table gives it, so the table must be built before any findChild call.
 * save() checks the yuan-per-point box, writes the row and leaves the dialog open whatever the
 * outcome.
 */
#include "setjifen.h"

#include "pointsrules.h"
#include "songti.h"

#include "shared/data/values/conversions.h"
#include "shared/data/sessions/database.h"
#include "shared/ui/imagebutton.h"
#include "shared/ui/layouttable.h"
#include "shared/ui/messages.h"
#include "shared/ui/unsuresave.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace {

const Layout::Table &controls()
{
    using namespace Layout;
    // Each row names a control's kind, object name, caption and geometry, with its enclosing frame
    // last where one is given; findChild looks controls up by these names, so renaming one here
    // breaks each lookup of it.
    static const Table table = {
        {CheckBox, "Check1", "启用消费积分", 720, 480, 1815, 375},
        {Frame, "Frame1", "积分规则", 600, 1200, 3735, 1695},
        {FigureBox, "Text1", {}, 360, 360, 1695, 285, "Frame1"},
        {Label, {}, "元积1分", 2160, 360, 855, 255, "Frame1"},
        {Label, {}, "储值卡积分规则", 240, 840, 1575, 375, "Frame1"},
        {ComboBox, "Combo1", {}, 1800, 840, 1455, 330, "Frame1"},
        {Button, "command1", "保存", 1200, 3000, 735, 330},
        {Button, "command4", "关闭", 2640, 3000, 735, 330},
    };
    return table;
}

} // namespace

SetJiFen::SetJiFen(QWidget *parent)
    : SkinnedDialog(QStringLiteral("积分规则设置"), 4845, 4140, "Image1", "Image2", parent)
{
    Layout::build(this, controls());
    const QFont design = SongTi::screenFont(10.5);
    // Image buttons keep the font they already have; every other child takes the 10.5-point design
    // font, shrunk by screenFont where the installed font's digits run wide.
    for (QWidget *w : findChildren<QWidget *>()) {
        if (!qobject_cast<ImageButton *>(w))
            w->setFont(design);
    }
    auto *checked = findChild<QCheckBox *>(QStringLiteral("Check1"));
    checked->setChecked(true);
    auto *unit = findChild<QLineEdit *>(QStringLiteral("Text1"));
    unit->setAlignment(Qt::AlignCenter);
    // Defaults only: load() replaces them when the stored row has a value for them.
    unit->setText(PointsRules::dialogYuanPerPoint());
    auto *occasion = findChild<QComboBox *>(QStringLiteral("Combo1"));
    occasion->addItems({PointsRules::onRecharge(), PointsRules::onConsumption(), PointsRules::never()});
    occasion->setCurrentText(PointsRules::dialogOccasion());

    // command1 writes the rules; command4 closes the dialog without writing.
    connect(findChild<ImageButton *>(QStringLiteral("command1")), &ImageButton::clicked, this, &SetJiFen::save);
    connect(findChild<ImageButton *>(QStringLiteral("command4")), &ImageButton::clicked, this, &QWidget::close);
    // Runs last so that stored values win over the defaults set above.
    load();
}

void SetJiFen::load()
{
    Db::Connection db = Db::inUse();
    // A missing row leaves the dialog as it is made.
    const auto rules = PointsRules::read(db);
    if (!rules)
        return;
    // A column without a value leaves its box as the dialog is made.
    findChild<QCheckBox *>(QStringLiteral("Check1"))->setChecked(rules->on);
    // An absent value keeps the default; a stored occasion that matches no item of the
    // non-editable combo leaves its current item as it is.
    if (rules->yuanPerPoint)
        findChild<QLineEdit *>(QStringLiteral("Text1"))->setText(*rules->yuanPerPoint);
    if (rules->occasion)
        findChild<QComboBox *>(QStringLiteral("Combo1"))->setCurrentText(*rules->occasion);
}

void SetJiFen::save()
{
    // The box's text reads as a number, as no number, or as a refusal; a refusal is shown and
    // nothing is written.
    const NumberBox::Read unit = PointsRules::unitBox().read(findChild<QLineEdit *>(QStringLiteral("Text1"))->text());
    if (!unit.refusal.isEmpty()) {
        Messages::critical(this, unit.refusal, windowTitle());
        return;
    }
    PointsRules rules;
    rules.on = findChild<QCheckBox *>(QStringLiteral("Check1"))->isChecked();
    // The number, never the text typed.
    rules.yuanPerPoint = unit.number ? Convert::plainNumber(*unit.number) : QString();
    rules.occasion = findChild<QComboBox *>(QStringLiteral("Combo1"))->currentText();
    Result written;
    // When run() returns false, the save stops here and shows no message of its own; otherwise
    // `written` holds the write's result.
    if (!UnsureSave::run(this, written, [&] { return rules.write(Db::inUse()); }))
        return;
    if (!written) {
        Messages::saveFailed(this, written.error);
        return;
    }
    Messages::information(this, QStringLiteral("设置成功"));
}

QList<QWidget *> SetJiFen::saveButtons() const
{
    // Only the save button counts as one; the close button is left out.
    return OpeningReads::named(this, {"command1"});
}
