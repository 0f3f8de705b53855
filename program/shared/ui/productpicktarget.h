#pragma once

#include <QString>

class QWidget;

// The product chosen in the product list, as its grid shows it: name,
// model (规格), sale price, preferential price and points per unit, and its
// row's key, by which a save finds it again.
struct PickedProduct
{
    QString name;
    QString description;
    QString price;
    QString preferentialPrice;
    QString points;
    qint64 key = 0;
};

// A dialog with product lines that the product list fills: the consumption
// dialogs and the purchase order. A dialog asks for a product with ask(); it
// is then kept in AppState::ProductPickTarget and the line in its own hidden
// box SelIndex, and the product list hands the chosen product to it.
class ProductPickTarget
{
public:
    virtual ~ProductPickTarget() = default;

    // Copies the product into the line named by the dialog's SelIndex, sets
    // that line's quantity to "1" and appends an empty line when it was the
    // last one. Each box written recomputes the dialog's totals.
    virtual void AddPickedProduct(const PickedProduct &product) = 0;

    // The opening step of a pick from line `line` of `dialog` (a window that
    // implements this interface and has a hidden box SelIndex): the dialog
    // becomes the target, SelIndex gets the line, and the product list opens
    // or comes to the front.
    static void ask(QWidget *dialog, int line);

    // The dialog that asked last, while it is still open; null when none
    // asked since the start or it has been closed.
    static ProductPickTarget *current();
};
