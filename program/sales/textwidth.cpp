#include "textwidth.h"

#include <QList>

#include <iconv.h>

namespace TextWidth {

namespace {

// Whether GBK stores the character in two bytes. iconv converts one
// character at a time; a character it cannot store counts as narrow.
bool isDoubleByte(char32_t character)
{
    if (character < 0x80)
        return false;
    static iconv_t gbk = iconv_open("GBK", "WCHAR_T");
    if (gbk == reinterpret_cast<iconv_t>(-1))
        return character >= 0x1100; // no converter: East Asian characters at least
    wchar_t in = static_cast<wchar_t>(character);
    char out[8];
    char *inPtr = reinterpret_cast<char *>(&in);
    char *outPtr = out;
    size_t inLeft = sizeof in;
    size_t outLeft = sizeof out;
    iconv(gbk, nullptr, nullptr, nullptr, nullptr);
    const size_t done = iconv(gbk, &inPtr, &inLeft, &outPtr, &outLeft);
    return done != static_cast<size_t>(-1) && sizeof out - outLeft == 2;
}

} // namespace

int columnsOf(char32_t character)
{
    return isDoubleByte(character) ? 2 : 1;
}

int CheckStringLength(const QString &text)
{
    int width = 0;
    for (char32_t c : text.trimmed().toUcs4())
        width += columnsOf(c);
    return width;
}

QString changLine(const QString &text)
{
    QString t = text.trimmed();
    if (CheckStringLength(t) > 22) {
        const QString head = t.left(11);
        t.replace(head, head + QLatin1Char('\n'));
    }
    return t;
}

} // namespace TextWidth
