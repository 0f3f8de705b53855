/*
 * Builds a LogFont from a FontObject for a given vertical resolution. The face name is cut to the
 * byte limit in the local 8-bit encoding, and the point size becomes a negative pixel height
 * through mulDiv. The style flags and charset are copied across.
 */
#include "logfont.h"

#include "shared/data/values/conversions.h"

#include <cstdlib>

namespace LogFonts {

qint32 mulDiv(qint32 a, qint32 b, qint32 c)
{
    // A zero divisor gives -1 instead of dividing.
    if (c == 0)
        return -1;
    const qint64 product = static_cast<qint64>(a) * b;
    const qint64 half = std::llabs(c) / 2;
    const bool negative = (product < 0) != (c < 0);
    // The product is formed in 64 bits, and half the divisor is added before the magnitudes are
    // divided, so halves round away from zero. For example, 3*1/2 gives 2 and -3*1/2 gives -2.
    const qint64 magnitude = (std::llabs(product) + half) / std::llabs(c);
    return static_cast<qint32>(negative ? -magnitude : magnitude);
}

static QByteArray cutFaceName(const QString &name)
{
    QByteArray bytes;
    for (qsizetype i = 0; i < name.size();) {
        // A surrogate pair is converted as one character so it is never split. A high surrogate
        // with nothing after it is taken alone.
        const qsizetype length = name.at(i).isHighSurrogate() && i + 1 < name.size() ? 2 : 1;
        const QByteArray character = name.mid(i, length).toLocal8Bit();
        // Example: with 30 bytes kept, a next character of 2 bytes stops the cut at 30.
        if (bytes.size() + character.size() > LogFonts::faceNameBytes)
            break;
        bytes += character;
        i += length;
    }
    return bytes;
}

LogFont FontToLogFont(const FontObject &font, int logPixelsY)
{
    LogFont lf;
    lf.lfFaceName = cutFaceName(font.name);
    // A size that cannot be rounded counts as 0 points.
    const qint64 points = Convert::roundToWhole(font.size).value_or(0);
    // Points are held between 0 and 2^20 before scaling. Example: 8 points at 96 dpi gives (768 +
    // 36) / 72 = 11, so lfHeight is -11.
    lf.lfHeight = -mulDiv(static_cast<qint32>(qBound<qint64>(0, points, qint64(1) << 20)), logPixelsY, 72);
    lf.lfItalic = font.italic ? 255 : 0;
    lf.lfUnderline = font.underline ? 255 : 0;
    lf.lfStrikeOut = font.strikethrough ? 255 : 0;
    lf.lfWeight = font.bold ? 700 : 400;
    lf.lfCharSet = static_cast<quint8>(font.charset);
    return lf;
}

} // namespace LogFonts
