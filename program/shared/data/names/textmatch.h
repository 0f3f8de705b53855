#pragma once

#include "shared/data/sessions/boundsql.h"
#include "shared/data/sessions/dialect.h"

#include <QString>

// Conditions comparing a text column with a typed text by the program's own
// rule for the same text written another way (TextFold): the typed text is
// folded here, the column's by the database (Dialect::foldKey), so that a
// shop finds the same rows on a file and on a server. What is typed is the
// text itself: '%' and '_' are characters like any other. A column whose
// fold rule's keys an index holds (foldedIndex) finds the rows of equal()
// through it.
namespace TextMatch {

BoundSql equal(const Dialect &dialect, const QString &column, const QString &typed);
BoundSql differs(const Dialect &dialect, const QString &column, const QString &typed);
BoundSql contains(const Dialect &dialect, const QString &column, const QString &typed);
BoundSql lacks(const Dialect &dialect, const QString &column, const QString &typed);
// The column's text at or after the typed one, and at or before it, in the
// order of the folded texts' characters.
BoundSql atLeast(const Dialect &dialect, const QString &column, const QString &typed);
BoundSql atMost(const Dialect &dialect, const QString &column, const QString &typed);

} // namespace TextMatch
