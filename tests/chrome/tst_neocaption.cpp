/*
 * Tests a skin that draws a window's non-client frame (caption, border tiles, buttons, title and
 * menu bar) from two pictures, along with the OLE colour helpers it uses. The helpers build test
 * pictures in which every region has a colour of its own, attach them to a widget and paint the
 * frame into an image, so that single pixels show which part of which picture landed where. Most
 * tests attach a fresh cNeoCaption to an unshown QWidget, choose the look with NcActivate, call
 * paint and check pixels. Others drive hit testing and presses through NCMouseDown, HitTest and
 * NCMouseUp, or use a shown window so that painting and clicks go through Qt itself.
 */
#include "chrome/demoskin.h"
#include "chrome/menubar.h"
#include "chrome/nccalcsize.h"
#include "chrome/neocaption.h"
#include "chrome/nchittest.h"
#include "chrome/olecolor.h"

#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// Test pictures: every piece, tile and glyph in a colour of its own.
// Caption 40 high, border 4, buttons 16 x 14, left piece to 90, right piece
// [150, 199] (50 wide), inactive look 320 further right.
constexpr int capH = 40, bs = 4, bw = 16, bh = 14, leftEnd = 90, rightStart = 150, rightEnd = 199, offset = 320;

// Colours of the active look's left piece, tile strip and right piece, drawn from x = 0 of the
// caption picture.
const QColor activeLeft(200, 0, 0), activeTile(0, 200, 0), activeRight(0, 0, 200);
// The same three pieces of the inactive look, drawn offset (320) columns further right.
const QColor inactiveLeft(100, 0, 0), inactiveTile(0, 100, 0), inactiveRight(0, 0, 100);
// Background of the caption picture: column 90 and columns 143 to 149 keep it, as does the space
// between the active right piece and the inactive look that no glyph covers.
const QColor filler(77, 77, 77);
// One button glyph in the caption picture, bw wide, with its normal look in rows 0 to 13 and its
// pressed look in rows 14 to 27 of the same columns.
struct Glyph
{
    int column;
    QColor normal;
    QColor pressed;
};
// The glyph strips lie side by side from column 240, after the active right piece ends at 199 and
// before the inactive look starts at 320.
const Glyph closeGlyph{241, QColor(255, 255, 0), QColor(128, 128, 0)};
const Glyph restoreGlyph{240 + bw, QColor(0, 255, 255), QColor(0, 128, 128)};
const Glyph maximizeGlyph{240 + 2 * bw, QColor(255, 0, 255), QColor(128, 0, 128)};
const Glyph minimizeGlyph{240 + 3 * bw, QColor(255, 128, 0), QColor(128, 64, 0)};
// The seven border tiles in picture order; the rows below expect tile 0 on the left edge, 2 at
// bottom-left, 3 on the bottom, 4 on the right and 6 at bottom-right.
const QColor tileColours[7] = {QColor(10, 10, 10), QColor(20, 20, 20), QColor(30, 30, 30), QColor(40, 40, 40),
                               QColor(50, 50, 50), QColor(60, 60, 60), QColor(70, 70, 70)};

QImage captionPicture()
{
    // 320 + 199 + 1 = 520 columns, so the inactive right piece's last column (519) is inside the
    // picture.
    QImage image(offset + rightEnd + 1, capH, QImage::Format_RGB32);
    image.fill(filler);
    QPainter p(&image);
    for (int look = 0; look < 2; ++look) {
        const int s = look * offset;
        p.fillRect(QRect(s, 0, leftEnd, capH), look ? inactiveLeft : activeLeft);
        // The tile strip runs 52 columns from leftEnd + 1, that is columns 91 to 142.
        p.fillRect(QRect(s + leftEnd + 1, 0, 52, capH), look ? inactiveTile : activeTile);
        // 199 - 150 + 1 = 50 columns, the width the layout numbers above give the right piece.
        p.fillRect(QRect(s + rightStart, 0, rightEnd - rightStart + 1, capH), look ? inactiveRight : activeRight);
    }
    // The glyphs are drawn once and not per look, so active and inactive captions show the same
    // buttons.
    for (const Glyph &g : {closeGlyph, restoreGlyph, maximizeGlyph, minimizeGlyph}) {
        p.fillRect(QRect(g.column, 0, bw, bh), g.normal);
        p.fillRect(QRect(g.column, bh, bw, bh), g.pressed);
    }
    return image;
}

