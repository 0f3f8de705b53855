// The library's internals, tested directly: how request texts are written, how
// received texts, integer results, balances and task numbers are read, the
// UTF-8 conversions, the bounded copy into the caller's buffer, the watch over
// end tags, the numbering of the runtime's errors and the time-out settings.
#include <QtTest>

#include <stdsoap2.h>

#include "balance.h"
#include "answerwatch.h"
#include "errorcodes.h"
#include "receivedtext.h"
#include "textconv.h"
#include "timeouts.h"
#include "xmltext.h"

namespace {

// An answer's bytes from a string.
class StringBytes final : public velsms::AnswerBytes
{
public:
    // Feeds a fixed byte string to the library's readers through AnswerBytes, as an answer
    // arriving over the network would. rest shows how far a reader got.
    explicit StringBytes(QByteArray bytes) : bytes_(std::move(bytes)) {}
    // The cast to unsigned char reads bytes from 0x80 up as 128 to 255, so they are never confused
    // with -1, which marks the end.
    int next() override { return at_ < bytes_.size() ? static_cast<unsigned char>(bytes_[at_++]) : -1; }
    // Steps back one byte, so a reader can look one byte ahead and give it back.
    void putBack() override { --at_; }
    QByteArray rest() const { return bytes_.mid(at_); }

private:
    QByteArray bytes_;
    qsizetype at_ = 0;
};

}  // namespace

