#include "olecolor.h"

#include <QGuiApplication>
#include <QPalette>

namespace OleColor {

namespace {

struct SystemColour
{
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};

// The platform's system colours 0 to 30 (24 and 25 as the platform has them:
// 25 names none), each taken from a palette role of the same purpose.
bool systemColour(quint32 index, SystemColour &out)
{
    static const struct
    {
        int index;
        SystemColour colour;
    } table[] = {
        {0, {QPalette::Active, QPalette::Button}},           // scroll bar
        {1, {QPalette::Active, QPalette::Dark}},             // desktop
        {2, {QPalette::Active, QPalette::Highlight}},        // active caption
        {3, {QPalette::Inactive, QPalette::Mid}},            // inactive caption
        {4, {QPalette::Active, QPalette::Window}},           // menu
        {5, {QPalette::Active, QPalette::Base}},             // window
        {6, {QPalette::Active, QPalette::Shadow}},           // window frame
        {7, {QPalette::Active, QPalette::WindowText}},       // menu text
        {8, {QPalette::Active, QPalette::Text}},             // window text
        {9, {QPalette::Active, QPalette::HighlightedText}},  // caption text
        {10, {QPalette::Active, QPalette::Window}},          // active border
        {11, {QPalette::Inactive, QPalette::Window}},        // inactive border
        {12, {QPalette::Active, QPalette::Dark}},            // application workspace
        {13, {QPalette::Active, QPalette::Highlight}},       // highlight
        {14, {QPalette::Active, QPalette::HighlightedText}}, // highlighted text
        {15, {QPalette::Active, QPalette::Button}},          // button face
        {16, {QPalette::Active, QPalette::Dark}},            // button shadow
        {17, {QPalette::Disabled, QPalette::Text}},          // grey text
        {18, {QPalette::Active, QPalette::ButtonText}},      // button text
        {19, {QPalette::Disabled, QPalette::WindowText}},    // inactive caption text
        {20, {QPalette::Active, QPalette::Light}},           // button highlight
        {21, {QPalette::Active, QPalette::Shadow}},          // dark shadow
        {22, {QPalette::Active, QPalette::Midlight}},        // light
        {23, {QPalette::Active, QPalette::ToolTipText}},     // tooltip text
        {24, {QPalette::Active, QPalette::ToolTipBase}},     // tooltip background
        {26, {QPalette::Active, QPalette::Link}},            // hot-track
        {27, {QPalette::Active, QPalette::Highlight}},       // active caption gradient
        {28, {QPalette::Inactive, QPalette::Mid}},           // inactive caption gradient
        {29, {QPalette::Active, QPalette::Highlight}},       // menu highlight
        {30, {QPalette::Active, QPalette::Window}},          // menu bar
    };
    for (const auto &entry : table) {
        if (static_cast<quint32>(entry.index) == index) {
            out = entry.colour;
            return true;
        }
    }
    return false;
}

qint32 fromColor(const QColor &c)
{
    return static_cast<qint32>(rgb(c.red(), c.green(), c.blue()));
}

} // namespace

qint32 TranslateColor(quint32 oleColor)
{
    switch (oleColor >> 24) {
    case 0x00: // RGB
    case 0x02: // palette-relative RGB: the same colour
        return static_cast<qint32>(oleColor & 0x00FFFFFF);
    case 0x80: {
        SystemColour colour;
        if (!systemColour(oleColor & 0x00FFFFFF, colour))
            return -1;
        return fromColor(QGuiApplication::palette().color(colour.group, colour.role));
    }
    default: // a palette index means nothing without a palette
        return -1;
    }
}

QColor toColor(quint32 oleColor)
{
    const qint32 value = TranslateColor(oleColor);
    if (value < 0)
        return QColor();
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

} // namespace OleColor
