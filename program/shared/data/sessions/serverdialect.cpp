#include "shared/data/sessions/dialect.h"

#include "shared/data/schema/schema.h"
#include "shared/data/names/textfold.h"

#include <QStringList>

namespace {

// The server's texts of a column, whatever its type.
QString text(const QString &expr)
{
    return QStringLiteral("cast(%1 as text)").arg(expr);
}

// A text as a server literal whatever the server's escape setting.
QString literal(const QString &text)
{
    QString out = text;
    out.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\''), QStringLiteral("''"));
    return QStringLiteral("E'") + out + QLatin1Char('\'');
}

// The fold rule (TextFold) as the server applies it: PostgreSQL 15 has no
// NFKC_Casefold of its own, but it composes (normalize(..., NFC)), so the
// rule goes in character by character, from the program's own table of what
// it makes of each (TextFold::changes()), and the result is composed. Most
// texts never reach the table: ASCII takes lower() in the "C" collation (its
// capitals are the only ASCII characters the rule changes), a text holding
// no other character the rule changes is only composed, and one whose only
// such characters are full-width forms (Chinese punctuation, mostly) takes
// translate() with the short list of those. The rest is read character by
// character, the characters that read as nothing removed first. The server
// composes by the Unicode of its own release: a combining mark newer than
// that (a handful, on PostgreSQL 15 those of Unicode 15) stands alone there
// where ICU composes a letter past it.
struct ServerFold
{
    QString changed;    // a pattern of a text holding a character the rule changes, beyond ASCII
    QString beyondWide; // the same but for the full-width forms
    QString wideFrom;   // the full-width forms, as a string...
    QString wideTo;     // ...and the characters they read as
    QString dropped;    // a pattern of a character it reads as nothing
    QString each;       // what it makes of every character it does not drop, as a jsonb object
};

bool wide(char32_t c)
{
    return c == 0x3000 || (c >= 0xFF01 && c <= 0xFF5E);
}

// A character as the escape of its code point, as the server's regular
// expressions and its E'' strings read it (\uFEFF, \U0001F600): the table
// is written from code points alone, so no text conversion on the way can
// take a character for something else (U+FEFF for a byte-order mark).
QString escaped(char32_t c)
{
    return c > 0xFFFF ? QStringLiteral("\\U%1").arg(uint(c), 8, 16, QLatin1Char('0'))
                      : QStringLiteral("\\u%1").arg(uint(c), 4, 16, QLatin1Char('0'));
}

// The same as JSON writes it: each UTF-16 unit its escape (a pair beyond
// U+FFFF).
QString jsonEscaped(QStringView text)
{
    QString out;
    for (const QChar unit : text)
        out += QStringLiteral("\\u%1").arg(uint(unit.unicode()), 4, 16, QLatin1Char('0'));
    return out;
}

// A bracket expression of `characters` (in order), runs written as ranges.
QString bracket(const QList<char32_t> &characters)
{
    QString out = QStringLiteral("[");
    for (qsizetype i = 0; i < characters.size(); ++i) {
        qsizetype last = i;
        while (last + 1 < characters.size() && characters.at(last + 1) == characters.at(last) + 1)
            ++last;
        out += escaped(characters.at(i));
        if (last > i)
            out += QLatin1Char('-') + escaped(characters.at(last));
        i = last;
    }
    return out + QLatin1Char(']');
}

// A string of `characters` as the server reads an E'' string: each its escape.
QString escapedString(const QList<char32_t> &characters)
{
    QString out = QStringLiteral("E'");
    for (const char32_t c : characters)
        out += escaped(c);
    return out + QLatin1Char('\'');
}

const ServerFold &serverFold()
{
    static const ServerFold fold = [] {
        QList<char32_t> changed, beyondWide, dropped, wideFrom, wideTo;
        QStringList each;
        for (const auto &[c, f] : TextFold::changes()) {
            if (c < 0x80)
                continue; // lower() has them
            changed << c;
            if (f.isEmpty())
                dropped << c;
            else
                each << QStringLiteral("\"%1\":\"%2\"").arg(jsonEscaped(QChar::fromUcs4(c)), jsonEscaped(f));
            if (wide(c) && f.size() == 1) {
                wideFrom << c;
                wideTo << f.at(0).unicode();
            } else {
                beyondWide << c;
            }
        }
        const QString eachJson = QLatin1Char('{') + each.join(QLatin1Char(',')) + QLatin1Char('}');
        return ServerFold{literal(bracket(changed)), literal(bracket(beyondWide)), escapedString(wideFrom),
                          escapedString(wideTo), literal(bracket(dropped)),
                          QStringLiteral("cast(%1 as jsonb)").arg(literal(eachJson))};
    }();
    return fold;
}

