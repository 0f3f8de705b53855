/*
 * Finds stored names that read the same as a given one under TextFold::nameKey. textsSql builds
 * the query whose rows readingAs and freeAmong then scan. keysOf reads a column's keys directly.
 */
#include "heldnames.h"

#include "dialect.h"
#include "textfold.h"

namespace HeldNames {

BoundSql textsSql(Db::Connection db, const QString &table, const QString &column, const QString &keyColumn,
                  qint64 exceptKey)
{
    // Each text as stored: the engines' own comparison would take "vip" and
    // "VIP" for one.
    const QString exact = Dialect::of(db).exact(Dialect::name(column));
    // Without a key column, each distinct stored text; with one, every row except the one keyed
    // exceptKey, so a row being renamed does not clash with itself.
    if (keyColumn.isEmpty())
        return {QStringLiteral("select distinct %1 from %2").arg(exact, Dialect::name(table)), {}};
    return {QStringLiteral("select %1 from %2 where %3 <> ?").arg(exact, Dialect::name(table), Dialect::name(keyColumn)),
            {exceptKey}};
}

QStringList readingAs(const QList<QVariantList> &rows, const QString &name)
{
    const QString key = TextFold::nameKey(name);
    QStringList out;
    for (const QVariantList &row : rows) {
        const QString held = row.value(0).toString();
        // Each matching stored text is kept once, in the order the rows give it.
        if (TextFold::nameKey(held) == key && !out.contains(held))
            out << held;
    }
    return out;
}

Result freeAmong(const QList<QVariantList> &rows, const QString &name, const QString &refusal)
{
    // Done only when no stored text reads as `name`; otherwise fails with `refusal` as given.
    return readingAs(rows, name).isEmpty() ? Result::done() : Result::failed(refusal);
}

std::optional<QSet<QString>> keysOf(Db::Connection db, const QString &table, const QString &column)
{
    Db::Query q(db);
    const QString name = Dialect::name(column);
    // A failed query yields no set at all, unlike a table with no names, which yields an empty
    // one; null cells are left out.
    if (!q.exec({QStringLiteral("select %1 from %2 where %1 is not null").arg(name, Dialect::name(table)), {}}))
        return std::nullopt;
    QSet<QString> keys;
    while (q.next())
        keys.insert(TextFold::nameKey(q.value(0).toString()));
    return keys;
}

} // namespace HeldNames
