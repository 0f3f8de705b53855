#pragma once

#include "listmodes.h"

#include "shared/data/aside/listquery.h"

#include <QString>
#include <QStringList>

// The quick search above the main grid: the list of the current mode under
// the operator's record scope, narrowed by one field compared with a typed
// value. The value is always bound, so what an operator types never changes
// what the statement does.
namespace QuickSearch {

enum class Problem {
    None,
    Incomplete, // no field, operator or value: nothing is searched
    BadDate,    // a date field with a value that is no date: the list without the condition
};

struct Outcome
{
    Problem problem = Problem::None;
    ListQuery query; // empty when Incomplete
};

// The captions of the operator chooser after its empty first item:
// "包含", "不包含", "等于", "不等于", "从...开始", "以...结束".
QStringList operatorCaptions();

// Builds the search. `value` is used trimmed. A field the mode does not know
// searches the remarks in the member list and finds nothing in the others; a
// number field with a value that is no number finds nothing.
Outcome search(ListMode mode, const QString &field, const QString &operatorCaption, const QString &value,
               const QString &userRights, const QString &operatorName);
// The same for the logged-in operator.
Outcome search(ListMode mode, const QString &field, const QString &operatorCaption, const QString &value);

} // namespace QuickSearch
