#pragma once

#include "engineregistry.h"
#include "memdc.h"
#include "subclass.h"

#include <QCursor>
#include <QMargins>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <optional>

class INCAreaModifier;
class QMouseEvent;
class QPainter;

// The frame engine: takes over the frame (caption, borders, menu band) of one
// window. The window becomes frameless; its contents are inset by the margins
// a skin gives; the engine hit-tests the frame itself and lets the skin
// correct the answer, paints the frame through the skin (or its own plain
// frame without one), moves and sizes the window when its caption or borders
// are dragged, and hands presses, menu events and Alt+key presses to the skin.
class cNCCalcSize : public QObject, public ISubclass, public IAltKeyTarget
{
    Q_OBJECT
public:
    enum SystemCommand {
        SC_SIZE = 0xF000,
        SC_MOVE = 0xF010,
        SC_MINIMIZE = 0xF020,
        SC_MAXIMIZE = 0xF030,
        SC_CLOSE = 0xF060,
        SC_RESTORE = 0xF120,
    };

    explicit cNCCalcSize(QObject *parent = nullptr);
    ~cNCCalcSize() override;

    // Repaints the window and its children (not the frame).
    void Redraw(QWidget *window);
    // Repaints the window and applies the frame's margins anew.
    void Display(QWidget *window);
    bool WindowActive() const override { return m_windowActive; }
    bool AppActive() const { return m_appActive; }
    // Lets a control of the window drag the window from where the pointer is.
    void TitleBarMouseDown();
    // Carries out a system command after the current event (posted).
    void SysCommand(int eCmd);
    void Attach(INCAreaModifier *iTo);
    // The menu bar the window had at attach time (hidden while attached).
    QWidget *hMenu() const { return m_hMenu; }
    void Detach();
    void DefaultNCPaint(QPainter &hdc, int lLeft, int lTop, int lRight, int lBottom);
    bool GetImplementation(INCAreaModifier *&iTo) const;

    qint32 ForwardAltKey(int vKey) override;

    // The window's flags as they were before it became frameless: which
    // caption buttons it has.
    Qt::WindowFlags WindowStyle() const { return m_style; }
    QWidget *window() const { return m_window; }
    QMargins margins() const { return m_margins; }
    int lastHitTest() const { return m_lastHitTest; }
    // The window's frame shows it active or not (the platform's "non-client
    // activate").
    void NcActivate(bool active);
    // The engine's hit test at a point in window coordinates, corrected by
    // the skin; HTNOWHERE without a skin.
    int NCHitTest(const QPoint &point);
    // The height of a platform caption, on which the caption band of the hit
    // test depends.
    static int captionHeight(const QWidget *window);
    static int frameWidth(const QWidget *window);

    MessageResponse MsgResponse() override;
    qint32 WindowProc(QObject *hwnd, QEvent *event) override;

private:
    struct Tracking
    {
        bool active = false;
        int code = 0;
        QPoint start;
        QPoint position; // of the frame, as move() takes it
        QRect geometry;
        bool grabbed = false;
    };

    void CalcSize();
    bool maximisedMdiChild() const;
    qint32 onPress(QObject *hwnd, QMouseEvent *event);
    qint32 onRelease(QMouseEvent *event);
    qint32 onDoubleClick(QObject *hwnd, QMouseEvent *event);
    qint32 onMove(QObject *hwnd, QMouseEvent *event);
    void paintFrame();
    void DragWindow(int code, const QPoint &globalPoint, bool grab = false);
    void trackTo(const QPoint &globalPoint);
    void endTracking();
    void showWindowMenu(const QPoint &globalPoint);
    void setHoverCursor(int code);
    void clearHoverCursor();
    bool sizable() const;
    void forgetWindow();

    QPointer<QWidget> m_window;
    bool m_mdiChild = false;
    QPointer<QWidget> m_hMenu;
    bool m_windowActive = false;
    bool m_appActive = false;
    cMemDC m_band;
    QMargins m_margins;
    int m_lastHitTest = 0;
    INCAreaModifier *m_impl = nullptr;
    QPointer<QObject> m_implObject; // a skin that is a QObject is noticed when it goes
    bool m_implIsObject = false;
    Qt::WindowFlags m_style;
    QMargins m_savedContentsMargins;
    bool m_savedMouseTracking = false;
    bool m_ncPressed = false;
    Tracking m_tracking;
    QObject *m_cursorWatch = nullptr;
    std::optional<QCursor> m_ownCursor; // the window's own pointer, given back after a border
    QMetaObject::Connection m_destroyedConnection;
};
