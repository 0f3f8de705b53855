/*
 * Decides which row of a list a name names, both as SQL for the database and in memory through
 * Chooser. The rule: match the name key, prefer the row spelled exactly so, and where none is,
 * accept every row with that key. keySql() and nameOrHeldSql() use a row only when exactly one
 * qualifies. candidates() is the shared condition. It uses alias "m" for the list's other rows,
 * and heldCandidates() adds alias "n" for the rows being tested. The four List accessors each
 * build their value once in a function static.
 */
#include "shared/data/names/namedentry.h"

#include "shared/data/names/shownname.h"
#include "shared/data/names/textfold.h"
#include "shared/data/sessions/database.h"
#include "shared/data/sessions/dialect.h"

namespace NamedEntry {
namespace {

// The list's column of row alias `alias`, and its table so aliased.
QString columnOf(const List &list, const QString &alias)
{
    return alias + QLatin1Char('.') + Dialect::name(list.column);
}

QString tableOf(const List &list, const QString &alias)
{
    return Dialect::name(list.table) + QLatin1Char(' ') + alias;
}

// The condition that the list's `column` (a row's column of the list) is a
// row a name names, its key and its spelling given as SQL (expressions, or
// a placeholder each): the rows spelled so; where none is, those it reads
// as. The rows spelled so are found through the index of the names' keys.
QString candidates(const Dialect &sql, const List &list, const QString &column, const QString &key, const QString &spelling)
{
    // Example: rows "VIP" and "Vip" both have key "vip". Spelling "Vip" passes "Vip" only.
    // Spelling "vip" matches neither exactly, so the not-exists holds and both pass as twins.
    const QString other = columnOf(list, QStringLiteral("m"));
    return QStringLiteral("%1 = %2 and (%3 = %4 or not exists (select 1 from %5 where %6 = %2 and %7 = %4))")
        .arg(sql.nameKey(column), key, sql.exact(column), spelling, tableOf(list, QStringLiteral("m")),
             sql.nameKey(other), sql.exact(other));
}

// The same for the stored name `held` of a row of another statement, the
// list's rows aliased `n`.
QString heldCandidates(const Dialect &sql, const List &list, const QString &held)
{
    // The held text serves as both key and spelling, taken as stored and not through ShownName.
    return candidates(sql, list, columnOf(list, QStringLiteral("n")), sql.nameKey(held), sql.exact(held));
}

} // namespace

const List &operators()
{
    static const List list{QStringLiteral("sys_user"), QStringLiteral("user_name"), QStringLiteral("User_id")};
    return list;
}

const List &memberTypes()
{
    static const List list{QStringLiteral("client_type"), QStringLiteral("client_type"), QStringLiteral("id")};
    return list;
}

const List &products()
{
    static const List list{QStringLiteral("product"), QStringLiteral("product"), QStringLiteral("id")};
    return list;
}

const List &suppliers()
{
    static const List list{QStringLiteral("GYS"), QStringLiteral("GYS_MC"), QStringLiteral("GYS_ID")};
    return list;
}

BoundSql rowsNamedBy(const Dialect &sql, const List &list, const QString &name)
{
    const QString key = TextFold::nameKey(name);
    if (key.isEmpty())
        return {QStringLiteral("1 = 0"), {}};
    // The spelling compared is the name as ShownName reads it, so invisible characters and outer
    // blanks do not block an exact match.
    const QString spelling = ShownName::of(name);
    // candidates() writes the key and the spelling twice each, hence four values.
    return {candidates(sql, list, Dialect::name(list.column), QStringLiteral("?"), QStringLiteral("?")),
            {key, spelling, key, spelling}};
}

BoundSql naming(const Dialect &sql, const List &list, const QString &column, const QString &entry)
{
    // Example: the list holds only "Vip" and a record holds "vip". The reading count is 1 and the
    // spelled count for "Vip" is 1, so the record matches. If "VIP" is added, the reading count
    // becomes 2 and only records spelled "Vip" match. The values bind as key, entry, key, key,
    // entry.
    const QString key = TextFold::nameKey(entry);
    if (key.isEmpty())
        return {QStringLiteral("1 = 0"), {}};
    // Its own spelling; another that reads as it where the entry is the one
    // entry so spelled and no other reads as it. The counts are read once
    // for the statement.
    const QString reading = QStringLiteral("(select count(*) from %1 where %2 = ?)")
                                .arg(tableOf(list, QStringLiteral("m")), sql.nameKey(columnOf(list, QStringLiteral("m"))));
    const QString spelled = QStringLiteral("(select count(*) from %1 where %2 = ? and %3 = ?)")
                                .arg(tableOf(list, QStringLiteral("m")), sql.nameKey(columnOf(list, QStringLiteral("m"))),
                                     sql.exact(columnOf(list, QStringLiteral("m"))));
    return {QStringLiteral("%1 = ? and (%2 = ? or (%3 = 1 and %4 = 1))")
                .arg(sql.nameKey(column), sql.exact(column), reading, spelled),
            {key, entry, key, key, entry}};
}

BoundSql pickedRowIs(Db::Connection db, const List &list, const HeldNames::Picked &picked)
{
    // A nonzero key finds the row even after a rename, and finds nothing once the row is deleted.
    if (picked.isPicked())
        return {QStringLiteral("%1 = ?").arg(Dialect::name(list.key)), {picked.key}};
    return rowsNamedBy(Dialect::of(db), list, picked.text);
}

BoundSql pickedRowSql(Db::Connection db, const List &list, const HeldNames::Picked &picked)
{
    return BoundSql{QStringLiteral("select %1 from %2 where ")
                        .arg(Dialect::of(db).exact(Dialect::name(list.column)), Dialect::name(list.table)),
                    {}}
           + pickedRowIs(db, list, picked);
}

QString keySql(const Dialect &sql, const List &list, const QString &held)
{
    // A CASE with no ELSE yields null for zero rows or for twins. With exactly one row, min() is
    // that row's key.
    return QStringLiteral("(select case when count(*) = 1 then min(n.%1) end from %2 where %3)")
        .arg(Dialect::name(list.key), tableOf(list, QStringLiteral("n")), heldCandidates(sql, list, held));
}

QString nameOrHeldSql(const Dialect &sql, const List &list, const QString &held)
{
    // Falls back to the held text when no single entry qualifies.
    return QStringLiteral("coalesce((select case when count(*) = 1 then min(%1) end from %2 where %3), %4)")
        .arg(sql.exact(columnOf(list, QStringLiteral("n"))), tableOf(list, QStringLiteral("n")),
             heldCandidates(sql, list, held), sql.exact(held));
}

QString readingsSql(const Dialect &sql, const List &list, const QString &held)
{
    return QStringLiteral("(select count(*) from %1 where %2)")
        .arg(tableOf(list, QStringLiteral("n")), heldCandidates(sql, list, held));
}

Chooser::Chooser(const QStringList &names)
{
    for (const QString &name : names)
        add(name);
}

std::optional<Chooser> Chooser::read(Db::Connection db, const List &list)
{
    Db::Query q(db);
    const QString column = Dialect::name(list.column);
    // Null names are skipped. Each key's names keep the order of the list's key column.
    if (!q.exec({QStringLiteral("select %1 from %2 where %3 is not null order by %4")
                     .arg(Dialect::of(db).exact(column), Dialect::name(list.table), column, Dialect::name(list.key)),
                 {}}))
        return std::nullopt;
    Chooser names;
    while (q.next())
        names.add(q.value(0).toString());
    return names;
}

void Chooser::add(const QString &name)
{
    // A name whose key is empty is stored under "", but readings() never looks that key up.
    m_byKey[TextFold::nameKey(name)].append(name);
}

QStringList Chooser::readings(const QString &name) const
{
    const QString key = TextFold::nameKey(name);
    if (key.isEmpty())
        return {};
    const QStringList reading = m_byKey.value(key);
    const QString spelling = ShownName::of(name);
    QStringList spelled;
    for (const QString &held : reading) {
        if (held == spelling)
            spelled << held;
    }
    // The exact spelling wins. Two stored names with that same spelling still give two readings,
    // so named() returns empty for them.
    return spelled.isEmpty() ? reading : spelled;
}

QString Chooser::named(const QString &name) const
{
    const QStringList found = readings(name);
    // Zero or several readings both give an empty result.
    return found.size() == 1 ? found.first() : QString();
}

QString twinsMessage(const QString &kind, const QString &name, qint64 count, const QString &editor)
{
    // Each chained arg() fills the lowest remaining marker, so count takes %1 and kind, name and
    // editor take %2 to %4.
    return QStringLiteral("有 %1 个%2的名称都读作“%3”（只差大小写、全角半角、空格或看不见的字符），不知道是哪一个；"
                          "请先在%4中给其中一个改名")
        .arg(count)
        .arg(kind, name, editor);
}

} // namespace NamedEntry
