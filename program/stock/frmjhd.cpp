/*
 * Takes a purchase order: a supplier, a date, amounts, a note and product lines. The lines live in
 * a PurchaseLineRows inside Frame1; each change to a price, a quantity or the number of lines
 * triggers ChanceTotalMx, which writes the subtotals and the total back. A pick image asks the
 * product list through ProductPickTarget; the product comes back through AddPickedProduct into the
 * line named by SelIndex. The save gathers every box into a PurchaseEntry and books it with
 * PurchaseOrder::save under UnsureSave.
 */
#include "frmjhd.h"

#include "purchaselinerows.h"
#include "purchaseorder.h"
#include "suppliers.h"

#include "shared/data/values/clock.h"
#include "shared/data/values/conversions.h"
#include "shared/data/sessions/database.h"
#include "shared/ui/imagebutton.h"
#include "shared/ui/layouttable.h"
#include "shared/ui/messages.h"
#include "shared/ui/pickedlist.h"
#include "shared/ui/unsuresave.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

const Layout::Table &controls()
{
    using namespace Layout;
    // The header labels' lefts come from PurchaseLineRows so they line up with the line columns;
    // the last field names the frame they sit in.
    static const Table table = {
        {Label, {}, "NO：", 240, 690, 480, 255},
        {TextBox, "Sal_NO", {}, 720, 660, 1680, 300},
        {Label, {}, "供应商", 2580, 690, 660, 255},
        {ListBox, "GYS_MC", {}, 3240, 660, 1740, 300},
        {Label, {}, "日 期", 5160, 690, 600, 255},
        {TextBox, "Sal_Date", {}, 5760, 660, 1260, 300},
        {Label, {}, "总金额", 240, 1080, 660, 255},
        {FigureBox, "totalMx", "0", 960, 1050, 1800, 300},
        {Label, {}, "元", 2820, 1080, 300, 255},
        {Label, {}, "付款金额", 3180, 1080, 840, 255},
        {FigureBox, "receivemoney", "0", 4020, 1050, 1800, 300},
        {Label, {}, "元", 5880, 1080, 300, 255},
        {Label, {}, "备 注", 240, 1470, 660, 255},
        {LinesBox, "Sal_BZ", {}, 960, 1440, 6060, 600},
        {Frame, "Frame1", "进货商品", 165, 2160, 6855, 4200},
        {Label, {}, "商品名称", PurchaseLineRows::productLeft, 210, 1200, 255, "Frame1"},
        {Label, {}, "规格型号", PurchaseLineRows::descriptionLeft, 210, 1200, 255, "Frame1"},
        {Label, {}, "单 价", PurchaseLineRows::priceLeft, 210, 900, 255, "Frame1"},
        {Label, {}, "数 量", PurchaseLineRows::numLeft, 210, 900, 255, "Frame1"},
        {Label, {}, "小 计", PurchaseLineRows::subtotalLeft, 210, 900, 255, "Frame1"},
        {Button, "command1", "保存", 4680, 6480, 900, 360},
        {Button, "Command2", "关闭", 6000, 6480, 900, 360},
        {Hidden, "SelIndex", "计数", 0, 0, 0, 0},
    };
    return table;
}

} // namespace

frmJHd::frmJHd(QWidget *parent)
    : SkinnedDialog(QStringLiteral("进货单"), 7275, 7860, "Image1", "Image2", parent)
{
    Layout::build(this, controls());
    m_lines = new PurchaseLineRows(findChild<QGroupBox *>(QStringLiteral("Frame1")));
    for (const char *amount : {"totalMx", "receivemoney"})
        findChild<QLineEdit *>(QLatin1String(amount))->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    connect(m_lines, &PurchaseLineRows::amountChanged, this, &frmJHd::ChanceTotalMx);
    // Only the line index is passed on; the picked product returns later through AddPickedProduct.
    connect(m_lines, &PurchaseLineRows::pickRequested, this, [this](int line) { ProductPickTarget::ask(this, line); });
    connect(findChild<ImageButton *>(QStringLiteral("command1")), &ImageButton::clicked, this, &frmJHd::save);
    connect(findChild<ImageButton *>(QStringLiteral("Command2")), &ImageButton::clicked, this, &QWidget::close);
    load();
}