QImage borderPicture()
{
    // No fill is needed: the seven bs-wide tiles cover the whole 28 x 4 strip.
    QImage image(7 * bs, bs, QImage::Format_RGB32);
    QPainter p(&image);
    for (int t = 0; t < 7; ++t)
        p.fillRect(QRect(t * bs, 0, bs, bs), tileColours[t]);
    return image;
}

// Hands the two pictures and the layout numbers to Attach in the order it takes them.
void attach(cNeoCaption &skin, QWidget &window)
{
    skin.Attach(&window, captionPicture(), borderPicture(), bw, bh, leftEnd, rightStart, rightEnd, offset);
}

// Paints a w x h frame at the origin onto white, so any pixel the frame leaves alone reads white.
QImage paint(cNeoCaption &skin, int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    skin.NCPaint(p, 0, 0, w, h);
    return image;
}

// Scans row by row and returns at the first pixel equal to the colour.
bool has(const QImage &image, const QColor &colour)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == colour)
                return true;
    return false;
}

// For a 400 x 300 window: the right piece at x = 400 - 50 + 1 = 351, the
// buttons' anchor at 351 + 50 - 4 + 4 = 401, each button 17 wide, top 5.
const QPoint closeCentre(401 - 17 + 8, 12);
// The second and third places are one and two buttons (17 columns each) left of close: x = 375 and
// 358, y = 5 + 7 at half the glyph height.
const QPoint secondCentre(401 - 34 + 8, 12);
const QPoint thirdCentre(401 - 51 + 8, 12);

} // namespace

// Each private slot is a test; a slot ending in _data gives the rows its namesake fetches with
// QFETCH.
class TestNeoCaption : public QObject
{
    Q_OBJECT
private slots:
    // Each row is an OLE colour and the expected 0x00BBGGRR integer, or -1 when it names no
    // colour. A high byte of 0x02 keeps the low 24 bits; 0x80 takes the low byte as a system
    // colour index; 0x01 asks for a palette entry.
    void translatesOleColours_data()
    {
        QTest::addColumn<quint32>("ole");
        QTest::addColumn<qint32>("rgb");
        QTest::newRow("red") << quint32(0x000000FF) << qint32(0x0000FF);
        QTest::newRow("blue") << quint32(0x00FF0000) << qint32(0xFF0000);
        QTest::newRow("palette-relative rgb") << quint32(0x02123456) << qint32(0x123456);
        // The expected value packs the palette's highlight with red in the low byte, then green,
        // then blue.
        const QColor highlight = QApplication::palette().color(QPalette::Active, QPalette::Highlight);
        QTest::newRow("system highlight") << quint32(0x8000000D)
                                          << qint32(highlight.red() | highlight.green() << 8 | highlight.blue() << 16);
        QTest::newRow("system index 25 names none") << quint32(0x80000019) << qint32(-1);
        QTest::newRow("system index out of range") << quint32(0x800000FF) << qint32(-1);
        QTest::newRow("palette index without a palette") << quint32(0x01000005) << qint32(-1);
    }
    void translatesOleColours()
    {
        QFETCH(quint32, ole);
        QFETCH(qint32, rgb);
        QCOMPARE(OleColor::TranslateColor(ole), rgb);
    }

    void redIsRed()
    {
        // The low byte of an OLE colour is red, so 0x000000FF must come out as pure red.
        QCOMPARE(OleColor::toColor(0x000000FF), QColor(255, 0, 0));
    }

