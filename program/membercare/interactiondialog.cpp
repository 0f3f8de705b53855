/*
 * Base of the interaction dialogs: it wires the member boxes, the follow-up switch and the save
 * and close commands, and gathers the boxes' values for InteractionRecord. The follow-up time box
 * starts hidden, and each subclass's followUpSwitched decides what the switch does with it.
 */
#include "interactiondialog.h"

#include "interactionrecord.h"
#include "memberboxes.h"

#include "members/lookuplists.h"
#include "shared/data/sessions/database.h"
#include "shared/ui/formrecord.h"
#include "shared/ui/imagebutton.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

InteractionDialog::InteractionDialog(const QString &caption, int widthTwips, int heightTwips,
                                     const Layout::Table &controls, QWidget *parent)
    : CareDialog(caption, widthTwips, heightTwips, controls, parent)
    , m_member(new MemberBoxes(this,
                               {{QStringLiteral("CustName"), MemberBoxes::Field::Number},
                                {QStringLiteral("Action_Connect"), MemberBoxes::Field::Name},
                                {QStringLiteral("KH_ID"), MemberBoxes::Field::Id}},
                               QStringLiteral("CustName"), QStringLiteral("command2")))
{
    // The class box opens with no class chosen.
    control<QComboBox>("action_Class")->setCurrentIndex(-1);
    control<QLineEdit>("alerttime")->hide();
    // Each toggle reaches the subclass's followUpSwitched.
    connect(control<QCheckBox>("Tixin"), &QCheckBox::toggled, this, [this](bool on) { followUpSwitched(on); });
    connect(control<ImageButton>("Command1"), &ImageButton::clicked, this, &InteractionDialog::save);
    connect(control<ImageButton>("Command3"), &ImageButton::clicked, this, &QWidget::close);
}

FormValues InteractionDialog::values() const
{
    // FormRecord::read fills the table's columns. KH_ID and the two ticks are put in over it, the
    // ticks as "1" or "0", the values InteractionRecord's checks compare with.
    FormValues v = FormRecord::read(this, InteractionRecord::table());
    v.insert(QStringLiteral("KH_ID"), control<QLineEdit>("KH_ID")->text());
    for (const char *check : {"Tixin", "GK"})
        v.insert(QLatin1String(check), control<QCheckBox>(check)->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    return v;
}

QString InteractionDialog::fillTypes(const QString &current)
{
    QString openError;
    const Db::Connection db = Db::inUse(&openError);
    QString error;
    fillList(control<QComboBox>("ActionType"), LookupLists::offered(db, LookupLists::List::InteractionTypes, &error),
             current);
    // With a working connection the list's own read error is returned; otherwise
    // Db::readFailureToShow builds the message from the opening error as well.
    return db.isValid() ? error : Db::readFailureToShow(db, error, openError);
}

QList<QWidget *> InteractionDialog::saveButtons() const
{
    return OpeningReads::named(this, {"Command1"});
}
