#pragma once

#include "shared/data/saves/formvalues.h"
#include "shared/data/schema/schema.h"

#include <QSqlRecord>

class QWidget;

// Between a form's controls and a table's row: every control named like a
// column of the table (names compared without regard to case) is read or
// filled. Controls of other names are left alone.
namespace FormRecord {

// The controls' values, keyed by the column's declared name: boxes and combo
// boxes as typed, check boxes "1"/"0", date boxes as ISO dates.
FormValues read(const QWidget *form, const TableDef &table);

// Shows a stored row: dates in the user's short format, numbers as plain
// numbers, check boxes ticked for a switch that is on.
void fill(QWidget *form, const QSqlRecord &row, const TableDef &table);

// A stored value of `column` as fill() shows it; empty for no value.
QString shownText(const ColumnDef &column, const QVariant &stored);

} // namespace FormRecord
