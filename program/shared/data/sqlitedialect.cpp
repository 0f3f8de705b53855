/*
 * Builds the SQLite forms of what the data code asks a dialect for: transaction starts, column
 * types, name quoting and expression wrappers. Each wrapper pastes the given column or expression
 * into SQL text, so callers pass SQL, not values. Some answers are empty, for steps SQLite needs
 * no statement for.
 */
#include "sqlitedialect.h"

#include "schema.h"
#include "sqlitefunctions.h"

QStringList SqliteDialect::beginSql(bool writes) const
{
    // A writing transaction takes SQLite's write lock at BEGIN rather than at its first write; a
    // reading one takes no lock until it reads.
    return {writes ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN")};
}

bool SqliteDialect::tellsNewKeys() const
{
    return true;
}

BoundSql SqliteDialect::keyCounterPast(const QString &, const QString &) const
{
    // Empty: no statement is run to move a key counter here.
    return {};
}

QString SqliteDialect::columnType(ColumnKind kind) const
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

QString SqliteDialect::declared(const QString &name) const
{
    // SQLite keeps the spelling a table was made with.
    return QLatin1Char('"') + name + QLatin1Char('"');
}

QString SqliteDialect::catalogued(const QString &name) const
{
    return name;
}

QStringList SqliteDialect::typesSql() const
{
    return {};
}

QString SqliteDialect::indexesSql() const
{
    return {};
}

QString SqliteDialect::buildersTurn() const
{
    return {};
}

QString SqliteDialect::exact(const QString &expr) const
{
    // collate binary overrides the NOCASE of Text columns, so 'A' and 'a' differ here.
    return QStringLiteral("%1 collate binary").arg(expr);
}

QString SqliteDialect::like(const QString &expr, bool negated) const
{
    return expr + (negated ? QStringLiteral(" not like ?") : QStringLiteral(" like ?"));
}

QString SqliteDialect::asReal(const QString &expr) const
{
    return QStringLiteral("cast(%1 as real)").arg(expr);
}

QString SqliteDialect::folded(const QString &expr) const
{
    return QStringLiteral("%1(%2)").arg(QLatin1String(SqliteFunctions::textFold), expr);
}

QString SqliteDialect::contains(const QString &haystack, const QString &needle) const
{
    // instr counts from 1 and gives 0 when the needle is absent, so > 0 means found.
    return QStringLiteral("instr(%1, %2) > 0").arg(haystack, needle);
}

QString SqliteDialect::startsWithIsoDate(const QString &column) const
{
    return QStringLiteral("%1 glob '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*'").arg(column);
}

QString SqliteDialect::isDate(const QString &column) const
{
    // date() alone lets 30 February through; a modifier makes SQLite normalise it.
    return QStringLiteral("(date(%1, '+0 days') = %1 and substr(%1, 1, 4) <> '0000')").arg(column);
}

BoundSql SqliteDialect::monthDay(const QString &column, int days) const
{
    // The day count is bound as a modifier (3 gives '3 days'); a value that is no date gives NULL.
    return {QStringLiteral("(case when %1 then strftime('%m-%d', date(%2, ?)) end)").arg(isDate(column), column),
            {QStringLiteral("%1 days").arg(days)}};
}

QString SqliteDialect::moment(const QString &column) const
{
    // A year of 0000 gives NULL instead of a moment.
    return QStringLiteral("(case when substr(%1, 1, 4) <> '0000' then datetime(%1) end)").arg(column);
}

QString SqliteDialect::number(const QString &column) const
{
    // Numbers stay as they are; a text counts only when, trimmed, it holds a digit and nothing but
    // digits, points and signs: ' 12.5 ' gives 12.5, while '12a' and '' give NULL.
    return QStringLiteral("(case when typeof(%1) in ('integer', 'real') then %1"
                          " when trim(%1) glob '*[0-9]*' and trim(%1) not glob '*[^0-9.+-]*'"
                          " then cast(trim(%1) as real) end)")
        .arg(column);
}

QString SqliteDialect::wholeNumber(const QString &column) const
{
    const QString n = number(column);
    const QString truncated = QStringLiteral("cast(%1 as integer)").arg(n);
    const QString rounded = QStringLiteral("cast(round(%1) as integer)").arg(n);
    // Halves round to even, others to nearest: 2.5 truncates to 2 and stays 2; 3.5 truncates to 3
    // and adds 3 % 2 to give 4; 1.6 rounds to 2.
    return QStringLiteral("(case when abs(%1 - %2) = 0.5 then %2 + %2 % 2 else %3 end)").arg(n, truncated, rounded);
}

QString SqliteDialect::rarelyTrue(const QString &condition) const
{
    // Tells SQLite's planner the condition holds for about one row in a thousand.
    return QStringLiteral("likelihood(%1, 0.001)").arg(condition);
}

BoundSql SqliteDialect::filterOnly(const BoundSql &condition) const
{
    if (condition.isEmpty())
        return condition;
    // No index serves "is true"; for a row it holds exactly where the
    // condition does.
    return {QStringLiteral("(%1) is true").arg(condition.sql), condition.values};
}

QString SqliteDialect::eachWithItsRow(const QString &rows, const QString &table, const QString &alias, const QString &,
                                      const QString &key, const QString &rowKey) const
{
    // SQLite starts from the rows the conditions choose as it is.
    return QStringLiteral(" from %1 %2, %3 where %2.%4 = %5 and ").arg(table, alias, rows, key, rowKey);
}
