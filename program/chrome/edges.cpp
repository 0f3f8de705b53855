/*
 * Draws 3-D edges as one-pixel lines filled along the sides of a rectangle in the system's button
 * colours. The top and left sides take one colour and the bottom and right sides the other; Raised
 * stacks two such pairs.
 */
#include "edges.h"

#include "olecolor.h"

#include <QPainter>

namespace Edge {

namespace {

// Bottom and right are filled after top and left, so the top-right and bottom-left corner pixels
// end in the bottom-right colour. An empty rectangle draws nothing.
void lines(QPainter &p, const QRect &r, const QColor &topLeft, const QColor &bottomRight, Qt::Edges sides)
{
    if (r.isEmpty())
        return;
    if (sides & Qt::TopEdge)
        p.fillRect(QRect(r.left(), r.top(), r.width(), 1), topLeft);
    if (sides & Qt::LeftEdge)
        p.fillRect(QRect(r.left(), r.top(), 1, r.height()), topLeft);
    if (sides & Qt::BottomEdge)
        p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), bottomRight);
    if (sides & Qt::RightEdge)
        p.fillRect(QRect(r.right(), r.top(), 1, r.height()), bottomRight);
}

} // namespace

void draw(QPainter &painter, const QRect &rect, Kind kind, Qt::Edges sides)
{
    const QColor highlight = OleColor::toColor(OleColor::ButtonHighlight);
    const QColor shadow = OleColor::toColor(OleColor::ButtonShadow);
    switch (kind) {
    case RaisedInner:
        lines(painter, rect, highlight, shadow, sides);
        break;
    case SunkenOuter:
        lines(painter, rect, shadow, highlight, sides);
        break;
    case Raised:
        lines(painter, rect, OleColor::toColor(OleColor::Light), OleColor::toColor(OleColor::DarkShadow), sides);
        // The inner pair is inset by one pixel on every side so it sits inside the outer lines. A
        // rectangle 2 or fewer pixels across has an empty inset and gets no inner pair.
        lines(painter, rect.adjusted(1, 1, -1, -1), highlight, shadow, sides);
        break;
    }
}

} // namespace Edge
