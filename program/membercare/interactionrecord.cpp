/*
 * Checks and writes an interaction with a member in table KH_ACT. Both checks end in the follow-up
 * check, which only asks for a readable alert time when Tixin is ticked. insert and update share
 * columns(), whose rows differ by write kind in field4 and in how an unticked follow-up treats
 * alerttime. Both pass the row to CareRows with the interaction-type list so that its key is
 * matched again.
 */
#include "interactionrecord.h"

#include "carerows.h"
#include "caretime.h"

#include "members/lookuplists.h"

#include "shared/data/saves/currentoperator.h"
#include "shared/data/sessions/database.h"
#include "shared/data/state/rights.h"
#include "shared/data/saves/rowvalues.h"

namespace InteractionRecord {
namespace {

bool ticked(const FormValues &values, const char *box)
{
    // Only the exact value "1" counts as ticked.
    return values.value(QLatin1String(box)) == QLatin1String("1");
}

// A follow-up that is wanted needs a time that reads as one.
CareCheck checkFollowUp(const FormValues &values, const QDate &today)
{
    // Unlike the begin and end times, which are free text, the alert time must read as a moment
    // against today whenever Tixin is ticked; when it is unticked the alert time is not looked at.
    if (ticked(values, "Tixin") && !CareTime::moment(values.value(QStringLiteral("alerttime")), today))
        return CareCheck::stop(QStringLiteral("提醒时间非法"));
    return CareCheck::pass();
}

enum class Write { Insert, Update };

// The columns both dialogs write, from their boxes.
RowValues columns(const FormValues &values, const QDate &today, Write write)
{
    RowValues row(table());
    row.setText(QStringLiteral("companyid"), values.value(QStringLiteral("KH_ID")));
    for (const char *text : {"Action_Connect", "ActionType", "action_Class", "field1", "field2", "field3",
                             "Action_Discription"})
        row.setValue(QLatin1String(text), values.value(QLatin1String(text)));
    // Only an insert writes field4, so an update keeps the stored one.
    if (write == Write::Insert)
        row.setValue(QStringLiteral("field4"), values.value(QStringLiteral("field4")));
    // Free text, as typed when it is no moment ("明天上午").
    for (const char *time : {"BeginTime", "EndTime"})
        CareTime::writeFreeText(row, QLatin1String(time), values.value(QLatin1String(time)), today);
    // Ticked: the alert time is written through CareTime::write and alert is set to "1".
    if (ticked(values, "Tixin")) {
        CareTime::write(row, QStringLiteral("alerttime"), values.value(QStringLiteral("alerttime")), today);
        row.setValue(QStringLiteral("alert"), QStringLiteral("1"));
    } else {
        // Unticked: alert is "0". An update also stores a null alerttime, while an insert leaves
        // the column out.
        row.setValue(QStringLiteral("alert"), QStringLiteral("0"));
        if (write == Write::Update)
            row.setValue(QStringLiteral("alerttime"), QVariant());
    }
    // The GK tick goes to column public as "1" or "0".
    row.setValue(QStringLiteral("public"), ticked(values, "GK") ? QStringLiteral("1") : QStringLiteral("0"));
    return row;
}

} // namespace

const TableDef &table()
{
    return *Schema::mainTable(QStringLiteral("KH_ACT"));
}

const QList<PickedColumn> &pickedColumns()
{
    // Built once on the first call; its one entry is the interaction type, with its held list and
    // a label.
    static const QList<PickedColumn> columns = {
        {QStringLiteral("ActionType"), LookupLists::heldList(LookupLists::List::InteractionTypes), QStringLiteral("交往类型")}};
    return columns;
}

CareCheck checkAdd(const FormValues &values, const QDate &today)
{
    if (values.value(QStringLiteral("KH_ID")).isEmpty())
        return CareCheck::stop(QStringLiteral("会员还没选定"));
    return checkFollowUp(values, today);
}

CareCheck checkEdit(const FormValues &values, const QString &userRights, const QDate &today)
{
    // The right is checked first, so a user without e_acti is refused before any box is looked at.
    if (!Rights::has(userRights, QStringLiteral("e_acti")))
        return CareCheck::noRight(QStringLiteral("您无权修改活动资料"));
    if (values.value(QStringLiteral("KH_ID")).trimmed().isEmpty())
        return CareCheck::stop(QStringLiteral("客户没选定"));
    return checkFollowUp(values, today);
}

CareRows::Inserted insert(Db::Connection db, const FormValues &values, const QString &operatorName, const QDate &today,
                          const Picks &picks)
{
    RowValues row = columns(values, today, Write::Insert);
    // The owner is set only on insert; the update row carries no Action_CZZ.
    CurrentOperator::setOwner(row, QStringLiteral("Action_CZZ"), operatorName);
    return CareRows::insertForMember(db, row, values.value(QStringLiteral("KH_ID")), pickedColumns(), picks);
}

Result update(Db::Connection db, qint64 id, const FormValues &values, const QDate &today, const Picks &picks)
{
    return CareRows::update(db, columns(values, today, Write::Update), id, pickedColumns(), picks);
}

std::optional<QSqlRecord> load(Db::Connection db, qint64 id, QString *error)
{
    return CareRows::byId(db, table().name, id, error);
}

} // namespace InteractionRecord
