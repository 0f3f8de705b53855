/*
 * Opens an existing interaction for editing. The constructor takes the interaction id from
 * CurrentRecordId, builds the controls from the layout table, and then loads that row into them.
 * load reads the row through InteractionRecord, finds its member through CareMember, and fills the
 * type list even when no row is shown. save reads the form, checks it against the user's rights
 * and today's date, and rewrites the same id. It closes only after the write succeeded.
 */
#include "actiondetal.h"

#include "caremember.h"
#include "caretime.h"
#include "interactionrecord.h"

#include "shared/data/state/appstate.h"
#include "shared/data/values/clock.h"
#include "shared/data/sessions/database.h"
#include "shared/data/sessions/dbtrouble.h"
#include "shared/data/saves/result.h"
#include "shared/ui/pickedlist.h"
#include "shared/ui/messages.h"
#include "shared/ui/unsuresave.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

// Captions come from labelBefore, which places each one left of its box, so a caption's
// coordinates are those of the box it names.
const Layout::Table &controls()
{
    using namespace Layout;
    using D = CareDialog;
    // The table is built once on the first call, so returning a reference to it stays valid.
    static const Table table = {
        D::labelBefore("会员编号", 1440, 360),
        {TextBox, "CustName", {}, 1440, 360, 1695, 285},
        D::memberPicker("command2", 3120, 240, 360, 360),
        {CheckBox, "GK", "公开", 4800, 360, 735, 255},
        D::labelBefore("会员姓名", 1440, 720),
        {TextBox, "Action_Connect", {}, 1440, 720, 1695, 285},
        D::labelBefore("交往类型", 4800, 720),
        {ListBox, "ActionType", {}, 4800, 720, 1695, 330},
        D::labelBefore("开始时间", 1440, 1080),
        {TextBox, "BeginTime", {}, 1440, 1080, 2895, 285},
        D::labelBefore("结束时间", 1440, 1440),
        {TextBox, "EndTime", {}, 1440, 1440, 2895, 285},
        D::labelBefore("优先级", 5280, 1440, 660),
        {ListBox, "action_Class", "高|中|低", 5280, 1440, 1095, 330},
        {CheckBox, "Tixin", "提醒", 360, 1800, 735, 255},
        {TextBox, "alerttime", {}, 1440, 1800, 2895, 285},
        D::labelBefore("交往地点", 1440, 2160),
        {TextBox, "field1", {}, 1440, 2160, 1695, 285},
        D::labelBefore("自定义字段2", 4800, 2160),
        {TextBox, "field2", {}, 4800, 2160, 1695, 285},
        D::labelBefore("自定义字段3", 1440, 2520),
        {TextBox, "field3", {}, 1440, 2520, 1695, 285},
        D::labelBefore("操作者", 4800, 2520),
        {TextBox, "field4", {}, 4800, 2520, 1695, 285},
        D::labelBefore("活动细节", 1440, 2880),
        {LinesBox, "Action_Discription", {}, 1440, 2880, 5295, 1335},
        {Button, "Command1", "保存", 2640, 4320, 735, 330},
        {Button, "Command3", "关闭", 4440, 4320, 735, 330},
        {Hidden, "KH_ID", {}, 6240, 4320, 495, 285},
    };
    return table;
}

} // namespace

// The id is read only once, here; load and save both use this copy.
ActionDetal::ActionDetal(QWidget *parent)
    : InteractionDialog(QStringLiteral("显示交往"), 6930, 5580, controls(), parent)
    , m_id(appState().CurrentRecordId.idOf(RecordKind::Interaction))
{
    control<QLineEdit>("CustName")->setToolTip(QStringLiteral("双击调出客户资料"));
    // The owner is shown, never edited.
    control<QLineEdit>("field4")->setEnabled(false);
    load();
}

