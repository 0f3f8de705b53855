#pragma once

#include <QString>

// Commands the program gives the operator to paste into a terminal.
namespace ShellQuoting {

// `word` as a shell takes it when pasted: as it is when it holds only
// letters, digits and characters no shell reads itself, else in single quotes.
QString quoted(const QString &word);

} // namespace ShellQuoting
