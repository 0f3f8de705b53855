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
        // An index of substrings is a table of the full-text extension.
        return QStringLiteral("select name from sqlite_master where type = 'index'"
                              " or (type = 'table' and sql like 'create virtual table%')");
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
        // The indexes of substrings hold folded texts too.
        return QStringLiteral("select name from sqlite_master where ((type = 'index' and sql like '%%1(%')"
                              " or (type = 'table' and sql like 'create virtual table%fts5%'))"
                              " and (select user_version from pragma_user_version) < %2")
            .arg(QLatin1String(SqliteFunctions::textFold))
            .arg(TextFold::version);
    }

    QStringList foldVersionSql() const override
    {
        return {QStringLiteral("PRAGMA user_version = %1").arg(TextFold::version)};
    }

    QStringList substringIndexSql(const QString &name, const QString &table, const QString &column,
                                  const QString &key) const override
    {
        // Trigrams of the folded text, letter case as it is (the fold has
        // made it one); its own copy of the texts, so that a row leaves it
        // by its key alone whatever the fold rule was when it came in. A
        // row put back under a key it still holds (a salvaged file's) takes
        // that key's place.
        const QString index = declared(name), t = declared(table), c = declared(column), k = declared(key);
        const QString added = QStringLiteral("INSERT OR REPLACE INTO %1 (rowid, folded) SELECT new.%2, %3 WHERE new.%4 IS NOT NULL;")
                                  .arg(index, k, foldKey(QStringLiteral("new.") + c), c);
        const QString removed = QStringLiteral("DELETE FROM %1 WHERE rowid = old.%2;").arg(index, k);
        return {QStringLiteral("CREATE VIRTUAL TABLE IF NOT EXISTS %1 USING fts5(folded, tokenize = 'trigram case_sensitive 1')")
                    .arg(index),
                QStringLiteral("INSERT INTO %1 (rowid, folded) SELECT %2, %3 FROM %4 WHERE %5 IS NOT NULL")
                    .arg(index, k, foldKey(c), t, c),
                QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 AFTER INSERT ON %2 BEGIN %3 END")
                    .arg(declared(name + QStringLiteral("_insert")), t, added),
                QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 AFTER UPDATE OF %2, %3 ON %4 BEGIN %5 %6 END")
                    .arg(declared(name + QStringLiteral("_update")), c, k, t, removed, added),
                QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 AFTER DELETE ON %2 BEGIN %3 END")
                    .arg(declared(name + QStringLiteral("_delete")), t, removed)};
    }

    QStringList dropSubstringIndexSql(const QString &name, const QString &) const override
    {
        QStringList out;
        for (const char *trigger : {"_insert", "_update", "_delete"})
            out << QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(declared(name + QLatin1String(trigger)));
        return out << QStringLiteral("DROP TABLE IF EXISTS %1").arg(declared(name));
    }

    QString substringIndexPossibleSql() const override
    {
        return QStringLiteral("select sqlite_compileoption_used('ENABLE_FTS5')");
    }

    std::optional<BoundSql> foundBySubstrings(const QString &name, const QString &key, const QString &,
                                              const QString &folded) const override
    {
        // Its trigrams find no shorter text.
        if (folded.toUcs4().size() < 3)
            return std::nullopt;
        // The text as one phrase, every character in it taken as it is.
        QString phrase = folded;
        phrase.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        return BoundSql{QStringLiteral("%1 in (select rowid from %2 where %2 match ?)").arg(key, declared(name)),
                        {QLatin1Char('"') + phrase + QLatin1Char('"')}};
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
