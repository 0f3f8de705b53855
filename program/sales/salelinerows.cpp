/*
 * Builds and fills the product rows of a consumption dialog: each row is a pick button and six
 * line edits placed in twips in the frame, and later rows copy font, tooltip, style and margins
 * from row 0. The constructor appends the first row. `fill` writes a picked product and appends an
 * empty row when the filled row was the last. Each change to a price, preferential price, quantity
 * or points box emits `amountChanged`. `lines` reads the boxes back, keeping the picked key only
 * while the product box still shows the picked name.
 */
#include "salelinerows.h"


#include "shared/ui/layouttable.h"
#include "shared/ui/pickerbutton.h"
#include "shared/ui/productpicktarget.h"
#include "shared/ui/twips.h"
#include "shared/ui/wholefigure.h"

#include <QLineEdit>
#include <QToolButton>

namespace {

constexpr int pickStep = 95; // twips between a pick image and the next one, beyond its height

} // namespace

SaleLineRows::SaleLineRows(QWidget *frame, const SaleLineColumns &columns)
    : QObject(frame)
    , m_frame(frame)
    , m_columns(columns)
{
    append();
}

SaleLineRows::Row SaleLineRows::makeRow(int index)
{
    const SaleLineColumns &c = m_columns;
    // With the defaults, row 2 stands at 480 + 2 × 285 = 1050 twips.
    const int top = c.top + index * c.height;
    // Null while row 0 is built, so row 0 takes no model settings and keeps its own.
    const Row *first = m_rows.isEmpty() ? nullptr : &m_rows.first();

    auto *pick = pickerButton(m_frame, Twips::px(c.pickSize), QStringLiteral("点击选择商品"));
    pick->setObjectName(Layout::arrayName(QStringLiteral("Command3"), index));
    pick->setFocusPolicy(Qt::NoFocus);
    // Pick images step by their size plus pickStep: row 2's image stands at 480 + 2 × (195 + 95) =
    // 1060 twips.
    Layout::place(pick, c.pickLeft, c.top + index * (c.pickSize + pickStep), c.pickSize, c.pickSize);
    // The index is captured by value, so each button reports its own row.
    connect(pick, &QToolButton::clicked, this, [this, index] { emit pickRequested(index); });

    auto box = [&](const char *name, int left, int width, bool readOnly, bool right, QLineEdit *model) {
        auto *b = new QLineEdit(m_frame);
        b->setObjectName(Layout::arrayName(QLatin1String(name), index));
        b->setReadOnly(readOnly);
        if (right)
            b->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Later lines take the settings of line 0.
        if (model) {
            b->setFont(WholeFigure::font(model));
            b->setToolTip(model->toolTip());
            b->setStyleSheet(model->styleSheet());
            b->setTextMargins(model->textMargins());
        }
        Layout::place(b, left, top, width, c.height);
        return b;
    };
    Row row;
    row.pick = pick;
    row.product = box("product", c.productLeft, c.productWidth, true, false, first ? first->product : nullptr);
    // Later rows copy this hint, because they take row 0's tooltip as their model.
    if (!first)
        row.product->setToolTip(QStringLiteral("点击前面的按钮选产品"));
    row.description = box("description", c.descriptionLeft, c.descriptionWidth, false, false, first ? first->description : nullptr);
    row.price = box("Price", c.priceLeft, c.priceWidth, true, true, first ? first->price : nullptr);
    row.yfprice = box("Yfprice", c.yfpriceLeft, c.yfpriceWidth, true, true, first ? first->yfprice : nullptr);
    row.num = box("num", c.numLeft, c.numWidth, false, true, first ? first->num : nullptr);
    row.points = box("TotalSM", c.pointsLeft, c.pointsWidth, true, true, first ? first->points : nullptr);
    // Only these four boxes trigger a recompute; product and description edits do not.
    for (QLineEdit *amount : {row.price, row.yfprice, row.num, row.points}) {
        connect(amount, &QLineEdit::textChanged, this, &SaleLineRows::amountChanged);
        WholeFigure::keep(amount);
    }
    return row;
}

void SaleLineRows::append()
{
    // The count before appending is the new row's index.
    const Row row = makeRow(count());
    m_rows.append(row);
    // Qt leaves children created after their parent is shown hidden, so each new widget is shown
    // explicitly.
    for (QWidget *w : {static_cast<QWidget *>(row.pick), static_cast<QWidget *>(row.product),
                       static_cast<QWidget *>(row.description), static_cast<QWidget *>(row.price),
                       static_cast<QWidget *>(row.yfprice), static_cast<QWidget *>(row.num),
                       static_cast<QWidget *>(row.points)})
        w->show();
    // The new empty line changes nothing, but it is a change like any other.
    emit amountChanged();
}

QList<SaleLine> SaleLineRows::lines() const
{
    QList<SaleLine> out;
    for (const Row &r : m_rows)
        out.append({r.product->text(), r.description->text(), r.price->text(), r.yfprice->text(), r.num->text(),
                    r.points->text(), r.picked.shownAs(r.product->text()).key});
    return out;
}

void SaleLineRows::setLine(int index, const SaleLine &line)
{
    if (index < 0 || index >= count())
        return;
    Row &r = m_rows[index];
    // The key is set before the texts, so a recompute fired by the setText calls below already
    // sees the new product.
    r.picked = line.picked();
    r.product->setText(line.product);
    r.description->setText(line.description);
    r.price->setText(line.price);
    r.yfprice->setText(line.yfprice);
    r.num->setText(line.num);
    r.points->setText(line.points);
}

void SaleLineRows::fill(int index, const PickedProduct &product)
{
    if (index < 0 || index >= count())
        return;
    // The row's current quantity is passed through, so setLine leaves it unchanged until it is set
    // to "1" below.
    setLine(index, {product.name, product.description, product.price, product.preferentialPrice,
                    m_rows.at(index).num->text(), product.points, product.key});
    // Order as the boxes are written: the points before the quantity.
    m_rows.at(index).num->setText(QStringLiteral("1"));
    // Only filling the last row adds a new empty one.
    if (index == count() - 1)
        append();
}

QLineEdit *SaleLineRows::box(const QString &array, int index) const
{
    // Looks up the box by its array name among the frame's direct children; null when there is
    // none.
    return m_frame->findChild<QLineEdit *>(Layout::arrayName(array, index), Qt::FindDirectChildrenOnly);
}

QToolButton *SaleLineRows::pickImage(int index) const
{
    return index >= 0 && index < count() ? m_rows.at(index).pick : nullptr;
}