class TestText : public QObject
{
    Q_OBJECT

private slots:
    // escapeNarrowText treats its input as bytes. &, < and > become entities; CR and LF become
    // hexadecimal references; each byte from 0x80 up becomes a decimal reference to its own value;
    // every other byte stays.
    void narrowText_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("plain ASCII") << QByteArray("13800000000") << QByteArray("13800000000");
        QTest::newRow("markup") << QByteArray("a&b<c>d") << QByteArray("a&amp;b&lt;c&gt;d");
        QTest::newRow("line ends") << QByteArray("a\r\nb") << QByteArray("a&#xD;&#xA;b");
        QTest::newRow("tab and quotes stay") << QByteArray("\t\"'") << QByteArray("\t\"'");
        // 0xB0 is 176 and 0xFF is 255. No decoding is tried, so the UTF-8 row yields three
        // references.
        QTest::newRow("byte 0xB0") << QByteArray("\xB0") << QByteArray("&#176;");
        QTest::newRow("byte 0xFF") << QByteArray("x\xFF") << QByteArray("x&#255;");
        QTest::newRow("UTF-8 bytes one by one") << QByteArray("\xE4\xB8\xAD") << QByteArray("&#228;&#184;&#173;");
    }

    void narrowText()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, written);
        QCOMPARE(QByteArray::fromStdString(velsms::escapeNarrowText(bytes.toStdString())), written);
    }

    // escapeWideText works on whole characters, so one character makes one reference. For example,
    // 0x1F600 above U+FFFF gives &#128512;.
    void wideText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("Chinese character") << QString::fromUtf8("\xE4\xB8\xAD" "1") << QByteArray("&#20013;1");
        QTest::newRow("Latin-1 character") << QString::fromUtf8("\xC3\xA9") << QByteArray("&#233;");
        QTest::newRow("beyond U+FFFF, one reference") << QString::fromUtf8("\xF0\x9F\x98\x80") << QByteArray("&#128512;");
        QTest::newRow("markup and line ends") << QString("<&>\r\n") << QByteArray("&lt;&amp;&gt;&#xD;&#xA;");
    }

    void wideText()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, written);
        // With a 32-bit wchar_t, as on Linux, toStdWString puts a character above U+FFFF into one
        // element.
        QCOMPARE(QByteArray::fromStdString(velsms::escapeWideText(text.toStdWString())), written);
    }

    // No reference to a surrogate goes out: it would not be XML.
    void wideTextWithoutSurrogates_data()
    {
        QTest::addColumn<QList<uint>>("characters");
        QTest::addColumn<QByteArray>("written");
        // A high surrogate followed by a low one joins: 0xD83D and 0xDE00 give 0x10000 + (0x3D <<
        // 10) + 0x200 = 0x1F600, written &#128512;.
        QTest::newRow("surrogate pair joins") << QList<uint>{0xD83D, 0xDE00, 'a'} << QByteArray("&#128512;a");
        // A surrogate with no partner, high or low, becomes U+FFFD (65533), as does any value past
        // U+10FFFF.
        QTest::newRow("lone high surrogate") << QList<uint>{'a', 0xD83D, 'b'} << QByteArray("a&#65533;b");
        QTest::newRow("lone low surrogate at the end") << QList<uint>{'a', 0xDE00} << QByteArray("a&#65533;");
        QTest::newRow("beyond U+10FFFF") << QList<uint>{0x110000} << QByteArray("&#65533;");
    }

    void wideTextWithoutSurrogates()
    {
        QFETCH(QList<uint>, characters);
        QFETCH(QByteArray, written);
        // Each listed value becomes one wchar_t, so surrogate halves can be placed one by one.
        std::wstring text;
        for (uint c : characters)
            text += wchar_t(c);
        QCOMPARE(QByteArray::fromStdString(velsms::escapeWideText(text)), written);
    }

    // The content of a text element up to its own end tag.
    void receivedText_data()
    {
        // readElementContent with latin1 false resolves decimal and hexadecimal references of any
        // length. Out-of-range references become U+FFFD, malformed ones stay as literal text, and
        // the first end tag stops reading.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("text");
        const QString grinning = QString::fromUtf8("\xF0\x9F\x98\x80");
        const QString replacement(QChar(0xFFFD));
        QTest::newRow("decimal, 1 digit") << QByteArray("a&#9;b") << QString("a\tb");
        QTest::newRow("decimal, 2 digits") << QByteArray("a&#65;b") << QString("aAb");
        QTest::newRow("decimal, 3 digits") << QByteArray("a&#233;b") << QString::fromUtf8("a\xC3\xA9" "b");
        QTest::newRow("decimal, 4 digits") << QByteArray("a&#8364;b") << QString::fromUtf8("a\xE2\x82\xAC" "b");
        QTest::newRow("decimal, 5 digits") << QByteArray("a&#20013;b") << QString::fromUtf8("a\xE4\xB8\xAD" "b");
        QTest::newRow("decimal, 6 digits") << QByteArray("a&#128512;b") << "a" + grinning + "b";
        // 1114111 is 0x10FFFF, the highest code point, and is still accepted. 1114112, one above
        // it, gives U+FFFD further down.
        QTest::newRow("decimal, 7 digits") << QByteArray("a&#1114111;b") << "a" + QString::fromUcs4(U"\U0010FFFF") + "b";
        // Leading zeros do not count against the value, so &#0000065; is 65, "A".
        QTest::newRow("decimal, leading zeros") << QByteArray("a&#0000065;b") << QString("aAb");
        QTest::newRow("hexadecimal, 1 digit") << QByteArray("a&#x9;b") << QString("a\tb");
        QTest::newRow("hexadecimal, 2 digits") << QByteArray("a&#x41;b") << QString("aAb");
        QTest::newRow("hexadecimal, 3 digits") << QByteArray("a&#xE9;b") << QString::fromUtf8("a\xC3\xA9" "b");
        QTest::newRow("hexadecimal, 4 digits") << QByteArray("a&#x4E2D;b") << QString::fromUtf8("a\xE4\xB8\xAD" "b");
        QTest::newRow("hexadecimal, 5 digits") << QByteArray("a&#x1F600;b") << "a" + grinning + "b";
        QTest::newRow("hexadecimal, 6 digits") << QByteArray("a&#x10FFFF;b") << "a" + QString::fromUcs4(U"\U0010FFFF") + "b";
        QTest::newRow("hexadecimal, 7 digits") << QByteArray("a&#x01F600;b") << "a" + grinning + "b";
        QTest::newRow("hexadecimal, capital X and digits") << QByteArray("a&#X1f600;b") << "a" + grinning + "b";
        QTest::newRow("adjacent references") << QByteArray("&#128512;&#x1F600;&#20013;")
                                             << grinning + grinning + QString::fromUtf8("\xE4\xB8\xAD");
        QTest::newRow("reference at the end") << QByteArray("ab&#128512;") << "ab" + grinning;
        QTest::newRow("predefined entities") << QByteArray("&lt;&gt;&amp;&quot;&apos;") << QString("<>&\"'");
        QTest::newRow("beyond U+10FFFF") << QByteArray("a&#1114112;b") << "a" + replacement + "b";
        QTest::newRow("beyond U+10FFFF, hexadecimal") << QByteArray("a&#x110000;b") << "a" + replacement + "b";
        // A long run of digits does not wrap around into a valid value. It is out of range and
        // gives U+FFFD.
        QTest::newRow("far beyond, many digits") << QByteArray("a&#99999999999999999999999;b") << "a" + replacement + "b";
        QTest::newRow("reference to zero") << QByteArray("a&#0;b") << "a" + replacement + "b";
        // A reference with no digits, with a letter among them or without its semicolon is passed
        // on character for character.
        QTest::newRow("no digits") << QByteArray("a&#;b") << QString("a&#;b");
        QTest::newRow("no hexadecimal digits") << QByteArray("a&#x;b") << QString("a&#x;b");
        QTest::newRow("letter among the digits") << QByteArray("a&#12a;b") << QString("a&#12a;b");
        QTest::newRow("no semicolon") << QByteArray("a&#65 b") << QString("a&#65 b");
        QTest::newRow("no semicolon before markup") << QByteArray("a&#128512<i/>b") << QString("a&#128512<i/>b");
        QTest::newRow("cut off by the end tag") << QByteArray("a&#x1F60") << QString("a&#x1F60");
        QTest::newRow("unknown entity") << QByteArray("a&nbsp;b") << QString("a&nbsp;b");
        QTest::newRow("entity without semicolon") << QByteArray("a&amp b") << QString("a&amp b");
        QTest::newRow("lone ampersand") << QByteArray("a & b") << QString("a & b");
        QTest::newRow("UTF-8 characters") << QByteArray("\xE4\xB8\xAD\xF0\x9F\x98\x80") << QString::fromUtf8("\xE4\xB8\xAD") + grinning;
        // Bytes that do not form a valid UTF-8 sequence each become the character with the byte's
        // value.
        QTest::newRow("bytes of no UTF-8 sequence") << QByteArray("\xE9x\xF0\x9Fy") << QString::fromLatin1("\xE9x\xF0\x9Fy");
        // A nested element is kept as text. A reference inside its attribute values is still
        // resolved (&#66; becomes B), and a > inside quotes does not end the tag.
        QTest::newRow("nested elements stay markup") << QByteArray("a<b x=\"&#66;\" y='>'/>c<d>e</d>f")
                                                     << QString("a<b x=\"B\" y='>'/>c<d>e</d>f");
        // CDATA content is taken unresolved. Of "]]]>", the first ] is content and "]]>" closes
        // the section.
        QTest::newRow("CDATA as it stands") << QByteArray("a<![CDATA[&#65;<b>]]]>c") << QString("a&#65;<b>]c");
        // Comments and processing instructions vanish, so "a", "b" and "c" join.
        QTest::newRow("comments and instructions dropped") << QByteArray("a<!-- <x> -->b<?p?>c") << QString("abc");
        QTest::newRow("lone angle bracket") << QByteArray("a < b") << QString("a < b");
    }

    void receivedText()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, text);
        // The end tag and the text after it are appended so the test can see where reading stops.
        StringBytes bytes(content + "</x>rest");
        const velsms::ElementContent read = velsms::readElementContent(bytes, false);
        // characters holds one code point per element, the form QString::fromUcs4 takes.
        QCOMPARE(QString::fromUcs4(read.characters.data(), read.characters.size()), text);
        // complete is true only when the end tag was found.
        QVERIFY(read.complete);
        QCOMPARE(bytes.rest(), QByteArray("x>rest"));  // the end tag's name is left for the runtime
    }

    // An answer that ends inside the element gives what came before.
    void receivedTextCutShort_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("text");
        // Whatever was read is kept literally, including an unfinished reference, tag or UTF-8
        // sequence. Only an unfinished comment is dropped, leaving "a".
        QTest::newRow("in the text") << QByteArray("abc") << QString("abc");
        QTest::newRow("in a reference") << QByteArray("a&#1285") << QString("a&#1285");
        QTest::newRow("in a nested element") << QByteArray("a<b>c") << QString("a<b>c");
        QTest::newRow("in a UTF-8 sequence") << QByteArray("a\xF0\x9F") << QString::fromLatin1("a\xF0\x9F");
        QTest::newRow("in a comment") << QByteArray("a<!-- b") << QString("a");
    }

    void receivedTextCutShort()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, text);
        StringBytes bytes(content);
        // With no end tag in the input, complete must be false.
        const velsms::ElementContent read = velsms::readElementContent(bytes, false);
        QCOMPARE(QString::fromUcs4(read.characters.data(), read.characters.size()), text);
        QVERIFY(!read.complete);
    }

    // An answer declared ISO 8859-1 has one character per byte.
    void receivedLatin1Text()
    {
        // With latin1 true, the three bytes stay three characters, one per byte, while the
        // reference is still resolved to a single character.
        StringBytes bytes("\xE4\xB8\xAD&#128512;</x>");
        const velsms::ElementContent read = velsms::readElementContent(bytes, true);
        QCOMPARE(QString::fromUcs4(read.characters.data(), read.characters.size()),
                 QString::fromLatin1("\xE4\xB8\xAD") + QString::fromUtf8("\xF0\x9F\x98\x80"));
    }

    // parseIntegerText trims white space and control characters from both ends, then allows one
    // sign and decimal digits. Empty or blank text reads as 0; anything else, or anything outside
    // int, gives no value.
    void integerText_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("value");
        QTest::newRow("digit") << QByteArray("1") << true << 1;
        QTest::newRow("blanks and line breaks around") << QByteArray(" \r\n\t1 \n") << true << 1;
        QTest::newRow("control characters trimmed") << QByteArray("\x01" "5\x1F") << true << 5;
        QTest::newRow("negative") << QByteArray("-42") << true << -42;
        QTest::newRow("plus sign") << QByteArray("+7") << true << 7;
        QTest::newRow("empty reads 0") << QByteArray("") << true << 0;
        QTest::newRow("blank reads 0") << QByteArray("   ") << true << 0;
        // INT_MIN and INT_MAX are accepted. 2147483648, one past INT_MAX, is refused, not wrapped.
        QTest::newRow("lowest") << QByteArray("-2147483648") << true << INT_MIN;
        QTest::newRow("highest") << QByteArray("2147483647") << true << INT_MAX;
        QTest::newRow("two numbers") << QByteArray("1 2") << false << 0;
        QTest::newRow("hexadecimal") << QByteArray("0x10") << false << 0;
        QTest::newRow("fraction") << QByteArray("1.5") << false << 0;
        QTest::newRow("sign alone") << QByteArray("-") << false << 0;
        QTest::newRow("words") << QByteArray("ok") << false << 0;
        QTest::newRow("beyond 32 bits") << QByteArray("2147483648") << false << 0;
        QTest::newRow("far beyond 32 bits") << QByteArray("99999999999999999999999") << false << 0;
    }

    void integerText()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, valid);
        QFETCH(int, value);
        const std::optional<int> parsed = velsms::parseIntegerText(text.toStdString());
        QCOMPARE(parsed.has_value(), valid);
        if (valid)
            QCOMPARE(*parsed, value);
    }

    // balanceFromAccountText finds the first <remainFee>, then the first </remainFee> after it,
    // and reads the leading integer between them. -1 means the two tags were not found in that
    // order.
    void balance_data()
    {
        QTest::addColumn<QByteArray>("accountText");
        QTest::addColumn<int>("balance");
        QTest::newRow("no tag") << QByteArray("<user>x</user>") << -1;
        QTest::newRow("no closing tag") << QByteArray("<remainFee>12") << -1;
        // The only <remainFee> comes last, with no closing tag after it, so the result is -1.
        QTest::newRow("closing tag before opening") << QByteArray("</remainFee>3<remainFee>") << -1;
        QTest::newRow("nothing between") << QByteArray("<remainFee></remainFee>") << 0;
        QTest::newRow("digits") << QByteArray("<a>1</a><remainFee>250</remainFee>") << 250;
        QTest::newRow("negative") << QByteArray("<remainFee>-25</remainFee>") << -25;
        // The blank is skipped and reading stops at the point, giving 37.
        QTest::newRow("blank then fraction") << QByteArray("<remainFee> 37.5</remainFee>") << 37;
        QTest::newRow("first occurrence counts") << QByteArray("<remainFee>1</remainFee><remainFee>2</remainFee>") << 1;
        QTest::newRow("tag names are case-sensitive") << QByteArray("<RemainFee>5</RemainFee>") << -1;
        // With too many digits for an int, the value is held at INT_MAX.
        QTest::newRow("beyond 32 bits stops at the limit") << QByteArray("<remainFee>99999999999</remainFee>") << INT_MAX;
    }

    void balance()
    {
        QFETCH(QByteArray, accountText);
        QFETCH(int, balance);
        QCOMPARE(velsms::balanceFromAccountText(accountText.toStdString()), balance);
    }

    // leadingInteger skips leading white space, reads an optional sign and the digits after it,
    // and stops at the first other character. Where no digits come it gives 0. The library sends
    // taskID this way.
    void leadingInteger_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("value");
        QTest::newRow("digits then letters") << QByteArray("12ab") << 12;
        QTest::newRow("letters only") << QByteArray("ab") << 0;
        QTest::newRow("white space and sign") << QByteArray(" \t-3x") << -3;
        QTest::newRow("empty") << QByteArray("") << 0;
        // Beyond int's range the value is held at INT_MIN.
        QTest::newRow("below 32 bits") << QByteArray("-99999999999") << INT_MIN;
    }

    void leadingInteger()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, value);
        QCOMPARE(velsms::leadingInteger(text.toStdString()), value);
    }

    // utf8ToWide decodes UTF-8 and gives U+FFFD for each byte that cannot begin or continue a
    // valid sequence.
    void utf8ToWide_data()
    {
        QTest::addColumn<QByteArray>("utf8");
        QTest::addColumn<QList<uint>>("characters");
        QTest::newRow("ASCII") << QByteArray("ab") << QList<uint>{'a', 'b'};
        QTest::newRow("Chinese") << QByteArray("\xE4\xB8\xAD") << QList<uint>{0x4E2D};
        QTest::newRow("beyond U+FFFF") << QByteArray("\xF0\x9F\x98\x80") << QList<uint>{0x1F600};
        QTest::newRow("stray continuation byte") << QByteArray("a\x80") << QList<uint>{'a', 0xFFFD};
        // Here there are only the first two bytes of a three-byte sequence, and each becomes its
        // own U+FFFD. An overlong form and an encoded surrogate are also invalid, with one U+FFFD
        // per byte.
        QTest::newRow("cut sequence") << QByteArray("\xE4\xB8") << QList<uint>{0xFFFD, 0xFFFD};
        QTest::newRow("overlong form") << QByteArray("\xC0\xAF") << QList<uint>{0xFFFD, 0xFFFD};
        QTest::newRow("encoded surrogate") << QByteArray("\xED\xA0\x80") << QList<uint>{0xFFFD, 0xFFFD, 0xFFFD};
    }

    void utf8ToWide()
    {
        QFETCH(QByteArray, utf8);
        QFETCH(QList<uint>, characters);
        QList<uint> converted;
        for (wchar_t c : velsms::utf8ToWide(utf8.toStdString()))
            converted << uint(c);
        QCOMPARE(converted, characters);
    }

    // wideToUtf8 joins a surrogate pair into one four-byte sequence. For a lone surrogate or a
    // value beyond U+10FFFF it writes EF BF BD, the UTF-8 of U+FFFD.
    void wideToUtf8_data()
    {
        QTest::addColumn<QList<uint>>("characters");
        QTest::addColumn<QByteArray>("utf8");
        QTest::newRow("ASCII and Chinese") << QList<uint>{'a', 0x4E2D} << QByteArray("a\xE4\xB8\xAD");
        QTest::newRow("beyond U+FFFF") << QList<uint>{0x1F600} << QByteArray("\xF0\x9F\x98\x80");
        QTest::newRow("surrogate pair joins") << QList<uint>{0xD83D, 0xDE00} << QByteArray("\xF0\x9F\x98\x80");
        QTest::newRow("lone surrogate") << QList<uint>{0xD800, 'b'} << QByteArray("\xEF\xBF\xBD" "b");
        QTest::newRow("beyond Unicode") << QList<uint>{0x110000} << QByteArray("\xEF\xBF\xBD");
    }

    void wideToUtf8()
    {
        QFETCH(QList<uint>, characters);
        QFETCH(QByteArray, utf8);
        std::wstring text;
        for (uint c : characters)
            text += wchar_t(c);
        QCOMPARE(QByteArray::fromStdString(velsms::wideToUtf8(text.c_str())), utf8);
        // A null pointer gives an empty string.
        QCOMPARE(velsms::wideToUtf8(nullptr), std::string());
    }

    // The caller's buffer never receives more than its capacity, terminator
    // included, and a character cut by the bound is left out whole.
    void boundedCopy_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("copied");
        // The capacity below is 8, so at most 7 bytes plus the terminator: "abcdefg" just fits,
        // and "abcdefgh" loses its h.
        QTest::newRow("fits") << QByteArray("abc") << QByteArray("abc");
        QTest::newRow("fills exactly") << QByteArray("abcdefg") << QByteArray("abcdefg");
        QTest::newRow("cut") << QByteArray("abcdefgh") << QByteArray("abcdefg");
        // After "abcde", two of the seven places are left for a three-byte character, so the whole
        // character is left out. In the next row the character starts at index 4 and ends at 6, so
        // it stays and the x is cut.
        QTest::newRow("cut inside a character") << QByteArray("abcde\xE4\xB8\xAD") << QByteArray("abcde");
        QTest::newRow("character ends at the bound") << QByteArray("abcd\xE4\xB8\xAD" "x") << QByteArray("abcd\xE4\xB8\xAD");
        // Continuation bytes with no lead byte are not a character, so the cut falls between them
        // after seven bytes.
        QTest::newRow("stray bytes are cut as bytes") << QByteArray("abcdef\x80\x80") << QByteArray("abcdef\x80");
    }

    void boundedCopy()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, copied);
        char buffer[12];
        // The '#' fill shows any write past index 7. QByteArray(buffer) reads up to the
        // terminator, so bytes after it do not count.
        std::memset(buffer, '#', sizeof buffer);
        // Capacity 8 of the 12 bytes; the other four are the guard checked below.
        velsms::copyTerminated(text.toStdString(), buffer, 8);
        QCOMPARE(QByteArray(buffer), copied);
        for (std::size_t i = 8; i < sizeof buffer; ++i)
            QCOMPARE(buffer[i], '#');
    }

    // The answer is passed on up to the first end tag that closes another
    // element than the open one.  Arriving byte by byte, the bytes of that
    // tag before the one that gives it away are already passed: reading then
    // breaks off inside the tag, which never completes.
    void answerWatch_data()
    {
        // admit takes the next bytes of the answer and returns how many of them may be passed on.
        // The count falls short once a mismatching end tag shows.
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QByteArray>("admitted");
        // The HTTP head is passed through, and watching starts with the body.
        const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\n\r\n";
        // A > or </ inside quoted attribute values is not markup, and an empty-element tag opens
        // nothing.
        const QByteArray good = "<?xml version=\"1.0\"?><e:E xmlns:e=\"u\"><e:B><r a=\"x>/y\" b='</z>'>1</r><x/></e:B></e:E>";
        QTest::newRow("well formed") << head + good << head + good;
        QTest::newRow("no HTTP head") << good << good;
        // </c> closes another element than the open b, so passing stops before it, at "<a><b>1".
        QTest::newRow("mismatch") << head + "<a><b>1</c></b></a>" << head + "<a><b>1";
        QTest::newRow("end tag with a blank") << head + "<a><b>1</b ></a>" << head + "<a><b>1</b ></a>";
        // Anything but blanks after the name makes the end tag a mismatch.
        QTest::newRow("end tag holding more than its name") << head + "<a><b>1</b x></a>" << head + "<a><b>1";
        // An end tag with nothing open is also a mismatch, so nothing of the body passes.
        QTest::newRow("end tag without a start tag") << head + "</a>" << head;
        QTest::newRow("comment, CDATA and instruction hide markup")
            << head + "<a><!-- </x> --><![CDATA[</y>]]><?p </z>?></a>"
            << head + "<a><!-- </x> --><![CDATA[</y>]]><?p </z>?></a>";
        // Once the document element closes, nothing more is checked.
        QTest::newRow("nothing checked after the document element") << head + "<a/></b>" << head + "<a/></b>";
        const QByteArray interim = "HTTP/1.1 100 Continue\r\n\r\n";
        // An interim 100 head is passed as well, and checking starts after the final head.
        QTest::newRow("interim head first") << interim + head + "<a></b>" << interim + head + "<a>";
        const QByteArray chunkedHead = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
        // Chunk-size lines and their CRLFs are not read as XML. "4" covers "<a><", and "b>" in the
        // next chunk completes that tag.
        QTest::newRow("chunked") << chunkedHead + "4\r\n<a><\r\n9\r\nb>1</b></\r\n2\r\na>\r\n0\r\n\r\n"
                                 << chunkedHead + "4\r\n<a><\r\n9\r\nb>1</b></\r\n2\r\na>\r\n0\r\n\r\n";
        // The mismatch is found across the chunk boundary, and passing stops before "</c>", inside
        // the second chunk.
        QTest::newRow("chunked mismatch across chunks") << chunkedHead + "4\r\n<a><\r\n7\r\nb>1</c>\r\n0\r\n\r\n"
                                                        << chunkedHead + "4\r\n<a><\r\n7\r\nb>1";
    }

    void answerWatch()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QByteArray, admitted);
        // Each answer runs twice with a new watch: first in one call, then one byte per call.
        for (const int piece : {int(answer.size()), 1}) {
            velsms::AnswerWatch watch;
            QByteArray passed;
            for (int i = 0; i < answer.size(); i += piece) {
                const int n = std::min(piece, int(answer.size()) - i);
                // Only the count admit returns is appended, so passed holds exactly what the watch
                // let through.
                passed += answer.mid(i, int(watch.admit(answer.constData() + i, std::size_t(n))));
            }
            // mismatchFound must be true exactly for the rows whose admitted part is shorter than
            // the answer.
            QCOMPARE(watch.mismatchFound(), admitted != answer);
            // Byte by byte, a mismatch is only known at the byte that gives it away, so passed may
            // run a little past admitted, e.g. the "</" of "</c>". It must still stop short of the
            // whole answer and never include that tag's closing >.
            if (piece > 1 || admitted == answer) {
                QCOMPARE(passed, admitted);
            } else {
                QVERIFY(passed.startsWith(admitted));
                QVERIFY(passed.size() < answer.size());
                QVERIFY(!passed.mid(admitted.size()).contains('>'));
            }
        }
    }

    // A cut HTTP head is told apart from a whole one.
    void answerHead_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("complete");
        // headComplete is true only after the blank line that ends a final head. A status line
        // alone, a cut header line or only a 100 head is not enough, while lines ended by LF alone
        // count.
        QTest::newRow("status line only") << QByteArray("HTTP/1.1 200 OK\r\n") << false;
        QTest::newRow("cut inside a header") << QByteArray("HTTP/1.1 200 OK\r\nContent-Ty") << false;
        QTest::newRow("whole head") << QByteArray("HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\n\r\n") << true;
        QTest::newRow("interim head only") << QByteArray("HTTP/1.1 100 Continue\r\n\r\n") << false;
        QTest::newRow("lines ended by LF alone") << QByteArray("HTTP/1.1 200 OK\nA: b\n\n") << true;
    }

    void answerHead()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, complete);
        velsms::AnswerWatch watch;
        // With no body yet, every byte is passed on, so admit returns the whole length.
        QCOMPARE(watch.admit(answer.constData(), std::size_t(answer.size())), std::size_t(answer.size()));
        QCOMPARE(watch.headComplete(), complete);
    }

    void errorNumbering_data()
    {
        // documentedError maps the runtime's codes to the library's documented numbers.
        // SOAP_TAG_MISMATCH and SOAP_NO_TAG share 3, HTTP status codes such as 404 pass unchanged,
        // and an unknown code becomes 12, the same as SOAP_FAULT.
        QTest::addColumn<int>("runtime");
        QTest::addColumn<int>("documented");
        QTest::newRow("success") << int(SOAP_OK) << 0;
        QTest::newRow("end of file") << int(SOAP_EOF) << -1;
        QTest::newRow("client fault") << int(SOAP_CLI_FAULT) << 1;
        QTest::newRow("server fault") << int(SOAP_SVR_FAULT) << 2;
        QTest::newRow("tag mismatch") << int(SOAP_TAG_MISMATCH) << 3;
        QTest::newRow("no tag") << int(SOAP_NO_TAG) << 3;
        QTest::newRow("type") << int(SOAP_TYPE) << 4;
        QTest::newRow("syntax") << int(SOAP_SYNTAX_ERROR) << 5;
        QTest::newRow("must understand") << int(SOAP_MUSTUNDERSTAND) << 8;
        QTest::newRow("other fault") << int(SOAP_FAULT) << 12;
        QTest::newRow("out of memory") << int(SOAP_EOM) << 15;
        QTest::newRow("duplicate id") << int(SOAP_DUPLICATE_ID) << 17;
        QTest::newRow("missing id") << int(SOAP_MISSING_ID) << 18;
        QTest::newRow("incompatible reference") << int(SOAP_HREF) << 19;
        QTest::newRow("network") << int(SOAP_TCP_ERROR) << 21;
        QTest::newRow("secure HTTP") << int(SOAP_SSL_ERROR) << 23;
        QTest::newRow("compressed") << int(SOAP_ZLIB_ERROR) << 24;
        QTest::newRow("version mismatch") << int(SOAP_VERSIONMISMATCH) << 32;
        QTest::newRow("HTTP status passes") << 404 << 404;
        QTest::newRow("unknown code is a failure") << 9999 << 12;
    }

    void errorNumbering()
    {
        QFETCH(int, runtime);
        QFETCH(int, documented);
        QCOMPARE(velsms::documentedError(runtime), documented);
    }

    // currentTimeouts reads VELSMS_CONNECT_TIMEOUT and VELSMS_CALL_TIMEOUT as whole seconds from 1
    // to 3600. Anything else falls back to 10 and 30, and the connection time is then cut to the
    // call time.
    void timeoutSettings_data()
    {
        QTest::addColumn<QByteArray>("connect"); // empty: not set
        QTest::addColumn<QByteArray>("call");
        QTest::addColumn<int>("connectSeconds");
        QTest::addColumn<int>("callSeconds");
        QTest::newRow("defaults") << QByteArray() << QByteArray() << 10 << 30;
        QTest::newRow("both set") << QByteArray("5") << QByteArray("60") << 5 << 60;
        // 40 exceeds the call's 20, so the connection time becomes 20. In the next row the default
        // 10 exceeds the call's 1 and becomes 1.
        QTest::newRow("connection longer than the call") << QByteArray("40") << QByteArray("20") << 20 << 20;
        QTest::newRow("short call cuts the default connection") << QByteArray() << QByteArray("1") << 1 << 1;
        QTest::newRow("not numbers") << QByteArray("ten") << QByteArray("1x") << 10 << 30;
        // Zero, negatives, 3601 and numbers too long for an int all count as not set.
        QTest::newRow("zero and negative") << QByteArray("0") << QByteArray("-5") << 10 << 30;
        QTest::newRow("beyond an hour") << QByteArray("3601") << QByteArray("99999999999999999999") << 10 << 30;
        QTest::newRow("an hour") << QByteArray("3600") << QByteArray("3600") << 3600 << 3600;
    }

    void timeoutSettings()
    {
        QFETCH(QByteArray, connect);
        QFETCH(QByteArray, call);
        QFETCH(int, connectSeconds);
        QFETCH(int, callSeconds);
        // An empty value means the variable is removed, not set to an empty string.
        const auto set = [](const char *name, const QByteArray &value) {
            if (value.isEmpty())
                qunsetenv(name);
            else
                qputenv(name, value);
        };
        set("VELSMS_CONNECT_TIMEOUT", connect);
        set("VELSMS_CALL_TIMEOUT", call);
        const velsms::Timeouts t = velsms::currentTimeouts();
        // The variables are removed before any QCOMPARE, because a failing QCOMPARE returns from
        // the function and would leave them set for the next row and any later test.
        qunsetenv("VELSMS_CONNECT_TIMEOUT");
        qunsetenv("VELSMS_CALL_TIMEOUT");
        QCOMPARE(t.connectSeconds, connectSeconds);
        QCOMPARE(t.callSeconds, callSeconds);
    }
};

// Generates a main that runs the test class under a QCoreApplication.
QTEST_GUILESS_MAIN(TestText)
#include "tst_velsms_text.moc"
