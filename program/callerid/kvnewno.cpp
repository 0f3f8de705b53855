/*
 * Shows one incoming caller's number, the time and the area the shipped phone-area database gives
 * for it, and offers what to do with the number: open the new-member form, or pick an existing
 * member and add the number to that member. The caller's number and phone ID are copied out of the
 * shared app state when the form is built, so a later call does not change them. The form
 * registers itself as the app state's new-number window on load, on show, and before opening the
 * picker or the new-member form. A member pick broadcast by the notifier is taken only by the
 * visible form that is registered.
 */
#include "kvnewno.h"

#include "calldates.h"
#include "kvmain.h"
#include "membernumber.h"
#include "phonearea.h"

#include "shared/data/state/appstate.h"
#include "shared/data/values/clock.h"
#include "shared/data/sessions/database.h"
#include "shared/data/state/notifier.h"
#include "shared/ui/imagebutton.h"
#include "shared/ui/layouttable.h"
#include "shared/ui/messages.h"
#include "shared/ui/openers.h"
#include "shared/ui/twips.h"
#include "shared/ui/unsuresave.h"
#include "shared/ui/windowregistry.h"

#include <QLabel>
#include <QLineEdit>

namespace {

// Image1 and Image7 share one place, as do Label1_2 and Label1_5; load hides Label1_5, leaving the
// new-member text. KH_ID is a hidden box for the picked member's key.
const Layout::Table &controls()
{
    using namespace Layout;
    static const Table table = {
        {Label, "Label1_16", "来电号码:", 300, 720, 1150, 300},
        {Label, "Label2", {}, 1500, 600, 5200, 540},
        {Label, "Label1_0", "来电时间:", 300, 1200, 1150, 300},
        {Label, "Label3", {}, 1500, 1200, 5200, 300},
        {Label, "Label1_6", "来电地区:", 300, 1620, 1150, 300},
        {Label, "Label4", {}, 1500, 1560, 5200, 420},
        {Label, "Label1_1", "您可以进行以下操作:", 300, 2100, 3000, 300},
        {Button, "Image7", "客户资料", 450, 2520, 1000, 360},
        {Button, "Image1", "新建客户", 450, 2520, 1000, 360},
        {Label, "Label1_2", "创建一个新的客户档案,并将此号码增加入号码表中", 1600, 2550, 5200, 300},
        {Label, "Label1_5", "显示详细客户资料，及相关的客户操作记录", 1600, 2550, 5200, 300},
        {Button, "cmdPickMember", "选择会员", 450, 3000, 1000, 360},
        {Button, "Image4", "加入号码", 1600, 3000, 1000, 360},
        {Label, "lblPicked", {}, 2700, 3030, 3000, 300},
        {Button, "Image3", "关闭", 5850, 3000, 900, 360},
        {Hidden, "KH_ID", {}, 0, 0, 0, 0},
    };
    return table;
}

void colour(QLabel *label, const QColor &c)
{
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, c);
    label->setPalette(pal);
}

} // namespace

KvNewNo::KvNewNo(QWidget *parent)
    : SkinnedDialog(QStringLiteral("来电号码"), 7050, 4740, "Image2", "Image5", parent)
{
    setWindowFlag(Qt::WindowStaysOnTopHint);
    Layout::build(this, controls());

    QFont numberFont(QStringLiteral("Times New Roman"));
    numberFont.setPointSizeF(21.75);
    numberFont.setBold(true);
    auto *numberLabel = findChild<QLabel *>(QStringLiteral("Label2"));
    numberLabel->setFont(numberFont);
    colour(numberLabel, QColor(255, 128, 0));
    QFont areaFont(QStringLiteral("MS Sans Serif"));
    areaFont.setPointSizeF(13.5);
    areaFont.setBold(true);
    auto *areaLabel = findChild<QLabel *>(QStringLiteral("Label4"));
    areaLabel->setFont(areaFont);
    colour(areaLabel, QColor(0, 0, 255));
    colour(findChild<QLabel *>(QStringLiteral("lblPicked")), QColor(0, 0, 255));
    // Stays empty until a member is picked; addNumberToMember refuses to add while it is empty.
    m_memberKey = findChild<QLineEdit *>(QStringLiteral("KH_ID"));

    auto button = [this](const char *name) { return findChild<ImageButton *>(QLatin1String(name)); };
    connect(button("Image1"), &ImageButton::clicked, this, &KvNewNo::createMember);
    connect(button("Image7"), &ImageButton::clicked, this, &KvNewNo::showMemberDetail);
    connect(button("Image4"), &ImageButton::clicked, this, &KvNewNo::addNumberToMember);
    connect(button("cmdPickMember"), &ImageButton::clicked, this, &KvNewNo::OpenMemberPicker);
    connect(button("Image3"), &ImageButton::clicked, this, &QWidget::close);
    // Every open form receives each pick; takePickedMember drops the ones not meant for it.
    connect(&notifier(), &Notifier::memberPicked, this,
            [this](qint64 memberId, const QString &, const QString &name) { takePickedMember(memberId, name); });

    load();
}