void frmJHd::load()
{
    // Each supplier with his key, by which the save finds him again.
    auto *supplier = findChild<QComboBox *>(QStringLiteral("GYS_MC"));
    // Each entry is filled with its supplier key, so the save gets the chosen supplier's key along
    // with its text.
    PickedList::fill(supplier, HeldNames::offered(Db::inUse(), Suppliers::list()));
    // No supplier is preselected; the user has to choose one.
    supplier->setCurrentIndex(-1);
    const QDateTime now = Clock::now();
    findChild<QLineEdit *>(QStringLiteral("Sal_Date"))->setText(Convert::shortDate(now.date()));
    // The proposed number is kept beside the box, so the save receives both the number as typed
    // and the one proposed.
    m_proposedNumber = PurchaseOrder::number(now);
    findChild<QLineEdit *>(QStringLiteral("Sal_NO"))->setText(m_proposedNumber);
}

void frmJHd::ChanceTotalMx()
{
    // Totals are derived only from the line texts; only the lines listed in subtotals get their
    // subtotal box rewritten.
    const PurchaseOrder::Totals totals = PurchaseOrder::totals(m_lines->lines());
    for (const auto &[line, text] : totals.subtotals)
        m_lines->setSubtotal(line, text);
    findChild<QLineEdit *>(QStringLiteral("totalMx"))->setText(totals.total);
}

void frmJHd::AddPickedProduct(const PickedProduct &product)
{
    // A SelIndex that does not read as a 16-bit integer fills nothing; fill itself ignores an
    // index outside the lines.
    if (const auto line = Convert::textToInt16(findChild<QLineEdit *>(QStringLiteral("SelIndex"))->text()))
        m_lines->fill(*line, product);
}

frmJHd::SaveOutcome frmJHd::save()
{
    auto text = [this](const char *name) { return findChild<QLineEdit *>(QLatin1String(name))->text(); };
    PurchaseEntry entry;
    entry.number = text("Sal_NO");
    entry.proposedNumber = m_proposedNumber;
    const HeldNames::Picked supplier = PickedList::picked(findChild<QComboBox *>(QStringLiteral("GYS_MC")));
    entry.supplier = supplier.text;
    entry.supplierKey = supplier.key;
    entry.date = text("Sal_Date");
    entry.total = text("totalMx");
    entry.paid = text("receivemoney");
    entry.remark = findChild<QPlainTextEdit *>(QStringLiteral("Sal_BZ"))->toPlainText();
    // The lines carry a product key only while a line's box still shows the picked name.
    entry.lines = m_lines->lines();

    QString error;
    Db::Connection db = Db::inUse(&error);
    PurchaseOrder::Saved saved;
    // The save runs even when no connection was opened; a Failed outcome then shows the
    // no-database reason with the open error instead of the save's own error.
    if (!UnsureSave::run(this, saved, [&] { return PurchaseOrder::save(db, entry); }))
        return SaveOutcome::Failed;
    switch (saved.outcome) {
    case PurchaseOrder::Outcome::Saved:
        break;
    case PurchaseOrder::Outcome::Failed:
        Messages::saveFailed(this, db.isValid() ? saved.result.error : Result::failed(Reason::noDatabase(), error).error);
        return SaveOutcome::Failed;
    // Any outcome other than Saved or Failed is a refusal by the order's checks: nothing was
    // written and the input stays.
    default:
        // Every refusal under the order's own title.
        Messages::critical(this, PurchaseOrder::said(saved), windowTitle());
        return SaveOutcome::Stopped;
    }
    Messages::information(this, PurchaseOrder::savedMessage(saved.number));
    // No list is refreshed here; the dialog just closes after the confirmation.
    close();
    return SaveOutcome::Saved;
}

QList<QWidget *> frmJHd::saveButtons() const
{
    return OpeningReads::named(this, {"command1"});
}
