#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <utility>

// The program's own rule for "the same name, written another way": letter
// case by Unicode case folding (Ä = ä, Д = д, ＶＩＰ = vip), the full-width
// forms a Chinese input method types read as their plain forms (ＶＩＰ = VIP,
// "１２" = "12", the ideographic space as a space), and the invisible format
// characters (zero-width spaces and joiners, U+2060, U+FEFF, direction marks:
// Unicode's category Cf) read as nothing, so that "amy" followed by a
// zero-width space is "amy". Both database engines compare by it, so a shop
// moved onto a server meets the same rules it had on its file.
namespace TextFold {

// The rule's version: a database's stored keys (indexes) made under an
// earlier one are made anew.
inline constexpr int version = 2;

// The key two texts are compared by: equal keys, the same text. Each
// character gives one character, but a format character gives none.
QString key(QStringView text);

// One character as the rule reads it, the format characters aside.
char32_t folded(char32_t c);
// Whether the rule reads the character as nothing (category Cf).
bool isDropped(char32_t c);

// Every character the rule changes, with the character it reads it as, in
// the order of their code points; and every character it drops: what a
// database needs to fold a stored text by the same rule.
const QList<std::pair<char32_t, char32_t>> &changes();
const QList<char32_t> &dropped();

// Names as an editor compares them: folded, then the blanks around removed
// (the ideographic space among them, and those a format character hid).
QString nameKey(QStringView name);

// Whether a one-line name or number holds, inside the blanks around it, a
// line break, a tab or another control character (pasted from elsewhere):
// stored so, it shows cut in two or out of line.
bool breaksLine(QStringView text);
// The refusal of such a text, naming its box: "产品名称不能含换行符或制表符".
QString breaksLineRefusal(const QString &box);

} // namespace TextFold
