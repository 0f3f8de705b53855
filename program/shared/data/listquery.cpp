/*
 * Builds the SELECT statements of a list from a ListQuery's columns, from, where, orderBy and key:
 * the whole result, its keys alone, the rows for a set of keys, and pages that continue after a
 * key. narrowed() adds a condition to a copy and leaves this query unchanged. Paging by key
 * depends on descendingByKey(), which recognises an order by the key alone and gives its
 * direction. after() turns that direction into a key comparison, an order and a limit.
 */
#include "listquery.h"

namespace {

// "desc", "asc" or nothing after the key; nothing when the order is another.
std::optional<bool> descendingByKey(const ListQuery &q)
{
    // With key "id": " Id  DESC " gives ["Id","DESC"] and so true, while "id" and "id asc" give
    // false. "id, name" splits to ["id,","name"], whose first word is not the key, so it gives
    // nothing. An empty orderBy splits to [""] and also gives nothing.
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

BoundSql after(const ListQuery &q, const QString &select, std::optional<qint64> key, std::optional<int> count,
               bool fromTheEnd = false)
{
    // An order that is not by the key pages as if ascending.
    const bool descending = descendingByKey(q).value_or(false);
    BoundSql where = q.where;
    // Example: a descending list with key 500 adds "id < ?" bound to 500, so the page continues
    // below 500.
    if (key)
        where = andJoin({where, {q.key + (descending ? QStringLiteral(" < ?") : QStringLiteral(" > ?")), {*key}}});
    // fromTheEnd reverses the key order so that the limit keeps the rows farthest from `key`. The
    // rows then come back in reverse order.
    const QString order = fromTheEnd ? q.key + (descending ? QStringLiteral(" asc") : QStringLiteral(" desc")) : q.orderBy;
    // The count is the program's own page size, written out so that the
    // planner knows how few rows are wanted.
    const QString limit = count ? QStringLiteral(" limit ") + QString::number(qMax(*count, 0)) : QString();
    // A negative count gives "limit 0" through qMax.
    return BoundSql{QStringLiteral("select ") + select + QStringLiteral(" from ") + q.from, {}} + whereClause(where)
           + (QStringLiteral(" order by ") + order + limit);
}

} // namespace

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
    // The marks are one "?" per key, e.g. count 3 gives "?,?,?". A count of 0 or less still gives
    // one "?". The key values are not bound here.
    QString marks = QStringLiteral("?");
    marks.reserve(2 * count);
    for (int i = 1; i < count; ++i)
        marks += QStringLiteral(",?");
    // The condition stays: it also joins the member to the record.
    const BoundSql keys{key + QStringLiteral(" in (") + marks + QLatin1Char(')'), {}};
    return BoundSql{QStringLiteral("select ") + columns + QStringLiteral(" from ") + from, {}}
           + whereClause(andJoin({where, keys}));
}

bool ListQuery::orderedByKey() const
{
    return descendingByKey(*this).has_value();
}

bool ListQuery::comesAfter(qint64 key, qint64 after) const
{
    // An order that is not by the key compares as ascending, matching after().
    return descendingByKey(*this).value_or(false) ? key < after : key > after;
}

BoundSql ListQuery::rowsAfter(std::optional<qint64> key, int count) const
{
    return after(*this, columns, key, count);
}

BoundSql ListQuery::keysAfter(std::optional<qint64> key, std::optional<int> count) const
{
    return after(*this, this->key, key, count);
}

BoundSql ListQuery::lastRowsAfter(qint64 key, int count) const
{
    return after(*this, columns, key, count, true);
}
