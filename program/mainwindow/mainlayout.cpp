/*
 * Turns wanted widths, mouse positions and picture sizes into clamped tree widths and rectangles
 * for the main window's panes and painted bands. treeWidth and dragBarLeft only clamp. place puts
 * tree, splitter and grid side by side at treeTop with one shared height. bands converts twip
 * offsets to pixels through Twips::px.
 */
#include "mainlayout.h"

#include "shared/ui/twips.h"

namespace MainLayout {

int treeWidth(int wanted, int outerWidth)
{
    // The second check runs after the first, so in a narrow window the 2600 default is clamped
    // again: wanted 1000 with outer 3500 gives 2600, then 3500 - 1700 = 1800.
    int w = wanted;
    if (w < 1500)
        w = 2600;
    if (w > outerWidth - 1500)
        w = outerWidth - 1700;
    return w;
}

Places place(int width, const QSize &inner, int dragBarTop)
{
    // Example: inner height 8000 and drag bar top 1200 give panes 8000 - 1600 = 6400 high.
    const int height = inner.height() - (dragBarTop + 400);
    Places p;
    p.tree = QRect(0, treeTop, width, height);
    p.splitter = QRect(width, treeTop, 90, height);
    // The grid starts 40 twips into the 90-wide splitter. Example: tree 2600 in an inner width of
    // 12000 puts the grid at 2640, 9260 wide.
    p.grid = QRect(width + 40, treeTop, inner.width() - (width + 140), height);
    return p;
}

int dragBarLeft(int position, int outerWidth)
{
    if (position < 500)
        return 500;
    if (position > outerWidth - 500)
        return outerWidth - 500;
    return position;
}

Bands bands(const QSize &inner, int outerHeight, const QSize &topPicture, const QSize &bottomPicture,
            const QSize &toolbarPicture)
{
    // A band whose picture size is empty stays a null QRect.
    Bands b;
    if (!topPicture.isEmpty())
        b.top = QRect(0, Twips::px(800), inner.width(), topPicture.height() + Twips::px(200));
    if (!bottomPicture.isEmpty())
        b.bottom = QRect(0, outerHeight - bottomPicture.height() - Twips::px(520), inner.width(), Twips::px(660));
    if (!toolbarPicture.isEmpty())
        b.toolbar = QRect(0, Twips::px(20), inner.width(), Twips::px(790));
    return b;
}

} // namespace MainLayout
