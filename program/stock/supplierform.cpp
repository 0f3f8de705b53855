/*
 * Lays out the supplier dialogs' controls from one fixed table, then adjusts some of them.
 * controls() holds each control's kind, object name, initial text and rectangle in twips. build()
 * hands the table to Layout::build and then finds controls again by those object names, so the
 * names used in build must be spelled exactly as in the table, including the mixed case of gys_ZJE
 * and Gys_ZSL.
 */
#include "supplierform.h"

#include "shared/ui/imagebutton.h"
#include "shared/ui/layouttable.h"

#include <QComboBox>
#include <QLineEdit>

namespace SupplierForm {

namespace {

const Layout::Table &controls()
{
    using namespace Layout;
    // Built once, on first use, and shared by every dialog built afterwards.
    static const Table table = {
        {Label, {}, "编号", 240, 690, 840, 255},
        {TextBox, "GYS_BH", {}, 1080, 660, 1800, 300},
        {Label, {}, "名称", 3000, 690, 720, 255},
        {TextBox, "GYS_MC", {}, 3720, 660, 2040, 300},
        {Label, {}, "电话", 240, 1080, 840, 255},
        {TextBox, "GYS_DH", {}, 1080, 1050, 1800, 300},
        {Label, {}, "传真", 3000, 1080, 720, 255},
        {TextBox, "GYS_CZ", {}, 3720, 1050, 2040, 300},
        {Label, {}, "收款方式", 240, 1470, 840, 255},
        {ComboBox, "GYS_FKFS", "现金|月结", 1080, 1440, 1800, 300},
        {Label, {}, "地址", 240, 1860, 840, 255},
        {TextBox, "GYS_DZ", {}, 1080, 1830, 4680, 300},
        {Label, {}, "经营范围", 240, 2250, 840, 255},
        {LinesBox, "GYS_BZ", {}, 1080, 2220, 4680, 900},
        {Frame, "Frame1", "财务信息", 240, 3300, 5520, 840},
        {Label, {}, "期初未付款", 120, 390, 960, 255, "Frame1"},
        {FigureBox, "GYS_WFJE", "0", 1080, 360, 780, 300, "Frame1"},
        {Label, {}, "累计金额", 1980, 390, 840, 255, "Frame1"},
        {FigureBox, "gys_ZJE", "0", 2820, 360, 900, 300, "Frame1"},
        {Label, {}, "总 数 量", 3840, 390, 840, 255, "Frame1"},
        {FigureBox, "Gys_ZSL", "0", 4680, 360, 720, 300, "Frame1"},
        {Button, "command1", "保存", 3480, 4380, 900, 360},
        {Button, "Command2", "取消", 4680, 4380, 900, 360},
    };
    return table;
}

} // namespace

void build(QWidget *dialog)
{
    Layout::build(dialog, controls());
    auto *payment = dialog->findChild<QComboBox *>(QStringLiteral("GYS_FKFS"));
    // Clearing both the index and the text leaves the payment mode blank, so nothing is
    // preselected.
    payment->setCurrentIndex(-1);
    payment->setCurrentText(QString());
    // Centres the three total boxes; findChild matches object names exactly, so these spellings
    // follow the table's.
    for (const char *total : {"GYS_WFJE", "gys_ZJE", "Gys_ZSL"})
        dialog->findChild<QLineEdit *>(QLatin1String(total))->setAlignment(Qt::AlignCenter);
    // build connects only Cancel, which closes the dialog.
    QObject::connect(dialog->findChild<ImageButton *>(QStringLiteral("Command2")), &ImageButton::clicked, dialog,
                     &QWidget::close);
    // Focus starts on the code box, the first box in the table.
    dialog->findChild<QLineEdit *>(QStringLiteral("GYS_BH"))->setFocus();
}

} // namespace SupplierForm
