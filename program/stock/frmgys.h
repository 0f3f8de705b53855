#pragma once

#include "suppliers.h"

#include "shared/ui/skinneddialog.h"

class QTableView;
class SupplierListModel;
class WindowWork;

// The supplier list "供应商管理": every supplier with the totals of the
// unpaid amounts, purchases and quantities under the grid, read away from
// the window; adding, editing (with the right e_conn, by button or
// double-click) and deleting (with the right d_conn).
class frmGYS : public SkinnedDialog
{
    Q_OBJECT
public:
    explicit frmGYS(QWidget *parent = nullptr);
    QList<QWidget *> saveButtons() const override;

    // Reads the suppliers again and recomputes the totals, away from the
    // window: the list and the totals stay empty meanwhile, and so when the
    // read is stopped or fails (which is said).
    void DataGridFresh();

    // The key of the current row; 0 when the list has none.
    qint64 currentSupplierId() const;

public slots:
    void addSupplier();
    void editSupplier();
    void deleteSupplier();

private:
    void showTotals(const std::optional<Suppliers::Totals> &totals);

    SupplierListModel *m_model;
    QTableView *m_grid;
    WindowWork *m_reading;
};
