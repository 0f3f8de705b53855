#include "salesdetail.h"

#include "receiptprinter.h"
#include "saleedit.h"
#include "salesform.h"
#include "textwidth.h"

#include "shared/data/state/appstate.h"
#include "shared/data/values/clock.h"
#include "shared/data/sessions/database.h"
#include "shared/data/sessions/dbtrouble.h"
#include "shared/data/state/notifier.h"
#include "shared/ui/imagebutton.h"
#include "shared/ui/messages.h"
#include "shared/ui/unsuresave.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>

namespace {

// The editor's design: the entry dialog's controls 120 twips higher (and so
// its lower edge), the member picker named command4, its line columns placed
// a little apart, no line of what comes off the card.
SalesFormDesign editorDesign()
{
    SalesFormDesign d;
    d.dateCaptionTop = 360;
    d.dateTop = 315;
    d.dateHeight = 330;
    d.memberTop = 720;
    d.memberPicker = QStringLiteral("command4");
    d.memberPickerLeft = 2160;
    d.chargeLine = 0; // the editor books nothing on the member
    d.lineCaptionLefts = {600, 2280, 3600, 4320, 5160, 6000};
    d.lineColumns.productWidth = 1510;
    d.lineColumns.descriptionLeft = 1800;
    d.lineColumns.descriptionWidth = 1680;
    d.lineColumns.priceLeft = 3480;
    d.lineColumns.priceWidth = 825;
    d.lineColumns.yfpriceLeft = 4308;
    d.lineColumns.yfpriceWidth = 730;
    return d;
}

} // namespace

SalesDetail::SalesDetail(QWidget *parent)
    : SkinnedDialog(QStringLiteral("修改消费记录"), 7350, editorDesign().height(), "Image1", "Image2", parent)
    , m_form(new SalesForm(this, editorDesign()))
{
    // Nothing is printed unless the operator asks.
    findChild<QCheckBox *>(QStringLiteral("ckflag"))->setChecked(false);
    // The market total follows the lines: typing over it is undone at once.
    connect(m_form->box("totalMx"), &QLineEdit::textChanged, m_form, &SalesForm::ChanceTotalMx);
    connect(findChild<ImageButton *>(QStringLiteral("command1")), &ImageButton::clicked, this, &SalesDetail::save);
    load();
}

void SalesDetail::load()
{
    m_saleId = appState().CurrentRecordId.idOf(RecordKind::Sale);
    auto *date = findChild<QDateEdit *>(QStringLiteral("Sal_date"));
    date->setDate(Clock::today());
    QString openError;
    Db::Connection db = Db::inUse(&openError);
    QString error;
    const auto stored = SaleEdit::load(db, m_saleId, &error);
    if (!stored) {
        // No such record: the empty design; the save then names what is missing.
        appendEmptyLine();
        if (error != Reason::recordGone()) {
            // Never saved over a record that was not read.
            OpeningReads::readFailed(this, Db::readFailureToShow(db, error, openError));
        }
        return;
    }
    // In the order the boxes were designed to be filled: the member first
    // (its lookup runs at once), the market total (which recomputes the
    // totals), then the stored totals, which the lines recompute as they come.
    m_form->box("KH_ID")->setText(stored->memberId);
    if (stored->date.isValid())
        date->setDate(stored->date);
    m_form->box("Sal_NO")->setText(stored->number);
    m_form->box("totalMx")->setText(stored->marketTotal);
    m_form->box("receivemoney")->setText(stored->preferentialTotal);
    m_form->box("Text1")->setText(stored->discountedTotal);
    m_form->box("Text2")->setText(stored->usesConsumed);
    findChild<QPlainTextEdit *>(QStringLiteral("HtContent"))->setPlainText(stored->remark);
    m_form->box("field1")->setText(stored->pointsUsed);
    m_form->box("field2")->setText(stored->customText);
    findChild<QCheckBox *>(QStringLiteral("GK"))->setChecked(stored->isPublic);

    // The stored lines, then one empty line for the next pick.
    SaleLineRows &lines = m_form->lines();
    for (int i = 0; i < stored->lines.size(); ++i) {
        if (i > 0)
            lines.append();
        lines.setLine(i, stored->lines.at(i));
    }
    appendEmptyLine();
    m_loadedLines = lines.lines().mid(0, stored->lines.size());
    m_loadedSettlement = m_form->entry().settlement();
}

void SalesDetail::appendEmptyLine()
{
    // Made empty, it changes no box: the totals stay as loaded (the stored
    // ones of a record without lines).
    const QSignalBlocker quiet(&m_form->lines());
    m_form->lines().append();
}

void SalesDetail::ChanceTotalMx()
{
    m_form->ChanceTotalMx();
}

int SalesDetail::CheckStringLength(QString &text) const
{
    text = text.trimmed();
    return TextWidth::CheckStringLength(text);
}

void SalesDetail::AddPickedProduct(const PickedProduct &product)
{
    m_form->addPicked(product);
}

SalesDetail::SaveOutcome SalesDetail::save()
{
    SaleEntry entry = m_form->entry();
    entry.loadedLines = m_loadedLines;
    entry.loadedSettlement = m_loadedSettlement;
    QString error;
    Db::Connection db = Db::inUse(&error);
    SaleEdit::Edited edited;
    if (!UnsureSave::run(this, edited, [&] {
            if (auto refused = m_form->memberRefusal<SaleEdit::Edited>())
                return *refused;
            return SaleEdit::save(db, m_saleId, entry, Clock::now());
        }))
        return SaveOutcome::Failed;
    switch (edited.outcome) {
    case SaleEdit::Edited::Outcome::NoMember:
        Messages::information(this, SaleRecord::noMemberMessage());
        return SaveOutcome::Stopped;
    case SaleEdit::Edited::Outcome::Refused:
        Messages::critical(this, edited.refusal, windowTitle());
        return SaveOutcome::Stopped;
    case SaleEdit::Edited::Outcome::Gone:
    case SaleEdit::Edited::Outcome::Failed:
        Messages::saveFailed(this, db.isValid() ? edited.result.error : Result::failed(Reason::noDatabase(), error).error);
        return SaveOutcome::Failed;
    case SaleEdit::Edited::Outcome::Saved:
        break;
    }

    Messages::information(this, SaleEdit::savedMessage());
    if (findChild<QCheckBox *>(QStringLiteral("ckflag"))->isChecked())
        ReceiptPrinter::printAfterSave(this, Receipt::editedText(edited.receipt), edited.printFontSize);
    notifier().listRequested(QStringLiteral("SalesList"), {});
    close();
    return SaveOutcome::Saved;
}

QList<QWidget *> SalesDetail::saveButtons() const
{
    return OpeningReads::named(this, {"command1"});
}
