/*
 * Shows every supplier in a read-only grid with the totals of unpaid amounts, purchases and
 * quantities beneath it. The controls come from a twips layout table. DataGridFresh clears the
 * grid and totals, then reads the list and the totals in the background through readOrSayAside;
 * the result is installed on the window side. Adding and editing open other windows through
 * WindowRegistry, and those windows call DataGridFresh after a successful save; deleting happens
 * here and rereads on success.
 */
#include "frmgys.h"

#include "frmgysadd.h"
#include "frmgysedit.h"
#include "stocksums.h"

#include "shared/data/sessions/database.h"
#include "shared/data/state/rights.h"
#include "shared/data/aside/snapshotmodel.h"
#include "shared/ui/imagebutton.h"
#include "shared/ui/layouttable.h"
#include "shared/ui/listfailures.h"
#include "shared/ui/messages.h"
#include "shared/ui/windowregistry.h"
#include "shared/ui/windowwork.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableView>

// Stored numbers shown as plain numbers.
class SupplierListModel : public SnapshotModel
{
public:
    using SnapshotModel::SnapshotModel;

protected:
    // The column index is ignored: every column is formatted the same way.
    QVariant display(int, const QVariant &stored) const override { return StockSums::cellText(stored); }
};

namespace {

const Layout::Table &controls()
{
    using namespace Layout;
    // Built once as a function-local static; positions and sizes are in twips, and Label3 to
    // Label5 receive the totals in showTotals.
    static const Table table = {
        {Grid, "DataGrid1", {}, 120, 600, 9360, 4320},
        {Label, "Label1", "总计：", 3600, 5040, 720, 255},
        {FigureLabel, "Label3", {}, 4320, 5040, 1680, 255},
        {FigureLabel, "Label4", {}, 6000, 5040, 1800, 255},
        {FigureLabel, "Label5", {}, 7800, 5040, 1680, 255},
        {Button, "command1", "增加", 4800, 5520, 900, 360},
        {Button, "command2", "修改", 5940, 5520, 900, 360},
        {Button, "command3", "删除", 7080, 5520, 900, 360},
        {Button, "Command4", "关闭", 8580, 5520, 900, 360},
    };
    return table;
}

} // namespace

frmGYS::frmGYS(QWidget *parent)
    : SkinnedDialog(QStringLiteral("供应商管理"), 9690, 6780, "Image1", "Image2", parent)
    , m_model(new SupplierListModel(this))
{
    Layout::build(this, controls());
    m_grid = findChild<QTableView *>(QStringLiteral("DataGrid1"));
    m_reading = new WindowWork(this);
    sayListReadFailures(m_model, this);
    m_grid->setModel(m_model);
    // The grid is only a view; every change goes through the add and edit dialogs or the delete
    // button.
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);

    auto button = [this](const char *name) { return findChild<ImageButton *>(QLatin1String(name)); };
    connect(button("command1"), &ImageButton::clicked, this, &frmGYS::addSupplier);
    connect(button("command2"), &ImageButton::clicked, this, &frmGYS::editSupplier);
    connect(button("command3"), &ImageButton::clicked, this, &frmGYS::deleteSupplier);
    connect(button("Command4"), &ImageButton::clicked, this, &QWidget::close);
    connect(m_grid, &QTableView::doubleClicked, this, &frmGYS::editSupplier);

    DataGridFresh();
    // Adding stays enabled for everyone; editing and deleting follow the rights, checked once when
    // the window is built and again when the action runs.
    button("command2")->setEnabled(Rights::has(QStringLiteral("e_conn")));
    button("command3")->setEnabled(Rights::has(QStringLiteral("d_conn")));
}

