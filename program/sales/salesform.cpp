/*
 * Builds the shared body of a consumption dialog from one layout table in twips, then wires it so
 * that its figures stay in step. A change in the lines recomputes the totals and the card charge
 * line. A new KH_ID runs a member lookup that fills the member labels. The member picker and a
 * double-click on CustName open other windows through Openers. Every control is found by object
 * name under m_dialog, so the names in the table, style(), fillMember() and entry() must agree,
 * and entry() reads them all back for the dialog's save.
 */
#include "salesform.h"

#include "membercard.h"
#include "salecharge.h"
#include "saletotals.h"
#include "songti.h"

#include "shared/data/state/appstate.h"
#include "shared/data/values/conversions.h"
#include "shared/data/sessions/database.h"
#include "shared/data/sessions/dbtrouble.h"
#include "shared/data/state/notifier.h"
#include "shared/ui/imagebutton.h"
#include "shared/ui/layouttable.h"
#include "shared/ui/messages.h"
#include "shared/ui/openers.h"
#include "shared/ui/pickerbutton.h"
#include "shared/ui/productpicktarget.h"
#include "shared/ui/twips.h"
#include "shared/ui/wholefigure.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>

namespace {

// The member picker: a picture button.
QWidget *memberPickerButton(QWidget *parent)
{
    // The table's Custom row makes this under Frame1, and the constructor later finds the result
    // as a QToolButton named design.memberPicker to connect its click.
    return pickerButton(parent, 18, QStringLiteral("选择会员"));
}

// Each row gives kind, object name, text, left, top, width and height in twips, and for some a
// parent frame whose rows are placed relative to it. Frame and command tops come from d, so a
// larger chargeLine pushes everything below the settlement frame down.
Layout::Table controls(const SalesFormDesign &d)
{
    using namespace Layout;
    const int captionTop = d.dateCaptionTop;
    // The member's sums and the sale's amounts stand two to a row, each
    // with room for the largest its column holds.
    const int remarkTop = 1080 + d.chargeLine;
    Table t = {
        {Label, {}, "销售日期", 2280, captionTop, 960, 255},
        {DateBox, "Sal_date", {}, 3240, d.dateTop, 1455, d.dateHeight},
        {Label, {}, "消费单号", 4800, captionTop, 960, 255},
        {TextBox, "Sal_NO", {}, 5760, d.dateTop, 1455, 315},

        {Frame, "Frame1", "会员信息", 240, d.memberTop, 6975, SalesFormDesign::memberHeight},
        {Label, {}, "会员编号", 120, 240, 840, 255, "Frame1"},
        {TextBox, "CustName", {}, 960, 240, 1095, 285, "Frame1"},
        {Custom, d.memberPicker, {}, d.memberPickerLeft, 120, 360, 360, "Frame1", memberPickerButton},
        {Label, {}, "会员姓名", 2880, 240, 840, 255, "Frame1"},
        {TextBox, "sales_connect", {}, 3720, 240, 855, 285, "Frame1"},
        {Label, {}, "会员级别:", 4800, 240, 960, 255, "Frame1"},
        {Label, "LB_HYJB", {}, 5760, 240, 1095, 255, "Frame1"},
        {Label, {}, "卡类型:", 120, 600, 720, 255, "Frame1"},
        {Label, "LB_klx", {}, 840, 600, 1095, 255, "Frame1"},
        {Label, {}, "卡状态:", 2040, 600, 720, 255, "Frame1"},
        {Label, "LB_kZT", {}, 2760, 600, 735, 255, "Frame1"},
        {Label, {}, "折扣率:", 3600, 600, 720, 255, "Frame1"},
        {FigureLabel, "LB_ZKR", {}, 4320, 600, 465, 255, "Frame1"},
        {Label, {}, "到期日期:", 4800, 600, 960, 255, "Frame1"},
        {Label, "LB_DQRQ", {}, 5760, 600, 1095, 255, "Frame1"},
        {Label, {}, "总消费:", 120, 960, 960, 255, "Frame1"},
        {FigureLabel, "LB_ZJE", {}, 1080, 960, 2280, 255, "Frame1"},
        {Label, {}, "余额:", 3480, 960, 960, 255, "Frame1"},
        {FigureLabel, "LB_YE", {}, 4440, 960, 2415, 255, "Frame1"},
        {Label, {}, "积分:", 120, 1320, 960, 255, "Frame1"},
        {FigureLabel, "LB_JF", {}, 1080, 1320, 2280, 255, "Frame1"},
        {Label, {}, "剩余次数:", 3480, 1320, 960, 255, "Frame1"},
        {FigureLabel, "LB_CS", {}, 4440, 1320, 2415, 255, "Frame1"},

        {Frame, "Frame2", "本次消费结算", 240, d.settlementTop(), 6975, d.settlementHeight()},
        {Label, {}, "总金额", 120, 360, 840, 255, "Frame2"},
        {FigureBox, "totalMx", "0", 960, 300, 1935, 315, "Frame2"},
        {Label, {}, "元", 2955, 360, 300, 255, "Frame2"},
        {Label, {}, "优惠金额", 3480, 360, 915, 255, "Frame2"},
        {FigureBox, "receivemoney", "0", 4395, 300, 1935, 315, "Frame2"},
        {Label, {}, "元", 6390, 360, 300, 255, "Frame2"},
        {Label, {}, "折后金额", 120, 720, 840, 255, "Frame2"},
        {FigureBox, "Text1", "0", 960, 660, 1935, 315, "Frame2"},
        {Label, {}, "元", 2955, 720, 300, 255, "Frame2"},
        {Label, {}, "消费次数", 3480, 720, 915, 255, "Frame2"},
        {FigureBox, "Text2", "0", 4395, 660, 1935, 315, "Frame2"},
        {Label, {}, "备注", 120, remarkTop + 60, 600, 255, "Frame2"},
        {LinesBox, "HtContent", {}, 720, remarkTop, 6135, 315, "Frame2"},

        {Label, "Label_field1", "使用积分", 360, d.fieldsTop(), 840, 255},
        {FigureBox, "field1", {}, 1200, d.fieldsTop(), 1920, 285},
        {Label, "Label_field2", "自定义字段2", 3240, d.fieldsTop(), 1080, 255},
        {TextBox, "field2", {}, 4320, d.fieldsTop(), 1935, 285},
        {CheckBox, "GK", "公开", 6480, d.fieldsTop(), 735, 255},

        {Frame, "Frame3", "销售产品", 120, d.linesTop(), 7095, SalesFormDesign::linesHeight},
    };
    // LB_KK exists only when the design asks for it; style(), showCharge() and entry() each look
    // it up and skip it when findChild returns null.
    if (d.chargeLine > 0)
        t.append({FigureLabel, "LB_KK", {}, 120, 1080, 6735, 255, "Frame2"});
    // Each caption's left comes from d.lineCaptionLefts; value(i) gives 0 for any column a shorter
    // list leaves out.
    const QStringList captions = {"产品名称", "规格型号", "单 价", "优惠价", "数 量", "使用积分"};
    for (int i = 0; i < captions.size(); ++i)
        t.append({Label, {}, captions.at(i), d.lineCaptionLefts.value(i), 240, 900, 240, "Frame3"});
    // KH_ID and SelIndex are invisible carriers of state: KH_ID holds the member key whose changes
    // drive lookUpMember(), and SelIndex the line that addPicked() fills.
    t += {
        {CheckBox, "ckflag", "保存后打印小票", 600, d.commandsTop(), 2295, 375},
        {Button, "command1", "保存", 4920, d.commandsTop(), 735, 330},
        {Button, "command2", "关闭", 6360, d.commandsTop(), 735, 330},
        {Hidden, "KH_ID", {}, 0, 0, 0, 0},
        {Hidden, "SelIndex", "计数", 0, 0, 0, 0},
    };
    return t;
}


} // namespace