    // Window 400 x 300: the left piece covers x 0 to 89, tiles run from 90 to 350 and the right
    // piece from 351 to its last shown column 399. Below the caption the border is 4 wide on each
    // side and at the bottom. The inactive rows change only the caption pieces, not the glyphs or
    // the border tiles.
    void theFrameIsDrawnFromThePictures_data()
    {
        QTest::addColumn<bool>("active");
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("left piece") << true << QPoint(10, 30) << activeLeft;
        QTest::newRow("first tile at 90") << true << QPoint(90, 30) << activeTile;
        QTest::newRow("a later tile") << true << QPoint(340, 30) << activeTile;
        QTest::newRow("right piece") << true << QPoint(360, 30) << activeRight;
        QTest::newRow("right piece, last column shown") << true << QPoint(399, 30) << activeRight;
        QTest::newRow("close") << true << closeCentre << closeGlyph.normal;
        QTest::newRow("maximize") << true << secondCentre << maximizeGlyph.normal;
        QTest::newRow("minimize") << true << thirdCentre << minimizeGlyph.normal;
        QTest::newRow("left edge below the caption") << true << QPoint(1, 41) << tileColours[0];
        QTest::newRow("left edge, far down") << true << QPoint(2, 295) << tileColours[0];
        QTest::newRow("right edge") << true << QPoint(398, 200) << tileColours[4];
        QTest::newRow("bottom edge") << true << QPoint(200, 298) << tileColours[3];
        QTest::newRow("bottom-left corner") << true << QPoint(1, 298) << tileColours[2];
        QTest::newRow("bottom-right corner") << true << QPoint(398, 298) << tileColours[6];
        QTest::newRow("inactive left piece") << false << QPoint(10, 30) << inactiveLeft;
        QTest::newRow("inactive tile") << false << QPoint(100, 30) << inactiveTile;
        QTest::newRow("inactive right piece") << false << QPoint(360, 30) << inactiveRight;
        QTest::newRow("inactive close: same glyph") << false << closeCentre << closeGlyph.normal;
        QTest::newRow("inactive border: same tiles") << false << QPoint(1, 150) << tileColours[0];
    }
    // Every row builds its own unshown window and skin; NcActivate picks the look before the one
    // painted pixel is compared.
    void theFrameIsDrawnFromThePictures()
    {
        QFETCH(bool, active);
        QFETCH(QPoint, point);
        QFETCH(QColor, colour);
        QWidget window;
        window.resize(400, 300);
        cNeoCaption skin;
        attach(skin, window);
        skin.engine()->NcActivate(active);
        QCOMPARE(paint(skin, 400, 300).pixelColor(point), colour);
    }

    // Buttons are packed from the close place leftwards; when a button is left out, the next one
    // takes its place and an unused place shows the right piece (activeRight).
    void theButtonsFollowTheWindowsStyle_data()
    {
        QTest::addColumn<int>("flags");
        QTest::addColumn<bool>("maximised");
        QTest::addColumn<QColor>("first"); // at the close place
        QTest::addColumn<QColor>("second");
        QTest::addColumn<QColor>("third");
        // With CustomizeWindowHint, Qt turns on only the button hints that are added to it, so
        // each row names exactly the buttons it wants.
        const int custom = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        QTest::newRow("all three") << int(Qt::Window) << false << closeGlyph.normal << maximizeGlyph.normal << minimizeGlyph.normal;
        // A maximised window shows the restore glyph in the maximize button's place.
        QTest::newRow("maximised: restore glyph") << int(Qt::Window) << true << closeGlyph.normal << restoreGlyph.normal << minimizeGlyph.normal;
        QTest::newRow("no close: maximize takes its place")
            << int(custom | Qt::WindowMinMaxButtonsHint) << false << maximizeGlyph.normal << minimizeGlyph.normal << activeRight;
        QTest::newRow("no maximize: minimize moves right")
            << int(custom | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint) << false << closeGlyph.normal
            << minimizeGlyph.normal << activeRight;
    }
    void theButtonsFollowTheWindowsStyle()
    {
        QFETCH(int, flags);
        QFETCH(bool, maximised);
        QFETCH(QColor, first);
        QFETCH(QColor, second);
        QFETCH(QColor, third);
        QWidget window(nullptr, Qt::WindowFlags(flags));
        window.resize(400, 300);
        // The state is set before the skin is attached and the frame painted.
        if (maximised)
            window.setWindowState(Qt::WindowMaximized);
        cNeoCaption skin;
        attach(skin, window);
        skin.engine()->NcActivate(true);
        const QImage image = paint(skin, 400, 300);
        QCOMPARE(image.pixelColor(closeCentre), first);
        QCOMPARE(image.pixelColor(secondCentre), second);
        QCOMPARE(image.pixelColor(thirdCentre), third);
    }