void frmGYS::DataGridFresh()
{
    // A read under way gives way to this one: a save since is in it.
    m_reading->stop();
    // The grid and the totals are cleared at once, so until the new read lands the window never
    // shows old rows beside new totals.
    m_model->clear();
    showTotals(std::nullopt);
    struct Listed
    {
        SnapshotModel::Read list;
        Suppliers::Totals totals;
    };
    // The same query goes to both lambdas: the worker reads with it and the window side hands it
    // to setRead with the rows read.
    const ListQuery query = Suppliers::listQuery();
    readOrSayAside<Listed>(
        m_reading, this,
        [query](const Db::Connection &db, QString *error) -> std::optional<Listed> {
            Listed listed{SnapshotModel::readWhole(db, query), {}};
            // A list that could not be read is said as the list says it.
            if (!listed.list.ok)
                return listed;
            // Totals are computed only after the list was read; if they fail, the whole read is
            // abandoned and error carries the reason.
            const auto totals = Suppliers::totals(db, error);
            if (!totals)
                return std::nullopt;
            listed.totals = *totals;
            return listed;
        },
        [this, query](Listed listed) {
            QString openError;
            // Back on the window side the connection in use is fetched again; openError explains a
            // connection that could not be opened in the failure message.
            const Db::Connection db = Db::inUse(&openError);
            if (!m_model->setRead(db, query, std::move(listed.list))) {
                Messages::critical(this, Db::readFailureToShow(db, m_model->lastError(), openError), windowTitle());
                OpeningReads::failedAside(this);
                return;
            }
            // Column widths and totals are applied only after the model accepted the rows.
            Layout::showColumns(m_grid, Suppliers::widthsTwips());
            showTotals(listed.totals);
        },
        // Nothing to change or delete by: chosen again, it reads again.
        [this] { OpeningReads::failedAside(this); });
}

void frmGYS::showTotals(const std::optional<Suppliers::Totals> &totals)
{
    // None while the list is read, and when it could not be: never totals
    // of no list.
    findChild<QLabel *>(QStringLiteral("Label3"))->setText(totals ? totals->unpaid.toString() : QString());
    findChild<QLabel *>(QStringLiteral("Label4"))->setText(totals ? totals->purchases.toString() : QString());
    findChild<QLabel *>(QStringLiteral("Label5"))->setText(totals ? totals->quantity.text() : QString());
}

qint64 frmGYS::currentSupplierId() const
{
    const QModelIndex current = m_grid->currentIndex();
    // 0 stands for no current row; the edit and delete paths treat 0 as no supplier.
    return current.isValid() ? m_model->keyAt(current.row()) : 0;
}

void frmGYS::addSupplier()
{
    WindowRegistry::open<frmGysAdd>();
}

void frmGYS::editSupplier()
{
    // The double-click asks for the same right as the button.
    if (!Rights::has(QStringLiteral("e_conn")))
        return;
    frmGysEdit::openCurrent();
}

void frmGYS::deleteSupplier()
{
    if (!Rights::has(QStringLiteral("d_conn"))) {
        Messages::critical(this, QStringLiteral("您无权删除供应商资料"), QStringLiteral("供应商资料"));
        return;
    }
    if (!Messages::askYesNo(this, QStringLiteral("真要删除当前记录吗？")))
        return;
    // The id is taken after the confirmation, from whatever row is current at that moment.
    const qint64 id = currentSupplierId();
    Result why;
    // With no current row (id 0) the database is not touched and the user hears the same as for a
    // supplier already gone.
    const Suppliers::Written removed = id ? Suppliers::remove(Db::inUse(), id, &why) : Suppliers::Written::Gone;
    switch (removed) {
    case Suppliers::Written::Gone:
        Messages::information(this, QStringLiteral("记录不存在，可能已经被删除"));
        return;
    case Suppliers::Written::Failed:
        Messages::saveFailed(this, why.error);
        return;
    case Suppliers::Written::Done:
        // Only a successful delete rereads the list; Gone and Failed leave it as it is.
        DataGridFresh();
        return;
    }
}

QList<QWidget *> frmGYS::saveButtons() const
{
    // The three buttons that lead to writes are this window's save buttons; the close button is
    // left out.
    return OpeningReads::named(this, {"command1", "command2", "command3"});
}
