/*
 * Builds a window's controls from a declarative table. make turns one row into a widget of its
 * kind, and build then parents, names and places each widget in twips and chains the tab order in
 * table order. array and showColumns help with repeated controls and grid columns. The object
 * names set here are what other code finds controls by, as FormRecord does when it matches
 * controls to columns.
 */
#include "layouttable.h"

#include "imagebutton.h"
#include "twips.h"
#include "wholefigure.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTableView>
#include <QTreeWidget>

namespace Layout {
namespace {

// A date box never narrower than its longest date: the designs' widths were
// drawn for another font and arrow, and cut "2026/12/1" short. It keeps that
// width through a change of font.
class WholeDateEdit : public QDateEdit
{
public:
    explicit WholeDateEdit(QWidget *parent)
        : QDateEdit(parent)
    {
        setCalendarPopup(true);
        // Fitted at once, so the first layout already has the full width.
        fit();
    }

protected:
    void changeEvent(QEvent *event) override
    {
        QDateEdit::changeEvent(event);
        // Measured after the base class has taken the new font or style, so that sizeHint reflects
        // it.
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
            fit();
    }

private:
    void fit() { setMinimumWidth(sizeHint().width()); }
};

QWidget *make(const Control &c, QWidget *parent)
{
    switch (c.kind) {
    case Label:
        return new QLabel(c.caption, parent);
    case FigureLabel: {
        auto *label = new QLabel(c.caption, parent);
        WholeFigure::keep(label);
        return label;
    }
    case TextBox:
        return new QLineEdit(c.caption, parent);
    case FigureBox: {
        auto *box = new QLineEdit(c.caption, parent);
        WholeFigure::keep(box);
        return box;
    }
    case LinesBox: {
        auto *box = new QPlainTextEdit(c.caption, parent);
        // Tab moves to the next control instead of typing a tab character.
        box->setTabChangesFocus(true);
        return box;
    }
    case ListBox:
    case ComboBox: {
        auto *box = new QComboBox(parent);
        box->setEditable(c.kind == ComboBox);
        // Splitting an empty caption would give one empty entry, so an empty caption adds none;
        // "A|B|C" gives three entries.
        if (!c.caption.isEmpty())
            box->addItems(c.caption.split(QLatin1Char('|')));
        return box;
    }
    case CheckBox:
        return new QCheckBox(c.caption, parent);
    case OptionButton:
        return new QRadioButton(c.caption, parent);
    case Button:
        return new ImageButton(c.caption, parent);
    case Frame:
        return new QGroupBox(c.caption, parent);
    case DateBox:
        return new WholeDateEdit(parent);
    case Grid: {
        auto *grid = new QTableView(parent);
        grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        grid->setSelectionMode(QAbstractItemView::SingleSelection);
        grid->verticalHeader()->hide();
        // Rows as high as the designs draw them.
        grid->verticalHeader()->setDefaultSectionSize(Twips::px(285));
        grid->horizontalHeader()->setHighlightSections(false);
        return grid;
    }
    case ListView: {
        auto *list = new QTreeWidget(parent);
        list->setRootIsDecorated(false);
        list->setAllColumnsShowFocus(true);
        list->setUniformRowHeights(true);
        return list;
    }
    case Hidden: {
        auto *box = new QLineEdit(c.caption, parent);
        box->hide();
        return box;
    }
    case HiddenPicture: {
        auto *holder = new QLabel(parent);
        holder->hide();
        return holder;
    }
    case Custom: {
        // Without a maker the row yields a plain widget, and the caption is applied only when the
        // made widget is a label.
        QWidget *w = c.make ? c.make(parent) : new QWidget(parent);
        if (auto *label = qobject_cast<QLabel *>(w); label && !c.caption.isEmpty())
            label->setText(c.caption);
        return w;
    }
    }
    // Reached only for a kind value outside the enumeration.
    return new QWidget(parent);
}

} // namespace

void place(QWidget *control, int left, int top, int width, int height)
{
    control->setGeometry(Twips::rect(left, top, width, height));
}

QList<QWidget *> build(QWidget *window, const Table &table)
{
    window->setObjectName(QLatin1String(window->metaObject()->className()));
    QHash<QString, QWidget *> byName;
    QList<QWidget *> made;
    QWidget *previous = nullptr;
    for (const Control &c : table) {
        // A parent is looked up among controls made earlier in the table, so a frame must come
        // before its children; an unknown name, or one defined later, falls back to the window.
        QWidget *parent = c.parent.isEmpty() ? window : byName.value(c.parent, window);
        QWidget *w = make(c, parent);
        if (!c.name.isEmpty()) {
            w->setObjectName(c.name);
            // A repeated name replaces the earlier control in the lookup, so later children go
            // into the most recently made one.
            byName.insert(w->objectName(), w);
        }
        place(w, c.left, c.top, c.width, c.height);
        // Only focusable controls join the tab chain; labels and frames take no focus by default,
        // and hidden value boxes are left out even though a line edit takes focus.
        if (w->focusPolicy() != Qt::NoFocus && c.kind != Hidden) {
            if (previous)
                QWidget::setTabOrder(previous, w);
            previous = w;
        }
        made.append(w);
    }
    return made;
}

QString arrayName(const QString &name, int index)
{
    return name + QLatin1Char('_') + QString::number(index);
}

Table array(const Control &first, int count, int stepLeft, int stepTop)
{
    Table out;
    // For example, a first control named "txt" at left 100 and top 200, with count 3 and stepTop
    // 300, gives txt_0 at top 200, txt_1 at 500 and txt_2 at 800; a count of zero or less gives an
    // empty table.
    for (int i = 0; i < count; ++i) {
        Control c = first;
        c.name = arrayName(first.name, i);
        c.left += i * stepLeft;
        c.top += i * stepTop;
        out.append(c);
    }
    return out;
}

void showColumns(QTableView *grid, const QList<int> &widthsTwips)
{
    // Columns beyond the list keep their state, and -1 unhides a column while leaving its width
    // alone.
    for (int i = 0; i < widthsTwips.size(); ++i) {
        grid->setColumnHidden(i, widthsTwips.at(i) == 0);
        if (widthsTwips.at(i) > 0)
            grid->setColumnWidth(i, Twips::px(widthsTwips.at(i)));
    }
    // The current cell becomes row 0, column 1, not column 0.
    if (grid->model() && grid->model()->rowCount() > 0)
        grid->setCurrentIndex(grid->model()->index(0, 1));
}

} // namespace Layout
