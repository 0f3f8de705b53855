/*
 * Builds the product dialog from a layout table, connects its buttons and boxes, and fills the
 * grid through ProductListModel. The whole list is read on the window's connection at once through
 * showList, while a name or number search runs aside on its own read-only connection through
 * WindowWork and hands its rows back to showRows. Adding, deleting and in-place editing need the
 * settings right; a successful add, an Exists outcome and a delete reload the whole list. Picking
 * hands the current row's texts and key to the current ProductPickTarget and closes the dialog.
 */
#include "productmgr.h"

#include "productcatalogue.h"
#include "productlistmodel.h"

#include "shared/data/sessions/database.h"
#include "shared/data/state/rights.h"
#include "shared/ui/imagebutton.h"
#include "shared/ui/layouttable.h"
#include "shared/ui/messages.h"
#include "shared/ui/productpicktarget.h"
#include "shared/ui/rightcheck.h"
#include "shared/ui/unsuresave.h"
#include "shared/ui/windowwork.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>

namespace {

// The object names here are the names the constructor and the handlers look up with findChild, so
// a name changed here must change there too; FigureBox entries with "0" start at zero.
const Layout::Table &controls()
{
    using namespace Layout;
    static const Table table = {
        {Label, {}, "产品名称", 120, 630, 720, 255},
        {TextBox, "product", {}, 840, 600, 1080, 285},
        {Label, {}, "产品编号", 2040, 630, 720, 255},
        {TextBox, "productNO", {}, 2760, 600, 1080, 285},
        {Label, {}, "初始库存", 3960, 630, 720, 255},
        {FigureBox, "KCL", "0", 4680, 600, 900, 285},
        {Label, {}, "售　　价", 120, 960, 720, 255},
        {FigureBox, "productPrice", {}, 840, 930, 1080, 285},
        {Label, {}, "优惠价", 2040, 960, 720, 255},
        {FigureBox, "Yfprice", "0", 2760, 930, 1080, 285},
        {Label, {}, "使用积分", 3960, 960, 720, 255},
        {FigureBox, "Jifen", "0", 4680, 930, 900, 285},
        {Label, {}, "单位", 120, 1290, 720, 255},
        {TextBox, "ProductDw", {}, 840, 1260, 1080, 285},
        {Label, {}, "进货价", 2040, 1290, 720, 255},
        {FigureBox, "InPrice", "0", 2760, 1260, 1080, 285},
        {Label, {}, "规格型号", 5700, 630, 780, 255},
        {Button, "command3", "新建", 6540, 585, 735, 330},
        {LinesBox, "Descript", {}, 5700, 930, 1575, 615},
        {Grid, "DataGrid1", {}, 90, 1620, 7215, 2655},
        {Button, "command2", "选择", 4440, 4320, 735, 330},
        {Button, "command1", "删除", 5520, 4320, 735, 330},
        {Button, "command4", "关闭", 6570, 4320, 735, 330},
    };
    return table;
}

} // namespace

