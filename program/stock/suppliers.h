#pragma once

#include "stocksums.h"

#include "shared/data/formvalues.h"
#include "shared/data/listquery.h"
#include "shared/data/money.h"
#include "shared/data/result.h"
#include "shared/data/schema.h"

#include <QSqlRecord>
#include <QStringList>
#include <optional>

// The suppliers, table GYS: the list with its totals, adding, changing and
// deleting a supplier, and the names the purchase order offers.
namespace Suppliers {

const TableDef &table();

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

QString nameMissingMessage(); // 供应商名称不能为空
QString savedMessage();       // 供应商资料已保存

// Whether the name box holds more than blanks.
bool hasName(const FormValues &values);

// The refusal when a total box holds what its column cannot keep as typed
// (NumberBox: empty, no number, more than four decimals, beyond the range),
// naming the box; empty otherwise. A box that still shows what the edit
// dialog loaded (`loaded`) is not the operator's and is not checked: a
// stored total never blocks the save of the rest.
QString refusal(const FormValues &values, const FormValues &loaded = {});

// Adds a supplier from the dialog's boxes, after refusal() let them pass:
// the texts without blanks at both ends, the totals as numbers. The result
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
// is.
Written update(Db::Connection db, qint64 id, const FormValues &values, const FormValues &loaded = {},
               Result *why = nullptr);
Written remove(Db::Connection db, qint64 id, Result *why = nullptr);

// The suppliers' names in table order, for the purchase order's list.
QStringList names(Db::Connection db);

} // namespace Suppliers
