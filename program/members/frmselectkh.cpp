/*
 * Lists members in a grid for picking one, and searches them by a chosen field and key. The
 * constructor builds the controls, shows the operator's default list and wires search and choose.
 * showMembers reads a query into MemberGridModel through WindowWork, then sets the captions,
 * hidden columns and widths. choose emits memberPicked through the notifier with the key and the
 * values in columns 1 and 2 of the current row, then closes the dialog.
 */
#include "frmselectkh.h"

#include "membergridmodel.h"
#include "memberpicker.h"
#include "memberrecord.h"

#include "shared/data/state/appstate.h"
#include "shared/data/state/notifier.h"
#include "shared/data/aside/snapshotmodel.h"
#include "shared/ui/formrecord.h"
#include "shared/ui/imagebutton.h"
#include "shared/ui/layouttable.h"
#include "shared/ui/listfailures.h"
#include "shared/ui/messages.h"
#include "shared/ui/pickerbutton.h"
#include "shared/ui/twips.h"
#include "shared/ui/windowwork.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>

namespace {

QWidget *searchButton(QWidget *parent)
{
    // The layout table's Custom entry for command5 calls this to create the search button.
    return pickerButton(parent, 0, QStringLiteral("查询"));
}

const Layout::Table &controls()
{
    using namespace Layout;
    static const Table table = {
        {ComboBox, "strField", {}, 120, 480, 1575, 330},
        {Label, "Label2", "=", 1800, 510, 255, 255},
        {TextBox, "strKey", {}, 2040, 480, 1575, 315},
        {Custom, "command5", {}, 3840, 480, 360, 360, {}, searchButton},
        {Grid, "DataGrid1", {}, 120, 960, 7935, 6615},
        {Button, "command1", "选择", 1560, 7635, 735, 330},
        {Button, "command2", "关闭", 2880, 7635, 735, 330},
    };
    return table;
}

} // namespace

frmSelectKH::frmSelectKH(QWidget *parent)
    // Taller than designed, so that the buttons below the grid are inside the
    // window and clear of the footer band.
    : SkinnedDialog(QStringLiteral("选取客户"), 8295, 8760, "Image1", "Image2", parent)
{
    Layout::build(this, controls());
    // An ordinary window that may be resized; the controls keep their places.
    setMinimumSize(Twips::px(4500), Twips::px(3000));
    // Resetting the maximum to QWIDGETSIZE_MAX removes any upper size bound set earlier; the
    // minimum is converted with Twips::px.
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);

    QFont searchFont(QStringLiteral("宋体"));
    searchFont.setPointSizeF(10.5);
    m_field = findChild<QComboBox *>(QStringLiteral("strField"));
    m_field->setFont(searchFont);
    m_field->addItems(MemberPicker::searchFields());
    // No field is preselected, so search demands that one be picked first.
    m_field->setCurrentIndex(-1);
    m_key = findChild<QLineEdit *>(QStringLiteral("strKey"));
    m_key->setFont(searchFont);

    m_grid = findChild<QTableView *>(QStringLiteral("DataGrid1"));
    m_model = new MemberGridModel(this);
    m_reading = new WindowWork(this, QStringLiteral("正在查询…"));
    // Read failures of the model are shown with this dialog as parent.
    sayListReadFailures(m_model, this);
    m_grid->setModel(m_model);
    // The grid is read-only; rows are picked, never edited.
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->horizontalHeader()->setMinimumSectionSize(0);
    // Each row is one line of the grid's font tall, plus 6 pixels.
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 6);

    connect(findChild<QToolButton *>(QStringLiteral("command5")), &QToolButton::clicked, this, &frmSelectKH::search);
    connect(m_key, &QLineEdit::returnPressed, this, &frmSelectKH::search);
    connect(findChild<ImageButton *>(QStringLiteral("command1")), &ImageButton::clicked, this, &frmSelectKH::choose);
    connect(findChild<ImageButton *>(QStringLiteral("command2")), &ImageButton::clicked, this, &QWidget::close);
    connect(m_grid, &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.isValid()) {
            // The double-clicked cell becomes current first, because choose reads the current
            // index.
            m_grid->setCurrentIndex(index);
            choose();
        }
    });

    showMembers(MemberPicker::listQuery(appState().UserRights, appState().OperatorName));
}

void frmSelectKH::showMembers(const ListQuery &query)
{
    // A list that cannot be read shows no member, and says why.
    readListOrSayAside(m_reading, m_model, query, this, [this](bool read) {
        const QList<MemberPicker::GridColumn> &columns = MemberPicker::gridColumns();
        for (int c = 0; c < columns.size(); ++c) {
            m_model->setHeaderData(c, Qt::Horizontal, columns.at(c).caption);
            // A width of 0 hides the column and a positive width is converted to pixels; any other
            // width keeps the default.
            m_grid->setColumnHidden(c, columns.at(c).widthTwips == 0);
            if (columns.at(c).widthTwips > 0)
                m_grid->setColumnWidth(c, Twips::px(columns.at(c).widthTwips));
        }
        // The first row is selected at column 1.
        if (read && m_model->rowCount() > 0)
            m_grid->setCurrentIndex(m_model->index(0, 1));
    });
}

void frmSelectKH::search()
{
    const QString key = m_key->text().trimmed();
    const QString field = m_field->currentText().trimmed();
    // Both are trimmed; a missing field or key refuses the search and keeps the current list.
    if (key.isEmpty() || field.isEmpty()) {
        Messages::information(this, QStringLiteral("查询条件不足！"));
        return;
    }
    showMembers(MemberPicker::searchQuery(appState().UserRights, appState().OperatorName, field, key));
}

void frmSelectKH::choose()
{
    // Without a current index, row 0 is used. With no rows the check fails, nothing is emitted,
    // and the dialog still closes.
    const int row = m_grid->currentIndex().isValid() ? m_grid->currentIndex().row() : 0;
    if (row < m_model->rowCount()) {
        emit notifier().memberPicked(m_model->keyAt(row), m_model->value(row, 1).toString(),
                                     m_model->value(row, 2).toString());
    }
    close();
}

QList<QWidget *> frmSelectKH::saveButtons() const
{
    // This dialog writes nothing, so it names no save buttons.
    return {};
}
