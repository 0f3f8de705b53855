#pragma once

#include "purchaseorder.h"

#include <QList>
#include <QObject>

class QLineEdit;
class QToolButton;
class QWidget;
struct PickedProduct;

// The product lines of the purchase order: the control arrays Command3 (the
// pick image), product, description, Price, num and TotalSM, named name_0,
// name_1, ... in the frame "进货商品". Lines are only appended, each directly
// below the last: the boxes 285 twips lower, the pick image its own height
// and 95 twips more. The frame shows thirteen lines; later ones lie below
// its edge and still count.
class PurchaseLineRows : public QObject
{
    Q_OBJECT
public:
    explicit PurchaseLineRows(QWidget *frame);

    // Where line 0 stands in the frame, and each array's left and width.
    static constexpr int top = 480;
    static constexpr int height = 285;
    static constexpr int pickLeft = 60, pickSize = 195;
    static constexpr int productLeft = 285, productWidth = 1800;
    static constexpr int descriptionLeft = 2085, descriptionWidth = 1905;
    static constexpr int priceLeft = 3990, priceWidth = 900;
    static constexpr int numLeft = 4890, numWidth = 900;
    static constexpr int subtotalLeft = 5790, subtotalWidth = 960;

    int count() const { return int(m_rows.size()); }
    // Appends an empty line below the last.
    void append();

    // The lines, each with the key of the product picked into it while its
    // box still shows that product's name.
    QList<PurchaseLine> lines() const;
    // Shows a line's subtotal; an index outside the lines writes nothing.
    void setSubtotal(int index, const QString &text);

    // A picked product into line `index`: name, model and price, one
    // after the other, then quantity "1"; an empty line is appended when it
    // was the last. An index outside the lines writes nothing.
    void fill(int index, const PickedProduct &product);

    QLineEdit *box(const QString &array, int index) const;

signals:
    // The text of a price or quantity box changed, or a line was appended.
    void amountChanged();
    // The pick image of a line was clicked.
    void pickRequested(int index);

private:
    struct Row
    {
        QToolButton *pick;
        QLineEdit *product;
        QLineEdit *description;
        QLineEdit *price;
        QLineEdit *num;
        QLineEdit *subtotal;
        HeldNames::Picked picked; // the product picked into `product`
    };
    Row makeRow(int index);

    QWidget *m_frame;
    QList<Row> m_rows;
};
