/*
 * Reads a member dialog into MemberRecord::Boxes by widget name. Each line edit, plain text edit
 * and combo box named HY_... gives a text keyed by its name, and three named check boxes give the
 * flags.
 */
#include "memberform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace MemberForm {

static bool isMemberBox(const QObject *box)
{
    return box->objectName().startsWith(QLatin1String("HY_"));
}

MemberRecord::Boxes read(const QWidget *dialog)
{
    MemberRecord::Boxes boxes;
    // An editable combo box's own line edit carries no HY_ name and is skipped.
    for (const QLineEdit *box : dialog->findChildren<QLineEdit *>()) {
        if (isMemberBox(box))
            boxes.texts.insert(box->objectName(), box->text());
    }
    for (const QPlainTextEdit *box : dialog->findChildren<QPlainTextEdit *>()) {
        if (isMemberBox(box))
            boxes.texts.insert(box->objectName(), box->toPlainText());
    }
    for (const QComboBox *box : dialog->findChildren<QComboBox *>()) {
        // The current text, so a value typed into an editable combo box counts as well as a chosen
        // one.
        if (isMemberBox(box))
            boxes.texts.insert(box->objectName(), box->currentText());
    }
    // A check box missing from the dialog reads as not ticked.
    auto ticked = [dialog](const char *name) {
        const auto *box = dialog->findChild<QCheckBox *>(QLatin1String(name));
        return box && box->isChecked();
    };
    boxes.HY_DQTX = ticked("HY_DQTX");
    boxes.HY_SJ = ticked("HY_SJ");
    boxes.HY_GK = ticked("HY_GK");
    return boxes;
}

} // namespace MemberForm
