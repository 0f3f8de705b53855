#include "shared/data/saves/storedsums.h"

#include "shared/data/sessions/database.h"
#include "shared/data/saves/numberrange.h"

namespace StoredSums {

namespace {

// The condition that a change leaves its sum inside the range, or no further
// outside than it was. A missing value counts 0, as the saves add to it.
BoundSql kept(const TableDef &table, const Change &change)
{
    const NumberRange range = NumberRange::ofColumn(table, change.column).value_or(NumberRange());
    const QString after = QStringLiteral("coalesce(%1, 0)").arg(change.value.sql);
    const QString before = QStringLiteral("coalesce(%1, 0)").arg(change.column);
    BoundSql out;
    out.sql = QStringLiteral("(%1 between ? and ? or (%2 > ? and %1 <= %2) or (%2 < ? and %1 >= %2))").arg(after, before);
    out.values << change.value.values << range.low << range.high;
    out.values << range.high << change.value.values;
    out.values << range.low << change.value.values;
    return out;
}

} // namespace

Statements statements(const TableDef &table, const QList<Change> &changes, const BoundSql &where)
{
    // Which sums a row would take past their range, to name the first.
    BoundSql check{QStringLiteral("select count(*)"), {}};
    QList<BoundSql> conditions;
    for (const Change &change : changes) {
        const BoundSql condition = kept(table, change);
        conditions << condition;
        check = check + BoundSql{QStringLiteral(", count(case when %1 then null else 1 end)").arg(condition.sql), condition.values};
    }
    const BoundSql selected = BoundSql{QStringLiteral("("), {}} + where + QStringLiteral(")");
    check = check + BoundSql{QStringLiteral(" from %1 where ").arg(table.name), {}} + selected;

    // Every selected row, or none: none when any of them would leave a range.
    BoundSql update{QStringLiteral("update %1 set ").arg(table.name), {}};
    for (int i = 0; i < changes.size(); ++i) {
        update = update + BoundSql{QStringLiteral("%1%2 = ").arg(i ? QStringLiteral(", ") : QString(), changes.at(i).column), {}}
                 + changes.at(i).value;
    }
    const BoundSql allKept = BoundSql{QStringLiteral("("), {}} + andJoin(conditions) + QStringLiteral(")");
    update = update + QStringLiteral(" where ") + selected
             + BoundSql{QStringLiteral(" and not exists (select 1 from %1 where ").arg(table.name), {}} + selected
             + QStringLiteral(" and not ") + allKept + QStringLiteral(")");
    return {check, update};
}

Moved move(Db::Connection db, const TableDef &table, const QList<Change> &changes, const BoundSql &where)
{
    return move(db, Move{table, changes, where});
}

Moved move(Db::Connection db, const Move &move)
{
    // One statement when every sum stays in range, as nearly always.
    return moved(db, move, Db::execute(db, statements(move).update));
}

Moved moved(Db::Connection db, const Move &move, const Db::Outcome &outcome)
{
    Moved out;
    if (!outcome.ok()) {
        out.result = Db::writeFailure(db, outcome.error);
        return out;
    }
    out.rows = outcome.changes;
    if (out.rows > 0)
        return out;
    // Nothing moved: no row is selected, or a sum would leave its range.
    Db::Query q(db);
    if (!q.exec(statements(move).check) || !q.next()) {
        out.result = Db::readFailed(db);
        return out;
    }
    for (int i = 0; i < move.changes.size(); ++i) {
        if (q.value(i + 1).toLongLong() > 0) {
            const NumberRange range = NumberRange::ofColumn(move.table, move.changes.at(i).column).value_or(NumberRange());
            out.refusal = range.refusal(move.changes.at(i).name);
            return out;
        }
    }
    return out;
}

} // namespace StoredSums
