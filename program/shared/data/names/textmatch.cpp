/*
 * Builds SQL conditions that compare a column's fold key, which the dialect computes in SQL, with
 * the fold key of the typed text, bound as the one parameter. equal, differs, atLeast and atMost
 * all go through compared(), so they differ only in the operator. contains and lacks use the
 * dialect's own substring test instead. search pairs that test with a second form, read through
 * the column's substring index, when Schema lists one for the column.
 */
#include "shared/data/names/textmatch.h"

#include "shared/data/names/textfold.h"
#include "shared/data/schema/schema.h"

namespace TextMatch {
namespace {

// For column "a.HY_XM" and op "=" this gives "<foldKey of a.HY_XM> = ?", with TextFold::key(typed)
// as the single bound value.
BoundSql compared(const Dialect &dialect, const QString &column, const char *op, const QString &typed)
{
    return {QStringLiteral("%1 %2 ?").arg(dialect.foldKey(column), QLatin1String(op)), {TextFold::key(typed)}};
}

} // namespace

BoundSql equal(const Dialect &dialect, const QString &column, const QString &typed)
{
    return compared(dialect, column, "=", typed);
}

BoundSql differs(const Dialect &dialect, const QString &column, const QString &typed)
{
    return compared(dialect, column, "<>", typed);
}

BoundSql contains(const Dialect &dialect, const QString &column, const QString &typed)
{
    return {dialect.contains(dialect.foldKey(column)), {TextFold::key(typed)}};
}

BoundSql lacks(const Dialect &dialect, const QString &column, const QString &typed)
{
    const BoundSql in = TextMatch::contains(dialect, column, typed);
    // The parentheses keep the negation over the whole of contains()'s condition, whatever
    // operators the dialect put in it; the bound values stay the same.
    return {QStringLiteral("not (%1)").arg(in.sql), in.values};
}

Found search(const Dialect &dialect, const QString &table, const QString &column, const QString &typed)
{
    const BoundSql tested = TextMatch::contains(dialect, column, typed);
    // Without a dot, indexOf gives -1, so mid(0) is the whole name and left(0) is empty. "HY_XM"
    // looks up the index by "HY_XM" and names its key column bare, while "a.HY_XM" looks up
    // "HY_XM" and names the key "a." plus the index's second column.
    const qsizetype dot = column.indexOf(QLatin1Char('.'));
    const IndexDef *index = Schema::substringIndexOf(table, column.mid(dot + 1));
    if (!index)
        return {tested, tested};
    const QString key = column.left(dot + 1) + index->columns.at(1);
    // When foundBySubstrings gives nothing, tested alone serves as both forms.
    const auto found = dialect.foundBySubstrings(index->name, key, column, TextFold::key(typed));
    // Each row it finds tested as well: the index finds the rows, the rule
    // says which hold the text.
    return {found ? andJoin({*found, tested}) : tested, tested};
}

BoundSql atLeast(const Dialect &dialect, const QString &column, const QString &typed)
{
    return compared(dialect, column, ">=", typed);
}

BoundSql atMost(const Dialect &dialect, const QString &column, const QString &typed)
{
    return compared(dialect, column, "<=", typed);
}

} // namespace TextMatch
