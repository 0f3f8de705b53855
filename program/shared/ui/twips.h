#pragma once

#include <QSize>
#include <cmath>

// Window sizes and places are designed in twips: 15 twips to a pixel.
namespace Twips {

constexpr int perPixel = 15;

constexpr int px(int twips)
{
    return (twips + (twips >= 0 ? perPixel / 2 : -perPixel / 2)) / perPixel;
}

// What a fixed dialog's border and caption take from its outer size, in pixels.
// Designs give outer sizes; we lay out the inner (client) area, so that a
// window looks the same whatever the window manager draws around it.
constexpr int frameWidth = 6;
constexpr int frameHeight = 30;

// The inner size of a dialog designed `widthTwips` x `heightTwips` outside.
inline QSize innerSize(int widthTwips, int heightTwips)
{
    return {px(widthTwips) - frameWidth, px(heightTwips) - frameHeight};
}

} // namespace Twips
