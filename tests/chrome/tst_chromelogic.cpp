/*
 * Table-driven tests for two pieces of window-chrome logic that need no window: NcHitTest turns a
 * point in a window of given size, frame margins, sizability and caption height into a hit code,
 * and maps codes to the answer given back and to resize edges, while LogFonts::FontToLogFont turns
 * a FontObject and a screen dpi into a LogFont. Each data row states one input with its expected
 * code or fields, and the test function compares them one to one.
 */
#include "chrome/logfont.h"
#include "chrome/nchittest.h"

#include <QTest>

using namespace HitCode;

class TestChromeLogic : public QObject
{
    Q_OBJECT
private slots:
    void hitTestOfAFramedWindow_data()
    {
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<bool>("sizable");
        QTest::addColumn<int>("code");
        // 400 x 300, margins left = right = bottom = 4, top 40, caption 18.
        QTest::newRow("top-left corner") << QPoint(1, 1) << true << int(HTTOPLEFT);
        // The top-left corner zone reaches down as far as the bottom margin is high: with a margin
        // of 4, y = 4 is still the corner and y = 5 is the left edge.
        QTest::newRow("corner zone as high as the bottom margin") << QPoint(1, 4) << true << int(HTTOPLEFT);
        QTest::newRow("below it: left edge") << QPoint(1, 5) << true << int(HTLEFT);
        QTest::newRow("top edge") << QPoint(200, 2) << true << int(HTTOP);
        QTest::newRow("top-right corner") << QPoint(398, 1) << true << int(HTTOPRIGHT);
        QTest::newRow("right edge") << QPoint(398, 150) << true << int(HTRIGHT);
        QTest::newRow("left edge") << QPoint(2, 150) << true << int(HTLEFT);
        QTest::newRow("bottom-left corner") << QPoint(1, 298) << true << int(HTBOTTOMLEFT);
        QTest::newRow("bottom edge") << QPoint(200, 298) << true << int(HTBOTTOM);
        QTest::newRow("bottom-right corner") << QPoint(398, 298) << true << int(HTBOTTOMRIGHT);
        QTest::newRow("caption") << QPoint(200, 10) << true << int(HTCAPTION);
        // y = 22 still counts as caption, while y = 30, further into the 40-pixel top margin, is
        // the menu band and answers HTCLIENT.
        QTest::newRow("caption to its last row") << QPoint(200, 22) << true << int(HTCAPTION);
        QTest::newRow("window menu corner of the caption") << QPoint(10, 10) << true << int(HTSYSMENU);
        QTest::newRow("window menu up to the caption height") << QPoint(18, 10) << true << int(HTSYSMENU);
        QTest::newRow("menu band") << QPoint(200, 30) << true << int(HTCLIENT);
        QTest::newRow("client") << QPoint(200, 150) << true << int(HTCLIENT);
        // Points outside the window's width fall back to HTCLIENT rather than to an edge.
        QTest::newRow("left of the window") << QPoint(-1, 10) << true << int(HTCLIENT);
        QTest::newRow("right of the window") << QPoint(400, 10) << true << int(HTCLIENT);
        // Without sizing, the frame gives no edge or corner codes at all; only the caption keeps
        // its own code.
        QTest::newRow("not sizable: corner") << QPoint(1, 1) << false << int(HTCLIENT);
        QTest::newRow("not sizable: top edge") << QPoint(200, 2) << false << int(HTCLIENT);
        QTest::newRow("not sizable: caption stays") << QPoint(200, 10) << false << int(HTCAPTION);
    }
    void hitTestOfAFramedWindow()
    {
        QFETCH(QPoint, point);
        QFETCH(bool, sizable);
        QFETCH(int, code);
        QCOMPARE(NcHitTest::classify(QSize(400, 300), QMargins(4, 40, 4, 4), sizable, 18, point), code);
    }

