/*
 * Builds the recharge dialog from a layout table, fills it from the database and from the open
 * member detail dialog, and saves a recharge through Recharge. The constructor lays out and styles
 * the controls, wires the card kind box, the member picker, the notifier's member picks and both
 * buttons, then calls load(). Every control except the card kind box is looked up by object name
 * when needed, so the names in controls() and in the methods must agree. save() gathers every box
 * into a RechargeEntry, lets UnsureSave run the check, the confirmation and the write, and turns
 * the outcome into a message and a SaveOutcome.
 */
#include "hycz.h"

#include "recharge.h"
#include "songti.h"

#include "members/lookuplists.h"

#include "shared/data/state/appstate.h"
#include "shared/data/values/clock.h"
#include "shared/data/values/conversions.h"
#include "shared/data/sessions/database.h"
#include "shared/data/state/notifier.h"
#include "shared/ui/imagebutton.h"
#include "shared/ui/layouttable.h"
#include "shared/ui/memberhandover.h"
#include "shared/ui/messages.h"
#include "shared/ui/openers.h"
#include "shared/ui/pickerbutton.h"
#include "shared/ui/unsuresave.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>

namespace {

// The picture button beside the member name, made through the table's Custom entry; the
// constructor connects its click to the member picker.
QWidget *memberPicker(QWidget *parent)
{
    return pickerButton(parent, 18, QStringLiteral("选择会员"));
}

// Each row gives a control kind, an object name, a text and four placement numbers; the table is
// built once as a function-local static. Label5/Text2 and Label6/Text3 start at the same place on
// one row, and showBoxesOfCardKind shows only one pair at a time. KH_ID is hidden and holds the
// chosen member's key as text.
const Layout::Table &controls()
{
    using namespace Layout;
    static const Table table = {
        {Label, {}, "会员名称", 360, 750, 900, 255},
        {TextBox, "CustName", {}, 1260, 705, 1815, 315},
        {Custom, "Command6", {}, 3105, 690, 360, 360, {}, memberPicker},
        {Label, {}, "消费模式", 3540, 750, 840, 255},
        {ListBox, "HY_klx", {}, 4380, 705, 1650, 315},

        {Label, {}, "充值日期", 360, 1200, 900, 255},
        {DateBox, "CZdate", {}, 1260, 1155, 1815, 315},
        {Label, {}, "到期时间", 3540, 1200, 840, 255},
        {DateBox, "DQdate", {}, 4380, 1155, 1650, 315},

        // 充 [Text1] 送 [Text2], or on a count card
        // 充 [Text1] 消费 [Text3] 次 送 [Text4] 次; each with room for the
        // largest it takes.
        {Label, {}, "充", 960, 1650, 300, 255},
        {FigureBox, "Text1", "0", 1260, 1605, 1335, 315},
        {Label, "Label5", "送", 2700, 1650, 300, 255},
        {FigureBox, "Text2", "0", 3000, 1605, 1335, 315},
        {Label, "Label6", "消费", 2700, 1650, 480, 255},
        {FigureBox, "Text3", "0", 3180, 1605, 900, 315},
        {Label, "Label9", "次 送", 4140, 1650, 540, 255},
        {FigureBox, "Text4", "0", 4680, 1605, 900, 315},
        {Label, "Label11", "次", 5640, 1650, 300, 255},

        {Label, {}, "送积分", 360, 2100, 900, 255},
        {FigureBox, "sjf", "0", 1260, 2055, 1335, 315},
        {CheckBox, "GK", "公开", 4380, 2070, 900, 285},

        {Label, {}, "其它描述", 360, 2550, 900, 255},
        {LinesBox, "QtContent", {}, 1260, 2505, 4770, 585},

        {Button, "Command1", "保存", 3960, 3195, 735, 330},
        {Button, "Command2", "关闭", 5295, 3195, 735, 330},
        {Hidden, "KH_ID", {}, 0, 0, 0, 0},
    };
    return table;
}

} // namespace

