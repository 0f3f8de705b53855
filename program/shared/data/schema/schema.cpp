#include "shared/data/schema/schema.h"

#include "shared/data/saves/commitkeys.h"
#include "shared/data/sessions/connection.h"
#include "shared/data/sessions/dbtrouble.h"
#include "shared/data/sessions/dialect.h"
#include "shared/data/saves/result.h"
#include "shared/data/sessions/serverwait.h"

#include <QSqlRecord>
#include <QThread>

const ColumnDef *TableDef::column(const QString &name) const
{
    for (const ColumnDef &c : columns) {
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    }
    return nullptr;
}

ColumnDef col(const char *name, ColumnKind kind, const QVariant &defaultValue)
{
    return {QString::fromUtf8(name), kind, defaultValue};
}

IndexDef index(const char *name, std::initializer_list<const char *> columns)
{
    QStringList list;
    for (const char *c : columns)
        list << QString::fromUtf8(c);
    return {QString::fromUtf8(name), list};
}

IndexDef foldedIndex(const char *name, std::initializer_list<const char *> columns)
{
    IndexDef made = index(name, columns);
    made.folded = true;
    return made;
}

IndexDef descendingIndex(const char *name, std::initializer_list<const char *> columns)
{
    IndexDef made = index(name, columns);
    made.descending = true;
    return made;
}

IndexDef uniqueNameIndex(const char *name, const char *column)
{
    IndexDef def = index(name, {column});
    def.uniqueName = true;
    return def;
}

IndexDef substringIndex(const char *name, const char *column, const char *key)
{
    IndexDef def = index(name, {column, key});
    def.substrings = true;
    return def;
}

IndexDef nameKeyIndex(const char *name, std::initializer_list<const char *> columns)
{
    IndexDef made = index(name, columns);
    made.nameKeyed = true;
    return made;
}

