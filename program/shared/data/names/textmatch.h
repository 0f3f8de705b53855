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

// contains() on `column` of the main-database table `table` (the column
// named as the statement names it: "HY_XM", "a.HY_XM") in two forms: `finds`
// reads the rows through the column's index of substrings (Schema's
// substringIndexOf()) where it has one and the text is long enough for it,
// `tests` tests a row read otherwise (by its key). The two are the same
// condition, and are one where no index serves.
struct Found
{
    BoundSql finds;
    BoundSql tests;
};
Found search(const Dialect &dialect, const QString &table, const QString &column, const QString &typed);
// The column's text at or after the typed one, and at or before it, in the
// order of the folded texts' characters.
BoundSql atLeast(const Dialect &dialect, const QString &column, const QString &typed);
BoundSql atMost(const Dialect &dialect, const QString &column, const QString &typed);

} // namespace TextMatch
