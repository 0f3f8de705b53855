#pragma once

#include <QList>
#include <QString>

// Ways of writing a held name that the program's rule for names
// (TextFold::nameKey) reads as that name: what an operator may type, paste
// or get from an input method. Each holds `held` once, written another way.
namespace NameSpellings {

struct Spelling
{
    const char *label;
    QString text;
};

// The text as written, by no codec: QString::fromUtf16() would take a
// U+FEFF at the start for a byte-order mark and drop it.
inline QString u(const char16_t *text)
{
    return QStringView(text).toString();
}

// The ways of writing "vip".
inline QList<Spelling> ofVip()
{
    return {
        {"letter case", QStringLiteral("VIP")},
        {"full-width", u(u"\uFF36\uFF29\uFF30")},
        {"full-width small", u(u"\uFF56\uFF49\uFF50")},
        {"a zero-width space inside", u(u"v\u200Bip")},
        {"a word joiner after", u(u"vip\u2060")},
        {"a soft hyphen inside", u(u"vi\u00ADp")},
        {"a combining grapheme joiner inside", u(u"v\u034Fip")},
        {"a variation selector after", u(u"vip\uFE0F")},
        {"a Hangul filler inside", u(u"vi\u3164p")},
        {"a Hangul choseong filler before", u(u"\u115Fvip")},
        {"a tag character after", u(u"vip\U000E0041")},
        {"a byte order mark before", u(u"\uFEFFvip")},
        {"no-break spaces around", u(u"\u00A0vip\u00A0")},
        {"ideographic spaces around", u(u"\u3000VIP\u3000")},
    };
}

// "josé" with its é composed, and the same decomposed.
inline QString joseComposed()
{
    return u(u"jos\u00E9");
}
inline QString joseDecomposed()
{
    return u(u"jose\u0301");
}

// Texts that read as nothing: no window stores a name so.
inline QList<Spelling> ofNothing()
{
    return {
        {"a zero-width space alone", u(u"\u200B")},
        {"a Hangul filler alone", u(u"\u3164")},
        {"invisible characters and blanks", u(u" \u034F\uFE0F\u3000\u00A0\u115F ")},
    };
}

} // namespace NameSpellings
