#include "dialect.h"

#include "appstate.h"
#include "serveraddress.h"
#include "sqlitefunctions.h"
#include "textfold.h"

namespace Dialect {

namespace {

bool server(Engine engine)
{
    return engine == Engine::Postgres;
}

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

// The fold rule as the server's own functions apply it: lower() in the "C"
// collation folds ASCII letters alone, translate() maps the rest one
// character for one. translate() looks each character up along its whole
// list, so it runs only on texts holding a character it changes (bracket
// expressions of those characters find them at once), and on texts whose
// only such characters are full-width forms (Chinese punctuation, mostly)
// with the short list of those alone.
struct ServerFold
{
    // Patterns of a text holding such a character: one of the full-width
    // forms, one of the others.
    QString holdsWide;
    QString holdsOther;
    QString wideFrom;
    QString wideTo;
    QString allFrom;
    QString allTo;
};

bool wide(char32_t c)
{
    return c == 0x3000 || (c >= 0xFF01 && c <= 0xFF5E);
}

// A bracket expression of `characters` (in order), runs written as ranges.
QString bracket(const QList<char32_t> &characters)
{
    QString out = QStringLiteral("[");
    for (qsizetype i = 0; i < characters.size(); ++i) {
        qsizetype last = i;
        while (last + 1 < characters.size() && characters.at(last + 1) == characters.at(last) + 1)
            ++last;
        out += QString::fromUcs4(&characters.at(i), 1);
        if (last > i)
            out += QLatin1Char('-') + QString::fromUcs4(&characters.at(last), 1);
        i = last;
    }
    return out + QLatin1Char(']');
}

const ServerFold &serverFold()
{
    static const ServerFold fold = [] {
        QList<char32_t> wideOnes;
        QList<char32_t> otherOnes;
        QString wideFrom, wideTo, otherFrom, otherTo;
        for (const auto &[c, f] : TextFold::changes()) {
            if (c < 0x80)
                continue; // lower() has them
            (wide(c) ? wideOnes : otherOnes) << c;
            (wide(c) ? wideFrom : otherFrom) += QString::fromUcs4(&c, 1);
            (wide(c) ? wideTo : otherTo) += QString::fromUcs4(&f, 1);
        }
        return ServerFold{literal(bracket(wideOnes)), literal(bracket(otherOnes)), literal(wideFrom), literal(wideTo),
                          literal(wideFrom + otherFrom),  literal(wideTo + otherTo)};
    }();
    return fold;
}

} // namespace

Engine inUse()
{
    return ServerAddress::looksLikeOne(appState().ConnectionString) ? Engine::Postgres : Engine::Sqlite;
}

QString name(const QString &name)
{
    return QLatin1Char('"') + name.toLower() + QLatin1Char('"');
}

QString exact(Engine engine, const QString &expr)
{
    // The server's text columns ignore case by their type; as plain text in
    // byte order they compare as SQLite's BINARY does.
    return server(engine) ? QStringLiteral("(%1 collate \"C\")").arg(text(expr))
                          : QStringLiteral("%1 collate binary").arg(expr);
}

QString like(Engine engine, const QString &expr, bool negated)
{
    const QString op = negated ? QStringLiteral(" not like ?") : QStringLiteral(" like ?");
    // The server's LIKE takes a backslash as escape unless told otherwise.
    return expr + op + (server(engine) ? QStringLiteral(" escape ''") : QString());
}

QString asReal(Engine engine, const QString &expr)
{
    return server(engine) ? QStringLiteral("cast(%1 as double precision)").arg(expr)
                          : QStringLiteral("cast(%1 as real)").arg(expr);
}

QString folded(Engine engine, const QString &expr)
{
    if (!server(engine))
        return QStringLiteral("%1(%2)").arg(QLatin1String(SqliteFunctions::textFold), expr);
    const ServerFold &fold = serverFold();
    const QString t = QStringLiteral("(%1 collate \"C\")").arg(text(expr));
    return QStringLiteral("(case when %1 ~ %2 then translate(lower(%1), %3, %4)"
                          " when %1 ~ %5 then translate(lower(%1), %6, %7) else lower(%1) end)")
        .arg(t, fold.holdsOther, fold.allFrom, fold.allTo, fold.holdsWide, fold.wideFrom, fold.wideTo);
}

QString contains(Engine engine, const QString &haystack, const QString &needle)
{
    return server(engine) ? QStringLiteral("strpos(%1, %2) > 0").arg(text(haystack), text(needle))
                          : QStringLiteral("instr(%1, %2) > 0").arg(haystack, needle);
}

QString startsWithIsoDate(Engine engine, const QString &column)
{
    return server(engine) ? QStringLiteral("(%1 ~ '^[0-9]{4}-[0-9]{2}-[0-9]{2}')").arg(text(column))
                          : QStringLiteral("%1 glob '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*'").arg(column);
}

QString isDate(Engine engine, const QString &column)
{
    if (!server(engine)) {
        // date() alone lets 30 February through; a modifier makes SQLite normalise it.
        return QStringLiteral("(date(%1, '+0 days') = %1 and substr(%1, 1, 4) <> '0000')").arg(column);
    }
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

BoundSql monthDay(Engine engine, const QString &column, int days)
{
    if (!server(engine)) {
        return {QStringLiteral("(case when %1 then strftime('%m-%d', date(%2, ?)) end)").arg(isDate(engine, column), column),
                {QStringLiteral("%1 days").arg(days)}};
    }
    return {QStringLiteral("(case when %1 then to_char(cast(%2 as date) + cast(? as integer), 'MM-DD') end)")
                .arg(isDate(engine, column), text(column)),
            {days}};
}

QString moment(Engine engine, const QString &column)
{
    if (!server(engine))
        return QStringLiteral("(case when substr(%1, 1, 4) <> '0000' then datetime(%1) end)").arg(column);
    const QString t = text(column);
    return QStringLiteral("(case when %1 ~ '^[0-9]{4}-[0-9]{2}-[0-9]{2}( ([01][0-9]|2[0-3]):[0-5][0-9](:[0-5][0-9])?)?$'"
                          " and %2 then to_char(cast(%1 as timestamp), 'YYYY-MM-DD HH24:MI:SS') end)")
        .arg(t, isDate(engine, QStringLiteral("substr(%1, 1, 10)").arg(t)));
}

QString number(Engine engine, const QString &column)
{
    if (!server(engine)) {
        return QStringLiteral("(case when typeof(%1) in ('integer', 'real') then %1"
                              " when trim(%1) glob '*[0-9]*' and trim(%1) not glob '*[^0-9.+-]*'"
                              " then cast(trim(%1) as real) end)")
            .arg(column);
    }
    // As SQLite reads a number out of text: the longest number the text
    // begins with, 0 when it begins with none.
    const QString t = QStringLiteral("btrim(%1)").arg(text(column));
    return QStringLiteral("(case when %1 ~ '[0-9]' and %1 !~ '[^0-9.+-]'"
                          " then coalesce(cast(substring(%1 from '^[+-]?(?:[0-9]+[.]?[0-9]*|[.][0-9]+)')"
                          " as double precision), 0) end)")
        .arg(t);
}

QString wholeNumber(Engine engine, const QString &column)
{
    QString n = number(engine, column);
    QString truncated;
    QString rounded;
    if (!server(engine)) {
        truncated = QStringLiteral("cast(%1 as integer)").arg(n);
        rounded = QStringLiteral("cast(round(%1) as integer)").arg(n);
    } else {
        // Beyond 64 bits a whole number cannot be held; such a value matches nothing.
        n = QStringLiteral("(case when abs(%1) < 9.2e18 then %1 end)").arg(n);
        truncated = QStringLiteral("cast(trunc(%1) as bigint)").arg(n);
        rounded = QStringLiteral("cast(round(%1) as bigint)").arg(n);
    }
    return QStringLiteral("(case when abs(%1 - %2) = 0.5 then %2 + %2 % 2 else %3 end)").arg(n, truncated, rounded);
}

QString rarelyTrue(Engine engine, const QString &condition)
{
    return server(engine) ? condition : QStringLiteral("likelihood(%1, 0.001)").arg(condition);
}

BoundSql filterOnly(Engine engine, const BoundSql &condition)
{
    if (server(engine) || condition.isEmpty())
        return condition;
    // No index serves "is true"; for a row it holds exactly where the
    // condition does.
    return {QStringLiteral("(%1) is true").arg(condition.sql), condition.values};
}

} // namespace Dialect
