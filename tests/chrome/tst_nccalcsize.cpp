/*
 * Tests cNCCalcSize, which takes over a window's frame on behalf of an INCAreaModifier skin.
 * Attach binds the skin. Display makes the window frameless, hides its QMenuBar and sets contents
 * margins from the skin's margins, and Detach restores the flags and margins. Presses in the frame
 * are hit-tested through the skin, which turns caption drags into moves, border drags into
 * resizes, a caption double-click into maximising and the window-menu box into a pop-up. Without a
 * skin, the platform's frame sizes and the engine's own frame drawing are used. Menu messages,
 * activation and Alt keys go to the skin.
 */
#include "chrome/nccalcsize.h"
#include "chrome/ncareamodifier.h"
#include "chrome/nchittest.h"
#include "chrome/olecolor.h"
#include "chrome/windowmessages.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <QTimer>

using namespace HitCode;

namespace {

// A skin with plain margins: the window-menu box at the top left, a menu
// band that it answers as HTMENU.
class FakeSkin : public QObject, public INCAreaModifier
{
public:
    explicit FakeSkin(QWidget *window)
        : window(window)
    {
    }
    QWidget *hwnd() const override { return window; }
    void GetTopMarginHeight(int &cy) override { cy = 40; }
    void GetLeftMarginWidth(int &cx) override { cx = 4; }
    void GetRightMarginWidth(int &cx) override { cx = 4; }
    void GetBottomMarginHeight(int &cy) override { cy = 4; }
    void NCPaint(QPainter &, int, int, int, int) override { ++paints; }
    // Sets HTMENU only inside the band, from y = 30 to 39 and right of the left margin. Elsewhere
    // it leaves the code as passed in.
    void HitTest(int x, int y, int &code) override
    {
        if (y >= 30 && y < 40 && x > 4)
            code = HTMENU;
    }
    void InitMenuPopup(QMenu *) override { ++popups; }
    // Returns -1 for F and 0 for any other key, so a test can tell that ForwardAltKey passes on
    // the skin's answer.
    int AltKeyAccelerator(int vKey) override { return vKey == Qt::Key_F ? -1 : 0; }

    QWidget *window;
    int paints = 0;
    int popups = 0;
};

class PressWindow : public QWidget
{
public:
    // Counts only the presses that reach the widget itself, showing which presses the engine
    // treats as client area.
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent *) override { ++presses; }
};

} // namespace

class TestNcCalcSize : public QObject
{
    Q_OBJECT
private slots:
    void attachTakesOverTheFrameAndDetachGivesItBack()
    {
        QWidget window;
        auto *menus = new QMenuBar(&window);
        menus->addMenu(QStringLiteral("&File"));
        window.setContentsMargins(1, 2, 3, 4);
        window.resize(400, 300);
        window.show();
        // Saved before Attach, so the test can check that Detach and WindowStyle both give back
        // the flags from before the frame was taken over.
        const Qt::WindowFlags flags = window.windowFlags();
        FakeSkin skin(&window);
        {
            cNCCalcSize engine;
            engine.Attach(&skin);
            engine.Display(&window);
            QVERIFY(window.windowFlags() & Qt::FramelessWindowHint);
            QVERIFY(window.isVisible());
            QVERIFY(menus->isHidden());
            QCOMPARE(engine.hMenu(), menus);
            // The skin's margins (4, 40, 4, 4) replace those set above, and Detach brings back (1,
            // 2, 3, 4).
            QCOMPARE(window.contentsMargins(), QMargins(4, 40, 4, 4));
            QCOMPARE(engine.WindowStyle(), flags);
            engine.Detach();
            QCOMPARE(window.windowFlags(), flags);
            QCOMPARE(window.contentsMargins(), QMargins(1, 2, 3, 4));
            QVERIFY(!engine.window());
            // Attached again but never displayed, so leaving the scope must still leave the flags
            // as saved.
            engine.Attach(&skin);
        } // an engine that goes detaches itself
        QCOMPARE(window.windowFlags(), flags);
    }

