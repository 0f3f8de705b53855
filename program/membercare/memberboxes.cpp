/*
 * Keeps a dialog's member boxes filled and lets the member box open the member. write() fills the
 * boxes for a pick from the member picker while the dialog is visible, and for the shown member
 * detail dialog when takeOverFromDetailDialog is called. A double-click on the member box, caught
 * by the event filter, opens the member detail window for the id in KH_ID.
 */
#include "memberboxes.h"

#include "caremember.h"

#include "shared/data/state/appstate.h"
#include "shared/data/state/notifier.h"
#include "shared/ui/memberhandover.h"
#include "shared/ui/openers.h"

#include <QAbstractButton>
#include <QEvent>
#include <QLineEdit>
#include <QWidget>

MemberBoxes::MemberBoxes(QWidget *dialog, const Order &order, const QString &memberBox, const QString &picker)
    : QObject(dialog)
    , m_dialog(dialog)
    , m_order(order)
    , m_memberBox(dialog->findChild<QLineEdit *>(memberBox))
    , m_idBox(dialog->findChild<QLineEdit *>(QStringLiteral("KH_ID")))
{
    // The member box and KH_ID are looked up once by object name and must exist; the picker button
    // may be missing, and then no picker is wired.
    Q_ASSERT(m_memberBox && m_idBox);
    m_memberBox->installEventFilter(this);
    if (auto *button = dialog->findChild<QAbstractButton *>(picker))
        connect(button, &QAbstractButton::clicked, this, [] { Openers::run(QStringLiteral("frmSelectKH")); });
    // Every open MemberBoxes hears every pick; the visibility test keeps dialogs that are not
    // shown unchanged.
    connect(&notifier(), &Notifier::memberPicked, this, [this](qint64 id, const QString &number, const QString &name) {
        // Only the dialogs on screen take the pick.
        if (m_dialog->isVisible())
            write(QString::number(id), number, name);
    });
}

void MemberBoxes::takeOverFromDetailDialog()
{
    // A detail dialog that is open but not shown gives nothing.
    const auto *detail = qobject_cast<const QWidget *>(appState().MemberDetailWindow.data());
    if (!detail || !detail->isVisible())
        return;
    if (const auto member = MemberHandover::fromDetailDialog())
        write(member->id, member->number, member->name);
}

void MemberBoxes::write(const QString &id, const QString &number, const QString &name)
{
    for (const auto &[box, field] : m_order) {
        auto *edit = m_dialog->findChild<QLineEdit *>(box);
        // Boxes missing from the dialog are skipped, so an Order may name boxes that only some
        // dialogs have.
        if (!edit)
            continue;
        switch (field) {
        case Field::Id: edit->setText(id); break;
        case Field::Number: edit->setText(number); break;
        case Field::Name: edit->setText(name); break;
        }
    }
}

bool MemberBoxes::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_memberBox && event->type() == QEvent::MouseButtonDblClick) {
        openMember();
        // The double-click is consumed, so the line edit does not also handle it.
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void MemberBoxes::openMember()
{
    // Typed text without a chosen member names no one: nothing opens.
    if (m_memberBox->text().trimmed().isEmpty())
        return;
    const auto id = CareMember::keyOf(m_idBox->text());
    // A KH_ID that does not read as a key, or reads as 0 or less, opens nothing.
    if (!id || *id <= 0)
        return;
    // The detail window reads the member from CurrentRecordId, so it is set before the window is
    // opened.
    appState().CurrentRecordId = {RecordKind::Member, *id};
    Openers::run(QStringLiteral("frmCustDetail"));
}
