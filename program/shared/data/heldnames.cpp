#include "heldnames.h"

#include "dialect.h"
#include "textfold.h"

namespace HeldNames {

std::optional<QStringList> readingAs(Db::Connection db, const QString &table, const QString &column, const QString &name,
                                     const QString &keyColumn, qint64 exceptKey)
{
    Db::Query q(db);
    const bool ownRows = !keyColumn.isEmpty();
    // Each text as stored: the engines' own comparison would take "vip" and
    // "VIP" for one.
    const QString exact = Dialect::of(db).exact(Dialect::name(column));
    const QString sql = ownRows ? QStringLiteral("select %1 from %2 where %3 <> ?").arg(exact, Dialect::name(table), Dialect::name(keyColumn))
                                : QStringLiteral("select distinct %1 from %2").arg(exact, Dialect::name(table));
    if (!q.exec({sql, ownRows ? QVariantList{exceptKey} : QVariantList{}}))
        return std::nullopt;
    const QString key = TextFold::nameKey(name);
    QStringList out;
    while (q.next()) {
        const QString held = q.value(0).toString();
        if (TextFold::nameKey(held) == key && !out.contains(held))
            out << held;
    }
    return out;
}

std::optional<QSet<QString>> keysOf(Db::Connection db, const QString &table, const QString &column)
{
    Db::Query q(db);
    const QString name = Dialect::name(column);
    if (!q.exec({QStringLiteral("select %1 from %2 where %1 is not null").arg(name, Dialect::name(table)), {}}))
        return std::nullopt;
    QSet<QString> keys;
    while (q.next())
        keys.insert(TextFold::nameKey(q.value(0).toString()));
    return keys;
}

} // namespace HeldNames
