#include "shared/data/sessions/dialect.h"

#include "shared/data/schema/schema.h"
#include "shared/data/sessions/sqlitefunctions.h"
#include "shared/data/sessions/sqlitesession.h"
#include "shared/data/names/textfold.h"

namespace {

// The texts of SQLite: the files of a stand-alone machine or a shared folder.
class SqliteDialect final : public Dialect
{
public:

    QStringList beginSql(bool writes) const override
    {
        return {writes ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN")};
    }

    QString lockWaitSql(bool wait) const override
    {
        return QStringLiteral("PRAGMA busy_timeout = %1").arg(wait ? Db::SqliteSession::busyTimeoutMs : 0);
    }

    bool tellsNewKeys() const override
    {
        return true;
    }

    BoundSql keyCounterPast(const QString &, const QString &) const override
    {
        return {};
    }

    QString columnType(ColumnKind kind) const override
    {
        switch (kind) {
        case ColumnKind::AutoKey: return QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
        case ColumnKind::Integer: return QStringLiteral("INTEGER");
        case ColumnKind::Real: return QStringLiteral("REAL");
        case ColumnKind::Money: return QStringLiteral("REAL");
        // Text compares without regard to letter case, as the shop's data always did.
        case ColumnKind::Text: return QStringLiteral("TEXT COLLATE NOCASE");
        case ColumnKind::Date:
        case ColumnKind::DateTime: return QStringLiteral("TEXT");
        }
        return QStringLiteral("TEXT");
    }

    QString declared(const QString &name) const override
    {
        // SQLite keeps the spelling a table was made with.
        return QLatin1Char('"') + name + QLatin1Char('"');
    }

    QString catalogued(const QString &name) const override
    {
        return name;
    }

    QStringList typesSql() const override
    {
        return {};
    }

    QString indexesSql() const override
    {
        return QStringLiteral("select name from sqlite_master where type = 'index'");
    }

    QString buildersTurn() const override
    {
        return {};
    }

    QString buildersTurnIfFree() const override
    {
        return {};
    }

    QString exact(const QString &expr) const override
    {
        return QStringLiteral("%1 collate binary").arg(expr);
    }

    QString asReal(const QString &expr) const override
    {
        return QStringLiteral("cast(%1 as real)").arg(expr);
    }

    QString foldKey(const QString &expr) const override
    {
        return QStringLiteral("%1(%2)").arg(QLatin1String(SqliteFunctions::textFold), expr);
    }

    QStringList foldKeySql() const override
    {
        return {}; // every session of the program has textfold()
    }

    QString outdatedFoldIndexesSql() const override
    {
        // The file's own version number holds the rule's version.
        return QStringLiteral("select name from sqlite_master where type = 'index' and sql like '%%1(%'"
                              " and (select user_version from pragma_user_version) < %2")
            .arg(QLatin1String(SqliteFunctions::textFold))
            .arg(TextFold::version);
    }

    QStringList foldVersionSql() const override
    {
        return {QStringLiteral("PRAGMA user_version = %1").arg(TextFold::version)};
    }

    QString indexedDescending(const QString &expr) const override
    {
        // SQLite sorts no value below every other: "desc" puts it last.
        return expr + QStringLiteral(" desc");
    }

    QString contains(const QString &haystack, const QString &needle) const override
    {
        return QStringLiteral("instr(%1, %2) > 0").arg(haystack, needle);
    }

    QString startsWithIsoDate(const QString &column) const override
    {
        return QStringLiteral("%1 glob '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*'").arg(column);
    }

    QString isDate(const QString &column) const override
    {
        // date() alone lets 30 February through; a modifier makes SQLite normalise it.
        return QStringLiteral("(date(%1, '+0 days') = %1 and substr(%1, 1, 4) <> '0000')").arg(column);
    }

    BoundSql monthDay(const QString &column, int days) const override
    {
        return {QStringLiteral("(case when %1 then strftime('%m-%d', date(%2, ?)) end)").arg(isDate(column), column),
                {QStringLiteral("%1 days").arg(days)}};
    }

    QString moment(const QString &column) const override
    {
        return QStringLiteral("(case when substr(%1, 1, 4) <> '0000' then datetime(%1) end)").arg(column);
    }

    QString number(const QString &column) const override
    {
        return QStringLiteral("(case when typeof(%1) in ('integer', 'real') then %1"
                              " when trim(%1) glob '*[0-9]*' and trim(%1) not glob '*[^0-9.+-]*'"
                              " then cast(trim(%1) as real) end)")
            .arg(column);
    }

    QString wholeNumber(const QString &column) const override
    {
        const QString n = number(column);
        const QString truncated = QStringLiteral("cast(%1 as integer)").arg(n);
        const QString rounded = QStringLiteral("cast(round(%1) as integer)").arg(n);
        return QStringLiteral("(case when abs(%1 - %2) = 0.5 then %2 + %2 % 2 else %3 end)").arg(n, truncated, rounded);
    }

    BoundSql withinDays(const QString &column, const QString &from, const QString &until) const override
    {
        return {QStringLiteral("%1 >= ? and %1 < ?").arg(column), {from, until}};
    }

    BoundSql filterOnly(const BoundSql &condition) const override
    {
        if (condition.isEmpty())
            return condition;
        // No index serves "is true"; for a row it holds exactly where the
        // condition does.
        return {QStringLiteral("(%1) is true").arg(condition.sql), condition.values};
    }

    QString eachWithItsRow(const QString &rows, const QString &table, const QString &alias, const QString &,
                                      const QString &key, const QString &rowKey) const override
    {
        // SQLite starts from the rows the conditions choose as it is.
        return QStringLiteral(" from %1 %2, %3 where %2.%4 = %5 and ").arg(table, alias, rows, key, rowKey);
    }
};

} // namespace

const Dialect &Dialect::sqlite()
{
    static const SqliteDialect texts;
    return texts;
}