namespace Schema {

static QList<TableDef> &installed()
{
    static QList<TableDef> tables;
    return tables;
}

void installMainTables(const QList<TableDef> &tables)
{
    installed() = tables;
}

const QList<TableDef> &mainTables()
{
    Q_ASSERT_X(!installed().isEmpty(), "Schema::mainTables", "the main tables are not installed");
    return installed();
}

const TableDef *mainTable(const QString &name)
{
    for (const TableDef &t : mainTables()) {
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    }
    return nullptr;
}

bool leadsAnIndex(const QString &table, const QString &column)
{
    const TableDef *def = mainTable(table);
    if (!def)
        return false;
    for (const IndexDef &index : def->indexes) {
        // A folded index serves no comparison of the column itself.
        if (!index.folded && !index.substrings && !index.nameKeyed && !index.columns.isEmpty()
            && index.columns.first().compare(column, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

const IndexDef *substringIndexOf(const QString &table, const QString &column)
{
    const TableDef *def = mainTable(table);
    if (!def)
        return nullptr;
    for (const IndexDef &index : def->indexes) {
        if (index.substrings && index.columns.first().compare(column, Qt::CaseInsensitive) == 0)
            return &index;
    }
    return nullptr;
}

static QString defaultLiteral(const QVariant &v)
{
    if (v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double: return QStringLiteral(" DEFAULT ") + v.toString();
    default: break;
    }
    QString text = v.toString();
    text.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QStringLiteral(" DEFAULT '") + text + QLatin1Char('\'');
}

static QString columnSql(const Dialect &sql, const ColumnDef &c)
{
    return sql.declared(c.name) + QLatin1Char(' ') + sql.columnType(c.kind) + defaultLiteral(c.defaultValue);
}

QString createTableSql(const Db::Connection &db, const TableDef &table)
{
    const Dialect &sql = Dialect::of(db);
    QStringList cols;
    for (const ColumnDef &c : table.columns)
        cols << columnSql(sql, c);
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(sql.declared(table.name), cols.join(QStringLiteral(", ")));
}

// A name's key as the program reads names (TextFold::nameKey).
static QString nameKeySql(const Db::Connection &db, const IndexDef &index)
{
    const Dialect &sql = Dialect::of(db);
    return sql.nameKey(sql.declared(index.columns.first()));
}

std::optional<QList<QStringList>> sameNames(const Db::Connection &db, const QString &table, const IndexDef &index)
{
    const Dialect &sql = Dialect::of(db);
    const QString column = sql.declared(index.columns.first());
    Db::Query q(db);
    if (!q.exec({QStringLiteral("select %1, %2 from %3 where %4 is not null order by %1, %2")
                     .arg(nameKeySql(db, index), sql.exact(column), sql.declared(table), column),
                 {}}))
        return std::nullopt;
    QList<QStringList> groups;
    QString lastKey;
    QStringList group;
    auto close = [&] {
        if (group.size() > 1)
            groups << group;
        group.clear();
    };
    while (q.next()) {
        const QString key = q.value(0).toString();
        if (key != lastKey || group.isEmpty())
            close();
        lastKey = key;
        group << q.value(1).toString();
    }
    close();
    return groups;
}

static bool run(const Db::Connection &db, const QString &sql, QString *error)
{
    const Db::Outcome out = Db::execute(db, {sql, {}});
    if (out.ok())
        return true;
    if (error)
        *error = DbTrouble::said(out.error);
    return false;
}

bool awaitBuilders(const Db::Connection &db, QString *error, const Progress &progress)
{
    // Workstations that start together build the tables once: the second
    // waits here and then finds them made.
    const Dialect &sql = Dialect::of(db);
    const QString turn = sql.buildersTurn();
    if (turn.isEmpty())
        return true;
    if (!progress)
        return run(db, turn, error);
    // A build over a large shop takes minutes, longer than any wait for a
    // lock: the turn is asked for again until the other is done.
    for (bool told = false;;) {
        const auto taken = Db::scalar(db, {sql.buildersTurnIfFree(), {}});
        if (!taken) {
            if (error)
                *error = DbTrouble::said(db.lastError());
            return false;
        }
        if (taken->toBool())
            return true;
        if (!told)
            progress({0, 0, true});
        told = true;
        QThread::msleep(250);
    }
}

// What the fold rule's keys call (Dialect::foldKey()), on a database that
// lacks it: its indexes are made of it, and searches compare by it.
static bool makeFoldKey(const Db::Connection &db, QString *error)
{
    const Dialect &sql = Dialect::of(db);
    const BoundSql made = sql.foldKeyMadeSql();
    if (made.isEmpty())
        return true;
    Db::Query q(db);
    if (!q.exec(made) || !q.next()) {
        if (error)
            *error = DbTrouble::said(q.lastError());
        return false;
    }
    if (q.value(0).toInt() == 1)
        return true;
    q.finish();
    for (const QString &statement : sql.foldKeySql()) {
        if (!run(db, statement, error))
            return false;
    }
    return true;
}

static bool hasFoldIndex(const TableDef &table)
{
    for (const IndexDef &index : table.indexes) {
        if (index.folded || index.uniqueName || index.substrings || index.nameKeyed)
            return true;
    }
    return false;
}

// Whether the database can make an index of substrings (a server without the
// extension it takes, and without the right to make it, cannot); nothing
// when that cannot be read.
static std::optional<bool> substringsPossible(const Db::Connection &db, QString *error)
{
    const auto possible = Db::scalar(db, {Dialect::of(db).substringIndexPossibleSql(), {}});
    if (!possible && error)
        *error = DbTrouble::said(db.lastError());
    return possible ? std::optional<bool>(possible->toInt() == 1) : std::nullopt;
}

// The names a statement gives, a row each; nothing when it fails.
static std::optional<QStringList> catalogNames(const Db::Connection &db, const QString &statement, QString *error)
{
    Db::Query q(db);
    if (!q.exec(statement)) {
        if (error)
            *error = DbTrouble::said(q.lastError());
        return std::nullopt;
    }
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    return names;
}

// The indexes an earlier version of the fold rule made; nothing when they
// cannot be read.
static std::optional<QStringList> outdatedFoldIndexes(const Db::Connection &db, QString *error)
{
    return catalogNames(db, Dialect::of(db).outdatedFoldIndexesSql(), error);
}

static bool listedIn(const QStringList &list, const QString &name)
{
    return list.contains(name, Qt::CaseInsensitive);
}

struct PlannedIndex
{
    const TableDef *table;
    const IndexDef *index;
};

// The indexes of `tables` that are not among `made`, in their order; a
// unique name index only where no two names of its column read as one.
// Where those names cannot be read: nothing, or with `guess` the index
// counted (before the fold rule's function is made).
static std::optional<QList<PlannedIndex>> indexesToMake(const Db::Connection &db, const QList<TableDef> &tables,
                                                        const QStringList &made, QString *error, bool guess = false)
{
    QList<PlannedIndex> plan;
    std::optional<bool> substrings; // asked once, when one is due
    for (const TableDef &table : tables) {
        for (const IndexDef &index : table.indexes) {
            if (listedIn(made, index.name))
                continue;
            if (index.substrings) {
                if (!substrings)
                    substrings = substringsPossible(db, error);
                if (!substrings) {
                    if (!guess)
                        return std::nullopt;
                    substrings = false;
                }
                if (!*substrings)
                    continue;
            }
            if (index.uniqueName) {
                // Two names that read as one stay until an operator renames
                // one (the login names them); the index follows then.
                const auto clashes = sameNames(db, table.name, index);
                if (!clashes && !guess) {
                    if (error)
                        *error = Reason::readFailed();
                    return std::nullopt;
                }
                if (clashes && !clashes->isEmpty())
                    continue;
            }
            plan.append({&table, &index});
        }
    }
    return plan;
}

static QStringList createIndexSql(const Db::Connection &db, const TableDef &table, const IndexDef &index)
{
    const Dialect &sql = Dialect::of(db);
    if (index.substrings)
        return sql.substringIndexSql(index.name, table.name, index.columns.at(0), index.columns.at(1));
    if (index.uniqueName)
        return {QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS %1 ON %2 ((%3))")
                    .arg(sql.declared(index.name), sql.declared(table.name), nameKeySql(db, index))};
    QStringList cols;
    for (const QString &c : index.columns) {
        QString part = sql.declared(c);
        if (cols.isEmpty() && index.folded)
            part = sql.foldKey(part);
        else if (cols.isEmpty() && index.nameKeyed)
            part = sql.nameKey(part);
        cols << (index.folded || index.descending ? sql.indexedDescending(part) : part);
    }
    return {QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)")
                .arg(sql.declared(index.name), sql.declared(table.name), cols.join(QStringLiteral(", ")))};
}

// The statements that remove the index of `tables` named `name`, or any
// other index of that name.
static QStringList dropIndexSql(const Db::Connection &db, const QList<TableDef> &tables, const QString &name)
{
    const Dialect &sql = Dialect::of(db);
    for (const TableDef &table : tables) {
        for (const IndexDef &index : table.indexes) {
            if (index.substrings && index.name.compare(name, Qt::CaseInsensitive) == 0)
                return sql.dropSubstringIndexSql(index.name, table.name);
        }
    }
    return {QStringLiteral("DROP INDEX %1").arg(sql.declared(name))};
}

std::optional<int> indexBuildsDue(const Db::Connection &db, const QList<TableDef> &tables)
{
    const QStringList existing = db.tables();
    QList<TableDef> held;
    for (const TableDef &table : tables) {
        if (listedIn(existing, table.name))
            held << table;
    }
    if (held.isEmpty())
        return 0;
    auto made = catalogNames(db, Dialect::of(db).indexesSql(), nullptr);
    const auto outdated = made ? outdatedFoldIndexes(db, nullptr) : std::nullopt;
    if (!outdated)
        return std::nullopt;
    for (const QString &index : *outdated)
        made->removeAll(index);
    const auto plan = indexesToMake(db, held, *made, nullptr, true);
    return plan ? std::optional<int>(int(plan->size())) : std::nullopt;
}

bool build(const Db::Connection &db, const QList<TableDef> &tables, Rows rows, QString *error, const Progress &progress)
{
    const Dialect &sql = Dialect::of(db);
    bool ok = awaitBuilders(db, error, progress);
    const QStringList existing = db.tables();
    // The indexes made, where asking for one again would lock its table
    // against the other workstations' writes.
    const auto made = ok ? catalogNames(db, sql.indexesSql(), error) : std::nullopt;
    ok = made.has_value();
    QStringList indexesMade = made.value_or(QStringList());
    // Keys made under an earlier fold rule are made anew below.
    bool foldIndexesMade = false;
    if (ok) {
        const auto outdated = outdatedFoldIndexes(db, error);
        ok = outdated.has_value();
        for (const QString &index : outdated.value_or(QStringList())) {
            for (const QString &drop : dropIndexSql(db, tables, index))
                ok = ok && run(db, drop, error);
            indexesMade.removeAll(index);
            foldIndexesMade = true;
        }
    }
    ok = ok && makeFoldKey(db, error);
    bool typesMade = false;
    for (const TableDef &table : tables) {
        if (!ok)
            break;
        if (!listedIn(existing, table.name)) {
            foldIndexesMade = foldIndexesMade || hasFoldIndex(table);
            if (!typesMade) {
                for (const QString &made : sql.typesSql())
                    ok = ok && run(db, made, error);
                typesMade = true;
            }
            ok = ok && run(db, createTableSql(db, table), error);
            if (ok && rows == Rows::Shipped && table.shipRows && !table.shipRows(db)) {
                if (error)
                    *error = QStringLiteral("无法写入 %1 的初始数据").arg(table.name);
                ok = false;
            }
        } else {
            const QSqlRecord present = db.record(sql.catalogued(table.name));
            for (const ColumnDef &c : table.columns) {
                if (ok && present.indexOf(c.name) < 0 && c.kind != ColumnKind::AutoKey)
                    ok = run(db, QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(sql.declared(table.name), columnSql(sql, c)),
                             error);
            }
        }
    }
    // Counted before the first is made, so that a long build can say how far it is.
    const auto plan = ok ? indexesToMake(db, tables, indexesMade, error) : std::nullopt;
    ok = plan.has_value();
    const int total = int(plan.value_or(QList<PlannedIndex>()).size());
    if (ok && progress && total > 0)
        progress({0, total, false});
    for (int i = 0; ok && i < total; ++i) {
        const PlannedIndex &next = plan->at(i);
        // A server works on an index over a large shop for minutes without a word.
        const Db::ServerWait::LongStatements building;
        for (const QString &made : createIndexSql(db, *next.table, *next.index))
            ok = ok && run(db, made, error);
        foldIndexesMade = foldIndexesMade || next.index->substrings;
        if (ok && progress)
            progress({i + 1, total, false});
    }
    if (ok && foldIndexesMade) {
        for (const QString &noted : sql.foldVersionSql())
            ok = ok && run(db, noted, error);
    }
    // On a server, the keys by which a save whose answer was lost is found
    // out belong to the shop's tables, an older database's included.
    if (ok && db.engine() == Dialect::Engine::Postgres)
        ok = run(db, CommitKeys::madeWhereMissing().sql, error);
    return ok;
}

bool ensure(const Db::Connection &db, const QList<TableDef> &tables, QString *error, const Progress &progress)
{
    Db::Transaction transaction(db);
    if (!transaction.isActive()) {
        if (error)
            *error = transaction.failure().error;
        return false;
    }
    if (!build(db, tables, Rows::Shipped, error, progress))
        return false;
    if (const Result committed = transaction.commit(); !committed) {
        if (error)
            *error = committed.error;
        return false;
    }
    return true;
}

bool hasAny(const Db::Connection &db, const QList<TableDef> &tables)
{
    const QStringList existing = db.tables();
    for (const TableDef &table : tables) {
        for (const QString &t : existing) {
            if (t.compare(table.name, Qt::CaseInsensitive) == 0)
                return true;
        }
    }
    return false;
}

} // namespace Schema