void KvNewNo::load()
{
    const AppState &state = appState();
    // Copied once: TelNo and PhoneID in the app state move on with the next call, while this form
    // keeps its own caller.
    m_number = state.TelNo.trimmed();
    m_phoneId = state.PhoneID;
    findChild<QLabel *>(QStringLiteral("Label2"))->setText(m_number);
    auto *time = findChild<QLabel *>(QStringLiteral("Label3"));
    const KvMain *callerId = WindowRegistry::find<KvMain>();
    time->setText(callerId ? callerId->Ldtime().trimmed() : QString());
    auto *area = findChild<QLabel *>(QStringLiteral("Label4"));
    area->setText(QStringLiteral("未知客户"));
    findChild<QLabel *>(QStringLiteral("Label1_5"))->hide();
    time->setText(CallDates::generalDateTime(Clock::now()));
    // The add-number button stays hidden until takePickedMember shows it.
    findChild<ImageButton *>(QStringLiteral("Image4"))->hide();

    // With no match in the area database the label shows "--".
    const auto found = PhoneArea::lookUp(m_number, PhoneArea::Wording::NewNumber, PhoneArea::shippedDatabase());
    area->setText(found ? found->text : QStringLiteral("--"));

    appState().NewNumberWindow = this;
}

void KvNewNo::showEvent(QShowEvent *event)
{
    SkinnedDialog::showEvent(event);
    // Only the first show moves the form to its set place (6480, 2535 twips); later shows keep
    // wherever the operator left it.
    if (!m_placed) {
        m_placed = true;
        move(Twips::px(6480), Twips::px(2535));
    }
    appState().NewNumberWindow = this;
}

void KvNewNo::createMember()
{
    // The new member takes this caller's number, not a later caller's.
    appState().PhoneID = m_phoneId;
    appState().NewNumberWindow = this;
    Openers::run(QStringLiteral("mnuAddCust"));
    close();
}

void KvNewNo::showMemberDetail()
{
    Openers::run(QStringLiteral("frmCustDetail"));
}

void KvNewNo::OpenMemberPicker()
{
    // The picker's choice comes back to this form.
    appState().NewNumberWindow = this;
    Openers::run(QStringLiteral("frmSelectKH"));
}

void KvNewNo::takePickedMember(qint64 memberId, const QString &name)
{
    // Several forms can be open at once; only the visible one registered last takes the pick, so
    // one choice does not fill in every form.
    if (!isVisible() || appState().NewNumberWindow.data() != this)
        return;
    m_memberKey->setText(QString::number(memberId));
    findChild<QLabel *>(QStringLiteral("lblPicked"))->setText(QStringLiteral("会员：") + name);
    findChild<ImageButton *>(QStringLiteral("Image4"))->show();
}

void KvNewNo::addNumberToMember()
{
    const QString key = m_memberKey->text().trimmed();
    if (key.isEmpty()) {
        Messages::information(this, QStringLiteral("公司名不存在"));
        return;
    }
    MemberNumber::Answer answer;
    // On a false return nothing more happens here and the form stays open.
    if (!UnsureSave::run(this, answer, [&] { return MemberNumber::add(Db::inUse(), key, m_number); }))
        return;
    switch (answer.outcome) {
    case MemberNumber::Outcome::NoMember:
        Messages::information(this, QStringLiteral("找不到该客户的联系人记录，请从联系人管理功能里手工添加联系人记录！"));
        return;
    case MemberNumber::Outcome::Failed:
        Messages::saveFailed(this, answer.reason);
        return;
    case MemberNumber::Outcome::Added:
        break;
    }
    Messages::information(this, QStringLiteral("电话已成功加入"));
    // Other windows hear of the change through the member's key; the button is hidden and the form
    // closes after one successful add.
    notifier().memberChanged(key.toLongLong());
    findChild<ImageButton *>(QStringLiteral("Image4"))->hide();
    close();
}

QList<QWidget *> KvNewNo::saveButtons() const
{
    // The add-number button is the form's only control that writes to the database.
    return OpeningReads::named(this, {"Image4"});
}
