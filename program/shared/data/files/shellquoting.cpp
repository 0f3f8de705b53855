/*
 * Quotes a word for a POSIX shell, leaving plain ones bare.
 */
#include "shared/data/files/shellquoting.h"

#include <algorithm>

namespace ShellQuoting {

QString quoted(const QString &word)
{
    const bool plain = !word.isEmpty() && std::all_of(word.cbegin(), word.cend(), [](QChar c) {
        return c.unicode() > 127 || c.isLetterOrNumber() || QStringLiteral("/._-+,:@%").contains(c);
    });
    if (plain)
        return word;
    QString inside = word;
    // Each quote closes, escapes and reopens: it's becomes 'it'\''s'. Characters above 127 count
    // as plain.
    return QLatin1Char('\'') + inside.replace(QLatin1Char('\''), QLatin1String("'\\''")) + QLatin1Char('\'');
}

} // namespace ShellQuoting
