#include "listqueries.h"

#include "shared/data/state/appstate.h"
#include "shared/data/sessions/database.h"
#include "shared/data/sessions/dialect.h"
#include "shared/data/names/namedentry.h"
#include "shared/data/state/rights.h"
#include "shared/data/schema/schema.h"

namespace ListQueries {
namespace {

const QString memberColumns = QStringLiteral(
    "HY_ID,HY_NO,HY_XM,HY_XB,HY_DH,HY_mobil,HY_KLX,HY_LB,HY_YE,HY_JF,HY_ZJE,HY_CS,HY_DQRQ,HY_KZT,HY_DZ,"
    "HY_ZJ,HY_ZJH,HY_BZ,HY_email,HY_YB,HY_TJR,HY_CZZ");

struct RecordList
{
    RecordKind kind;
    const char *select;
    const char *table;
    const char *key;
};

RecordList recordList(ListMode mode)
{
    switch (mode) {
    case ListMode::Interactions:
        return {RecordKind::Interaction,
                "b.id,b.BeginTime,a.HY_XM,b.ActionType,b.Action_Connect,b.Action_Discription,b.action_Class,"
                "b.field1,b.field2,b.field3,b.field4,b.action_CZZ",
                "KH_ACT", "b.id"};
    case ListMode::PointsExchanges:
        return {RecordKind::PointsExchange,
                "b.id,b.createtime,a.HY_XM,b.chance_title,b.Chance_No,b.description,b.chance_CZZ", "chance",
                "b.id"};
    case ListMode::Sales:
        return {RecordKind::Sale,
                "b.Sal_ID,b.Sal_Date,a.HY_XM,b.Sal_NO,b.Sal_ZJE,b.Sal_ZHJE,b.Sal_SKJE,b.Sal_CS,b.field1,"
                "b.Sal_BZ,b.sal_CZZ",
                "sales", "b.Sal_ID"};
    case ListMode::Feedback:
        return {RecordKind::Feedback,
                "b.id,b.service_Begintime,a.HY_XM,b.service_type,b.service_product,b.service_end,"
                "b.service_endtime,b.description,b.service_CZZ,b.field1,b.field2,b.field3,b.field4",
                "service", "b.id"};
    case ListMode::Members: break;
    }
    return {RecordKind::None, nullptr, nullptr, nullptr};
}

// The record scope of a list. Most rows pass it, so a list reads its rows
// along its key and tests each: its first page is at hand at once, whatever
// the size of the list.
BoundSql scope(RecordKind kind, const QString &userRights, const QString &operatorName)
{
    return Dialect::of(Db::inUse()).filterOnly(MemberScopeClause(kind, userRights, operatorName));
}

ListQuery members(const BoundSql &condition)
{
    return {memberColumns, QStringLiteral("company"), condition, QStringLiteral("HY_ID desc"), QStringLiteral("HY_ID")};
}

} // namespace

QString table(ListMode mode)
{
    return mode == ListMode::Members ? QStringLiteral("company") : QLatin1String(recordList(mode).table);
}

ListQuery list(ListMode mode, const QString &userRights, const QString &operatorName)
{
    if (mode == ListMode::Members) {
        ListQuery q = members(scope(RecordKind::Member, userRights, operatorName));
        // One's own members alone are read along the owner's index in the
        // list's order: the first page is at hand whether he owns many or none.
        if (Rights::ownRecordsOnly(userRights))
            q.alongIndex = MemberScopeClause(RecordKind::Member, userRights, operatorName);
        return q;
    }
    const RecordList r = recordList(mode);
    // The scope comes ahead of the join, so that a kept record is joined to
    // its own member only; records whose member is gone drop out.
    const BoundSql join{QStringLiteral("a.HY_ID=b.companyid"), {}};
    const BoundSql recordScope = scope(r.kind, userRights, operatorName);
    // The record table leads the join: lists run along its key, and the
    // scope narrows its rows, never the members'. Every record in scope, the
    // list is the join alone: its keys can be read by ranges of members.
    return {QLatin1String(r.select), QStringLiteral("%1 b cross join company a").arg(QLatin1String(r.table)),
            andJoin({recordScope, join}), QStringLiteral("%1 desc").arg(QLatin1String(r.key)), QLatin1String(r.key),
            recordScope.isEmpty() ? QStringLiteral("b.companyid") : QString()};
}

ListQuery list(ListMode mode)
{
    return list(mode, appState().UserRights, appState().OperatorName);
}

ListQuery membersOfType(const QString &memberType, const QString &userRights, const QString &operatorName)
{
    // The members whose type names this entry of the list: its own
    // spelling, or one that reads as it where no other entry does.
    const BoundSql ofType = NamedEntry::naming(Dialect::inUse(), NamedEntry::memberTypes(), QStringLiteral("HY_LB"),
                                               memberType);
    return members(andJoin({ofType, scope(RecordKind::Member, userRights, operatorName)}));
}

ListQuery membersOfType(const QString &memberType)
{
    return membersOfType(memberType, appState().UserRights, appState().OperatorName);
}

QList<int> sortableMemberColumns()
{
    // Every column but the hidden key.
    QList<int> out;
    for (int column = 1; column < int(memberColumns.count(QLatin1Char(','))) + 1; ++column)
        out << column;
    return out;
}

QString memberColumn(int column)
{
    return memberColumns.section(QLatin1Char(','), column, column);
}

ListQuery membersSortedBy(int column, const QString &userRights, const QString &operatorName)
{
    const ListQuery q = list(ListMode::Members, userRights, operatorName);
    if (!sortableMemberColumns().contains(column))
        return q;
    // Texts by the one fold rule the searches follow, so that both engines
    // sort them alike (Ä with ä, ＡＢＣ with abc); numbers and dates as stored.
    // Equal values keep the newest member first, so the snapshot's order is
    // fixed; members without a value come last, and an empty text is a
    // value, the lowest, on both engines.
    const QString name = memberColumn(column);
    const TableDef *company = Schema::mainTable(QStringLiteral("company"));
    const ColumnDef *def = company ? company->column(name) : nullptr;
    const bool text = def && def->kind == ColumnKind::Text;
    return q.sortedBy(text ? Dialect::of(Db::inUse()).foldKey(name) : name);
}

ListQuery membersSortedBy(int column)
{
    return membersSortedBy(column, appState().UserRights, appState().OperatorName);
}

ListQuery allMembers()
{
    return members({});
}

} // namespace ListQueries
