#pragma once

#include "shared/data/names/heldnames.h"
#include "shared/data/saves/exchange.h"

#include <QList>
#include <QMap>
#include <QString>
#include <functional>
#include <optional>

class RowValues;

// A column a save writes from a list box: the list its names come from, and
// how a refusal names the box ("会员类别").
struct PickedColumn
{
    QString column;
    HeldNames::List list;
    QString box;
};
// What a window's list boxes hold (PickedList::picks), by their column.
using Picks = QMap<QString, HeldNames::Picked>;

// The names a save writes that its window picked from a list
// (HeldNames::Picked), each found again by its row's key in the save's own
// exchange, under the shop's turn: a row renamed at another counter since
// the pick is written under the name it holds now, and one deleted refuses
// the save, naming its box or line. A name typed by hand, never picked, is
// left to the save's own rule.
//
//     PickedNames picks;
//     picks.check(writes, types, picked, QStringLiteral("会员类别"));   // before the writes
//     picks.setName(db, row, QStringLiteral("HY_LB"), types, picked);
//     ... writes.send() ...
//     if (const QString gone = picks.refusal(writes); !gone.isEmpty()) ...
class PickedNames
{
public:
    // Reads the row `picked` names in `exchange` (nothing for a name not
    // picked); `what` names the box or line should it be gone. A row gone
    // refuses the save, or with KeepText leaves the text picked standing
    // (a record's own name, stored before, that the save writes back).
    enum class IfGone { Refuse, KeepText };
    void check(Db::Exchange &exchange, const HeldNames::List &list, const HeldNames::Picked &picked, const QString &what,
               IfGone ifGone = IfGone::Refuse);
    // `column` of `row` set to the name the row `picked` names holds as the
    // row is written; a name not picked as it is given.
    static void setName(Db::Connection db, RowValues &row, const QString &column, const HeldNames::List &list,
                        const HeldNames::Picked &picked);

    // Each of `columns` that `picks` holds: set in `row` (setName()) and
    // checked in `exchange` (check()); the others are left as `row` has them.
    void write(Db::Exchange &exchange, RowValues &row, const QList<PickedColumn> &columns, const Picks &picks);

    // Once the exchange is back: the refusal of the first row checked that
    // is gone (HeldNames::goneRefusal); empty when each stands.
    QString refusal(const Db::Exchange &exchange) const;
    // The name the row of check number `index` (in the order checked) holds
    // now; the text picked when it is gone or was not picked.
    QString current(const Db::Exchange &exchange, qsizetype index) const;

private:
    struct Checked
    {
        HeldNames::Picked picked;
        QString what;
        IfGone ifGone;
        Db::Exchange::Step row;
    };
    QList<Checked> m_checked;
};

// One row a dialog with list boxes saves, in one transaction under the
// shop's turn and in one exchange: the caller's reads (`reads`), the entries
// picked in `columns` (`picks`) read and their names set in the row
// (PickedNames::write), and the row inserted, or updated where `where`
// says; then `judge` looks at the exchange (its failure stops the save),
// the entries picked that are gone refuse it, naming their box, and the
// transaction commits. Run again while another workstation was in the way
// (Db::retried). The result of an insert carries the new row's key.
struct RowSave
{
    std::optional<BoundSql> where; // nothing: an insert
    QList<PickedColumn> columns;
    Picks picks;
    std::function<void(Db::Exchange &)> reads = {};
    std::function<std::optional<Result>(const Db::Exchange &, Db::Exchange::Step written)> judge = {};
};
Result saveRow(Db::Connection db, const RowValues &row, const RowSave &save);
