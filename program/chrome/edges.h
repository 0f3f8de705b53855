#pragma once

#include <QRect>
#include <Qt>

class QPainter;

// The 3-D edges of buttons and menu items, one-pixel lines in the system's
// highlight and shadow colours.
namespace Edge {

enum Kind {
    RaisedInner, // highlight top-left, shadow bottom-right
    SunkenOuter, // shadow top-left, highlight bottom-right
    Raised,      // two lines: a raised outer edge and a raised inner edge
};

// Draws the edge of `kind` along the chosen sides of `rect`.
void draw(QPainter &painter, const QRect &rect, Kind kind, Qt::Edges sides = Qt::LeftEdge | Qt::TopEdge | Qt::RightEdge | Qt::BottomEdge);

} // namespace Edge
