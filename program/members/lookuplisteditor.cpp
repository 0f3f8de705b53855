/*
 * Lays out a lookup list editor from its Design and wires up its controls. The add row feeds
 * LookupListEdit::add, the grid shows a LookupListModel whose cells are written as soon as they
 * are edited, and 删除 removes the current row. Controls are found again by the object names that
 * controls() gives them, so those names and the lookups in the constructor must stay in step. Each
 * successful add or delete rereads the whole list through DataGridFresh, which also puts back the
 * grid's captions and widths.
 */
#include "lookuplisteditor.h"

#include "lookuplistmodel.h"

#include "shared/data/sessions/database.h"
#include "shared/ui/imagebutton.h"
#include "shared/ui/layouttable.h"
#include "shared/ui/messages.h"
#include "shared/ui/twips.h"
#include "shared/ui/unsuresave.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>

namespace {

// These sizes share the units of the Design's width and height, which controls() takes as they
// are.
constexpr int margin = 120;
constexpr int rowTop = 630;
constexpr int rowHeight = 315;
constexpr int buttonWidth = 840;
constexpr int buttonHeight = 360;

// The controls, placed from the dialog's size: the name row, a row of number
// boxes when there are any, the grid, and the two buttons at the bottom.
template<typename NumberControls>
Layout::Table controls(int width, int height, const QString &nameCaption, const NumberControls &numbers)
{
    using namespace Layout;
    const int inner = width - 90;
    Table t = {
        {Label, "Label1", nameCaption, margin, rowTop + 30, 780, 300},
        {TextBox, "servicetype", {}, margin + 810, rowTop, inner - 2 * margin - 810 - buttonWidth - 90, rowHeight},
        {Button, "command3", "新建", inner - margin - buttonWidth, rowTop - 20, buttonWidth, buttonHeight},
    };
    int gridTop = rowTop + 450;
    if (!numbers.isEmpty()) {
        // The number boxes share the inner width evenly: for member types, at 7260 wide, inner is
        // 7170 and each of the three slots is (7170 - 240) / 3 = 2310, leaving a box 2310 - 810 -
        // 120 = 1380 wide beside its label.
        const int slot = (inner - 2 * margin) / int(numbers.size());
        for (int i = 0; i < numbers.size(); ++i) {
            const int left = margin + i * slot;
            t.append({Label, QLatin1String(numbers.at(i).label), QString::fromUtf8(numbers.at(i).caption), left,
                      gridTop + 30, 780, 300});
            t.append({FigureBox, QLatin1String(numbers.at(i).box), QString::fromUtf8(numbers.at(i).start), left + 810,
                      gridTop, slot - 810 - 120, rowHeight});
        }
        // With number boxes the grid starts at 1530; without them it stays at 1080.
        gridTop += 450;
    }
    const int buttonsTop = height - 1140;
    // The grid fills the space down to 90 above the buttons: at height 4095 the buttons sit at
    // 2955, and after a number row the grid is 2955 - 90 - 1530 = 1335 high.
    t.append({Grid, "DataGrid1", {}, margin, gridTop, inner - 2 * margin, buttonsTop - 90 - gridTop});
    // The two bottom buttons sit 180 on either side of the middle of the inner width.
    t.append({Button, "command1", "删除", inner / 2 - buttonWidth - 180, buttonsTop, buttonWidth, buttonHeight});
    t.append({Button, "command4", "关闭", inner / 2 + 180, buttonsTop, buttonWidth, buttonHeight});
    return t;
}

} // namespace

