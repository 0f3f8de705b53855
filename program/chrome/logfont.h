#pragma once

#include <QByteArray>
#include <QString>

// A font as the skin's owner describes it: a name, a size in points and the
// style attributes.
struct FontObject
{
    QString name;
    double size = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikethrough = false;
    int charset = 0;
};

// The logical font built from a font object for a device: what the caption
// and the menu text are drawn with.
struct LogFont
{
    qint32 lfHeight = 0; // negative: character height in device pixels
    qint32 lfWeight = 0; // 400 normal, 700 bold
    quint8 lfItalic = 0; // 255 when set
    quint8 lfUnderline = 0;
    quint8 lfStrikeOut = 0;
    quint8 lfCharSet = 0;
    QByteArray lfFaceName; // the name's bytes in the local encoding, at most 31
};

namespace LogFonts {

constexpr int faceNameBytes = 31;

// The size is rounded to whole points (a half to the even neighbour) and
// scaled to `logPixelsY` dots per inch; a face name longer than 31 bytes is
// cut before the character that does not fit whole.
LogFont FontToLogFont(const FontObject &font, int logPixelsY);

// a * b / c rounded to the nearest whole number, halves away from zero.
qint32 mulDiv(qint32 a, qint32 b, qint32 c);

} // namespace LogFonts
