/*
 * Re-reads names picked from lists inside a save's own exchange, and saves one row around them.
 * check() queues a read of each picked row and remembers its step. setName() makes the column a
 * subquery by the row's key. After send(), refusal() and current() look back at those steps.
 * saveRow retries saveRowOnce, which puts the caller's reads, the picked names and the row's write
 * into one exchange inside a transaction.
 */
#include "shared/data/saves/pickednames.h"

#include "shared/data/names/namedentry.h"

#include "shared/data/saves/rowvalues.h"

void PickedNames::check(Db::Exchange &exchange, const HeldNames::List &list, const HeldNames::Picked &picked,
                        const QString &what, IfGone ifGone)
{
    // Recorded even when nothing was picked, with an unset step, so the index given to current()
    // follows the order of the check calls.
    Checked checked{picked, what, ifGone, {}};
    if (picked.isPicked())
        checked.row = exchange.read(NamedEntry::pickedRowSql(exchange.connection(), list, picked));
    m_checked.append(checked);
}

void PickedNames::setName(Db::Connection db, RowValues &row, const QString &column, const HeldNames::List &list,
                          const HeldNames::Picked &picked)
{
    if (picked.isPicked())
        row.setComputed(column, HeldNames::currentSql(db, list, picked));
    else
        row.setValue(column, picked.text);
}

void PickedNames::write(Db::Exchange &exchange, RowValues &row, const QList<PickedColumn> &columns, const Picks &picks)
{
    for (const PickedColumn &column : columns) {
        const auto picked = picks.constFind(column.column);
        if (picked == picks.constEnd() || !picked->isPicked())
            continue;
        check(exchange, column.list, *picked, column.box);
        setName(exchange.connection(), row, column.column, column.list, *picked);
    }
}

QString PickedNames::refusal(const Db::Exchange &exchange) const
{
    for (const Checked &checked : m_checked) {
        // A row counts as gone only when its read ran and returned no row. A read that never ran
        // leaves the failure to send().
        if (checked.picked.isPicked() && checked.ifGone == IfGone::Refuse && exchange.ran(checked.row)
            && !exchange.firstRow(checked.row))
            return HeldNames::goneRefusal(checked.what, checked.picked.text);
    }
    return {};
}

QString PickedNames::current(const Db::Exchange &exchange, qsizetype index) const
{
    if (index < 0 || index >= m_checked.size())
        return {};
    const Checked &checked = m_checked.at(index);
    const auto row = checked.picked.isPicked() ? exchange.firstRow(checked.row) : std::nullopt;
    // An empty first row also falls back to the text that was picked.
    return row && !row->isEmpty() ? row->constFirst().toString() : checked.picked.text;
}

static Result saveRowOnce(Db::Connection db, const RowValues &row, const RowSave &save)
{
    Db::Transaction transaction(db, Db::Lock::Late);
    if (!transaction.isActive())
        return transaction.failure();
    Db::Exchange writes(db);
    if (save.reads)
        save.reads(writes);
    // A copy, because picked names change the row's columns, and each retry has to start again
    // from the caller's row.
    RowValues written = row;
    PickedNames picked;
    picked.write(writes, written, save.columns, save.picks);
    const Db::Exchange::Step step =
        save.where ? writes.write(written.updateSql(*save.where)) : writes.insert(written.insertSql());
    if (const auto why = writes.send())
        return *why;
    // judge runs before the check for gone entries, so its refusal is the one returned when both
    // apply.
    if (save.judge) {
        if (const auto stop = save.judge(writes, step))
            return *stop;
    }
    if (const QString gone = picked.refusal(writes); !gone.isEmpty())
        return Result::failed(gone);
    Result committed = transaction.commit();
    // Only an insert gets a new key. For an update, newId stays as the commit left it.
    if (committed && !save.where)
        committed.newId = writes.newKey(step);
    return committed;
}

Result saveRow(Db::Connection db, const RowValues &row, const RowSave &save)
{
    if (!db.isValid())
        return Result::failed(Reason::noDatabase());
    // Each retry builds a fresh transaction and exchange through saveRowOnce.
    return Db::retried(db, [&] { return saveRowOnce(db, row, save); });
}