    void aPressedButtonShowsItsPressedGlyph()
    {
        QWidget window;
        window.resize(400, 300);
        cNeoCaption skin;
        attach(skin, window);
        skin.engine()->NcActivate(true);
        // NCMouseDown finds the button at the point only after a paint has laid the buttons out.
        paint(skin, 400, 300); // places the buttons
        bool handled = false;
        // A press on the maximize button is taken by the skin (handled) and marks the button as
        // pressed until the release.
        skin.NCMouseDown(secondCentre.x(), secondCentre.y(), handled);
        QVERIFY(handled);
        QCOMPARE(paint(skin, 400, 300).pixelColor(secondCentre), maximizeGlyph.pressed);
        // Pointer away: released look, and it stays so when the pointer comes back.
        int code = HitCode::HTCAPTION;
        // The code starts as HTCAPTION; over the bare caption HitTest leaves it so, and the held
        // button then paints as released.
        skin.HitTest(200, 10, code);
        QCOMPARE(code, int(HitCode::HTCAPTION));
        QCOMPARE(paint(skin, 400, 300).pixelColor(secondCentre), maximizeGlyph.normal);
        skin.HitTest(secondCentre.x(), secondCentre.y(), code);
        // Over the held button HitTest reports HTSYSMENU, yet the glyph stays in its released
        // look.
        QCOMPARE(code, int(HitCode::HTSYSMENU));
        QCOMPARE(paint(skin, 400, 300).pixelColor(secondCentre), maximizeGlyph.normal);
        // Released away from the button: the press is dropped and the window is not maximised.
        skin.NCMouseUp(200, 10);
        QVERIFY(!skin.buttonPressed(cNeoCaption::Maximize));
        QVERIFY(!window.isMaximized());
    }

    // Point (20, 20) lies in the left piece: HitTest calls it the window menu box (HTSYSMENU), and
    // NCMouseDown leaves handled false so the press goes on to the window's own handling.
    void theWindowMenuBoxIsNotTheSkinsToHandle()
    {
        QWidget window;
        window.resize(400, 300);
        cNeoCaption skin;
        attach(skin, window);
        paint(skin, 400, 300);
        int code = HitCode::HTCAPTION;
        skin.HitTest(20, 20, code);
        QCOMPARE(code, int(HitCode::HTSYSMENU));
        bool handled = false;
        skin.NCMouseDown(20, 20, handled);
        QVERIFY(!handled);
    }

    void theTitleIsDrawnUnlessTheWindowIsNarrow()
    {
        QWidget window;
        window.setWindowTitle(QStringLiteral("MMMM 会员"));
        cNeoCaption skin;
        // The caption colours are set before attaching; the title mixes wide Latin and CJK
        // letters.
        skin.setActiveCaptionColor(OleColor::rgb(1, 254, 127));
        skin.setInActiveCaptionColor(OleColor::rgb(0, 255, 255));
        attach(skin, window);
        skin.engine()->NcActivate(true);
        const QImage wide = paint(skin, 400, 300);
        // The search area runs from x = 92 to 400 - 96 and y = 5 to 22, between the left piece and
        // the buttons, so only the title text can supply the colour.
        QVERIFY(has(wide.copy(92, 5, 400 - 96 - 92, 18), QColor(1, 254, 127)));
        // Narrower than twice the right piece less one: the right piece at
        // x = 50 and no title.
        const QImage narrow = paint(skin, 90, 80);
        // At 90 wide, less than 2 x 50 - 1 = 99, no title pixel is drawn.
        QVERIFY(!has(narrow, QColor(1, 254, 127)));
        QCOMPARE(narrow.pixelColor(60, 30), activeRight);
        skin.engine()->NcActivate(false);
        // After deactivation the title is drawn in the inactive caption colour.
        QVERIFY(has(paint(skin, 400, 300), QColor(0, 255, 255)));
    }

