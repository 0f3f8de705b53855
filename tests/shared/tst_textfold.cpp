/*
 * Checks the text-folding rules against pairs, lists and ICU, which serves as the reference for
 * the default-ignorable property and for NFC. Name keys of pairs are compared for sameness, and
 * the keys of awkward texts are checked in both their QString and UTF-8 forms. The table from
 * TextFold::changes() must drop exactly the default-ignorable code points and touch only the
 * capitals of ASCII. Folding each character alone and composing the result must give the same key
 * as folding the whole text. ShownName::of must store what the eye reads, and breaksLine must flag
 * control characters only when they fall inside a one-line text.
 */
#include "shared/data/names/shownname.h"
#include "shared/data/names/textfold.h"

#include "support/namespellings.h"

#include <QRandomGenerator>
#include <QSet>
#include <QTest>

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace {

// Texts and characters by no codec, which may take U+FEFF at the start for
// a byte-order mark and drop it.
QString u(const char16_t *text)
{
    // Reads up to the null terminator, so a row's text ends at its literal's end.
    return QStringView(text).toString();
}

// QChar::fromUcs4 gives one or two UTF-16 units, so a code point beyond the basic plane becomes a
// surrogate pair.
QString character(char32_t c)
{
    return QStringView(QChar::fromUcs4(c)).toString();
}

// A text composed (NFC) by ICU.
QString composed(const QString &text)
{
    UErrorCode error = U_ZERO_ERROR;
    const icu::Normalizer2 *nfc = icu::Normalizer2::getNFCInstance(error);
    // The read-only aliasing constructor wraps the QString's buffer without copying it, so `text`
    // must outlive `in`; `false` says the buffer has no terminator.
    const icu::UnicodeString in(false, reinterpret_cast<const char16_t *>(text.utf16()), int32_t(text.size()));
    const icu::UnicodeString out = nfc->normalize(in, error);
    // Copies the units out of ICU's buffer, which goes away with `out`.
    return QString(reinterpret_cast<const QChar *>(out.getBuffer()), out.length());
}

} // namespace

