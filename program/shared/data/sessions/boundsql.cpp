/*
 * Builds BoundSql from pieces by joining their texts and appending their value lists in the same
 * order, so each '?' keeps its value.
 */
#include "shared/data/sessions/boundsql.h"

BoundSql andJoin(const QList<BoundSql> &conditions)
{
    BoundSql out;
    QStringList parts;
    for (const BoundSql &c : conditions) {
        if (c.isEmpty())
            continue;
        parts << c.sql;
        // andJoin of a=? [1], an empty condition, and b=? [2] gives a=? and b=? with [1, 2].
        out.values += c.values;
    }
    out.sql = parts.join(QStringLiteral(" and "));
    return out;
}

BoundSql whereClause(const BoundSql &condition)
{
    if (condition.isEmpty())
        return {};
    return {QStringLiteral(" where ") + condition.sql, condition.values};
}

BoundSql operator+(const BoundSql &a, const BoundSql &b)
{
    return {a.sql + b.sql, a.values + b.values};
}

BoundSql operator+(const BoundSql &a, const QString &sqlText)
{
    return {a.sql + sqlText, a.values};
}