    // Shows a real window so that painting and mouse clicks go through Qt and not through direct
    // skin calls.
    void theFrameIsPaintedWithTheWindowAndItsButtonsWork()
    {
        QWidget window;
        window.resize(400, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        cNeoCaption skin;
        attach(skin, window);
        // Attaching sets the widget's margins to the border and caption sizes, so its content sits
        // inside the drawn frame.
        QCOMPARE(window.contentsMargins(), QMargins(bs, capH, bs, bs));
        const QImage shot = window.grab().toImage();
        // The look is not forced here, so the expected piece follows whatever activation the
        // engine reports.
        QCOMPARE(shot.pixelColor(10, 30), skin.engine()->WindowActive() ? activeLeft : inactiveLeft);
        QCOMPARE(shot.pixelColor(1, 150), tileColours[0]);

        // A press on close and a release elsewhere: nothing happens.
        QTest::mousePress(&window, Qt::LeftButton, {}, closeCentre);
        QVERIFY(skin.buttonPressed(cNeoCaption::Close));
        // Releasing away from close clears the press; processEvents then runs anything queued, so
        // a close would have happened before visibility is checked.
        QTest::mouseRelease(&window, Qt::LeftButton, {}, QPoint(250, 20));
        QVERIFY(!skin.buttonPressed(cNeoCaption::Close));
        QCoreApplication::processEvents();
        QVERIFY(window.isVisible());
        // Press and release on close: the window closes.
        QTest::mousePress(&window, Qt::LeftButton, {}, closeCentre);
        QTest::mouseRelease(&window, Qt::LeftButton, {}, closeCentre);
        // QTRY_VERIFY keeps checking for a while, since the close may be carried out after the
        // release returns.
        QTRY_VERIFY(!window.isVisible());
    }

    // The window is deleted while the skin lives on; afterwards the skin must report no window and
    // no accelerator, and its own destruction through reset must still go through.
    void aWindowThatGoesLeavesTheSkinHarmless()
    {
        auto *window = new QMainWindow;
        window->menuBar()->addMenu(QStringLiteral("&File"));
        window->resize(400, 300);
        window->show();
        auto skin = std::make_unique<cNeoCaption>();
        attach(*skin, *window);
        // grab paints the frame once, so the skin has drawn the window and its menu bar before the
        // window goes.
        window->grab();
        delete window;
        QVERIFY(!skin->hwnd());
        QVERIFY(!skin->engine()->window());
        // Alt+F matches the deleted window's "&File" menu, yet with no window the skin returns 0
        // for it.
        QCOMPARE(skin->AltKeyAccelerator(Qt::Key_F), 0);
        skin.reset();
    }

    void theShippedPicturesFitTheirLayout()
    {
        // The shipped pictures are read from the source tree named by the CLHY_SOURCE_DIR
        // environment variable.
        const QDir pictures(qEnvironmentVariable("CLHY_SOURCE_DIR") + QStringLiteral("/resources/bmp"));
        const QImage caption(pictures.filePath(DemoSkin::captionFile()));
        const QImage border(pictures.filePath(DemoSkin::borderFile()));
        QVERIFY(!caption.isNull());
        QVERIFY(!border.isNull());
        QCOMPARE(caption.height(), DemoSkin::captionHeight);
        QCOMPARE(border.size(), QSize(7 * DemoSkin::border, DemoSkin::border));
        // The left piece reaches the tiles at 90; the active look ends before
        // the glyphs at 240, which end before the inactive look.
        QCOMPARE(DemoSkin::activeLeftEnd, 90);
        QVERIFY(DemoSkin::activeRightEnd < 240);
        QVERIFY(240 + 4 * DemoSkin::buttonWidth <= DemoSkin::inactiveOffset);
        QVERIFY(2 * DemoSkin::buttonHeight <= DemoSkin::captionHeight);
        // The caption picture must reach the inactive right piece's last column, as in the test
        // picture (offset + rightEnd + 1).
        QVERIFY(caption.width() >= DemoSkin::inactiveOffset + DemoSkin::activeRightEnd + 1);

        // Put on a window, the close button shows the picture's close glyph.
        QWidget window;
        cNeoCaption skin;
        skin.Attach(&window, caption, border, DemoSkin::buttonWidth, DemoSkin::buttonHeight, DemoSkin::activeLeftEnd,
                    DemoSkin::activeRightStart, DemoSkin::activeRightEnd, DemoSkin::inactiveOffset);
        skin.engine()->NcActivate(true);
        const QImage image = paint(skin, 720, 460);
        // Centre of the close glyph in the picture: column 241 + bw/2, row bh/2.
        const QPoint glyph(241 + DemoSkin::buttonWidth / 2, DemoSkin::buttonHeight / 2);
        const QRect close = skin.buttonRect(cNeoCaption::Close);
        // Subtracting 241 turns the picture point into an offset within the button, which is then
        // placed at the close button's top-left corner in the painted frame.
        QCOMPARE(image.pixelColor(close.topLeft() + glyph - QPoint(241, 0)), caption.pixelColor(glyph));
        QVERIFY(close.right() < 720);
    }

    // Attaching to a QMainWindow hides its menu bar and draws the bar's items in the caption
    // instead; Alt plus an item's letter opens its menu.
    void theMenuIsDrawnAndOpensByItsLetter()
    {
        QMainWindow window;
        QMenu *file = window.menuBar()->addMenu(QStringLiteral("&File"));
        QAction *open = file->addAction(QStringLiteral("&Open\tCtrl+O"));
        window.menuBar()->addMenu(QStringLiteral("&Edit"))->addAction(QStringLiteral("Cu&t"));
        window.resize(400, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        cNeoCaption skin;
        attach(skin, window);
        QVERIFY(window.menuBar()->isHidden());
        // The skin's bar is built while the frame is painted, so ItemCount is read only after
        // grab.
        window.grab(); // paints the frame and with it the bar
        QCOMPARE(skin.menuBar()->ItemCount(), 2);
        // The bar lies in the lower half of the caption, from the left piece's end.
        const QRect first = skin.menuBar()->ItemRect(1);
        QCOMPARE(first.left(), leftEnd + 8 - 2);
        QCOMPARE(first.top(), capH / 2 + 2);

        skin.engine()->NcActivate(true);
        bool ownerDrawn = false;
        int width = 0;
        // The menu runs its own loop inside keyPress; a timer 30 ms after it opens records the
        // style and the Open row's width, then Escape ends the loop so keyPress can return.
        connect(file, &QMenu::aboutToShow, this, [&] {
            QTimer::singleShot(30, [&] {
                ownerDrawn = file->style() != QApplication::style();
                width = file->actionGeometry(open).width();
                QTest::keyClick(file, Qt::Key_Escape);
            });
        });
        QTest::keyPress(window.windowHandle(), Qt::Key_F, Qt::AltModifier);
        // A style other than the application's shows that the skin draws the open menu itself.
        QVERIFY(ownerDrawn);
        QVERIFY(width > 0);
        // After the menu closes, its style and the item's text with mnemonic and shortcut are back
        // as before.
        QCOMPARE(file->style(), QApplication::style()); // given back after the loop
        QCOMPARE(open->text(), QStringLiteral("&Open\tCtrl+O"));
        QTest::keyRelease(window.windowHandle(), Qt::Key_F, Qt::AltModifier);

        // Detaching shows Qt's menu bar again and takes away the frameless flag.
        skin.Detach();
        QVERIFY(!window.menuBar()->isHidden());
        QVERIFY(!(window.windowFlags() & Qt::FramelessWindowHint));
    }
};

QTEST_MAIN(TestNeoCaption)
#include "tst_neocaption.moc"