class TestTextFold : public QObject
{
    Q_OBJECT
private slots:
    // Each row pairs two texts with whether their name keys must be equal.
    void sameName_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("same");
        QTest::newRow("ascii case") << "VIP" << "vip" << true;
        QTest::newRow("latin beyond ascii") << u(u"Ä") << u(u"ä") << true;
        QTest::newRow("accented capital") << u(u"É") << u(u"é") << true;
        QTest::newRow("cyrillic") << u(u"Д") << u(u"д") << true;
        QTest::newRow("full-width capitals") << u(u"ＶＩＰ") << u(u"ｖｉｐ") << true;
        QTest::newRow("full-width and plain") << u(u"ＶＩＰ") << "vip" << true;
        QTest::newRow("full-width digits") << u(u"１２３") << "123" << true;
        QTest::newRow("blanks around") << u(u" 普通\u3000") << u(u"普通") << true;
        QTest::newRow("blank inside stays") << u(u"金 卡") << u(u"金卡") << false;
        // The ideographic space inside folds to an ASCII space, while the blank itself still
        // counts.
        QTest::newRow("ideographic space inside as a space") << u(u"金\u3000卡") << u(u"金 卡") << true;
        QTest::newRow("different letters") << "VIP1" << "VIP2" << false;
        QTest::newRow("han untouched") << u(u"黄金卡") << u(u"黄金卡") << true;
        QTest::newRow("accent is no case") << u(u"é") << "e" << false;
        // Format characters show nothing and are read as nothing.
        QTest::newRow("a zero-width space after") << u(u"amy\u200B") << "amy" << true;
        QTest::newRow("a zero-width non-joiner inside") << u(u"a\u200Cmy") << "amy" << true;
        QTest::newRow("a zero-width joiner inside") << u(u"a\u200Dmy") << "AMY" << true;
        QTest::newRow("a word joiner") << u(u"\u2060amy") << "amy" << true;
        QTest::newRow("a byte order mark before") << u(u"\uFEFFamy") << "amy" << true;
        QTest::newRow("direction marks") << u(u"\u200E张三\u200F") << u(u"张三") << true;
        QTest::newRow("embeddings and overrides") << u(u"\u202A\u202B\u202C\u202D\u202Eamy") << "amy" << true;
        QTest::newRow("isolates") << u(u"\u2066a\u2067m\u2068y\u2069") << "amy" << true;
        QTest::newRow("a soft hyphen") << u(u"am\u00ADy") << "amy" << true;
        QTest::newRow("beyond the basic plane") << u(u"amy\U000E0001") << "amy" << true;
        QTest::newRow("a blank it hid") << u(u"amy \u200B") << "amy" << true;
        QTest::newRow("between blanks inside") << u(u"金 \u200B卡") << u(u"金 卡") << true;
        // A dropped character leaves nothing behind, not a blank.
        QTest::newRow("no blank it stands for") << u(u"金\u200B卡") << u(u"金 卡") << false;
        // Invisible characters outside the format category.
        QTest::newRow("a combining grapheme joiner") << u(u"am\u034Fy") << "amy" << true;
        QTest::newRow("a variation selector") << u(u"amy\uFE0F") << "amy" << true;
        QTest::newRow("a Hangul filler") << u(u"\u3164amy") << "amy" << true;
        QTest::newRow("a Hangul choseong filler") << u(u"am\u115Fy") << "amy" << true;
        QTest::newRow("an invisible inside a Chinese name") << u(u"张\u200B三") << u(u"张三") << true;
        // Full case folding and normalisation.
        QTest::newRow("sharp s as ss") << u(u"Straße") << "STRASSE" << true;
        QTest::newRow("capital sharp s") << u(u"ẞ") << "ss" << true;
        QTest::newRow("a title-case digraph") << u(u"ǅ") << u(u"ǆ") << true;
        QTest::newRow("a digraph and its letters") << u(u"Ǆ") << u(u"dž") << true;
        QTest::newRow("final sigma") << u(u"ΛΌΓΟΣ") << u(u"λόγος") << true;
        QTest::newRow("dotted capital I") << u(u"İ") << u(u"i\u0307") << true;
        // İ folds to i plus a combining dot, which a bare i does not match.
        QTest::newRow("dotted capital I is no i") << u(u"İ") << "i" << false;
        QTest::newRow("the Kelvin sign") << u(u"\u212A") << "k" << true;
        QTest::newRow("a ligature") << u(u"ﬁle") << "FILE" << true;
        QTest::newRow("composed and decomposed") << NameSpellings::joseComposed() << NameSpellings::joseDecomposed()
                                                 << true;
        QTest::newRow("a circled digit") << u(u"①") << "1" << true;
        QTest::newRow("a compatibility ideograph") << u(u"\uF900") << u(u"\u8C48") << true;
        QTest::newRow("half-width katakana") << u(u"ｶﾞ") << u(u"ガ") << true;
        // The blanks around are spaces alone, as a database's trim() has them.
        QTest::newRow("a no-break space after") << u(u"amy\u00A0") << "amy" << true;
        QTest::newRow("an em space before") << u(u"\u2003amy") << "amy" << true;
        QTest::newRow("a tab after is no blank") << u(u"amy\t") << "amy" << false;
        QTest::newRow("a line feed before is no blank") << u(u"\namy") << "amy" << false;
    }
    void sameName()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, same);
        // Only the equality of the two keys is checked, not the keys themselves.
        QCOMPARE(TextFold::nameKey(a) == TextFold::nameKey(b), same);
    }

    // Every way of writing "vip" that a test of the windows tries reads as it.
    void spellingsReadAsTheName()
    {
        for (const NameSpellings::Spelling &spelling : NameSpellings::ofVip())
            QVERIFY2(TextFold::nameKey(spelling.text) == QStringLiteral("vip"), spelling.label);
        for (const NameSpellings::Spelling &spelling : NameSpellings::ofNothing())
            QVERIFY2(TextFold::readsAsNothing(spelling.text), spelling.label);
        // A dot shows, so it never reads as nothing.
        QVERIFY(!TextFold::readsAsNothing(QStringLiteral(".")));
    }

    void keyOfHardTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key");
        // A letter beyond the basic plane folds to its small form like any other letter.
        QTest::newRow("beyond the basic plane") << u(u"ＡbÉ𐐀z") << u(u"abé𐐨z");
        QTest::newRow("format and tag characters") << u(u"Ａ\u200Bb\U000E0041") << "ab";
        QTest::newRow("sharp s") << u(u"Straße") << "strasse";
        QTest::newRow("title-case digraph") << u(u"ǅemal") << u(u"džemal");
        QTest::newRow("dotted capital I") << u(u"İ") << u(u"i\u0307");
        QTest::newRow("decomposed composes") << NameSpellings::joseDecomposed() << NameSpellings::joseComposed();
        QTest::newRow("no-break space as a space") << u(u"a\u00A0b") << "a b";
        QTest::newRow("blanks around kept by the key") << u(u" a ") << " a ";
        QTest::newRow("a Chinese name as it is") << u(u"张三") << u(u"张三");
    }
    void keyOfHardTexts()
    {
        QFETCH(QString, text);
        QFETCH(QString, key);
        QCOMPARE(TextFold::key(text), key);
        std::string folded;
        const QByteArray utf8 = text.toUtf8();
        // keyUtf8 reports whether folding changed the text; `folded` is only compared when it did.
        const bool changed = TextFold::keyUtf8(std::string_view(utf8.constData(), size_t(utf8.size())), folded);
        // Rows whose key equals the text, such as the Chinese name or " a ", must report no
        // change.
        QCOMPARE(changed, key != text);
        QCOMPARE(changed ? QString::fromStdString(folded) : text, key);
    }

    // Every default-ignorable code point is dropped, and no other character.
    void dropsExactlyTheDefaultIgnorables()
    {
        // An entry whose replacement is empty is a dropped character.
        QSet<char32_t> dropped;
        for (const auto &[c, f] : TextFold::changes()) {
            if (f.isEmpty())
                dropped << c;
        }
        // Walks every code point and compares the table's drops with ICU's default-ignorable
        // property.
        for (char32_t c = 0; c <= 0x10FFFF; ++c) {
            // Jumps over the surrogate range D800–DFFF, which holds no characters.
            if (c == 0xD800)
                c = 0xE000;
            const bool ignorable = u_hasBinaryProperty(UChar32(c), UCHAR_DEFAULT_IGNORABLE_CODE_POINT);
            QVERIFY2(dropped.contains(c) == ignorable, qPrintable(QString::number(c, 16)));
            if (ignorable)
                QVERIFY(TextFold::key(character(c)).isEmpty());
        }
        // These are the ignorables the other rows rely on, checked by name.
        for (const char32_t c : {0x00AD, 0x034F, 0x115F, 0x200B, 0x200D, 0x2060, 0x3164, 0xFE0F, 0xFEFF, 0xE0041})
            QVERIFY2(dropped.contains(c), qPrintable(QString::number(c, 16)));
    }

    // Of ASCII the rule changes the capitals alone, each into its small
    // letter: what a database answers at once, without the rule's tables.
    void asciiChangesItsCapitalsAlone()
    {
        QString capitals;
        for (const auto &[c, f] : TextFold::changes()) {
            if (c < 0x80) {
                // Any entry below 0x80 must be a capital letter.
                QVERIFY(c >= U'A' && c <= U'Z');
                // Each maps to the letter 32 above it, e.g. 'Q' (0x51) to 'q' (0x71).
                QCOMPARE(f, QString(QChar(char16_t(c - U'A' + U'a'))));
                capitals += QChar(char16_t(c));
            }
        }
        // The comparison also needs the capitals listed in ascending order, and it catches a
        // missing or repeated one.
        QCOMPARE(capitals, QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ"));
    }

    // What the rule makes of each character alone, put together and
    // composed, is the key of the whole text: how a database that applies
    // the rule character by character (the server) comes to the same key.
    void keyIsTheCharactersComposed()
    {
        // `each` maps a code point to its replacement; `pool` holds the characters the random
        // texts are drawn from.
        QHash<char32_t, QString> each;
        QList<char32_t> pool;
        for (const auto &[c, f] : TextFold::changes()) {
            each.insert(c, f);
            pool << c;
        }
        // Combining marks, whose order and composition decide the key.
        for (char32_t c = 0x300; c < 0x370; ++c)
            pool << c;
        // Marks and jamo whose canonical order or composition NFC changes: Greek, Tibetan, Hebrew,
        // the kana voicing marks, Hangul leading, vowel and trailing jamo and a syllable.
        for (const char32_t c : {0x0345, 0x0F71, 0x0F72, 0x0F74, 0x05B0, 0x05BC, 0x3099, 0x309A, 0x1100, 0x1161, 0x11A8, 0xAC00})
            pool << c;
        // A fixed seed draws the same 30000 texts each run, so a failure reproduces.
        QRandomGenerator random(66);
        for (int n = 0; n < 30000; ++n) {
            QString text;
            QString pieces;
            // Each text is 1 to 4 characters long.
            const int length = 1 + int(random.bounded(4));
            for (int i = 0; i < length; ++i) {
                // One pick in three is a plain small ASCII letter.
                const char32_t c = random.bounded(3) == 0 ? char32_t(U'a' + random.bounded(26))
                                                           : pool.at(random.bounded(pool.size()));
                text += character(c);
                // A character with no entry in the table stands for itself.
                pieces += each.value(c, character(c));
            }
            // E.g. "A" followed by U+0301 gives pieces "a" followed by U+0301, which composes to
            // "á"; the key must be the same.
            QCOMPARE(composed(pieces), TextFold::key(text));
        }
    }

    // A name is stored as the eye reads it: without the characters that
    // show nothing, and without the blanks around it; an emoji keeps what
    // makes it the picture it shows.
    void shownName_data()
    {
        // Each row pairs a typed name with what is stored for it.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("a zero-width space after") << u(u"amy\u200B") << "amy";
        QTest::newRow("a byte order mark before") << u(u"\uFEFF茶杯") << u(u"茶杯");
        QTest::newRow("a byte order mark inside") << u(u"茶\uFEFF杯") << u(u"茶杯");
        QTest::newRow("blanks it hid") << u(u" \u200B amy\u2060 ") << "amy";
        QTest::newRow("a blank inside stays") << u(u"金\u200B 卡") << u(u"金 卡");
        QTest::newRow("direction marks") << u(u"\u200E张三\u200F") << u(u"张三");
        QTest::newRow("a soft hyphen") << u(u"am\u00ADy") << "amy";
        QTest::newRow("a combining grapheme joiner") << u(u"v\u034Fip") << "vip";
        QTest::newRow("a Hangul filler") << u(u"vi\u3164p") << "vip";
        QTest::newRow("a selector after a letter") << u(u"vip\uFE0F") << "vip";
        // A selector or tag after a plain letter or digit is dropped; the emoji rows below keep
        // them where they make the picture.
        QTest::newRow("a selector after a digit") << u(u"vip1\uFE0F") << "vip1";
        QTest::newRow("a tag after a letter") << u(u"vip\U000E0041") << "vip";
        QTest::newRow("a joiner between letters") << u(u"a\u200Dmy") << "amy";
        // A joiner is dropped unless it stands between two parts of an emoji, as in the family and
        // skin-tone rows.
        QTest::newRow("a joiner after a picture, before a letter") << u(u"\U0001F469\u200Dmy") << u(u"\U0001F469my");
        QTest::newRow("a joiner after a letter, before a picture") << u(u"amy\u200D\U0001F469") << u(u"amy\U0001F469");
        QTest::newRow("nothing but them") << u(u"\u200B\uFEFF\u2060") << "";
        QTest::newRow("plain") << u(u"  金卡会员 ") << u(u"金卡会员");
        // Emoji as they show.
        QTest::newRow("a red heart") << u(u"\u2764\uFE0F会员") << u(u"\u2764\uFE0F会员");
        QTest::newRow("a heart as text") << u(u"\u2764\uFE0E会员") << u(u"\u2764\uFE0E会员");
        QTest::newRow("a family") << u(u"\U0001F468\u200D\U0001F469\u200D\U0001F467店")
                                   << u(u"\U0001F468\u200D\U0001F469\u200D\U0001F467店");
        QTest::newRow("a skin tone, then a joiner")
            << u(u"\U0001F469\U0001F3FD\u200D\U0001F4BB") << u(u"\U0001F469\U0001F3FD\u200D\U0001F4BB");
        QTest::newRow("the rainbow flag") << u(u"\U0001F3F3\uFE0F\u200D\U0001F308") << u(u"\U0001F3F3\uFE0F\u200D\U0001F308");
        QTest::newRow("a keycap") << u(u"1\uFE0F\u20E3号") << u(u"1\uFE0F\u20E3号");
        QTest::newRow("a subdivision flag")
            << u(u"\U0001F3F4\U000E0067\U000E0062\U000E0073\U000E0063\U000E0074\U000E007F")
            << u(u"\U0001F3F4\U000E0067\U000E0062\U000E0073\U000E0063\U000E0074\U000E007F");
        QTest::newRow("a zero-width space beside an emoji")
            << u(u"\u200B\U0001F468\u200D\U0001F469\u200B") << u(u"\U0001F468\u200D\U0001F469");
    }
    void shownName()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        // The stored form is checked first; the name key must then survive storing unchanged.
        QCOMPARE(ShownName::of(typed), stored);
        // Stored so, it reads as what was typed.
        QCOMPARE(TextFold::nameKey(ShownName::of(typed)), TextFold::nameKey(typed));
    }

    // Every way of writing a name the windows try stores what it shows:
    // nothing invisible is left in it.
    void shownNamesHoldNothingInvisible()
    {
        // Every vip spelling, once stored, must hold no default-ignorable unit and still key as
        // "vip".
        for (const NameSpellings::Spelling &spelling : NameSpellings::ofVip()) {
            const QString stored = ShownName::of(spelling.text);
            for (const QChar c : stored)
                QVERIFY2(!u_hasBinaryProperty(c.unicode(), UCHAR_DEFAULT_IGNORABLE_CODE_POINT), spelling.label);
            QCOMPARE(TextFold::nameKey(stored), QStringLiteral("vip"));
        }
        // A spelling that reads as nothing stores as an empty name.
        for (const NameSpellings::Spelling &spelling : NameSpellings::ofNothing())
            QVERIFY2(ShownName::of(spelling.text).isEmpty(), spelling.label);
    }

    // A one-line name or number: blanks around it are no break, a line
    // break, tab or other control character inside it is.
    void breaksLine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("breaks");
        QTest::newRow("plain") << "XF260531-0001" << false;
        QTest::newRow("a blank inside") << u(u"金 卡") << false;
        // A line break or tab at either end is trimmed as a blank, so it breaks nothing.
        QTest::newRow("a line break after, pasted") << u(u"茶杯\n") << false;
        QTest::newRow("a tab before") << u(u"\t茶杯") << false;
        QTest::newRow("a line break inside") << u(u"茶\n杯") << true;
        QTest::newRow("a carriage return inside") << "XF26\r0531" << true;
        QTest::newRow("a tab inside") << "XF\t0001" << true;
        QTest::newRow("a line separator inside") << u(u"茶\u2028杯") << true;
        QTest::newRow("a paragraph separator inside") << u(u"茶\u2029杯") << true;
        QTest::newRow("another control character") << u(u"茶\a杯") << true;
        // The ideographic space is a blank, not a control character.
        QTest::newRow("an ideographic space inside") << u(u"金\u3000卡") << false;
    }
    void breaksLine()
    {
        QFETCH(QString, text);
        QFETCH(bool, breaks);
        QCOMPARE(TextFold::breaksLine(text), breaks);
    }
};

QTEST_GUILESS_MAIN(TestTextFold)
#include "tst_textfold.moc"