productmgr::productmgr(QWidget *parent)
    : SkinnedDialog(QStringLiteral("产品管理"), 7485, 5130, "Image1", "Image2", parent)
    , m_model(new ProductListModel(this))
    , m_searching(new WindowWork(this, QStringLiteral("正在查询…")))
{
    // Must come first: the children looked up below exist only once the table is built.
    Layout::build(this, controls());
    for (const char *right : {"KCL", "InPrice"})
        findChild<QLineEdit *>(QLatin1String(right))->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // The grid shows the model from here on; every later fill goes through m_model.
    m_grid = findChild<QTableView *>(QStringLiteral("DataGrid1"));
    m_grid->setModel(m_model);

    auto button = [this](const char *name) { return findChild<ImageButton *>(QLatin1String(name)); };
    connect(button("command3"), &ImageButton::clicked, this, &productmgr::addProduct);
    connect(button("command2"), &ImageButton::clicked, this, &productmgr::pick);
    connect(button("command1"), &ImageButton::clicked, this, &productmgr::deleteProduct);
    connect(button("command4"), &ImageButton::clicked, this, &QWidget::close);
    // A double-click does the same as the select button.
    connect(m_grid, &QTableView::doubleClicked, this, &productmgr::pick);
    // Each box searches by its own field: search picks Name for "product" and Number for any other
    // box.
    connect(findChild<QLineEdit *>(QStringLiteral("product")), &QLineEdit::returnPressed, this, [this] { search("product"); });
    connect(findChild<QLineEdit *>(QStringLiteral("productNO")), &QLineEdit::returnPressed, this,
            [this] { search("productNO"); });
    // The preferential price follows the sale price until typed over.
    connect(findChild<QLineEdit *>(QStringLiteral("productPrice")), &QLineEdit::textChanged,
            findChild<QLineEdit *>(QStringLiteral("Yfprice")), &QLineEdit::setText);
    // The model has already re-read the row when this arrives, so only the reason is left to show.
    connect(m_model, &ProductListModel::changeFailed, this, [this](const QString &reason) {
        Messages::saveFailed(this, reason);
    });

    // Administrators correct products in place, add and delete them.
    const bool administrator = Rights::has(Rights::settings);
    // Both switches must agree: setEditable decides whether the model takes an edit, the edit
    // triggers whether the view opens an editor at all.
    m_model->setEditable(administrator);
    m_grid->setEditTriggers(administrator ? QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed
                                                | QAbstractItemView::SelectedClicked
                                          : QAbstractItemView::NoEditTriggers);
    // Hidden and disabled only for non-administrators; addProduct and deleteProduct still check
    // the right themselves.
    if (!administrator) {
        for (const char *name : {"command3", "command1"}) {
            button(name)->setEnabled(false);
            button(name)->hide();
        }
    }
    // The list is read once while the dialog is built.
    DataGridFresh();
}

void productmgr::showList(const BoundSql &sql)
{
    QString openError;
    Db::Connection db = Db::inUse(&openError);
    QString error;
    // With no open connection nothing is read, and readFailure gets the open error to explain why.
    auto rows = db.isValid() ? ProductListModel::read(db, sql, &error) : std::nullopt;
    showRows(db, std::move(rows), Db::readFailure(db, error, openError));
}

void productmgr::showRows(const Db::Connection &db, std::optional<ProductListModel::Rows> rows, const QString &why)
{
    const bool read = rows.has_value();
    // The model is filled even when the read failed (with no rows); the column widths are applied
    // after every fill.
    m_model->setRows(db, std::move(rows).value_or(ProductListModel::Rows()));
    Layout::showColumns(m_grid, ProductCatalogue::widthsTwips());
    if (!read)
        Messages::critical(this, why, windowTitle());
}

void productmgr::DataGridFresh()
{
    showList(ProductCatalogue::listSql());
}

void productmgr::search(const char *box)
{
    const QString text = findChild<QLineEdit *>(QLatin1String(box))->text().trimmed();
    // Text made only of blanks trims to empty and searches nothing; a search already running
    // blocks a second one.
    if (text.isEmpty() || m_searching->isRunning())
        return;
    const BoundSql sql = ProductCatalogue::listSql(
        qstrcmp(box, "product") == 0 ? ProductCatalogue::SearchBy::Name : ProductCatalogue::SearchBy::Number, text);
    struct Found
    {
        std::optional<ProductListModel::Rows> rows;
        QString error;
    };
    QString openError;
    const Db::Connection db = Db::inUse(&openError);
    // Never the rows of the list before while it searches, nor after a stop.
    m_model->setRows(db, {});
    // The first function runs aside and only builds a Found; the second runs back at the window
    // with it, so only the second touches the model.
    m_searching->start<Found>(
        db,
        [sql, openError](AsideWork::Control &control) {
            Found found;
            QString why = openError;
            const Db::Connection aside = control.open(Db::Access::ReadOnly, &why);
            // A connection that cannot be opened aside gives no rows and the read-failed reason
            // followed by `why`.
            if (!aside.isValid()) {
                found.error = Reason::readFailed() + QStringLiteral("：") + why;
                return found;
            }
            QString error;
            found.rows = ProductListModel::read(aside, sql, &error);
            if (!found.rows)
                found.error = Db::readFailure(aside, error);
            return found;
        },
        [this, openError](Found found) {
            QString stillClosed;
            // The window's connection is asked for again when the search ends, and the rows are
            // shown against it, so later edits write through that connection.
            const Db::Connection db = Db::inUse(&stillClosed);
            showRows(db, std::move(found.rows), Db::readFailureToShow(db, found.error, openError));
        });
}

