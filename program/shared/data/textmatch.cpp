#include "textmatch.h"

#include "textfold.h"

#include <QHash>
#include <QList>

namespace TextMatch {
namespace {

// A key read from more ways of writing than this is found by the rule alone.
constexpr int mostWays = 64;

// The characters other than `folded` itself that the rule reads as it;
// ASCII capitals are left out, since the columns' own comparison takes them
// for their small letters.
const QList<char32_t> &othersReadAs(char32_t folded)
{
    static const QHash<char32_t, QList<char32_t>> others = [] {
        QHash<char32_t, QList<char32_t>> out;
        for (const auto &[c, f] : TextFold::changes()) {
            if (c < U'A' || c > U'Z')
                out[f].append(c);
        }
        return out;
    }();
    static const QList<char32_t> none;
    const auto found = others.constFind(folded);
    return found == others.cend() ? none : *found;
}

QString text(const QList<char32_t> &characters)
{
    return QString::fromUcs4(characters.constData(), characters.size());
}

// A condition on the column itself that every text read as `key` meets, so
// that an index of the column finds the few rows the rule then decides on:
// the key as it is (ASCII letter case aside), or, from the first character
// written another way on, one of the texts that begin so. Empty when the key
// can be written too many ways to be worth it.
// With `prefix`, the same for the texts read as beginning with `key`.
BoundSql spellings(const Dialect &dialect, const QString &column, const QList<char32_t> &key, bool prefix = false)
{
    BoundSql out{QStringLiteral("(%1 = ?").arg(column), {text(key)}};
    if (prefix && !key.isEmpty()) {
        QList<char32_t> past = key;
        ++past.last();
        out = {QStringLiteral("((%1 >= ? and %1 < ?)").arg(column), {text(key), text(past)}};
    }
    int ways = 1;
    for (qsizetype i = 0; i < key.size(); ++i) {
        for (char32_t other : othersReadAs(key.at(i))) {
            if (++ways > mostWays)
                return {};
            // The texts beginning so: up to before those beginning with the
            // next character (the rule changes letters and full-width forms,
            // never the last character nor the one before the surrogates).
            QList<char32_t> begins = key.first(i);
            begins.append(other);
            out.values << text(begins);
            begins.last() = other + 1;
            out.values << text(begins);
            out.sql += QStringLiteral(" or (%1 and %2 < ?)")
                           .arg(dialect.rarelyTrue(QStringLiteral("%1 >= ?").arg(column)), column);
        }
    }
    out.sql += QLatin1Char(')');
    return out;
}

// A typed text as the rule reads it.
struct Key
{
    explicit Key(const QString &typed)
        : text(TextFold::key(typed))
    {
        const QList<uint> points = text.toUcs4();
        characters = QList<char32_t>(points.begin(), points.end());
        for (char32_t c : std::as_const(characters))
            oneWay = oneWay && TextFold::folded(c) == c && othersReadAs(c).isEmpty();
    }

    QString text;
    QList<char32_t> characters;
    // No text but the key itself reads as the key (a Chinese name): the
    // column is then compared as it is, not folded row by row.
    bool oneWay = true;
};

BoundSql compared(const Dialect &dialect, const QString &column, const char *op, const Key &key)
{
    return {QStringLiteral("%1 %2 ?").arg(dialect.folded(column), QLatin1String(op)), {key.text}};
}

} // namespace

BoundSql equal(const Dialect &dialect, const QString &column, const QString &typed, bool indexed)
{
    const Key key(typed);
    if (key.oneWay)
        return {QStringLiteral("%1 = ?").arg(column), {key.text}};
    const BoundSql narrowed = indexed ? spellings(dialect, column, key.characters) : BoundSql();
    const BoundSql exact = compared(dialect, column, "=", key);
    return narrowed.isEmpty() ? exact : BoundSql{QLatin1Char('(') + narrowed.sql + QStringLiteral(" and ") + exact.sql
                                                     + QLatin1Char(')'),
                                                 narrowed.values + exact.values};
}

BoundSql beginning(const Dialect &dialect, const QString &column, const QString &typed)
{
    const Key key(typed);
    const BoundSql narrowed = spellings(dialect, column, key.characters, true);
    const BoundSql begins{QStringLiteral("substr(%1, 1, %2) = ?").arg(dialect.folded(column)).arg(key.characters.size()),
                          {key.text}};
    return narrowed.isEmpty() ? begins
                              : BoundSql{QLatin1Char('(') + narrowed.sql + QStringLiteral(" and ") + begins.sql + QLatin1Char(')'),
                                         narrowed.values + begins.values};
}

BoundSql differs(const Dialect &dialect, const QString &column, const QString &typed)
{
    const Key key(typed);
    if (key.oneWay)
        return {QStringLiteral("%1 <> ?").arg(column), {key.text}};
    return compared(dialect, column, "<>", key);
}

BoundSql contains(const Dialect &dialect, const QString &column, const QString &typed)
{
    const Key key(typed);
    return {dialect.contains(key.oneWay ? column : dialect.folded(column)), {key.text}};
}

BoundSql lacks(const Dialect &dialect, const QString &column, const QString &typed)
{
    const BoundSql in = TextMatch::contains(dialect, column, typed);
    return {QStringLiteral("not (%1)").arg(in.sql), in.values};
}

BoundSql atLeast(const Dialect &dialect, const QString &column, const QString &typed)
{
    return compared(dialect, column, ">=", Key(typed));
}

BoundSql atMost(const Dialect &dialect, const QString &column, const QString &typed)
{
    return compared(dialect, column, "<=", Key(typed));
}

} // namespace TextMatch
