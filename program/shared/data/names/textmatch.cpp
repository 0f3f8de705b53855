#include "shared/data/names/textmatch.h"

#include "shared/data/names/textfold.h"

namespace TextMatch {
namespace {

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
    return {QStringLiteral("not (%1)").arg(in.sql), in.values};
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
