/*
 * Builds the order's product lines as rows of widgets inside a frame, positioned in twips from the
 * constants in the header. Each row has a pick image and five boxes; price and quantity changes,
 * and every append, emit amountChanged for the dialog to recompute. fill puts a picked product
 * into a line and appends a new empty line when it filled the last one, so one empty line always
 * waits at the end. lines() reports the box texts with the picked key.
 */
#include "purchaselinerows.h"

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

PurchaseLineRows::PurchaseLineRows(QWidget *frame)
    : QObject(frame)
    , m_frame(frame)
{
    append();
}

PurchaseLineRows::Row PurchaseLineRows::makeRow(int index)
{
    const int boxTop = top + index * height;

    auto *pick = pickerButton(m_frame, Twips::px(pickSize), QStringLiteral("点击选择商品"));
    pick->setObjectName(Layout::arrayName(QStringLiteral("Command3"), index));
    pick->setFocusPolicy(Qt::NoFocus);
    Layout::place(pick, pickLeft, top + index * (pickSize + pickStep), pickSize, pickSize);
    // The index is captured by value, so each image reports its own line.
    connect(pick, &QToolButton::clicked, this, [this, index] { emit pickRequested(index); });

    auto box = [&](const char *name, int left, int width, bool locked, bool right) {
        auto *b = new QLineEdit(m_frame);
        b->setObjectName(Layout::arrayName(QLatin1String(name), index));
        b->setReadOnly(locked);
        if (right)
            b->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Boxes as low as a line keep their text in view.
        b->setTextMargins(-1, -2, -1, -2);
        Layout::place(b, left, boxTop, width, height);
        return b;
    };
    Row row;
    row.pick = pick;
    // Product and model boxes are read-only: only a pick fills them.
    row.product = box("product", productLeft, productWidth, true, false);
    row.product->setToolTip(QStringLiteral("点前面的按钮选产品"));
    row.description = box("description", descriptionLeft, descriptionWidth, true, false);
    row.price = box("Price", priceLeft, priceWidth, false, true);
    row.num = box("num", numLeft, numWidth, false, true);
    row.subtotal = box("TotalSM", subtotalLeft, subtotalWidth, false, true);
    // The subtotal box is not connected: typing into it does not trigger a recount.
    for (QLineEdit *amount : {row.price, row.num})
        connect(amount, &QLineEdit::textChanged, this, &PurchaseLineRows::amountChanged);
    for (QLineEdit *figure : {row.price, row.num, row.subtotal})
        WholeFigure::keep(figure);
    return row;
}

void PurchaseLineRows::append()
{
    // count() before the append is the new line's index, so names and positions follow on from the
    // last line.
    const Row row = makeRow(count());
    m_rows.append(row);
    // Widgets added to a parent that is already visible stay hidden until shown.
    for (QWidget *w : {static_cast<QWidget *>(row.pick), static_cast<QWidget *>(row.product),
                       static_cast<QWidget *>(row.description), static_cast<QWidget *>(row.price),
                       static_cast<QWidget *>(row.num), static_cast<QWidget *>(row.subtotal)})
        w->show();
    // The new empty line changes nothing, but it is a change like any other.
    emit amountChanged();
}

QList<PurchaseLine> PurchaseLineRows::lines() const
{
    QList<PurchaseLine> out;
    for (const Row &r : m_rows)
        out.append({r.product->text(), r.description->text(), r.price->text(), r.num->text(), r.subtotal->text(),
                    r.picked.shownAs(r.product->text()).key});
    return out;
}

void PurchaseLineRows::setSubtotal(int index, const QString &text)
{
    if (index >= 0 && index < count())
        m_rows.at(index).subtotal->setText(text);
}

void PurchaseLineRows::fill(int index, const PickedProduct &product)
{
    if (index < 0 || index >= count())
        return;
    Row &r = m_rows[index];
    // The pick is remembered with its name, so a later lines() can tell whether the box still
    // shows it.
    r.picked = {product.name, product.key};
    r.product->setText(product.name);
    r.description->setText(product.description);
    r.price->setText(product.price);
    r.num->setText(QStringLiteral("1"));
    // Filling the last line appends a new empty one below it; filling an earlier line adds
    // nothing.
    if (index == count() - 1)
        append();
}

QLineEdit *PurchaseLineRows::box(const QString &array, int index) const
{
    // Looked up by its array name among the frame's direct children only.
    return m_frame->findChild<QLineEdit *>(Layout::arrayName(array, index), Qt::FindDirectChildrenOnly);
}
