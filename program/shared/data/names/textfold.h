#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <string>
#include <string_view>
#include <utility>

// The program's own rule for "the same name, written another way": Unicode's
// NFKC_Casefold, as ICU implements it. A text is normalised (the full-width
// forms a Chinese input method types read as their plain forms, ＶＩＰ = VIP,
// "１２" = "12", the ideographic and no-break spaces as a space, ligatures as
// their letters, é composed or decomposed as one), its letter case folded in
// full (Ä = ä, ß = ss, ς = σ, the Kelvin sign = k), and every character that
// shows nothing (Unicode's default-ignorable code points: zero-width spaces
// and joiners, direction marks, variation selectors, the Hangul fillers, tag
// characters) read as nothing. Both database engines compare by it, so a
// shop moved onto a server meets the same rules it had on its file.
namespace TextFold {

// The rule's version: a database's stored keys (indexes) made under an
// earlier one are made anew.
inline constexpr int version = 3;

// The key two texts are compared by: equal keys, the same text.
QString key(QStringView text);
// The same for a text in UTF-8: false when the key is the text itself, else
// the key in `out`.
bool keyUtf8(std::string_view text, std::string &out);

// Names as an editor compares them: the key, then the blanks around it
// removed. A blank is the space U+0020 alone, which every other space
// (ideographic, no-break, en, em, ...) reads as; a database trims its keys by
// the same rule (Dialect::nameKey()).
QString nameKey(QStringView name);
// Whether a name reads as nothing at all (empty, blanks, invisible
// characters): no window stores such a name.
bool readsAsNothing(QStringView name);

// What the rule makes of each character alone, for a database that applies
// it character by character: every character it changes, in the order of
// their code points, with the text it reads as (empty: a character it
// drops). The key of a text is its characters' texts put together and
// composed (normalised to NFC).
const QList<std::pair<char32_t, QString>> &changes();

// The full-width form of a printable ASCII character (and the ideographic
// space) as that character; any other character as it is. What a number box
// reads as digits, a point and signs.
char32_t narrowed(char32_t c);

// Whether a one-line name or number holds, inside the blanks around it, a
// line break, a tab or another control character (pasted from elsewhere):
// stored so, it shows cut in two or out of line.
bool breaksLine(QStringView text);
// The refusal of such a text, naming its box: "产品名称不能含换行符或制表符".
QString breaksLineRefusal(const QString &box);

} // namespace TextFold