LookupListEditor::LookupListEditor(const Design &design, QWidget *parent)
    : SkinnedDialog(QString::fromUtf8(design.caption), design.widthTwips, design.heightTwips, "Image1", "Image2", parent)
    , m_list(design.list)
    , m_added(QString::fromUtf8(design.added))
    , m_gridColumns(design.gridColumns)
{
    Layout::build(this, controls(design.widthTwips, design.heightTwips, QString::fromUtf8(design.nameCaption),
                                 design.numberBoxes));
    // These names must match those set in controls(); the number boxes are gathered in Design
    // order, and addRow relies on that order to line each text up with list.columns.
    m_name = findChild<QLineEdit *>(QStringLiteral("servicetype"));
    for (const NumberControl &number : design.numberBoxes)
        m_numbers.append(findChild<QLineEdit *>(QLatin1String(number.box)));

    m_grid = findChild<QTableView *>(QStringLiteral("DataGrid1"));
    m_grid->setToolTip(QStringLiteral("双击直接修改"));
    m_grid->verticalHeader()->setDefaultSectionSize(Twips::px(300));
    // Cells are selected one at a time, and a double click or any key starts an edit, which the
    // model writes at once.
    m_grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                            | QAbstractItemView::AnyKeyPressed);
    m_model = new LookupListModel(m_list, this);
    m_grid->setModel(m_model);
    // A refused edit in place reaches the same message as a refused add.
    connect(m_model, &LookupListModel::writeFailed, this, &LookupListEditor::refused);

    connect(findChild<ImageButton *>(QStringLiteral("command3")), &ImageButton::clicked, this, &LookupListEditor::addRow);
    connect(findChild<ImageButton *>(QStringLiteral("command1")), &ImageButton::clicked, this, &LookupListEditor::deleteRow);
    connect(findChild<ImageButton *>(QStringLiteral("command4")), &ImageButton::clicked, this, &QWidget::close);

    DataGridFresh();
}

void LookupListEditor::DataGridFresh()
{
    // The model keeps this connection for the cell writes that follow.
    m_model->refresh(Db::inUse());
    // Column 0 is the key, named id and hidden; the Design's captions and widths begin at column
    // 1, so gridColumns must follow the order of list.columns.
    m_model->setHeaderData(0, Qt::Horizontal, QStringLiteral("id"));
    m_grid->setColumnHidden(0, true);
    for (int i = 0; i < m_gridColumns.size(); ++i) {
        m_model->setHeaderData(i + 1, Qt::Horizontal, QString::fromUtf8(m_gridColumns.at(i).caption));
        m_grid->setColumnWidth(i + 1, Twips::px(m_gridColumns.at(i).widthTwips));
    }
}

void LookupListEditor::addRow()
{
    QStringList typed{m_name->text()};
    for (const QLineEdit *number : std::as_const(m_numbers))
        typed << number->text();
    Result added;
    // A false from UnsureSave::run ends the add here, with no message and no refresh.
    if (!UnsureSave::run(this, added, [&] { return LookupListEdit::add(Db::inUse(), m_list, typed); }))
        return;
    if (!added) {
        refused(added.error);
        return;
    }
    // Only the name box is cleared; the number boxes keep their text for the next add.
    m_name->clear();
    Messages::information(this, m_added);
    DataGridFresh();
}

void LookupListEditor::refused(const QString &reason)
{
    // A name the list holds is the operator's to change, as an empty one or
    // one cut in two is.
    if (reason == LookupListEdit::nameTaken() || reason == m_list.emptyName
        || reason == LookupListEdit::nameBreaksLine())
        Messages::information(this, reason);
    else
        Messages::saveFailed(this, reason);
}

void LookupListEditor::deleteRow()
{
    if (!Messages::askYesNo(this, QStringLiteral("真要删除当前记录吗？")))
        return;
    const QModelIndex current = m_grid->currentIndex();
    // With no current cell the key is 0, and remove then answers NotFound unless some row has that
    // key.
    const qint64 key = current.isValid() ? m_model->keyAt(current.row()) : 0;
    const LookupListEdit::RemoveOutcome removed = LookupListEdit::remove(Db::inUse(), m_list, key);
    switch (removed.status) {
    case LookupListEdit::Removal::NotFound:
        Messages::information(this, QStringLiteral("记录不存在，可能已经被删除"));
        return;
    case LookupListEdit::Removal::Failed:
        Messages::saveFailed(this, removed.reason);
        return;
    case LookupListEdit::Removal::Deleted:
        DataGridFresh();
        return;
    }
}

QList<QWidget *> LookupListEditor::saveButtons() const
{
    // Only 新建 and 删除 are listed; 关闭 is left out.
    return OpeningReads::named(this, {"command3", "command1"});
}
