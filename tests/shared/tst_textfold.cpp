#include "shared/data/textfold.h"

#include <QTest>

class TestTextFold : public QObject
{
    Q_OBJECT
private slots:
    void sameName_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("same");
        QTest::newRow("ascii case") << "VIP" << "vip" << true;
        QTest::newRow("latin beyond ascii") << QString::fromUtf8("Ä") << QString::fromUtf8("ä") << true;
        QTest::newRow("accented capital") << QString::fromUtf8("É") << QString::fromUtf8("é") << true;
        QTest::newRow("cyrillic") << QString::fromUtf8("Д") << QString::fromUtf8("д") << true;
        QTest::newRow("full-width capitals") << QString::fromUtf8("ＶＩＰ") << QString::fromUtf8("ｖｉｐ") << true;
        QTest::newRow("full-width and plain") << QString::fromUtf8("ＶＩＰ") << "vip" << true;
        QTest::newRow("full-width digits") << QString::fromUtf8("１２３") << "123" << true;
        QTest::newRow("blanks around") << QString::fromUtf8(" 普通\u3000") << QString::fromUtf8("普通") << true;
        QTest::newRow("blank inside stays") << QString::fromUtf8("金 卡") << QString::fromUtf8("金卡") << false;
        QTest::newRow("ideographic space inside as a space") << QString::fromUtf8("金\u3000卡") << QString::fromUtf8("金 卡") << true;
        QTest::newRow("different letters") << "VIP1" << "VIP2" << false;
        QTest::newRow("han untouched") << QString::fromUtf8("黄金卡") << QString::fromUtf8("黄金卡") << true;
        QTest::newRow("accent is no case") << QString::fromUtf8("é") << "e" << false;
        // Format characters show nothing and are read as nothing.
        QTest::newRow("a zero-width space after") << QString::fromUtf8("amy\u200B") << "amy" << true;
        QTest::newRow("a zero-width non-joiner inside") << QString::fromUtf8("a\u200Cmy") << "amy" << true;
        QTest::newRow("a zero-width joiner inside") << QString::fromUtf8("a\u200Dmy") << "AMY" << true;
        QTest::newRow("a word joiner") << QString::fromUtf8("\u2060amy") << "amy" << true;
        QTest::newRow("a byte order mark before") << QString::fromUtf8("\uFEFFamy") << "amy" << true;
        QTest::newRow("direction marks") << QString::fromUtf8("\u200E张三\u200F") << QString::fromUtf8("张三") << true;
        QTest::newRow("embeddings and overrides") << QString::fromUtf8("\u202A\u202B\u202C\u202D\u202Eamy") << "amy" << true;
        QTest::newRow("isolates") << QString::fromUtf8("\u2066a\u2067m\u2068y\u2069") << "amy" << true;
        QTest::newRow("a soft hyphen") << QString::fromUtf8("am\u00ADy") << "amy" << true;
        QTest::newRow("beyond the basic plane") << QString::fromUtf8("amy\U000E0001") << "amy" << true;
        QTest::newRow("a blank it hid") << QString::fromUtf8("amy \u200B") << "amy" << true;
        QTest::newRow("between blanks inside") << QString::fromUtf8("金 \u200B卡") << QString::fromUtf8("金 卡") << true;
        QTest::newRow("no blank it stands for") << QString::fromUtf8("金\u200B卡") << QString::fromUtf8("金 卡") << false;
    }
    void sameName()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, same);
        QCOMPARE(TextFold::nameKey(a) == TextFold::nameKey(b), same);
    }

    // A one-line name or number: blanks around it are no break, a line
    // break, tab or other control character inside it is.
    void breaksLine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("breaks");
        QTest::newRow("plain") << "XF260531-0001" << false;
        QTest::newRow("a blank inside") << QString::fromUtf8("金 卡") << false;
        QTest::newRow("a line break after, pasted") << QString::fromUtf8("茶杯\n") << false;
        QTest::newRow("a tab before") << QString::fromUtf8("\t茶杯") << false;
        QTest::newRow("a line break inside") << QString::fromUtf8("茶\n杯") << true;
        QTest::newRow("a carriage return inside") << "XF26\r0531" << true;
        QTest::newRow("a tab inside") << "XF\t0001" << true;
        QTest::newRow("a line separator inside") << QString::fromUtf8("茶\u2028杯") << true;
        QTest::newRow("a paragraph separator inside") << QString::fromUtf8("茶\u2029杯") << true;
        QTest::newRow("another control character") << QString::fromUtf8("茶\a杯") << true;
        QTest::newRow("an ideographic space inside") << QString::fromUtf8("金\u3000卡") << false;
    }
    void breaksLine()
    {
        QFETCH(QString, text);
        QFETCH(bool, breaks);
        QCOMPARE(TextFold::breaksLine(text), breaks);
    }

    void keyKeepsLength()
    {
        // Beyond the basic plane too: a search matches at the place it found.
        const QString text = QString::fromUtf8("ＡbÉ𐐀z");
        const QString key = TextFold::key(text);
        QCOMPARE(key.toUcs4().size(), text.toUcs4().size());
        QCOMPARE(key, QString::fromUtf8("abé𐐨z"));
        // But for the format characters, which it drops.
        QCOMPARE(TextFold::key(QString::fromUtf8("Ａ\u200Bb\U000E0041")), QStringLiteral("ab"));
    }

    // Every character of category Cf is dropped, and none other; the rule
    // changes none of them into another.
    void dropsExactlyTheFormatCharacters()
    {
        const QList<char32_t> &dropped = TextFold::dropped();
        for (const char32_t c : {0x00AD, 0x200B, 0x200C, 0x200D, 0x200E, 0x200F, 0x202A, 0x202E, 0x2060, 0x2066,
                                 0x2069, 0xFEFF, 0xE0001})
            QVERIFY2(dropped.contains(c), qPrintable(QString::number(c, 16)));
        for (const char32_t c : dropped) {
            QCOMPARE(QChar::category(c), QChar::Other_Format);
            QVERIFY(TextFold::key(QString::fromUcs4(&c, 1)).isEmpty());
        }
        for (const auto &[c, f] : TextFold::changes())
            QVERIFY(!dropped.contains(c) && !dropped.contains(f));
        for (const char32_t c : {U' ', U'a', U'　', U' ', U' '})
            QVERIFY(!dropped.contains(c));
    }
};

QTEST_GUILESS_MAIN(TestTextFold)
#include "tst_textfold.moc"
