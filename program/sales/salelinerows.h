#pragma once

#include "saleline.h"

#include <QList>
#include <QObject>

class QLineEdit;
class QToolButton;
class QWidget;
struct PickedProduct;

// Where the line arrays of a consumption dialog stand in their frame, in
// twips: line 0, each array's left and width.
struct SaleLineColumns
{
    int top = 480;
    int height = 285;
    int pickLeft = 50;
    int pickSize = 195;
    int productLeft = 280, productWidth = 1390;
    int descriptionLeft = 1680, descriptionWidth = 1680;
    int priceLeft = 3360, priceWidth = 840;
    int yfpriceLeft = 4200, yfpriceWidth = 840;
    int numLeft = 5040, numWidth = 855;
    int pointsLeft = 5900, pointsWidth = 1095;
};

// The product lines of a consumption dialog: the control arrays Command3
// (the pick image), product, description, Price, Yfprice, num and TotalSM,
// named name_0, name_1, ... in the frame "销售产品". Lines are only appended,
// each directly below the last: the boxes 285 twips lower, the pick image its
// own height and 95 twips more. The frame shows eight lines; later ones lie
// below its edge and still count.
class SaleLineRows : public QObject
{
    Q_OBJECT
public:
    SaleLineRows(QWidget *frame, const SaleLineColumns &columns);

    int count() const { return int(m_rows.size()); }
    // Appends an empty line below the last.
    void append();

    // The lines, each with the key of the product picked into it while its
    // box still shows that product's name.
    QList<SaleLine> lines() const;
    // Writes a line's boxes and keeps its product's key; each change of an
    // amount box recomputes.
    void setLine(int index, const SaleLine &line);

    // A picked product into line `index`: name, model, price,
    // preferential price and points, one after the other, then quantity "1";
    // an empty line is appended when it was the last. An index outside the
    // lines writes nothing.
    void fill(int index, const PickedProduct &product);

    QLineEdit *box(const QString &array, int index) const;
    QToolButton *pickImage(int index) const;

signals:
    // The text of a quantity, price, preferential price or points box changed.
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
        QLineEdit *yfprice;
        QLineEdit *num;
        QLineEdit *points;
        HeldNames::Picked picked; // the product picked into `product`
    };
    Row makeRow(int index);

    QWidget *m_frame;
    SaleLineColumns m_columns;
    QList<Row> m_rows;
};
