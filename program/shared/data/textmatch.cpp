/*
 * Builds bound SQL conditions that compare a column's folded form from Dialect::foldKey with the
 * TextFold key of the typed text, so both sides follow one folding rule. Each condition carries
 * the key, or keys, as bound values.
 */
#include "textmatch.h"

#include "textfold.h"

namespace TextMatch {
namespace {

BoundSql compared(const Dialect &dialect, const QString &column, const char *op, const QString &typed)
{
    return {QStringLiteral("%1 %2 ?").arg(dialect.foldKey(column), QLatin1String(op)), {TextFold::key(typed)}};
}

} // namespace

BoundSql equal(const Dialect &dialect, const QString &column, const QString &typed)
{
    return compared(dialect, column, "=", typed);
}

BoundSql beginning(const Dialect &dialect, const QString &column, const QString &typed)
{
    const QString key = TextFold::key(typed);
    const QList<uint> points = key.toUcs4();
    QList<char32_t> past(points.begin(), points.end());
    const QString folded = dialect.foldKey(column);
    // The substr length is the key's count of code points, not of UTF-16 units.
    const BoundSql begins{QStringLiteral("substr(%1, 1, %2) = ?").arg(folded).arg(past.size()), {key}};
    // The texts from the key up to before the key with its last character
    // the next one: those an index of the keys finds the beginnings among.
    if (past.isEmpty() || past.last() >= 0x10FFFF)
        return begins;
    // Key "ab" gives the range "ab" <= x < "ac", which an index can use before substr checks the
    // exact beginning. An empty key, or one ending in U+10FFFF, has no next text and keeps the
    // substr test alone.
    ++past.last();
    // Stepping past U+D7FF lands on a surrogate, which is not a character, so the step jumps to
    // U+E000.
    if (past.last() == 0xD800)
        past.last() = 0xE000;
    return BoundSql{QStringLiteral("(%1 >= ? and %1 < ? and ").arg(folded), {key, QString::fromUcs4(past.constData(), past.size())}}
           + begins + QStringLiteral(")");
}

BoundSql differs(const Dialect &dialect, const QString &column, const QString &typed)
{
    return compared(dialect, column, "<>", typed);
}

BoundSql contains(const Dialect &dialect, const QString &column, const QString &typed)
{
    return {dialect.contains(dialect.foldKey(column)), {TextFold::key(typed)}};
}

BoundSql lacks(const Dialect &dialect, const QString &column, const QString &typed)
{
    const BoundSql in = TextMatch::contains(dialect, column, typed);
    // Negates the contains condition and reuses its bound key.
    return {QStringLiteral("not (%1)").arg(in.sql), in.values};
}

BoundSql atLeast(const Dialect &dialect, const QString &column, const QString &typed)
{
    return compared(dialect, column, ">=", typed);
}

BoundSql atMost(const Dialect &dialect, const QString &column, const QString &typed)
{
    return compared(dialect, column, "<=", typed);
}

} // namespace TextMatch