void productmgr::addProduct()
{
    // The right is checked here too, so the handler cannot add a product without it.
    if (!RightCheck::allowed(this, Rights::settings))
        return;
    auto text = [this](const char *name) { return findChild<QLineEdit *>(QLatin1String(name))->text(); };
    auto *description = findChild<QPlainTextEdit *>(QStringLiteral("Descript"));
    // The fields go in NewProduct's member order: name, number, price, preferential price, unit,
    // description, points, stock, purchase price.
    const ProductCatalogue::NewProduct product{text("product"), text("productNO"), text("productPrice"), text("Yfprice"),
                                               text("ProductDw"), description->toPlainText(), text("Jifen"), text("KCL"),
                                               text("InPrice")};
    ProductCatalogue::Added added;
    // When run gives false, nothing more is shown and the list is not reloaded.
    if (!UnsureSave::run(this, added, [&] { return ProductCatalogue::add(Db::inUse(), product); }))
        return;
    using O = ProductCatalogue::Added::Outcome;
    // NameEmpty, UnitEmpty, Refused and Failed return with the fields kept for correcting; Exists
    // and Added break out and reload the list.
    switch (added.outcome) {
    case O::NameEmpty:
    case O::UnitEmpty:
        Messages::information(this, added.message());
        return;
    case O::Refused:
        Messages::critical(this, added.message(), windowTitle());
        return;
    case O::Failed:
        Messages::saveFailed(this, added.result.error);
        return;
    case O::Exists:
        Messages::information(this, added.message());
        break;
    case O::Added:
        for (const char *empty : {"product", "productNO", "ProductDw"})
            findChild<QLineEdit *>(QLatin1String(empty))->clear();
        description->clear();
        // Resetting productPrice also sets Yfprice through the textChanged connection; Yfprice is
        // then set to "0" again explicitly.
        for (const char *zero : {"productPrice", "Yfprice", "Jifen", "InPrice", "KCL"})
            findChild<QLineEdit *>(QLatin1String(zero))->setText(QStringLiteral("0"));
        Messages::information(this, added.message());
        break;
    }
    DataGridFresh();
}

void productmgr::deleteProduct()
{
    // The button is only shown to administrators; the delete asks itself.
    if (!RightCheck::allowed(this, Rights::settings))
        return;
    if (!Messages::askYesNo(this, QStringLiteral("真要删除当前记录吗？")))
        return;
    // With no current row the delete reports Gone without calling remove.
    const QModelIndex current = m_grid->currentIndex();
    Result why;
    const ProductCatalogue::Removed removed =
        current.isValid() ? ProductCatalogue::remove(Db::inUse(), m_model->keyAt(current.row()), &why)
                          : ProductCatalogue::Removed::Gone;
    // Only a delete that went through reloads the list.
    switch (removed) {
    case ProductCatalogue::Removed::Gone:
        Messages::information(this, QStringLiteral("记录不存在，可能已经被删除"));
        return;
    case ProductCatalogue::Removed::Failed:
        Messages::saveFailed(this, why.error);
        return;
    case ProductCatalogue::Removed::Deleted:
        DataGridFresh();
        return;
    }
}

void productmgr::pick()
{
    const QModelIndex current = m_grid->currentIndex();
    if (!current.isValid())
        return; // nothing to hand over: the list stays for another search
    const int row = current.row();
    // By columns() order these are product, description, price, Yfprice and Jifen, with the key
    // from column 0.
    const PickedProduct product{m_model->textAt(row, 1), m_model->textAt(row, 3), m_model->textAt(row, 4),
                                m_model->textAt(row, 5), m_model->textAt(row, 6), m_model->keyAt(row)};
    // With no target waiting, nothing is handed over, but the dialog still closes.
    if (ProductPickTarget *target = ProductPickTarget::current())
        target->AddPickedProduct(product);
    close();
}

QList<QWidget *> productmgr::saveButtons() const
{
    // The add and delete buttons, found by their layout names.
    return OpeningReads::named(this, {"command3", "command1"});
}
