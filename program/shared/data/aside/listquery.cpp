#include "shared/data/aside/listquery.h"

namespace {

// "desc", "asc" or nothing after the key; nothing when the order is another.
std::optional<bool> descendingByKey(const ListQuery &q)
{
    const QStringList words = q.orderBy.simplified().split(QLatin1Char(' '));
    if (q.key.isEmpty() || words.isEmpty() || words.size() > 2
        || words.first().compare(q.key, Qt::CaseInsensitive) != 0)
        return std::nullopt;
    if (words.size() == 1 || words.last().compare(QLatin1String("asc"), Qt::CaseInsensitive) == 0)
        return false;
    if (words.last().compare(QLatin1String("desc"), Qt::CaseInsensitive) == 0)
        return true;
    return std::nullopt;
}

// The list's condition as its statements read it.
const BoundSql &statementCondition(const ListQuery &q)
{
    return q.alongIndex.isEmpty() ? q.where : q.alongIndex;
}

// The list's condition and, with a key, that a row comes after it.
BoundSql whereAfter(const ListQuery &q, std::optional<qint64> key)
{
    if (!key)
        return statementCondition(q);
    const bool descending = descendingByKey(q).value_or(false);
    return andJoin({statementCondition(q), {q.key + (descending ? QStringLiteral(" < ?") : QStringLiteral(" > ?")), {*key}}});
}

BoundSql after(const ListQuery &q, const QString &select, std::optional<qint64> key, std::optional<int> count,
               bool fromTheEnd = false)
{
    const bool descending = descendingByKey(q).value_or(false);
    const BoundSql where = whereAfter(q, key);
    const QString order = fromTheEnd ? q.key + (descending ? QStringLiteral(" asc") : QStringLiteral(" desc")) : q.orderBy;
    // The count is the program's own page size, written out so that the
    // planner knows how few rows are wanted.
    const QString limit = count ? QStringLiteral(" limit ") + QString::number(qMax(*count, 0)) : QString();
    return BoundSql{QStringLiteral("select ") + select + QStringLiteral(" from ") + q.from, {}} + whereClause(where)
           + (QStringLiteral(" order by ") + order + limit);
}

} // namespace

ListQuery ListQuery::narrowed(const BoundSql &condition, bool few) const
{
    ListQuery q = *this;
    q.where = andJoin({where, condition});
    if (!rowTest.isEmpty())
        q.rowTest = andJoin({rowTest, condition});
    q.rangeKey.clear();
    q.fewRows = few;
    q.alongIndex = {};
    return q;
}

ListQuery ListQuery::narrowed(const BoundSql &finds, const BoundSql &tests) const
{
    if (finds == tests)
        return narrowed(finds);
    ListQuery q = narrowed(finds, true);
    q.rowTest = andJoin({rowTest.isEmpty() ? where : rowTest, tests});
    return q;
}

ListQuery ListQuery::sortedBy(const QString &value) const
{
    ListQuery q = *this;
    q.sortValue = value;
    // "desc nulls last" is SQLite's own order for desc, so an index on the
    // value serves it there; the server's index is made in this order, the
    // key's part too. The key holds no null, but the server takes a bare
    // "desc" as nulls first and would then sort every row of the first value
    // again (a third of the list where a third holds one text).
    q.orderBy = QStringLiteral("%1 desc nulls last, %2 desc nulls last").arg(value, key);
    q.rangeKey.clear();
    q.alongIndex = {};
    return q;
}

BoundSql ListQuery::sql() const
{
    BoundSql out{QStringLiteral("select ") + columns + QStringLiteral(" from ") + from, {}};
    out = out + whereClause(statementCondition(*this));
    if (!orderBy.isEmpty())
        out = out + (QStringLiteral(" order by ") + orderBy);
    return out;
}

BoundSql ListQuery::keysSql() const
{
    BoundSql out{QStringLiteral("select ") + key + QStringLiteral(" from ") + from, {}};
    out = out + whereClause(statementCondition(*this));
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
    const BoundSql &condition = rowTest.isEmpty() ? statementCondition(*this) : rowTest;
    return BoundSql{QStringLiteral("select ") + columns + QStringLiteral(" from ") + from, {}}
           + whereClause(andJoin({condition, keys}));
}

bool ListQuery::orderedByKey() const
{
    return descendingByKey(*this).has_value();
}

bool ListQuery::descending() const
{
    return descendingByKey(*this).value_or(false);
}

bool ListQuery::comesAfter(qint64 key, qint64 after) const
{
    return descending() ? key < after : key > after;
}

BoundSql ListQuery::rowsAfter(std::optional<qint64> key, int count) const
{
    return after(*this, columns, key, count);
}

BoundSql ListQuery::keysAfter(std::optional<qint64> key, std::optional<int> count) const
{
    return after(*this, this->key, key, count);
}

BoundSql ListQuery::keysInAnyOrder() const
{
    return BoundSql{QStringLiteral("select ") + key + QStringLiteral(" from ") + from, {}} + whereClause(statementCondition(*this));
}

BoundSql ListQuery::keysInRange(qint64 after, qint64 low, qint64 high) const
{
    const BoundSql range{QStringLiteral("%1 > ? and %1 <= ?").arg(rangeKey), {low, high}};
    return BoundSql{QStringLiteral("select ") + key + QStringLiteral(" from ") + from, {}}
           + whereClause(andJoin({whereAfter(*this, after), range}));
}

BoundSql ListQuery::rangeEnd(qint64 after, bool highest) const
{
    return BoundSql{QStringLiteral("select ") + rangeKey + QStringLiteral(" from ") + from, {}}
           + whereClause(whereAfter(*this, after))
           + (QStringLiteral(" order by ") + rangeKey + (highest ? QStringLiteral(" desc") : QStringLiteral(" asc"))
              + QStringLiteral(" limit 1"));
}

BoundSql ListQuery::lastRowsAfter(qint64 key, int count) const
{
    return after(*this, columns, key, count, true);
}

BoundSql ListQuery::rowsFrom(qint64 from, int count) const
{
    return sql() + QStringLiteral(" limit %1 offset %2").arg(qMax(count, 0)).arg(qMax<qint64>(from, 0));
}

BoundSql ListQuery::lastRows(int count) const
{
    return BoundSql{QStringLiteral("select ") + columns + QStringLiteral(" from ") + from, {}} + whereClause(statementCondition(*this))
           + QStringLiteral(" order by %1 asc nulls first, %2 asc nulls first limit %3").arg(sortValue, key).arg(qMax(count, 0));
}
