/*
 * Provides the shared base of the member-care dialogs and the helpers their saves call. The
 * constructor sets the 宋体 10.5-point font on the dialog and then lets Layout::build create the
 * controls from the table. Two static helpers make layout entries for captions and for the member
 * picker. The remaining methods turn a failed check, a failed insert, a failed read or an unopened
 * database into the matching message.
 */
#include "caredialog.h"

#include "sales/salerecord.h"

#include "shared/data/sessions/database.h"
#include "shared/ui/pickedlist.h"
#include "shared/ui/messages.h"
#include "shared/ui/pickerbutton.h"

#include <QComboBox>
#include <QFont>
#include <QLabel>
#include <QToolButton>

CareDialog::CareDialog(const QString &caption, int widthTwips, int heightTwips, const Layout::Table &controls,
                       QWidget *parent)
    : SkinnedDialog(caption, widthTwips, heightTwips, "Image1", "Image2", parent)
{
    // The font is set on the dialog, so the controls built below that set no font of their own
    // take it.
    QFont songti(QStringLiteral("宋体"));
    songti.setPointSizeF(10.5);
    setFont(songti);
    Layout::build(this, controls);
}

Layout::Control CareDialog::labelBefore(const char *text, int boxLeft, int boxTop, int width)
{
    auto rightAligned = [](QWidget *parent) -> QWidget * {
        auto *label = new QLabel(parent);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return label;
    };
    // The caption ends 60 twips left of its box. For a box at 1440 with the default width 1200,
    // the label spans 180 to 1380, shares the box's top and is 285 high.
    return {Layout::Custom, {}, QString::fromUtf8(text), boxLeft - width - 60, boxTop, width, 285, {}, rightAligned};
}

Layout::Control CareDialog::memberPicker(const char *name, int left, int top, int width, int height)
{
    // The button is created only when Layout::build calls this factory with the dialog as parent.
    auto magnifier = [](QWidget *parent) -> QWidget * { return pickerButton(parent, 16, QStringLiteral("选择会员")); };
    return {Layout::Custom, QLatin1String(name), {}, left, top, width, height, {}, magnifier};
}

bool CareDialog::passes(const CareCheck &check)
{
    if (check.passed())
        return true;
    if (check.criticalTitle.isEmpty())
        Messages::information(this, check.message);
    else
        Messages::critical(this, check.message, check.criticalTitle);
    return false;
}

void CareDialog::writeFailed(const QString &reason)
{
    Messages::saveFailed(this, reason);
}

bool CareDialog::inserted(const CareRows::Inserted &written)
{
    // NoMember is tested before the bool test; a NoMember outcome is also false and would
    // otherwise be shown as a write failure.
    if (written.outcome == CareRows::Inserted::Outcome::NoMember) {
        // The member was deleted meanwhile: nothing is stored for nobody.
        Messages::information(this, SaleRecord::noMemberMessage());
        return false;
    }
    if (!written) {
        writeFailed(written.result.error);
        return false;
    }
    return true;
}

void CareDialog::readFailed(const QString &why)
{
    // An empty reason does nothing, so callers can pass a list-filling result straight in.
    if (!why.isEmpty())
        OpeningReads::readFailed(this, why);
}

Db::Connection CareDialog::databaseForSave()
{
    QString error;
    Db::Connection db = Db::inUse(&error);
    // Only the invalid case is reported here; the caller must still check isValid and stop.
    if (!db.isValid())
        writeFailed(Result::failed(Reason::noDatabase(), error).error);
    return db;
}

void CareDialog::fillList(QComboBox *list, const QList<HeldNames::Picked> &entries, const QString &current)
{
    PickedList::fill(list, entries, current);
}
