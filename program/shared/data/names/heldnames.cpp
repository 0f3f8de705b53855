/*
 * Builds the statements and reads that compare names by their TextFold::nameKey key inside the
 * database. Dialect supplies each engine's expression for a column's name key and for its exact
 * text. readsAs() is the shared condition that readingAsSql() embeds. carrySql() and currentSql()
 * read the row's stored name by key inside the same statement. offered() reads the pick list, and
 * freeAmong() and goneRefusal() turn read results into refusal text.
 */
#include "shared/data/names/heldnames.h"

#include "shared/data/sessions/dbtrouble.h"
#include "shared/data/sessions/dialect.h"
#include "shared/data/names/textfold.h"

namespace HeldNames {

BoundSql readsAs(Db::Connection db, const QString &column, const QString &name)
{
    const QString key = TextFold::nameKey(name);
    // "1 = 0" is false for every row, so a name with an empty key matches nothing.
    if (key.isEmpty())
        return {QStringLiteral("1 = 0"), {}};
    return {QStringLiteral("%1 = ?").arg(Dialect::of(db).nameKey(column)), {key}};
}

BoundSql readingAsSql(Db::Connection db, const List &list, const QString &name, qint64 exceptKey)
{
    const QString column = Dialect::name(list.column);
    // The except-key test always comes after the readsAs() condition, so its values bind as the
    // name key first and then exceptKey.
    return BoundSql{QStringLiteral("select %1 from %2 where ").arg(Dialect::of(db).exact(column), Dialect::name(list.table)), {}}
           + readsAs(db, column, name) + BoundSql{QStringLiteral(" and %1 <> ?").arg(Dialect::name(list.key)), {exceptKey}};
}

Result freeAmong(const QList<QVariantList> &rows, const QString &refusal)
{
    // A single returned row is enough to refuse.
    return rows.isEmpty() ? Result::done() : Result::failed(refusal);
}

BoundSql carrySql(Db::Connection db, const List &list, qint64 id, const Holder &holder, const QString &name)
{
    const Dialect &sql = Dialect::of(db);
    const QString listColumn = Dialect::name(list.column);
    const QString table = Dialect::name(list.table);
    const QString key = Dialect::name(list.key);
    const QString column = Dialect::name(holder.column);
    // The row's name and its key, read by the statement itself.
    const QString oldKey = QStringLiteral("(select %1 from %2 where %3 = ?)").arg(sql.nameKey(listColumn), table, key);
    const QString oldName = QStringLiteral("(select %1 from %2 where %3 = ?)").arg(sql.exact(listColumn), table, key);
    return {QStringLiteral("update %1 set %2 = ? where %3 = %4 and %4 <> '' and (%5 = %6 or not exists "
                           "(select 1 from %7 where %8 <> ? and %9 = %4))")
                .arg(Dialect::name(holder.table), column, sql.nameKey(column), oldKey, sql.exact(column), oldName, table, key,
                     sql.nameKey(listColumn)),
            {name, id, id, id, id, id}};
}

QList<Picked> offered(Db::Connection db, const List &list, QString *error)
{
    Db::Query q(db);
    if (!db.isValid()
        || !q.exec({QStringLiteral("select %1, %2 from %3 order by %1")
                        .arg(Dialect::name(list.key), Dialect::name(list.column), Dialect::name(list.table)),
                    {}})) {
        // On failure the list is empty either way, so only `error` tells a failed read from an
        // empty table.
        if (error)
            *error = Db::readFailure(db, DbTrouble::said(q.lastError()));
        return {};
    }
    QList<Picked> rows;
    while (q.next())
        rows.append({q.value(1).toString(), q.value(0).toLongLong()});
    return rows;
}

BoundSql currentSql(Db::Connection db, const List &list, const Picked &picked)
{
    // When no row has the key, coalesce falls back to the text that was picked.
    return {QStringLiteral("coalesce((select %1 from %2 where %3 = ?), ?)")
                .arg(Dialect::of(db).exact(Dialect::name(list.column)), Dialect::name(list.table), Dialect::name(list.key)),
            {picked.key, picked.text}};
}

QString goneRefusal(const QString &what, const QString &name)
{
    return QStringLiteral("%1“%2”已在其他工作站删除，没有保存；请重新选择").arg(what, name);
}

} // namespace HeldNames
