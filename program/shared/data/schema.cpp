/*
 * Builds table definitions and applies them to SQLite or PostgreSQL. col and index make column and
 * index definitions, and TableDef::column and mainTable look them up ignoring letter case.
 * createTableSql turns a definition into a CREATE TABLE statement whose types follow the driver. A
 * process-wide list holds the main tables, and installMainTables must run before mainTables or
 * mainTable are used. ensure brings a database up to a list of definitions in one transaction and
 * rolls everything back on the first failure.
 */
#include "schema.h"


#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

// Returns a pointer into columns, valid while this TableDef lives unchanged; null when no name
// matches.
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

namespace Schema {

// A function-local static, so the list exists from first use and every caller in the process
// shares it.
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
    // The check runs only in debug builds; a release build returns the empty list.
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

static bool isPostgres(const QSqlDatabase &db)
{
    return db.driverName() == QLatin1String("QPSQL");
}

static QString columnType(const QSqlDatabase &db, ColumnKind kind)
{
    const bool pg = isPostgres(db);
    switch (kind) {
    case ColumnKind::AutoKey: return pg ? QStringLiteral("SERIAL PRIMARY KEY") : QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    case ColumnKind::Integer: return QStringLiteral("INTEGER");
    case ColumnKind::Real: return pg ? QStringLiteral("DOUBLE PRECISION") : QStringLiteral("REAL");
    // Money is exact on PostgreSQL, four decimals in 19 digits, but a floating REAL on SQLite.
    case ColumnKind::Money: return pg ? QStringLiteral("NUMERIC(19,4)") : QStringLiteral("REAL");
    // Text compares without regard to letter case, as the shop's data always did.
    case ColumnKind::Text: return pg ? QStringLiteral("TEXT") : QStringLiteral("TEXT COLLATE NOCASE");
    // Dates and times are kept as text on both servers.
    case ColumnKind::Date:
    case ColumnKind::DateTime: return QStringLiteral("TEXT");
    }
    return QStringLiteral("TEXT");
}

static QString defaultLiteral(const QVariant &v)
{
    // A null default adds no DEFAULT clause at all.
    if (v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    // Numbers go in unquoted, e.g. 0 gives " DEFAULT 0".
    case QMetaType::Double: return QStringLiteral(" DEFAULT ") + v.toString();
    default: break;
    }
    QString text = v.toString();
    // Any other value is quoted, with inner single quotes doubled: it's becomes DEFAULT 'it''s'.
    text.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QStringLiteral(" DEFAULT '") + text + QLatin1Char('\'');
}

static QString columnSql(const QSqlDatabase &db, const ColumnDef &c)
{
    return QLatin1Char('"') + c.name + QStringLiteral("\" ") + columnType(db, c.kind) + defaultLiteral(c.defaultValue);
}

QString createTableSql(const QSqlDatabase &db, const TableDef &table)
{
    QStringList cols;
    for (const ColumnDef &c : table.columns)
        cols << columnSql(db, c);
    // On SQLite, a table T with an AutoKey id and an Integer n defaulting to 0 gives CREATE TABLE
    // "T" ("id" INTEGER PRIMARY KEY AUTOINCREMENT, "n" INTEGER DEFAULT 0).
    return QStringLiteral("CREATE TABLE \"%1\" (%2)").arg(table.name, cols.join(QStringLiteral(", ")));
}

static bool run(QSqlDatabase &db, const QString &sql, QString *error)
{
    QSqlQuery q(db);
    if (q.exec(sql))
        return true;
    if (error)
        *error = q.lastError().text();
    return false;
}

bool ensure(QSqlDatabase &db, const QList<TableDef> &tables, QString *error)
{
    if (!db.transaction()) {
        if (error)
            *error = db.lastError().text();
        return false;
    }
    // Read once, before any table is made, so a name listed twice is created twice; the second
    // CREATE fails and the whole call rolls back.
    const QStringList existing = db.tables();
    auto exists = [&](const QString &name) {
        for (const QString &t : existing) {
            if (t.compare(name, Qt::CaseInsensitive) == 0)
                return true;
        }
        return false;
    };
    bool ok = true;
    for (const TableDef &table : tables) {
        if (!exists(table.name)) {
            ok = run(db, createTableSql(db, table), error);
            // shipRows seeds a table only when this call created it, so existing tables never get
            // their first rows again.
            if (ok && table.shipRows && !table.shipRows(db)) {
                if (error)
                    *error = QStringLiteral("无法写入 %1 的初始数据").arg(table.name);
                ok = false;
            }
        } else {
            const QSqlRecord present = db.record(table.name);
            for (const ColumnDef &c : table.columns) {
                // Presence is checked ignoring letter case, and the key is skipped because
                // SQLite's ADD COLUMN cannot add a PRIMARY KEY. The ok test stops further ALTERs
                // once one fails.
                if (ok && present.indexOf(c.name) < 0 && c.kind != ColumnKind::AutoKey)
                    ok = run(db, QStringLiteral("ALTER TABLE \"%1\" ADD COLUMN %2").arg(table.name, columnSql(db, c)), error);
            }
        }
        for (const IndexDef &index : table.indexes) {
            if (!ok)
                break;
            QStringList cols;
            for (const QString &c : index.columns)
                cols << QLatin1Char('"') + c + QLatin1Char('"');
            // IF NOT EXISTS lets the indexes be requested on every call, for new and old tables
            // alike.
            ok = run(db, QStringLiteral("CREATE INDEX IF NOT EXISTS \"%1\" ON \"%2\" (%3)")
                             .arg(index.name, table.name, cols.join(QStringLiteral(", "))),
                     error);
        }
        if (!ok)
            break;
    }
    if (!ok) {
        // Undoes every table, column and index made before the failure; error keeps the first
        // failure's text.
        db.rollback();
        return false;
    }
    if (!db.commit()) {
        if (error)
            *error = db.lastError().text();
        return false;
    }
    return true;
}

} // namespace Schema