HYCZ::HYCZ(QWidget *parent)
    : SkinnedDialog(Recharge::title(), 6300, 4245, "Image1", "Image2", parent)
{
    // Layout::build creates the table's controls as children, so every findChild below depends on
    // it having run first.
    Layout::build(this, controls());
    // Kept in a field because load, save and showBoxesOfCardKind all read it.
    m_cardKind = findChild<QComboBox *>(QStringLiteral("HY_klx"));

    const QFont songTi = SongTi::screenFont(10.5);
    // This reaches every line edit, the hidden KH_ID included.
    for (QLineEdit *edit : findChildren<QLineEdit *>())
        edit->setFont(songTi);
    findChild<QPlainTextEdit *>(QStringLiteral("QtContent"))->setFont(songTi);
    for (const char *right : {"Text1", "Text2", "sjf"})
        box(right)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    for (const char *centred : {"Text3", "Text4"})
        box(centred)->setAlignment(Qt::AlignCenter);
    for (const char *date : {"CZdate", "DQdate"})
        findChild<QDateEdit *>(QLatin1String(date))->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
    box("CustName")->setToolTip(QStringLiteral("双击调出客户咨料"));
    // The filter is what turns a double click on the name into openMember().
    box("CustName")->installEventFilter(this);

    // Connected before load() fills the list, so adding the first card kind already updates which
    // boxes show.
    connect(m_cardKind, &QComboBox::currentTextChanged, this, &HYCZ::showBoxesOfCardKind);
    connect(findChild<QToolButton *>(QStringLiteral("Command6")), &QToolButton::clicked, this,
            [] { Openers::run(QStringLiteral("frmSelectKH")); });
    // A pick from any picker window reaches every HYCZ; the member's key goes into KH_ID as
    // decimal text, which save() hands on as the member id.
    connect(&notifier(), &Notifier::memberPicked, this, [this](qint64 id, const QString &, const QString &name) {
        // Only a dialog on screen takes the pick.
        if (!isVisible())
            return;
        box("CustName")->setText(name);
        box("KH_ID")->setText(QString::number(id));
    });
    connect(findChild<ImageButton *>(QStringLiteral("Command1")), &ImageButton::clicked, this, &HYCZ::save);
    connect(findChild<ImageButton *>(QStringLiteral("Command2")), &ImageButton::clicked, this, &QWidget::close);
    // Runs after all connections are made.
    load();
}

// Looks the line edit up by object name on each call.
QLineEdit *HYCZ::box(const char *name) const
{
    return findChild<QLineEdit *>(QLatin1String(name));
}

void HYCZ::load()
{
    // Two separate reasons are kept: openError from getting the connection, readError from reading
    // the card kinds; either one makes the failure below show.
    QString openError;
    const Db::Connection db = Db::inUse(&openError);
    QString readError;
    // The list is filled with whatever was read, possibly nothing.
    m_cardKind->addItems(LookupLists::names(db, LookupLists::List::CardKinds, &readError));
    // With no card kinds the current text is empty, which counts as no count card, so the bonus
    // amount boxes show.
    m_cardKind->setCurrentIndex(m_cardKind->count() > 0 ? 0 : -1);
    showBoxesOfCardKind();
    // Without its card kinds the recharge would store none over the member's.
    if (!readError.isEmpty() || !db.isValid())
        OpeningReads::readFailed(this, Db::readFailureToShow(db, readError, openError));

    const QDate today = Clock::today();
    findChild<QDateEdit *>(QStringLiteral("CZdate"))->setDate(today);
    // The expiry defaults to two years after today; QDate::addYears turns 29 February into 28
    // February in a year without it.
    findChild<QDateEdit *>(QStringLiteral("DQdate"))->setDate(today.addYears(2));

    // The member of the member detail dialog on screen.
    const auto *detail = qobject_cast<const QWidget *>(appState().MemberDetailWindow.data());
    // Only a detail dialog still on screen hands its member over; otherwise the name and key stay
    // empty until a member is picked.
    if (detail && detail->isVisible()) {
        if (const auto member = MemberHandover::fromDetailDialog()) {
            box("KH_ID")->setText(member->id);
            box("CustName")->setText(member->name);
        }
    }
}

void HYCZ::showBoxesOfCardKind()
{
    // Only the exact card kind 计次卡, spaces around it ignored, counts as a count card; any other
    // kind, or none, shows the bonus amount.
    const bool countCard = m_cardKind->currentText().trimmed() == QStringLiteral("计次卡");
    for (const char *count : {"Label6", "Text3", "Label9", "Text4", "Label11"})
        findChild<QWidget *>(QLatin1String(count))->setVisible(countCard);
    for (const char *bonus : {"Label5", "Text2"})
        findChild<QWidget *>(QLatin1String(bonus))->setVisible(!countCard);
}

