#pragma once

#include "shared/data/schema/schema.h"

#include <QVariant>

// What a value read from an import source becomes in a column of ours, as the
// database would convert it on assignment: numbers into number columns, dates
// into date columns, anything into text. Null when the value does not convert
// (text that is no number, a date for a number column): the column is then
// left unwritten in that row.
namespace ImportValue {

QVariant forColumn(ColumnKind kind, const QVariant &source);

} // namespace ImportValue