// Order matters: the table must exist before Frame3 can be found for SaleLineRows, and style()
// runs after SaleLineRows is made, so anything it puts under the dialog is styled with the rest.
SalesForm::SalesForm(QWidget *dialog, const SalesFormDesign &design)
    : QObject(dialog)
    , m_dialog(dialog)
{
    Layout::build(dialog, controls(design));
    auto *linesFrame = dialog->findChild<QGroupBox *>(QStringLiteral("Frame3"));
    m_lines = new SaleLineRows(linesFrame, design.lineColumns);
    style();

    for (const char *amount : {"totalMx", "receivemoney", "Text1", "Text2"})
        box(amount)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *remark = dialog->findChild<QPlainTextEdit *>(QStringLiteral("HtContent"));
    // The remark box is one designed line high, so scroll bars would cover its text.
    remark->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    remark->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The member number and name are written only by the picker and the lookup.
    for (const char *locked : {"CustName", "sales_connect"})
        box(locked)->setReadOnly(true);
    dialog->findChild<QDateEdit *>(QStringLiteral("Sal_date"))->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));

    // Connected before showCharge, so the totals are recomputed first; the totals' own textChanged
    // signals then call showCharge again.
    connect(m_lines, &SaleLineRows::amountChanged, this, &SalesForm::ChanceTotalMx);
    connect(m_lines, &SaleLineRows::pickRequested, this, [dialog](int line) { ProductPickTarget::ask(dialog, line); });
    // Every text change of KH_ID runs a database lookup, including the clear in forgetMember() and
    // the set from memberPicked.
    connect(box("KH_ID"), &QLineEdit::textChanged, this, &SalesForm::lookUpMember);
    // The line says what the save would book: it follows every box the save reads.
    connect(m_lines, &SaleLineRows::amountChanged, this, &SalesForm::showCharge);
    for (const char *read : {"Sal_NO", "totalMx", "receivemoney", "Text1", "Text2", "field1"})
        connect(box(read), &QLineEdit::textChanged, this, &SalesForm::showCharge);
    // The choice comes back through the notifier's memberPicked signal, handled below.
    connect(dialog->findChild<QToolButton *>(design.memberPicker), &QToolButton::clicked, this,
            [] { Openers::run(QStringLiteral("frmSelectKH")); });
    connect(&notifier(), &Notifier::memberPicked, this, [this](qint64 id, const QString &number, const QString &) {
        // memberPicked reaches every listening form; only a visible dialog takes the member.
        if (!m_dialog->isVisible())
            return;
        box("CustName")->setText(number);
        // Set last: the lookup it starts rewrites CustName from the card, or blanks it when the
        // key finds no member.
        box("KH_ID")->setText(QString::number(id));
    });
    connect(dialog->findChild<ImageButton *>(QStringLiteral("command2")), &ImageButton::clicked, dialog, &QWidget::close);
    // Lets eventFilter() see double-clicks on the read-only CustName.
    box("CustName")->installEventFilter(this);
}

