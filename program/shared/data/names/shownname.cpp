#include "shared/data/names/shownname.h"

#include <QList>

#include <unicode/uchar.h>

namespace ShownName {
namespace {

constexpr char32_t zeroWidthJoiner = 0x200D;
constexpr char32_t keycap = 0x20E3;

bool invisible(char32_t c)
{
    return u_hasBinaryProperty(UChar32(c), UCHAR_DEFAULT_IGNORABLE_CODE_POINT);
}

bool picture(char32_t c)
{
    return u_hasBinaryProperty(UChar32(c), UCHAR_EXTENDED_PICTOGRAPHIC);
}

bool selector(char32_t c)
{
    return c == 0xFE0E || c == 0xFE0F;
}

bool tag(char32_t c)
{
    return c >= 0xE0020 && c <= 0xE007F;
}

// What a picture carries after it and stays one with it: a selector, a
// skin tone, a keycap, tags.
bool carried(char32_t c)
{
    return selector(c) || tag(c) || c == keycap || u_hasBinaryProperty(UChar32(c), UCHAR_EMOJI_MODIFIER);
}

// The code points of a text, by its UTF-16 units alone.
QList<char32_t> codePoints(QStringView text)
{
    QList<char32_t> out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out << QChar::surrogateToUcs4(c, text.at(i + 1));
            ++i;
        } else {
            out << c.unicode();
        }
    }
    return out;
}

// Whether the picture before position `at`, past what it carries, is one.
bool afterPicture(const QList<char32_t> &text, qsizetype at)
{
    qsizetype i = at - 1;
    while (i >= 0 && carried(text.at(i)))
        --i;
    return i >= 0 && picture(text.at(i));
}

// Whether the invisible character at `at` is part of an emoji as it shows.
bool partOfEmoji(const QList<char32_t> &text, qsizetype at)
{
    const char32_t c = text.at(at);
    const bool nextIsPicture = at + 1 < text.size() && picture(text.at(at + 1));
    if (c == zeroWidthJoiner)
        return nextIsPicture && afterPicture(text, at);
    if (selector(c))
        return (at > 0 && picture(text.at(at - 1))) || (at + 1 < text.size() && text.at(at + 1) == keycap);
    if (tag(c))
        return afterPicture(text, at);
    return false;
}

} // namespace

QString of(QStringView typed)
{
    const QList<char32_t> text = codePoints(typed);
    bool any = false;
    for (const char32_t c : text)
        any = any || invisible(c);
    if (!any)
        return typed.trimmed().toString();
    QString out;
    out.reserve(typed.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!invisible(text.at(i)) || partOfEmoji(text, i))
            out += QStringView(QChar::fromUcs4(text.at(i)));
    }
    return out.trimmed();
}

} // namespace ShownName
