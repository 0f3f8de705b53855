#pragma once

#include <QString>

// Widths of texts on the fixed-pitch receipt, where a Chinese character
// takes two columns.
namespace TextWidth {

// The display width of `text` without its blanks at both ends: 2 for each
// character that the Chinese code page (GBK) stores in two bytes, 1 for
// every other character, including those it cannot store.
int CheckStringLength(const QString &text);

// The columns one character takes: 2 or 1, as CheckStringLength counts them.
int columnsOf(char32_t character);

// The text without its blanks at both ends; when wider than 22 columns, a line
// feed follows its first 11 characters (and each later repetition of them).
QString changLine(const QString &text);

} // namespace TextWidth
