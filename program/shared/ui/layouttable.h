#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class QTableView;

// A window's controls declared as a table, in the design's twips:
//
//   const Layout::Table controls = {
//       {Layout::Frame, "frame1", "会员基本信息", 90, 570, 5280, 2970},
//       {Layout::TextBox, "HY_NO", nullptr, 1020, 270, 1500, 300, "frame1"},
//   };
//   Layout::build(this, controls);
//
// Places are relative to the parent control named in the last column (a
// frame or tab page), else to the window. Controls are made in table order,
// which is also their tab order. Captions of combo and list boxes are their
// entries, separated by '|'. A control without a name is a plain caption.
namespace Layout {

enum Kind {
    Label,      // a caption, or a picture holder with no caption
    FigureLabel, // a caption showing a figure, kept whole (WholeFigure)
    TextBox,    // one line
    FigureBox,  // one line showing a figure, kept whole (WholeFigure)
    LinesBox,   // several lines
    ListBox,    // a drop-down list that takes only its entries
    ComboBox,   // a drop-down list that also takes typed text
    CheckBox,
    OptionButton,
    Button,     // an image button carrying its word
    Frame,      // a titled frame holding other controls
    DateBox,    // a date with a drop-down calendar
    Grid,       // a table of rows
    ListView,   // a report list with columns
    Hidden,     // a hidden one-line box that holds a value
    HiddenPicture, // a hidden picture holder
    Custom,     // made by `make`
};

struct Control
{
    Kind kind;
    QString name;
    QString caption;
    int left;
    int top;
    int width;
    int height;
    QString parent = {};
    QWidget *(*make)(QWidget *parent) = nullptr; // for Custom
};

using Table = QList<Control>;

// Makes the controls of `table` on `window` and names the window after its
// class. Returns the controls made, in table order.
QList<QWidget *> build(QWidget *window, const Table &table);

// A control array: `count` copies of `first` named name_0, name_1, ...,
// each `stepTop` twips below (and `stepLeft` right of) the one before.
Table array(const Control &first, int count, int stepLeft, int stepTop);

// The name of element `index` of a control array.
QString arrayName(const QString &name, int index);

// Places a control at a rectangle given in twips.
void place(QWidget *control, int left, int top, int width, int height);

// Gives a grid's columns their widths in twips: 0 hides a column, -1 keeps
// the grid's default. Its first row becomes current, when it has one.
void showColumns(QTableView *grid, const QList<int> &widthsTwips);

} // namespace Layout