    void withoutASkinTheMarginsAreThePlatformsAndNothingIsHitTested()
    {
        PressWindow window;
        window.resize(400, 300);
        cNCCalcSize engine;
        auto *skin = new FakeSkin(&window);
        engine.Attach(skin);
        delete skin; // the skin goes: the engine goes on without one
        engine.Display(&window);
        const int frame = cNCCalcSize::frameWidth(&window);
        // Worked margins: frame on the left, right and bottom, and caption height + frame on top.
        QCOMPARE(window.contentsMargins(), QMargins(frame, cNCCalcSize::captionHeight(&window) + frame, frame, frame));
        // With no skin, (200, 10) is not hit-tested as frame, so the press reaches the window as
        // its own.
        QCOMPARE(engine.NCHitTest(QPoint(200, 10)), int(HTNOWHERE));
        QTest::mousePress(&window, Qt::LeftButton, {}, QPoint(200, 10));
        QCOMPARE(window.presses, 1);

        // Its own plain frame: caption and border in the system's colours.
        engine.NcActivate(true);
        QImage frameImage(400, 300, QImage::Format_RGB32);
        frameImage.fill(Qt::black);
        QPainter painter(&frameImage);
        engine.DefaultNCPaint(painter, 0, 0, 400, 300);
        painter.end();
        // Pixel frame + 3 lies inside the caption and x = frame - 1 is the last border column.
        // Both take the active colours until NcActivate(false).
        QCOMPARE(frameImage.pixelColor(100, frame + 3), OleColor::toColor(OleColor::ActiveCaption));
        QCOMPARE(frameImage.pixelColor(frame - 1, 150), OleColor::toColor(OleColor::ActiveBorder));
        QCOMPARE(frameImage.pixelColor(200, 150), QColor(Qt::black)); // the client area is not the frame's
        engine.NcActivate(false);
        painter.begin(&frameImage);
        engine.DefaultNCPaint(painter, 0, 0, 400, 300);
        painter.end();
        QCOMPARE(frameImage.pixelColor(100, frame + 3), OleColor::toColor(OleColor::InactiveCaption));
    }

