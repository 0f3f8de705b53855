#pragma once

#include <QRect>
#include <QSize>

// Window sizes and places are designed in twips: 15 twips to a pixel at the
// design's font, 9 points on a screen of 96 dots per inch. A larger program
// font (a larger desktop font, or a screen of more dots per inch) makes
// every window larger in proportion, so that each text keeps fitting its
// control and controls keep their distances.
namespace Twips {

constexpr int perPixel = 15;

// How much larger than the design the program's font is: its size in
// pixels against the design font's; never below 1.
double scale();

int px(int twips);
// Pixels of a window back to its design's twips.
int fromPx(int pixels);
// A control's place: at the design's font, each of its numbers in pixels
// as always; larger, each edge rounded once, so that controls that touch
// in the design never come to overlap.
QRect rect(int left, int top, int width, int height);

// What a fixed dialog's border and caption take from its outer size, in pixels.
// Designs give outer sizes; we lay out the inner (client) area, so that a
// window looks the same whatever the window manager draws around it.
constexpr int frameWidth = 6;
constexpr int frameHeight = 30;

// The inner size of a dialog designed `widthTwips` x `heightTwips` outside.
QSize innerSize(int widthTwips, int heightTwips);

} // namespace Twips
