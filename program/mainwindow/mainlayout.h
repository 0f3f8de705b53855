#pragma once

#include <QRect>
#include <QSize>

// Where the main window puts its tree, splitter and grid, in twips. Outer
// sizes are the whole window (border, caption and menu bar); inner sizes its
// client area.
namespace MainLayout {

constexpr int treeTop = 1320;
constexpr int dragBarDesignTop = 1200;

// The tree width a wanted width gives: below 1500 it becomes 2600, past the
// outer width less 1500 it becomes the outer width less 1700.
int treeWidth(int wanted, int outerWidth);

struct Places
{
    QRect tree;
    QRect splitter;
    QRect grid;
};

// The places for a tree of `width` (already clamped). The drag bar's top is
// 1200 until the first drag, then the splitter's top.
Places place(int width, const QSize &inner, int dragBarTop);

// Where the drag bar stops for a mouse at `position`: never nearer than 500 to
// either edge of the window.
int dragBarLeft(int position, int outerWidth);


struct Bands
{
    QRect top;
    QRect bottom;
    QRect toolbar;
};

// The painted bands, in pixels, for a client area `inner` inside a window
// `outerHeight` high and pictures of the given sizes (an empty size: no
// picture, no band). The top band starts at 800 twips and is as high as its
// picture plus 200 twips; the bottom band starts at the outer height less its
// picture's height less 520 twips and is 660 twips high; the toolbar band runs
// from 20 twips, 790 twips high.
Bands bands(const QSize &inner, int outerHeight, const QSize &topPicture, const QSize &bottomPicture,
            const QSize &toolbarPicture);

} // namespace MainLayout
