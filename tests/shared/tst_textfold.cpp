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
    }
    void sameName()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, same);
        QCOMPARE(TextFold::nameKey(a) == TextFold::nameKey(b), same);
    }

    void keyKeepsLength()
    {
        // Beyond the basic plane too: a search matches at the place it found.
        const QString text = QString::fromUtf8("ＡbÉ𐐀z");
        const QString key = TextFold::key(text);
        QCOMPARE(key.toUcs4().size(), text.toUcs4().size());
        QCOMPARE(key, QString::fromUtf8("abé𐐨z"));
    }
};

QTEST_GUILESS_MAIN(TestTextFold)
#include "tst_textfold.moc"
