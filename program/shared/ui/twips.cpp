#include "twips.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace Twips {
namespace {

// A Chinese character of the design's font (9 points at 96 dots per inch)
// is 12 pixels wide.
constexpr double designCharacterPixels = 12.0;

} // namespace

double scale()
{
    if (!qGuiApp)
        return 1.0;
    // Measured on the font as drawn: sizes in points round to whole pixels.
    static QFont measured;
    static double dotsPerInch = 0;
    static double last = 1.0;
    const QFont font = QGuiApplication::font();
    const QScreen *screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    if (dotsPerInch == 0 || font != measured || dpi != dotsPerInch) {
        measured = font;
        dotsPerInch = dpi;
        const double character = QFontMetricsF(font).horizontalAdvance(QChar(0x4E2D)); // 中
        last = std::max(1.0, character / designCharacterPixels);
    }
    return last;
}

int px(int twips)
{
    return int(std::lround(twips * scale() / perPixel));
}

int fromPx(int pixels)
{
    return int(std::lround(pixels * perPixel / scale()));
}

QRect rect(int left, int top, int width, int height)
{
    if (scale() == 1.0)
        return {px(left), px(top), px(width), px(height)};
    const int x = px(left);
    const int y = px(top);
    return {x, y, px(left + width) - x, px(top + height) - y};
}

QSize innerSize(int widthTwips, int heightTwips)
{
    // The border keeps its size; what it holds grows with the font.
    return {px(widthTwips - frameWidth * perPixel), px(heightTwips - frameHeight * perPixel)};
}

} // namespace Twips
