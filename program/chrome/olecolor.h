#pragma once

#include <QColor>
#include <QtGlobal>

// Colours as the skin's owner gives them: an RGB value 0x00BBGGRR, or a
// system colour index with the high bit set (0x80000000 | index), which this
// program takes from the application's palette.
namespace OleColor {

// System colour indexes used by the chrome classes.
enum : quint32 {
    ActiveCaption = 0x80000002,
    InactiveCaption = 0x80000003,
    ActiveBorder = 0x8000000A,
    InactiveBorder = 0x8000000B,
    ButtonFace = 0x8000000F,
    ButtonShadow = 0x80000010,
    CaptionText = 0x80000009,
    InactiveCaptionText = 0x80000013,
    ButtonHighlight = 0x80000014,
    DarkShadow = 0x80000015,
    Light = 0x80000016,
};

// The RGB value 0x00BBGGRR of an OLE colour; -1 when it names no colour.
qint32 TranslateColor(quint32 oleColor);

// The same as a QColor; an invalid QColor for -1.
QColor toColor(quint32 oleColor);

// An OLE colour for an RGB colour.
constexpr quint32 rgb(int r, int g, int b)
{
    return static_cast<quint32>(r & 0xFF) | static_cast<quint32>(g & 0xFF) << 8 | static_cast<quint32>(b & 0xFF) << 16;
}

} // namespace OleColor
