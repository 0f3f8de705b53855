#pragma once

#include <QString>

// The layout of the caption skin that ships in resources/bmp (caption.bmp and
// border.bmp, drawn by scripts/make-caption-skin.py): the numbers a window
// passes to cNeoCaption::Attach with these pictures.
namespace DemoSkin {

constexpr int captionHeight = 56;
constexpr int border = 6;
constexpr int buttonWidth = 26;
constexpr int buttonHeight = 20;
constexpr int activeLeftEnd = 90;
constexpr int activeRightStart = 144;
constexpr int activeRightEnd = 239;
constexpr int inactiveOffset = 350;

inline QString captionFile()
{
    return QStringLiteral("caption.bmp");
}

inline QString borderFile()
{
    return QStringLiteral("border.bmp");
}

} // namespace DemoSkin
