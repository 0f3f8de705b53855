#pragma once

#include "shared/ui/productpicktarget.h"
#include "shared/ui/skinneddialog.h"

class PurchaseLineRows;

// The purchase order "进货单": a supplier, a date, the total and the amount
// paid, a note, and product lines picked from the product list; its save
// books the order, raises the stock and the supplier's totals, and closes.
class frmJHd : public SkinnedDialog, public ProductPickTarget
{
    Q_OBJECT
public:
    explicit frmJHd(QWidget *parent = nullptr);
    QList<QWidget *> saveButtons() const override;

    enum class SaveOutcome {
        Saved,   // booked, the dialog closed
        Stopped, // a check refused the order: nothing written
        Failed,  // the database refused: nothing written, the dialog keeps its input
    };

    // Recomputes the subtotal of each counted line and the order total.
    void ChanceTotalMx();

    void AddPickedProduct(const PickedProduct &product) override;

    PurchaseLineRows &lines() { return *m_lines; }

public slots:
    SaveOutcome save();

private:
    void load();

    PurchaseLineRows *m_lines = nullptr;
    QString m_proposedNumber;
};