// The server's functions of the fold rule, named after the rule's version
// and the revision of the way the server's table is written from it:
// indexes made of an earlier one keep calling that one until they are made
// anew. Revision 2 holds U+FEFF, which the first took for a byte-order mark
// and left out.
constexpr const char *foldFunctionStem = "clhy_textfold";
constexpr int tableRevision = 2;

QString foldFunction()
{
    return QLatin1String(foldFunctionStem) + QString::number(TextFold::version) + QStringLiteral("r")
           + QString::number(tableRevision);
}

// The one for texts that need the rule's table, character by character.
QString foldEachFunction()
{
    return foldFunction() + QStringLiteral("_each");
}

// The lock workstations take while they build tables on a server.
constexpr qint64 schemaLock = 0x436c48590001;

// The lock a server's writing transactions take, one at a time.
constexpr qint64 writerLock = 0x436c48590002;

// The texts of a PostgreSQL server that several workstations share.
class ServerDialect final : public Dialect
{
public:

    QStringList beginSql(bool writes) const override
    {
        // The server locks only the rows a statement writes; transactions that
        // read before they write take their turn here, as SQLite's writers do.
        if (!writes)
            return {QStringLiteral("BEGIN")};
        return {QStringLiteral("BEGIN"), turnSql()};
    }

    QString turnSql() const override
    {
        return QStringLiteral("select pg_advisory_xact_lock(%1)").arg(writerLock);
    }

    QString tryTurnSql() const override
    {
        return QStringLiteral("select pg_try_advisory_xact_lock(%1)").arg(writerLock);
    }

    QString clockSql() const override
    {
        return QStringLiteral("select to_char(t, 'YYYY-MM-DD HH24:MI:SS'), cast(floor(extract(epoch from t)) as bigint) "
                              "from (select clock_timestamp() as t) c");
    }

    bool tellsNewKeys() const override
    {
        return false;
    }

    BoundSql keyCounterPast(const QString &table, const QString &key) const override
    {
        return {QStringLiteral("select setval(pg_get_serial_sequence(?, ?), coalesce((select max(%1) from %2), 0) + 1, false)")
                    .arg(Dialect::name(key), Dialect::name(table)),
                {table.toLower(), key.toLower()}};
    }

    QString columnType(ColumnKind kind) const override
    {
        switch (kind) {
        case ColumnKind::AutoKey: return QStringLiteral("BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY");
        case ColumnKind::Integer: return QStringLiteral("BIGINT");
        case ColumnKind::Real: return QStringLiteral("DOUBLE PRECISION");
        case ColumnKind::Money: return QStringLiteral("NUMERIC(19,4)");
        // Ignores letter case in =, like, order by and group by; "C" folds
        // and orders as SQLite's NOCASE does (ASCII letters, byte order).
        case ColumnKind::Text: return QStringLiteral("CITEXT COLLATE \"C\"");
        // ISO texts in byte order: text order is time order.
        case ColumnKind::Date:
        case ColumnKind::DateTime: return QStringLiteral("TEXT COLLATE \"C\"");
        }
        return QStringLiteral("TEXT");
    }

    QString declared(const QString &name) const override
    {
        // The server keeps its names in lower case.
        return Dialect::name(name);
    }

    QString catalogued(const QString &name) const override
    {
        return name.toLower();
    }

    QStringList typesSql() const override
    {
        return {QStringLiteral("CREATE EXTENSION IF NOT EXISTS citext")};
    }

    QString indexesSql() const override
    {
        return QStringLiteral("select indexname from pg_indexes where schemaname = current_schema()");
    }

    QString buildersTurn() const override
    {
        // Workstations that start together build the tables once.
        return QStringLiteral("select pg_advisory_xact_lock(%1)").arg(schemaLock);
    }

    QString buildersTurnIfFree() const override
    {
        return QStringLiteral("select pg_try_advisory_xact_lock(%1)").arg(schemaLock);
    }

    QString exact(const QString &expr) const override
    {
        // The server's text columns ignore case by their type; as plain text in
        // byte order they compare as SQLite's BINARY does.
        return QStringLiteral("(%1 collate \"C\")").arg(text(expr));
    }

