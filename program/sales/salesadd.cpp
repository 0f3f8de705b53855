/*
 * The new-consumption dialog: construction builds the form, ticks printing, puts a hint in the
 * remark box and loads the member, today's date and a proposed number. save() takes the form's
 * entry plus that proposed number and runs SaleRecord::save, unless the form refuses the member
 * first. It turns each outcome into a message. A booked consumption brings the success message, an
 * optional receipt, notices for the member and the sales list, then closes the dialog.
 */
#include "salesadd.h"

#include "receiptprinter.h"
#include "salerecord.h"
#include "salesform.h"
#include "salesnumber.h"
#include "textwidth.h"

#include "shared/data/state/appstate.h"
#include "shared/data/values/clock.h"
#include "shared/data/sessions/database.h"
#include "shared/data/state/notifier.h"
#include "shared/ui/imagebutton.h"
#include "shared/ui/memberhandover.h"
#include "shared/ui/messages.h"
#include "shared/ui/unsuresave.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

SalesAdd::SalesAdd(QWidget *parent)
    : SkinnedDialog(QStringLiteral("会员消费"), 7440, SalesFormDesign{}.height(), "Image1", "Image2", parent)
    , m_form(new SalesForm(this, SalesFormDesign{}))
{
    // A new consumption prints its receipt unless the operator unticks this.
    findChild<QCheckBox *>(QStringLiteral("ckflag"))->setChecked(true);
    auto *remark = findChild<QPlainTextEdit *>(QStringLiteral("HtContent"));
    remark->setPlainText(remarkHint());
    // The filter clears the hint when the remark box takes focus.
    remark->installEventFilter(this);
    connect(findChild<ImageButton *>(QStringLiteral("command1")), &ImageButton::clicked, this, &SalesAdd::save);
    load();
}

QString SalesAdd::remarkHint()
{
    return QStringLiteral("如果是计次卡只填消费次数就可以了\n");
}

void SalesAdd::load()
{
    // The member of the open member detail dialog, else the member handed
    // over last; the lookup runs as KH_ID changes.
    QString member;
    // The open member detail dialog wins over the record handed over last.
    if (const auto handover = MemberHandover::fromDetailDialog())
        member = handover->id;
    else
        member = QString::number(appState().CurrentRecordId.idOf(RecordKind::Member));
    m_form->box("KH_ID")->setText(member);

    const QDate today = Clock::today();
    findChild<QDateEdit *>(QStringLiteral("Sal_date"))->setDate(today);
    // Kept so save() can tell a typed number from the proposed one; only the proposed one is
    // replaced by the counter's next.
    m_proposedNumber = SalesNumber::propose(Db::inUse());
    m_form->box("Sal_NO")->setText(m_proposedNumber);
}

void SalesAdd::ChanceTotalMx()
{
    m_form->ChanceTotalMx();
}

int SalesAdd::CheckStringLength(QString &text) const
{
    // Trims the caller's text in place, so the caller keeps the trimmed text.
    text = text.trimmed();
    return TextWidth::CheckStringLength(text);
}

QString SalesAdd::changLine(const QString &text) const
{
    return TextWidth::changLine(text);
}

void SalesAdd::AddPickedProduct(const PickedProduct &product)
{
    m_form->addPicked(product);
}

bool SalesAdd::eventFilter(QObject *watched, QEvent *event)
{
    // The hint gives way when the operator enters the remark; a remark typed
    // already stays.
    if (event->type() == QEvent::FocusIn) {
        auto *remark = qobject_cast<QPlainTextEdit *>(watched);
        // Only the exact hint is cleared, so a remark the operator typed survives focus.
        if (remark && remark->toPlainText() == remarkHint())
            remark->clear();
    }
    return SkinnedDialog::eventFilter(watched, event);
}

SalesAdd::SaveOutcome SalesAdd::save()
{
    SaleEntry entry = m_form->entry();
    entry.proposedNumber = m_proposedNumber;
    QString error;
    Db::Connection db = Db::inUse(&error);
    SaleSaved saved;
    if (!UnsureSave::run(this, saved,
                         [&] {
                             // A member refusal from the form skips the database entirely.
                             if (auto refused = m_form->memberRefusal<SaleSaved>())
                                 return *refused;
                             return SaleRecord::save(db, entry, appState().OperatorName, Clock::now());
                         }))
        return SaveOutcome::Failed;
    switch (saved.outcome) {
    case SaleSaved::Outcome::NoMember:
        // The member shown was deleted at another counter since he was chosen.
        if (m_form->showsMember()) {
            Messages::information(this, SaleRecord::memberGoneMessage(entry));
            m_form->forgetMember();
            return SaveOutcome::Stopped;
        }
        Messages::information(this, SaleRecord::noMemberMessage());
        return SaveOutcome::Stopped;
    case SaleSaved::Outcome::Refused:
        Messages::critical(this, saved.refusal, windowTitle());
        return SaveOutcome::Stopped;
    case SaleSaved::Outcome::ChargeChanged:
        // The member as the save found him, with what a save now takes.
        if (saved.member)
            m_form->showMember(*saved.member);
        Messages::critical(this, saved.refusal, windowTitle());
        return SaveOutcome::Stopped;
    case SaleSaved::Outcome::Failed:
        // Without a connection the save's result cannot say why, so the open error is shown as
        // noDatabase.
        Messages::saveFailed(this, db.isValid() ? saved.result.error : Result::failed(Reason::noDatabase(), error).error);
        return SaveOutcome::Failed;
    case SaleSaved::Outcome::Saved:
        break;
    }

    Messages::information(this, SaleRecord::savedMessage(saved.number));
    if (findChild<QCheckBox *>(QStringLiteral("ckflag"))->isChecked())
        ReceiptPrinter::printAfterSave(this, Receipt::text(saved.receipt), saved.printFontSize);
    // The member's total, balance, uses or points changed, so views of him are told.
    notifier().memberChanged(saved.memberId);
    notifier().listRequested(QStringLiteral("SalesList"), {});
    close();
    return SaveOutcome::Saved;
}

QList<QWidget *> SalesAdd::saveButtons() const
{
    return OpeningReads::named(this, {"command1"});
}