void HYCZ::openMember()
{
    // A name typed without choosing a member names no one: nothing opens.
    if (box("CustName")->text().trimmed().isEmpty())
        return;
    // The key must be a positive whole number, so a name with no picked member, or a broken key,
    // opens nothing.
    const auto id = Convert::textToInt32(box("KH_ID")->text());
    if (!id || *id <= 0)
        return;
    // The detail dialog reads which member to show from this app state, so it must be set before
    // the dialog is opened.
    appState().CurrentRecordId = {RecordKind::Member, *id};
    Openers::run(QStringLiteral("frmCustDetail"));
}

bool HYCZ::eventFilter(QObject *watched, QEvent *event)
{
    // Only a double click on the name box is handled and swallowed; every other event goes to the
    // base filter.
    if (watched == box("CustName") && event->type() == QEvent::MouseButtonDblClick) {
        openMember();
        return true;
    }
    return SkinnedDialog::eventFilter(watched, event);
}

HYCZ::SaveOutcome HYCZ::save()
{
    RechargeEntry entry;
    entry.memberId = box("KH_ID")->text();
    entry.cardKind = m_cardKind->currentText();
    entry.date = findChild<QDateEdit *>(QStringLiteral("CZdate"))->date();
    entry.expiry = findChild<QDateEdit *>(QStringLiteral("DQdate"))->date();
    // Hidden boxes count as they stand.
    entry.amount = box("Text1")->text();
    entry.bonusAmount = box("Text2")->text();
    entry.usesBought = box("Text3")->text();
    entry.bonusUses = box("Text4")->text();
    entry.bonusPoints = box("sjf")->text();
    entry.remark = findChild<QPlainTextEdit *>(QStringLiteral("QtContent"))->toPlainText();
    entry.isPublic = findChild<QCheckBox *>(QStringLiteral("GK"))->isChecked();

    QString error;
    // When no connection is available, error holds the reason that the failure message below
    // shows.
    Db::Connection db = Db::inUse(&error);
    Recharge::Saved saved;
    bool declined = false;
    // A false return from UnsureSave::run ends the save as Failed without reaching the outcome
    // switch.
    if (!UnsureSave::run(this, saved, [&] {
            // An amount credited in whole yuan is said, with what is
            // credited, before anything is written (and after an earlier
            // save of unknown outcome is found out).
            const Recharge::Checked checked = Recharge::check(entry);
            // The question is asked only when the check produced values and a notice; Cancel marks
            // the save declined and hands UnsureSave a Refused outcome so nothing is written.
            declined = checked.values && !checked.notice.isEmpty()
                       && !Messages::askOkCancel(this, Recharge::confirmation(checked.notice), Recharge::title(),
                                                 Messages::Icon::Question);
            if (declined) {
                Recharge::Saved refused;
                refused.outcome = Recharge::Saved::Outcome::Refused;
                return refused;
            }
            return Recharge::save(db, entry, appState().OperatorName);
        }))
        return SaveOutcome::Failed;
    // Checked before the switch because the Refused built for a declined save carries no refusal
    // text to show.
    if (declined)
        return SaveOutcome::Stopped;
    switch (saved.outcome) {
    case Recharge::Saved::Outcome::Refused:
        Messages::critical(this, saved.refusal, Recharge::title());
        return SaveOutcome::Stopped;
    case Recharge::Saved::Outcome::NoMember:
    case Recharge::Saved::Outcome::Failed:
        // With no valid connection the save's own error is replaced by the no-database reason and
        // the opening error.
        Messages::saveFailed(this, db.isValid() ? saved.result.error : Result::failed(Reason::noDatabase(), error).error,
                             Recharge::title());
        return SaveOutcome::Failed;
    case Recharge::Saved::Outcome::Saved:
        break;
    }
    Messages::information(this, QStringLiteral("充值成功！"));
    // Announced only after success, so other windows reread the member whose card was written.
    notifier().memberChanged(saved.memberId);
    close();
    return SaveOutcome::Saved;
}

QList<QWidget *> HYCZ::saveButtons() const
{
    // Command1 is the one button handed to OpeningReads as this dialog's save button.
    return OpeningReads::named(this, {"Command1"});
}