    QString asReal(const QString &expr) const override
    {
        return QStringLiteral("cast(%1 as double precision)").arg(expr);
    }

    QString foldKey(const QString &expr) const override
    {
        return QStringLiteral("%1(%2)").arg(foldFunction(), text(expr));
    }

    BoundSql foldKeyMadeSql() const override
    {
        return {QStringLiteral("select case when count(*) = 2 then 1 else 0 end from pg_proc"
                               " where pronamespace = cast(current_schema() as regnamespace) and proname in (?, ?)"),
                {foldFunction(), foldEachFunction()}};
    }

    QStringList foldKeySql() const override
    {
        // Bodies in the standard's form: read once, as the functions are
        // made, so that a dump of the shop brings them back whatever the
        // search path of its restore. The first is one expression, which the
        // planner reads in place in a statement as in an index, so that the
        // two are the same and a text the table is not needed for costs no
        // call of a function.
        const ServerFold &fold = serverFold();
        const QString t = QStringLiteral("(t collate \"C\")");
        const QString lowered = QStringLiteral("lower(%1)").arg(t);
        return {QStringLiteral("CREATE OR REPLACE FUNCTION %1(t text) RETURNS text LANGUAGE sql IMMUTABLE STRICT "
                               "PARALLEL SAFE RETURN (select normalize(coalesce(string_agg(coalesce(%2 ->> c, c), '' "
                               "order by i), ''), NFC) from regexp_split_to_table(regexp_replace(t, %3, '', 'g'), '') "
                               "with ordinality as x(c, i))")
                    .arg(foldEachFunction(), fold.each, fold.dropped),
                QStringLiteral("CREATE OR REPLACE FUNCTION %1(t text) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE "
                               "RETURN case when octet_length(t) = char_length(t) then %2"
                               " when %3 !~ %4 then (case when %2 is nfc normalized then %2 else normalize(%2, NFC) end)"
                               " when %3 !~ %5 then normalize(translate(%2, %6, %7), NFC)"
                               " else %8(%2) end")
                    .arg(foldFunction(), lowered, t, fold.changed, fold.beyondWide, fold.wideFrom, fold.wideTo,
                         foldEachFunction())};
    }

    QString outdatedFoldIndexesSql() const override
    {
        return QStringLiteral("select indexname from pg_indexes where schemaname = current_schema()"
                              " and strpos(indexdef, '%1') > 0 and strpos(indexdef, '%2(') = 0")
            .arg(QLatin1String(foldFunctionStem), foldFunction());
    }

    QStringList foldVersionSql() const override
    {
        return {};
    }

    QStringList substringIndexSql(const QString &name, const QString &table, const QString &column,
                                  const QString &) const override
    {
        // Made of the expression the searches compare, which the function's
        // being IMMUTABLE lets an index hold.
        return {QStringLiteral("CREATE EXTENSION IF NOT EXISTS pg_trgm"),
                QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 USING gin ((%3) gin_trgm_ops)")
                    .arg(declared(name), declared(table), foldKey(declared(column)))};
    }

    QStringList dropSubstringIndexSql(const QString &name, const QString &) const override
    {
        return {QStringLiteral("DROP INDEX IF EXISTS %1").arg(declared(name))};
    }

    QString substringIndexPossibleSql() const override
    {
        // Made already, or makeable here: a database's owner may make
        // pg_trgm, which the server trusts (PostgreSQL 13 on).
        return QStringLiteral("select case when exists (select 1 from pg_extension where extname = 'pg_trgm')"
                              " or (has_database_privilege(current_database(), 'CREATE')"
                              " and exists (select 1 from pg_available_extension_versions v where v.name = 'pg_trgm'"
                              " and (v.trusted or (select rolsuper from pg_roles where rolname = current_user))))"
                              " then 1 else 0 end");
    }

    std::optional<BoundSql> foundBySubstrings(const QString &, const QString &, const QString &column,
                                              const QString &folded) const override
    {
        // Its trigrams find no shorter text.
        if (folded.toUcs4().size() < 3)
            return std::nullopt;
        // The pattern's own characters taken as they are.
        QString pattern = folded;
        pattern.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
            .replace(QLatin1Char('%'), QStringLiteral("\\%"))
            .replace(QLatin1Char('_'), QStringLiteral("\\_"));
        return BoundSql{QStringLiteral("%1 like ?").arg(foldKey(column)), {QLatin1Char('%') + pattern + QLatin1Char('%')}};
    }

