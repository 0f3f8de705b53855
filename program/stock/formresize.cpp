/*
 * Records the form's size and each direct child's geometry as dynamic properties on the widgets
 * themselves, so no separate table is kept. ResizeForm reads them back and scales every rectangle
 * by the ratios of the present width and height to the recorded ones.
 */
#include "formresize.h"

#include <QRect>
#include <QSize>
#include <QVariant>
#include <QWidget>
#include <cmath>

namespace {

constexpr char designSize[] = "clhyResizeSize";
constexpr char designRect[] = "clhyResizeRect";

// Only direct children that are not windows count, so controls inside a frame keep their place
// within it and child dialogs are left alone.
QList<QWidget *> controlsOf(QWidget *form)
{
    QList<QWidget *> out;
    for (QWidget *w : form->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (!w->isWindow())
            out.append(w);
    }
    return out;
}

int scaled(int value, double factor)
{
    return int(std::lround(value * factor));
}

} // namespace

void ResizeInit(QWidget *form)
{
    form->setProperty(designSize, form->size());
    for (QWidget *control : controlsOf(form))
        control->setProperty(designRect, control->geometry());
}

void ResizeForm(QWidget *form)
{
    const QSize design = form->property(designSize).toSize();
    // Without a recorded size, because ResizeInit never ran, nothing is moved and no division by
    // zero happens.
    if (design.width() <= 0 || design.height() <= 0)
        return;
    const double sx = double(form->width()) / design.width();
    const double sy = double(form->height()) / design.height();
    for (QWidget *control : controlsOf(form)) {
        const QVariant stored = control->property(designRect);
        // A control created after ResizeInit has no stored rectangle and keeps its own geometry.
        if (!stored.isValid())
            continue;
        const QRect r = stored.toRect();
        // Example: a control recorded 100 wide on a form recorded 400 wide, now 600: sx is 1.5 and
        // the width becomes 150; lround rounds halves away from zero.
        control->setGeometry(scaled(r.x(), sx), scaled(r.y(), sy), scaled(r.width(), sx), scaled(r.height(), sy));
    }
}