    void aMenuBandCountsAsClientArea()
    {
        // answer turns HTMENU into HTCLIENT, so the drawn menu band is handled as client area, and
        // leaves HTCAPTION as it is.
        QCOMPARE(NcHitTest::answer(HTMENU), int(HTCLIENT));
        QCOMPARE(NcHitTest::answer(HTCAPTION), int(HTCAPTION));
        // resizeEdges gives the Qt edges for a sizing code and no edges for a code that does not
        // size.
        QCOMPARE(NcHitTest::resizeEdges(HTBOTTOMLEFT), Qt::Edges(Qt::BottomEdge | Qt::LeftEdge));
        QCOMPARE(NcHitTest::resizeEdges(HTCAPTION), Qt::Edges());
    }

    void fontsBecomeLogicalFonts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("size");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<int>("dpi");
        QTest::addColumn<QByteArray>("face");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("weight");
        // The expected height is minus the pixel size: the point size is first rounded half to
        // even, then scaled by dpi / 72 and rounded, e.g. 8.25 to 8, 8 × 96 / 72 = 10.67, giving
        // -11, and 12 at 120 dpi gives 20, so -20; weight is 700 for bold and 400 otherwise.
        QTest::newRow("9 points at 96 dpi") << "MS Sans Serif" << 9.0 << false << 96 << QByteArray("MS Sans Serif") << -12 << 400;
        QTest::newRow("8.25 rounds to 8") << "MS Sans Serif" << 8.25 << false << 96 << QByteArray("MS Sans Serif") << -11 << 400;
        QTest::newRow("a half to the even: 8.5 -> 8") << "A" << 8.5 << false << 96 << QByteArray("A") << -11 << 400;
        QTest::newRow("a half to the even: 9.5 -> 10") << "A" << 9.5 << false << 96 << QByteArray("A") << -13 << 400;
        QTest::newRow("bold at 120 dpi") << "A" << 12.0 << true << 120 << QByteArray("A") << -20 << 700;
        // The face name is capped at 31 bytes, so forty x become thirty-one.
        QTest::newRow("long name cut at 31 bytes") << QString(40, QLatin1Char('x')) << 9.0 << false << 96
                                                   << QByteArray(31, 'x') << -12 << 400;
        QTest::newRow("multi-byte name kept whole") << QStringLiteral("文泉驿微米黑") << 9.0 << false << 96
                                                    << QStringLiteral("文泉驿微米黑").toLocal8Bit() << -12 << 400;
        // With a three-byte encoding such as UTF-8, ten of these characters take 30 bytes and an
        // eleventh would need 33, so the name ends after the tenth; the six-character name above
        // needs 18 bytes and stays whole.
        QTest::newRow("multi-byte name cut before a character that does not fit")
            << QStringLiteral("宋体宋体宋体宋体宋体宋体") << 9.0 << false << 96
            << QStringLiteral("宋体宋体宋体宋体宋体").toLocal8Bit() << -12 << 400;
    }
    void fontsBecomeLogicalFonts()
    {
        QFETCH(QString, name);
        QFETCH(double, size);
        QFETCH(bool, bold);
        QFETCH(int, dpi);
        QFETCH(QByteArray, face);
        QFETCH(int, height);
        QFETCH(int, weight);
        FontObject font;
        font.name = name;
        font.size = size;
        font.bold = bold;
        // Italic is set in every row, so lfItalic is checked as 255 each time; underline is never
        // set here and is expected as 0.
        font.italic = true;
        const LogFont lf = LogFonts::FontToLogFont(font, dpi);
        QCOMPARE(lf.lfFaceName, face);
        QVERIFY(lf.lfFaceName.size() <= 31);
        QCOMPARE(lf.lfHeight, height);
        QCOMPARE(lf.lfWeight, weight);
        QCOMPARE(int(lf.lfItalic), 255);
        QCOMPARE(int(lf.lfUnderline), 0);
    }
};

QTEST_MAIN(TestChromeLogic)
#include "tst_chromelogic.moc"