void SalesForm::style()
{
    // The design's own font for the frames, the captions (not those of field1
    // and field2) and a few boxes; the program's font for the rest, set on
    // each control so that the frames' font does not pass down to it.
    const QFont plain(QApplication::font().family(), QApplication::font().pointSize());
    const QFont design = SongTi::screenFont(10.5);
    const QStringList designBoxes = {"Sal_NO", "CustName", "sales_connect", "totalMx", "receivemoney",
                                     "Text2", "HtContent", "ckflag"};
    const QStringList plainCaptions = {"Label_field1", "Label_field2"};
    for (QWidget *w : m_dialog->findChildren<QWidget *>()) {
        // Only unnamed labels count as captions, so any named label gets the plain font unless
        // designBoxes lists it.
        const bool caption = qobject_cast<QLabel *>(w) && w->objectName().isEmpty();
        const bool inDesignFont = designBoxes.contains(w->objectName()) || qobject_cast<QGroupBox *>(w)
                                  || (caption && !plainCaptions.contains(w->objectName()));
        w->setFont(inDesignFont ? design : plain);
    }
    // The second and third rows of the member frame are blue, and so is
    // what comes off the card.
    auto *memberFrame = m_dialog->findChild<QGroupBox *>(QStringLiteral("Frame1"));
    QList<QLabel *> blue;
    for (QLabel *label : memberFrame->findChildren<QLabel *>()) {
        // Rows start at 240, 600, 960 and 1320 in Frame1, so labels in every row but the first
        // turn blue; y() is in pixels, hence the conversion.
        if (label->y() >= Twips::px(600))
            blue << label;
    }
    if (auto *charge = m_dialog->findChild<QLabel *>(QStringLiteral("LB_KK")))
        blue << charge;
    for (QLabel *label : blue)
        label->setStyleSheet(QStringLiteral("color: #0000ff;"));
    // Boxes as low as a designed line keep their text in view.
    for (QLineEdit *box : m_dialog->findChildren<QLineEdit *>())
        box->setTextMargins(-1, -2, -1, -2);
}

// Returns null when no QLineEdit has that name; callers dereference it, so every name passed must
// be a line-edit control in the table.
QLineEdit *SalesForm::box(const char *name) const
{
    return m_dialog->findChild<QLineEdit *>(QLatin1String(name));
}

// The totals come from SaleTotalsOf::compute over the current lines and the rate that fillMember()
// put in LB_ZKR; Text1 keeps what was typed when compute gives no discounted total.
void SalesForm::ChanceTotalMx()
{
    const auto *rate = m_dialog->findChild<QLabel *>(QStringLiteral("LB_ZKR"));
    const SaleTotals totals = SaleTotalsOf::compute(m_lines->lines(), rate->text());
    box("field1")->setText(totals.points);
    box("totalMx")->setText(totals.market);
    box("receivemoney")->setText(totals.preferential);
    if (totals.discounted)
        box("Text1")->setText(*totals.discounted);
}

void SalesForm::addPicked(const PickedProduct &product)
{
    // Text that is not a 16-bit integer leaves every line untouched.
    const auto line = Convert::textToInt16(box("SelIndex")->text());
    if (line)
        m_lines->fill(*line, product);
}

