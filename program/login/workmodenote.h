#pragma once

class QLineEdit;
class QPlainTextEdit;

// The work-mode dialog's line for server addresses: while the share box holds
// one, the line stands under the instructions, scrolled into view.
namespace WorkModeNote {

// Follows `share` from now on; the instructions' present text is the fixed part.
void follow(QLineEdit *share, QPlainTextEdit *instructions);

} // namespace WorkModeNote
