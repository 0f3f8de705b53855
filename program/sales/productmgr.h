#pragma once

#include "shared/ui/skinneddialog.h"

#include "productlistmodel.h"

class QTableView;
class WindowWork;
struct BoundSql;

// The product list "产品管理": the catalogue, searched by name or number
// (Enter in the name or number box), a product added from the fields or
// deleted, corrected in place by administrators; its select command (or a
// double-click) hands the current product to the dialog line that asked for
// it and closes the list.
class productmgr : public SkinnedDialog
{
    Q_OBJECT
public:
    explicit productmgr(QWidget *parent = nullptr);
    QList<QWidget *> saveButtons() const override;

    // Shows the whole catalogue again.
    void DataGridFresh();

public slots:
    void addProduct();
    void deleteProduct();
    void pick();

private:
    void showList(const BoundSql &sql);
    // The rows read (nothing: they could not be, and `why` says so).
    void showRows(const Db::Connection &db, std::optional<ProductListModel::Rows> rows, const QString &why);
    // Searches away from the window: the list empty meanwhile, and after a stop.
    void search(const char *box);

    ProductListModel *m_model;
    QTableView *m_grid;
    WindowWork *m_searching;
};