void SalesForm::lookUpMember()
{
    // Holds why the connection could not open, so the error box can tell that apart from a failed
    // read.
    QString openError;
    Db::Connection db = Db::inUse(&openError);
    QString error;
    const auto card = MemberCard::find(db, box("KH_ID")->text(), &error);
    if (card) {
        // A card with a type problem is still shown; the problem is reported at once, and
        // memberRefusal() later refuses the save.
        showMember(*card);
        if (!m_memberProblem.isEmpty())
            Messages::critical(m_dialog, m_memberProblem, m_dialog->windowTitle());
        return;
    }
    // The member shown before must not stand for the one now chosen.
    showNoMember();
    // Without an error the key simply names no member, and nothing is reported.
    if (!error.isEmpty())
        Messages::critical(m_dialog, Db::readFailureToShow(db, error, openError), m_dialog->windowTitle());
}

void SalesForm::forgetMember()
{
    // Clearing KH_ID already starts lookUpMember() through textChanged; the explicit
    // showNoMember() keeps the blank state from depending on what the lookup does with an empty
    // key.
    box("KH_ID")->clear();
    showNoMember();
}

void SalesForm::showNoMember()
{
    // A default MemberCard supplies the texts that blank every member box and label.
    fillMember(MemberCard(), false);
}

void SalesForm::showMember(const MemberCard &card)
{
    fillMember(card, true);
}

void SalesForm::fillMember(const MemberCard &card, bool isMember)
{
    // Set before showCharge() at the end, so the charge line reflects the member just shown.
    m_memberShown = isMember;
    m_memberProblem = card.typeProblem();
    box("CustName")->setText(card.number);
    box("sales_connect")->setText(card.name);
    const QList<QPair<const char *, QString>> labels = {
        {"LB_HYJB", card.type},  {"LB_klx", card.cardKind}, {"LB_kZT", card.cardState},
        {"LB_ZKR", card.discountRate}, {"LB_DQRQ", card.expiry}, {"LB_ZJE", card.total},
        {"LB_YE", card.balance}, {"LB_JF", card.points},    {"LB_CS", card.uses},
    };
    for (const auto &[name, text] : labels)
        WholeFigure::setText(m_dialog->findChild<QLabel *>(QLatin1String(name)), text);
    showCharge();
}

void SalesForm::showCharge()
{
    // A design with chargeLine 0 has no LB_KK, and then nothing is shown.
    auto *line = m_dialog->findChild<QLabel *>(QStringLiteral("LB_KK"));
    if (!line)
        return;
    const QString kind = m_dialog->findChild<QLabel *>(QStringLiteral("LB_klx"))->text();
    // Blank with no member; otherwise SaleCharge::text reads a whole entry(), built anew on each
    // change of a watched box, together with the card kind in LB_klx.
    WholeFigure::setText(line, m_memberShown ? SaleCharge::text(entry(), kind) : QString());
}

void SalesForm::showMemberDetail()
{
    // Nothing opens while CustName is blank.
    if (box("CustName")->text().trimmed().isEmpty())
        return;
    const auto id = Convert::textToInt32(box("KH_ID")->text());
    // A KH_ID that is not a 32-bit integer is recorded as member 0.
    appState().CurrentRecordId = {RecordKind::Member, id.value_or(0)};
    Openers::run(QStringLiteral("frmCustDetail"));
}

bool SalesForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == box("CustName") && event->type() == QEvent::MouseButtonDblClick)
        showMemberDetail();
    // Never swallows the event, so CustName still gets the double-click.
    return QObject::eventFilter(watched, event);
}

// Every figure is read back as unparsed text; shownCharge is filled only when LB_KK exists.
SaleEntry SalesForm::entry() const
{
    auto label = [this](const char *name) { return m_dialog->findChild<QLabel *>(QLatin1String(name))->text(); };
    SaleEntry e;
    e.memberId = box("KH_ID")->text();
    e.memberNumber = box("CustName")->text();
    e.memberName = box("sales_connect")->text();
    e.discountRate = label("LB_ZKR");
    e.number = box("Sal_NO")->text();
    e.date = m_dialog->findChild<QDateEdit *>(QStringLiteral("Sal_date"))->date();
    e.marketTotal = box("totalMx")->text();
    e.preferentialTotal = box("receivemoney")->text();
    e.discountedTotal = box("Text1")->text();
    e.usesConsumed = box("Text2")->text();
    e.remark = m_dialog->findChild<QPlainTextEdit *>(QStringLiteral("HtContent"))->toPlainText();
    e.pointsUsed = box("field1")->text();
    e.customText = box("field2")->text();
    e.isPublic = m_dialog->findChild<QCheckBox *>(QStringLiteral("GK"))->isChecked();
    e.lines = m_lines->lines();
    if (const auto *charge = m_dialog->findChild<QLabel *>(QStringLiteral("LB_KK")))
        e.shownCharge = charge->text();
    return e;
}