    void theBordersShowTheSizingPointer()
    {
        QWidget window;
        window.resize(400, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        FakeSkin skin(&window);
        cNCCalcSize engine;
        engine.Attach(&skin);
        engine.Display(&window);
        // With a 4-pixel right margin, x = 398 of 400 is on the border. Adding y = 298 makes it
        // the bottom-right corner.
        QTest::mouseMove(window.windowHandle(), QPoint(398, 150));
        QCOMPARE(window.cursor().shape(), Qt::SizeHorCursor);
        QTest::mouseMove(window.windowHandle(), QPoint(398, 298));
        QCOMPARE(window.cursor().shape(), Qt::SizeFDiagCursor);
        QTest::mouseMove(window.windowHandle(), QPoint(200, 150));
        QCOMPARE(window.cursor().shape(), Qt::ArrowCursor);
        // A pointer of the window's own comes back after a border.
        window.setCursor(Qt::IBeamCursor);
        QTest::mouseMove(window.windowHandle(), QPoint(1, 150));
        QCOMPARE(window.cursor().shape(), Qt::SizeHorCursor);
        QTest::mouseMove(window.windowHandle(), QPoint(200, 150));
        QCOMPARE(window.cursor().shape(), Qt::IBeamCursor);
    }

    void aMenuBandIsClientAreaForTheMouse()
    {
        PressWindow window;
        window.resize(400, 300);
        window.show();
        FakeSkin skin(&window);
        cNCCalcSize engine;
        engine.Attach(&skin);
        engine.Display(&window);
        // y = 35 falls in the skin's band from 30 to 39, so the hit is HTMENU. The press still
        // reaches the window and is counted.
        QTest::mousePress(&window, Qt::LeftButton, {}, QPoint(200, 35));
        QCOMPARE(engine.lastHitTest(), int(HTMENU));
        QCOMPARE(window.presses, 1); // the window got the press as its own
        QTest::mouseRelease(&window, Qt::LeftButton, {}, QPoint(200, 35));
        QTest::mousePress(&window, Qt::LeftButton, {}, QPoint(200, 150));
        QCOMPARE(engine.lastHitTest(), int(HTCLIENT));
        QCOMPARE(window.presses, 2);
        QTest::mouseRelease(&window, Qt::LeftButton, {}, QPoint(200, 150));
    }

    void theCaptionMovesAndTheBordersSizeTheWindow()
    {
        PressWindow window;
        window.setGeometry(100, 100, 400, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        FakeSkin skin(&window);
        cNCCalcSize engine;
        engine.Attach(&skin);
        engine.Display(&window);

        const QPoint start = window.pos();
        // y = 10 is in the 40-pixel top margin above the band, so it is caption. A drag of (15,
        // 25) moves the window by that amount and is not counted as a press.
        QTest::mousePress(&window, Qt::LeftButton, {}, QPoint(200, 10));
        QTest::mouseMove(&window, QPoint(215, 35));
        QTest::mouseRelease(&window, Qt::LeftButton, {}, QPoint(215, 35));
        QCOMPARE(window.pos(), start + QPoint(15, 25));
        QCOMPARE(window.presses, 0); // the caption is not the window's own

        const QSize size = window.size();
        // The bottom-right corner drags both sides: +30 in width and +20 in height.
        QTest::mousePress(&window, Qt::LeftButton, {}, QPoint(398, 298));
        QTest::mouseMove(&window, QPoint(428, 318));
        QTest::mouseRelease(&window, Qt::LeftButton, {}, QPoint(428, 318));
        QCOMPARE(window.size(), size + QSize(30, 20));

        // A fixed-size window has no borders to drag.
        window.setFixedSize(window.size());
        // Once the size is fixed, even the top-left corner hits as client area.
        QCOMPARE(engine.NCHitTest(QPoint(1, 1)), int(HTCLIENT));
    }

    void aDoubleClickOnTheCaptionMaximises()
    {
        QWidget window;
        window.resize(400, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        FakeSkin skin(&window);
        cNCCalcSize engine;
        engine.Attach(&skin);
        engine.Display(&window);
        QTest::mouseDClick(&window, Qt::LeftButton, {}, QPoint(200, 10));
        // QTRY is used because maximising may complete only after further events.
        QTRY_VERIFY(window.isMaximized());
    }

    void theWindowMenuBoxOpensTheWindowMenu()
    {
        QWidget window;
        window.resize(400, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        FakeSkin skin(&window);
        cNCCalcSize engine;
        engine.Attach(&skin);
        engine.Display(&window);
        QString shown;
        // The press runs the window menu modally, so the check and the key press are scheduled to
        // run 50 ms into it.
        QTimer::singleShot(50, [&] {
            QWidget *popup = QApplication::activePopupWidget();
            shown = popup ? popup->objectName() : QString();
            if (popup)
                QTest::keyClick(popup, Qt::Key_C); // 关闭(&C)
        });
        QTest::mousePress(&window, Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(shown, QStringLiteral("windowMenu"));
        QCOMPARE(skin.popups, 0); // the window menu is not the skin's business
        // Choosing the item hides the window. QTRY waits for that to happen.
        QTRY_VERIFY(!window.isVisible());
    }

    void onlyTheWindowsOwnPopupsReachTheSkin()
    {
        QWidget window;
        FakeSkin skin(&window);
        cNCCalcSize engine;
        engine.Attach(&skin);
        QMenu menu;
        // The message built with the extra null and true arguments must not reach InitMenuPopup.
        // The one built with just the menu must reach it.
        MenuMessage system(WindowMessage::InitMenuPopup(), &menu, nullptr, true);
        QCoreApplication::sendEvent(&window, &system);
        QCOMPARE(skin.popups, 0);
        MenuMessage own(WindowMessage::InitMenuPopup(), &menu);
        QCoreApplication::sendEvent(&window, &own);
        QCOMPARE(skin.popups, 1);
    }

    void activationAndAltKeysFollowTheWindow()
    {
        QWidget window;
        FakeSkin skin(&window);
        cNCCalcSize engine;
        engine.Attach(&skin);
        QVERIFY(!engine.WindowActive());
        QEvent activate(QEvent::WindowActivate);
        // Sent straight to the window without Display. The engine sees the window's activation
        // events once Attach has run.
        QCoreApplication::sendEvent(&window, &activate);
        QVERIFY(engine.WindowActive());
        QEvent deactivate(QEvent::WindowDeactivate);
        QCoreApplication::sendEvent(&window, &deactivate);
        QVERIFY(!engine.WindowActive());
        // ForwardAltKey hands back the skin's answer unchanged: -1 for F and 0 for G.
        QCOMPARE(engine.ForwardAltKey(Qt::Key_F), -1);
        QCOMPARE(engine.ForwardAltKey(Qt::Key_G), 0);
    }

    void aWindowThatGoesLeavesTheEngineDetached()
    {
        auto *window = new QWidget;
        FakeSkin skin(window);
        cNCCalcSize engine;
        engine.Attach(&skin);
        delete window;
        // Deleting the window leaves the engine with no window. The Detach that follows must still
        // return normally.
        QVERIFY(!engine.window());
        engine.Detach();
    }
};

QTEST_MAIN(TestNcCalcSize)
#include "tst_nccalcsize.moc"
