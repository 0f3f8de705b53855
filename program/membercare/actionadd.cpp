/*
 * The dialog for adding an interaction with a member: a fixed control layout in twips, proposed
 * times on opening, and a save that checks, inserts and announces the record. The constructor
 * fills the type list and proposes the current time for start and end. followUpSwitched shows the
 * reminder time box only while its check box is on. save checks the form, writes through
 * UnsureSave, closes, and requests the "ActionList" list.
 */
#include "actionadd.h"

#include "caretime.h"
#include "interactionrecord.h"
#include "memberboxes.h"

#include "shared/data/state/appstate.h"
#include "shared/data/values/clock.h"
#include "shared/data/sessions/database.h"
#include "shared/data/state/notifier.h"
#include "shared/ui/pickedlist.h"
#include "shared/ui/messages.h"
#include "shared/ui/unsuresave.h"

#include <QLineEdit>

namespace {

const Layout::Table &controls()
{
    using namespace Layout;
    using D = CareDialog;
    // Each entry gives kind, name and caption, then left, top, width and height in twips; the
    // names are the keys control<>() looks controls up by.
    static const Table table = {
        D::labelBefore("会员编号", 1560, 480),
        {TextBox, "CustName", {}, 1560, 480, 1695, 285},
        // Level with its box, below the header band.
        D::memberPicker("command2", 3360, 480, 360, 285),
        {CheckBox, "GK", "公开", 4680, 480, 735, 255},
        D::labelBefore("会员姓名", 1560, 840),
        {TextBox, "Action_Connect", {}, 1560, 840, 1695, 285},
        D::labelBefore("交往类型", 4680, 840),
        {ListBox, "ActionType", {}, 4680, 840, 1455, 330},
        D::labelBefore("开始时间", 1560, 1200),
        {TextBox, "BeginTime", {}, 1560, 1200, 3015, 285},
        D::labelBefore("结束时间", 1560, 1560),
        {TextBox, "EndTime", {}, 1560, 1560, 3015, 285},
        D::labelBefore("优先级", 5400, 1560, 660),
        {ListBox, "action_Class", "高|中|低", 5400, 1560, 1095, 330},
        {CheckBox, "Tixin", "提醒", 360, 1920, 735, 255},
        {TextBox, "alerttime", {}, 1560, 1920, 3015, 285},
        D::labelBefore("交往地点", 1560, 2400),
        {TextBox, "field1", {}, 1560, 2400, 1695, 285},
        D::labelBefore("自定义字段2", 4680, 2400),
        {TextBox, "field2", {}, 4680, 2400, 1695, 285},
        D::labelBefore("自定义字段3", 1560, 2760),
        {TextBox, "field3", {}, 1560, 2760, 1695, 285},
        D::labelBefore("自定义字段4", 4680, 2760),
        {TextBox, "field4", {}, 4680, 2760, 1695, 285},
        D::labelBefore("交往细节", 1560, 3240),
        {LinesBox, "Action_Discription", {}, 1560, 3240, 4935, 1455},
        {Button, "Command1", "保存", 2400, 4800, 735, 330},
        {Button, "Command3", "关闭", 4200, 4800, 735, 330},
        {Hidden, "KH_ID", {}, 6240, 4800, 495, 285},
    };
    return table;
}

} // namespace

ActionAdd::ActionAdd(QWidget *parent)
    : InteractionDialog(QStringLiteral("增加交往记录"), 6765, 6075, controls(), parent)
{
    control<QLineEdit>("CustName")->setToolTip(QStringLiteral("双击客户名称调出客户资料"));
    // Fills the interaction type list, passing any read failure to readFailed.
    readFailed(fillTypes());
    const QString now = CareTime::proposed(Clock::now());
    control<QLineEdit>("BeginTime")->setText(now);
    control<QLineEdit>("EndTime")->setText(now);
    m_member->takeOverFromDetailDialog();
}

void ActionAdd::followUpSwitched(bool on)
{
    auto *time = control<QLineEdit>("alerttime");
    time->setVisible(on);
    // Turning it on proposes the current time; turning it off clears the box, so a hidden box
    // holds no time.
    time->setText(on ? CareTime::proposed(Clock::now()) : QString());
}

void ActionAdd::save()
{
    const FormValues v = values();
    // The day is read once, so the check and the insert judge against the same date even across
    // midnight.
    const QDate today = Clock::today();
    if (!passes(InteractionRecord::checkAdd(v, today)))
        return;
    Db::Connection db = databaseForSave();
    // Without a valid connection nothing is written and the dialog stays open.
    if (!db.isValid())
        return;
    CareRows::Inserted written;
    // The insert takes the form values, the operator, the day and the picked list's picks; only a
    // true result goes on to check what was inserted.
    if (!UnsureSave::run(this, written, [&] { return InteractionRecord::insert(db, v, appState().OperatorName, today, PickedList::picks(this)); }))
        return;
    if (!inserted(written))
        return;
    close();
    // Shown without a parent because this dialog has just closed.
    Messages::information(nullptr, QStringLiteral("交往已成功加入"));
    notifier().listRequested(QStringLiteral("ActionList"), {});
}
