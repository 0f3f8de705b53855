#pragma once

#include "shared/data/sessions/boundsql.h"
#include "shared/data/sessions/connection.h"
#include "shared/data/saves/result.h"
#include "shared/data/schema/schema.h"

#include <QList>
#include <QString>

// The stored sums that saves move: a member's balance, total, uses and
// points, a product's stock, a supplier's totals. A save moves them in SQL
// (SET x = x + ?), so that concurrent workstations lose no update, and only
// while each stays within what its column holds; a sum already beyond it may
// move back towards it, or stay as it is.
namespace StoredSums {

struct Change
{
    QString column; // the sum's column
    QString name;   // how a refusal names the sum: 会员余额
    BoundSql value; // the sum after the save, an expression over the row
};

struct Moved
{
    Result result;   // failed when a statement failed
    QString refusal; // the sum that would leave its range, and the range
    qint64 rows = 0; // the rows changed
};

// Sets each column of `changes` to its value in the rows of `table` that
// `where` selects, in one statement, unless a row would take a sum past its
// column's range: then nothing changes and `refusal` names the first such
// sum ("会员余额超出范围（-99999999999.9999 至 99999999999.9999）"). The
// condition holds in the statement itself, so that a sum another workstation
// moved meanwhile is never taken past its range either. Run inside the
// save's transaction, which rolls back on a refusal.
Moved move(Db::Connection db, const TableDef &table, const QList<Change> &changes, const BoundSql &where);

// One move, to be sent with a save's other statements: its update
// (statements()), then what it did found by moved().
struct Move
{
    TableDef table;
    QList<Change> changes;
    BoundSql where;
};
Moved move(Db::Connection db, const Move &move);
// What the update of `move` did, given its `outcome`; when it moved
// nothing, why is read on `db`.
Moved moved(Db::Connection db, const Move &move, const Db::Outcome &outcome);

// The statements of move(): the update, which moves every selected row or
// none (when any would leave a range); and, run when it moved none, the
// count of the selected rows with, for each change, the rows it would take
// out of range.
struct Statements
{
    BoundSql check;
    BoundSql update;
};
Statements statements(const TableDef &table, const QList<Change> &changes, const BoundSql &where);
inline Statements statements(const Move &move)
{
    return statements(move.table, move.changes, move.where);
}

} // namespace StoredSums