    QString indexedDescending(const QString &expr) const override
    {
        // The server sorts no value above every other unless told.
        return expr + QStringLiteral(" desc nulls last");
    }

    QString contains(const QString &haystack, const QString &needle) const override
    {
        return QStringLiteral("strpos(%1, %2) > 0").arg(text(haystack), text(needle));
    }

    QString startsWithIsoDate(const QString &column) const override
    {
        return QStringLiteral("(%1 ~ '^[0-9]{4}-[0-9]{2}-[0-9]{2}')").arg(text(column));
    }

    QString isDate(const QString &column) const override
    {
        // A cast of a day that does not exist fails the whole statement, so the
        // day is counted on from the first of its month and written out again;
        // the case keeps anything else from reaching the cast.
        const QString t = text(column);
        return QStringLiteral("(case when %1 ~ '^[0-9]{4}-(0[1-9]|1[0-2])-(0[1-9]|[12][0-9]|3[01])$'"
                              " and substr(%1, 1, 4) <> '0000'"
                              " then to_char(cast(substr(%1, 1, 8) || '01' as date) + (cast(substr(%1, 9, 2) as integer) - 1),"
                              " 'YYYY-MM-DD') = %1 else false end)")
            .arg(t);
    }

    BoundSql monthDay(const QString &column, int days) const override
    {
        return {QStringLiteral("(case when %1 then to_char(cast(%2 as date) + cast(? as integer), 'MM-DD') end)")
                    .arg(isDate(column), text(column)),
                {days}};
    }

    QString moment(const QString &column) const override
    {
        const QString t = text(column);
        return QStringLiteral("(case when %1 ~ '^[0-9]{4}-[0-9]{2}-[0-9]{2}( ([01][0-9]|2[0-3]):[0-5][0-9](:[0-5][0-9])?)?$'"
                              " and %2 then to_char(cast(%1 as timestamp), 'YYYY-MM-DD HH24:MI:SS') end)")
            .arg(t, isDate(QStringLiteral("substr(%1, 1, 10)").arg(t)));
    }

    QString number(const QString &column) const override
    {
        // As SQLite reads a number out of text: the longest number the text
        // begins with, 0 when it begins with none.
        const QString t = QStringLiteral("btrim(%1)").arg(text(column));
        return QStringLiteral("(case when %1 ~ '[0-9]' and %1 !~ '[^0-9.+-]'"
                              " then coalesce(cast(substring(%1 from '^[+-]?(?:[0-9]+[.]?[0-9]*|[.][0-9]+)')"
                              " as double precision), 0) end)")
            .arg(t);
    }

    QString wholeNumber(const QString &column) const override
    {
        // Beyond 64 bits a whole number cannot be held; such a value matches nothing.
        const QString n = QStringLiteral("(case when abs(%1) < 9.2e18 then %1 end)").arg(number(column));
        const QString truncated = QStringLiteral("cast(trunc(%1) as bigint)").arg(n);
        const QString rounded = QStringLiteral("cast(round(%1) as bigint)").arg(n);
        return QStringLiteral("(case when abs(%1 - %2) = 0.5 then %2 + %2 % 2 else %3 end)").arg(n, truncated, rounded);
    }

    BoundSql withinDays(const QString &column, const QString &from, const QString &until) const override
    {
        // The same range on the first ten characters holds for every row in
        // it; it tells the planner how few rows the days hold, which it would
        // guess too many of and look for along a whole list in its order.
        return {QStringLiteral("%1 >= ? and %1 < ? and substr(%1, 1, 10) >= ? and substr(%1, 1, 10) < ?").arg(column),
                {from, until, from, until}};
    }

    BoundSql filterOnly(const BoundSql &condition) const override
    {
        return condition;
    }

    QString eachWithItsRow(const QString &rows, const QString &table, const QString &alias,
                                      const QString &columns, const QString &key, const QString &rowKey) const override
    {
        // A read beside each row that the planner cannot fold into a join makes
        // it start from the rows, as SQLite does.
        return QStringLiteral(" from %1 cross join lateral (select %2 from %3 where %4 = %5 offset 0) %6 where ")
            .arg(rows, columns, table, key, rowKey, alias);
    }
};

} // namespace

const Dialect &Dialect::server()
{
    static const ServerDialect texts;
    return texts;
}
