#include "listquery.h"

ListQuery ListQuery::narrowed(const BoundSql &condition) const
{
    ListQuery q = *this;
    q.where = andJoin({where, condition});
    return q;
}

BoundSql ListQuery::sql() const
{
    BoundSql out{QStringLiteral("select ") + columns + QStringLiteral(" from ") + from, {}};
    out = out + whereClause(where);
    if (!orderBy.isEmpty())
        out = out + (QStringLiteral(" order by ") + orderBy);
    return out;
}

BoundSql ListQuery::keysSql() const
{
    BoundSql out{QStringLiteral("select ") + key + QStringLiteral(" from ") + from, {}};
    out = out + whereClause(where);
    if (!orderBy.isEmpty())
        out = out + (QStringLiteral(" order by ") + orderBy);
    return out;
}

BoundSql ListQuery::rowsSql(int count) const
{
    QString marks = QStringLiteral("?");
    marks.reserve(2 * count);
    for (int i = 1; i < count; ++i)
        marks += QStringLiteral(",?");
    // The condition stays: it also joins the member to the record.
    const BoundSql keys{key + QStringLiteral(" in (") + marks + QLatin1Char(')'), {}};
    return BoundSql{QStringLiteral("select ") + columns + QStringLiteral(" from ") + from, {}}
           + whereClause(andJoin({where, keys}));
}
