#pragma once

#include <QChar>

class QLineEdit;

// A password box that shows `mask` for every character typed ("#" or "*"),
// whatever the style would draw.
namespace PasswordBox {

void mask(QLineEdit *box, QChar mask);

} // namespace PasswordBox
