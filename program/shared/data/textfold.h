#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <utility>

// The program's own rule for "the same name, written another way": letter
// case by Unicode case folding (Ä = ä, Д = д, ＶＩＰ = vip) and the
// full-width forms a Chinese input method types read as their plain forms
// (ＶＩＰ = VIP, "１２" = "12", the ideographic space as a space). Both
// database engines compare by it, so a shop moved onto a server meets the
// same rules it had on its file.
namespace TextFold {

// The key two texts are compared by: equal keys, the same text. Each
// character gives one character, so the key is as long as the text.
QString key(QStringView text);

// One character as the rule reads it.
char32_t folded(char32_t c);

// Every character the rule changes, with the character it reads it as, in
// the order of their code points: what a database needs to fold a stored
// text by the same rule.
const QList<std::pair<char32_t, char32_t>> &changes();

// Names as an editor compares them: the blanks around removed (the
// ideographic space among them), then folded.
QString nameKey(QStringView name);

// Whether a one-line name or number holds, inside the blanks around it, a
// line break, a tab or another control character (pasted from elsewhere):
// stored so, it shows cut in two or out of line.
bool breaksLine(QStringView text);
// The refusal of such a text, naming its box: "产品名称不能含换行符或制表符".
QString breaksLineRefusal(const QString &box);

} // namespace TextFold
