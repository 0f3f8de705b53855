#pragma once

#include <QFont>
#include <QString>

class QLabel;
class QLineEdit;
class QWidget;

// A box or label that shows a figure (an amount, a quantity, points, a
// count) shows the whole of it, whatever the figure and the font: when its
// text is wider than the room the control gives it, the text takes a
// smaller size of the control's own font, just small enough; never a digit
// scrolled or cut away. Windows give figures room where they have it; this
// is for the largest figures where they have not.
namespace WholeFigure {

// The box keeps its figure whole as it is typed or set, and as the box
// changes size or font.
void keep(QLineEdit *box);
// The label keeps its text whole as it is set (at the latest when it is
// drawn; setText() at once) and as the label changes size or font.
void keep(QLabel *label);
// Whether the control keeps its figure whole (keep()).
bool keeps(const QWidget *control);

// Sets a kept label's text, its size fitted at once.
void setText(QLabel *label, const QString &text);
// The control's own font, in which a figure that fits is shown (a control
// made like it takes this one, not a smaller size it shows now).
QFont font(const QWidget *control);

// The width a box has for its text before it scrolls it, as the box draws
// it (its contents, less its text margins and its own margin, and the
// cursor's pixel); a label's width for a line of text.
int room(const QLineEdit *box);
int room(const QLabel *label);

} // namespace WholeFigure