void ActionDetal::load()
{
    // An id of zero or below names no interaction. The boxes stay empty, but the type list is
    // still filled and a failure reading it is reported.
    if (m_id <= 0) {
        readFailed(fillTypes());
        return;
    }
    QString openError;
    // openError keeps why the database could not be opened and is passed with the read error to
    // readFailureToShow.
    Db::Connection db = Db::inUse(&openError);
    QString error;
    const auto row = InteractionRecord::load(db, m_id, &error);
    if (!row) {
        // A row that is gone leaves the boxes empty; the types are still offered.
        fillTypes();
        if (error != Reason::recordGone())
            readFailed(Db::readFailureToShow(db, error, openError));
        return;
    }
    // Reads a column as text; a null or absent column gives an empty string.
    auto stored = [&row](const char *column) { return row->value(QLatin1String(column)).toString(); };
    // find returns nothing both for a member that is not there and for a failed read. Only a
    // non-empty error tells them apart, so a missing member just leaves the member boxes empty.
    if (const auto member = CareMember::find(db, row->value(QStringLiteral("companyid")), &error)) {
        // The member box shows the name until a member is picked.
        control<QLineEdit>("CustName")->setText(member->name);
        control<QLineEdit>("KH_ID")->setText(member->id);
    } else if (!error.isEmpty()) {
        readFailed(error);
        return;
    }
    // The stored type is passed as the current entry, so the list selects it when it is still
    // offered. readFailed ignores an empty message.
    readFailed(fillTypes(stored("ActionType")));
    control<QLineEdit>("Action_Connect")->setText(stored("Action_Connect"));
    control<QLineEdit>("BeginTime")->setText(CareTime::shown(row->value(QStringLiteral("BeginTime"))));
    control<QLineEdit>("EndTime")->setText(CareTime::shown(row->value(QStringLiteral("EndTime"))));
    PickedList::showStored(control<QComboBox>("action_Class"), stored("action_Class"));
    // The follow-up box is filled only when alert holds exactly "1"; any other value leaves Tixin
    // unchecked and the time empty.
    if (stored("alert") == QLatin1String("1")) {
        control<QCheckBox>("Tixin")->setChecked(true);
        control<QLineEdit>("alerttime")->setText(CareTime::shown(row->value(QStringLiteral("alerttime"))));
    }
    // These three boxes share their column names, so one loop copies them. field4 differs because
    // it shows Action_CZZ.
    for (const char *text : {"field1", "field2", "field3"})
        control<QLineEdit>(text)->setText(stored(text));
    control<QLineEdit>("field4")->setText(stored("Action_CZZ"));
    control<QPlainTextEdit>("Action_Discription")->setPlainText(stored("Action_Discription"));
    control<QCheckBox>("GK")->setChecked(stored("public") == QLatin1String("1"));
}

void ActionDetal::followUpSwitched(bool on)
{
    // The follow-up time box is visible exactly while `on` is true.
    control<QLineEdit>("alerttime")->setVisible(on);
}

void ActionDetal::save()
{
    // The values and today's date are taken once, so the check and the update judge the same text
    // against the same date.
    const FormValues v = values();
    const QDate today = Clock::today();
    // A failed check shows its message (a critical box for a missing right) and the dialog stays
    // as it is.
    if (!passes(InteractionRecord::checkEdit(v, appState().UserRights, today)))
        return;
    // An invalid connection has already been reported by databaseForSave.
    Db::Connection db = databaseForSave();
    if (!db.isValid())
        return;
    Result written;
    // When UnsureSave::run returns false, the save ends here with no further message from this
    // method.
    if (!UnsureSave::run(this, written, [&] { return InteractionRecord::update(db, m_id, v, today, PickedList::picks(this)); }))
        return;
    // A failed write keeps the dialog open with its values and shows why.
    if (!written) {
        writeFailed(written.error);
        return;
    }
    // The dialog closes first, so the confirmation is shown without it as parent.
    close();
    Messages::information(nullptr, QStringLiteral("活动已成功修改"));
}
