#pragma once

#include "stocksums.h"

#include "shared/data/saves/formvalues.h"
#include "shared/data/names/heldnames.h"
#include "shared/data/aside/listquery.h"
#include "shared/data/values/money.h"
#include "shared/data/saves/result.h"
#include "shared/data/schema/schema.h"

#include <QSqlRecord>
#include <QStringList>
#include <optional>

// The suppliers, table GYS: the list with its totals, adding, changing and
// deleting a supplier, and the names the purchase order offers.
namespace Suppliers {

const TableDef &table();
// The suppliers as a list of names by their key, which the purchase order
// picks from.
const HeldNames::List &list();

// Every supplier in table order; the aliases are the list's headings and
// the hidden first column is the key.
ListQuery listQuery();
// The list's column widths in twips: 0 hides a column, -1 keeps the
// grid's default.
QList<int> widthsTwips();

// The list's three totals, added up row by row.
struct Totals
{
    Money unpaid;    // 未付金额
    Money purchases; // 累计进货
    StockSums::Quantity quantity; // 总数量

    // One row's stored values; an empty value adds nothing.
    void add(const QVariant &unpaidValue, const QVariant &purchasesValue, const QVariant &quantityValue);
};
// The totals of every supplier; nothing when they cannot be read (`error`
// then says why: "读取数据失败：…").
std::optional<Totals> totals(Db::Connection db, QString *error = nullptr);

QString nameMissingMessage(); // 供应商名称不能为空
QString savedMessage();       // 供应商资料已保存
// The refusal of a name another supplier holds.
QString nameTaken();

// Supplier names are told apart by the one rule for names
// (TextFold::nameKey): two suppliers who read as one would share their
// purchase orders.

// Whether the name box holds a name: more than blanks and characters that
// read as nothing.
bool hasName(const FormValues &values);

// The refusal when a total box holds what its column cannot keep as typed
// (NumberBox: empty, no number, more than four decimals, beyond the range),
// naming the box; empty otherwise. A box that still shows what the edit
// dialog loaded (`loaded`) is not the operator's and is not checked: a
// stored total never blocks the save of the rest.
QString refusal(const FormValues &values, const FormValues &loaded = {});

// Adds a supplier from the dialog's boxes, after refusal() let them pass:
// the texts without blanks at both ends, the totals as numbers; refused
// (nameTaken()) when another supplier's name reads as his, and
// (nameMissingMessage()) when it reads as nothing. The result
// carries the new GYS_ID.
Result add(Db::Connection db, const FormValues &values);

// The supplier's row, or nothing when no supplier has that key or the
// database could not be read (`error` then says why).
std::optional<QSqlRecord> read(Db::Connection db, qint64 id, QString *error = nullptr);

// What a change or a deletion did; Gone when no supplier has the key (any
// more), and nothing was written.
enum class Written { Done, Gone, Failed };

// Rewrites the supplier from the edit dialog's boxes, after refusal() let
// them pass; a total that still shows what was loaded (`loaded`) stays as it
// is. A new name follows the add's rules (Failed, the refusal in `why`),
// and in the same transaction every purchase order and line that held his
// name takes the new one.
Written update(Db::Connection db, qint64 id, const FormValues &values, const FormValues &loaded = {},
               Result *why = nullptr);
Written remove(Db::Connection db, qint64 id, Result *why = nullptr);

// The supplier a purchase order names: the one picked, by his key (key 0
// when he is gone), whatever his name now; for a name typed the one stored
// exactly so, else the one the rule for names reads it as (key 0 when none
// does, or several: `twins` then says how many). Nothing when it cannot be
// read.
struct Named
{
    qint64 id = 0;
    QString name;
    QString paymentMode;
    qint64 twins = 0;
};
std::optional<Named> named(Db::Connection db, const HeldNames::Picked &supplier);
// "有 2 个供应商的名称都读作“ABC”（…），…请先在供应商管理中给它们改成不同的名称"
QString twinsRefusal(const QString &name, qint64 count);

} // namespace Suppliers
