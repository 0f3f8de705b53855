/*
 * Implements the frame engine for one window. Attach subclasses the listed events, makes the
 * window frameless, hides its direct menu bar, and saves its flags, contents margins and mouse
 * tracking so Detach can give them back. WindowProc routes paint, activation, mouse and menu
 * events. A press is hit-tested by NcHitTest::classify plus the skin's correction, then starts a
 * system move or resize, a self-tracked drag or the window menu, or goes to the skin. CalcSize
 * turns the frame width and caption height, or the skin's margins, into the window's contents
 * margins. A CursorWatch filter keeps resize pointers only while the mouse is over the window
 * itself.
 */
#include "nccalcsize.h"

#include "edges.h"
#include "ncareamodifier.h"
#include "nchittest.h"
#include "olecolor.h"
#include "windowmenu.h"
#include "windowmessages.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QWidget>
#include <QWindow>

using namespace HitCode;

namespace {

// Attach and Detach both walk this one list, so any entry added here is attached and detached
// alike.
QList<int> engineMessages()
{
    return {QEvent::Paint,
            QEvent::WindowActivate,
            QEvent::WindowDeactivate,
            QEvent::MouseButtonPress,
            QEvent::MouseButtonRelease,
            QEvent::MouseButtonDblClick,
            QEvent::MouseMove,
            QEvent::Leave,
            QEvent::WindowTitleChange,
            QEvent::WindowStateChange,
            WindowMessage::InitMenuPopup(),
            WindowMessage::EnterMenuLoop(),
            WindowMessage::ExitMenuLoop()};
}

// Takes the resize pointer off the window as soon as the mouse is over
// anything else (the window's own children would otherwise show it too).
class CursorWatch : public QObject
{
public:
    CursorWatch(QWidget *window, std::function<void()> leave)
        : m_window(window)
        , m_leave(std::move(leave))
    {
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A move or enter over any other widget restores the pointer; the filter never consumes
        // the event.
        if ((event->type() == QEvent::MouseMove || event->type() == QEvent::Enter) && watched->isWidgetType()
            && watched != m_window)
            m_leave();
        return false;
    }

private:
    QWidget *m_window;
    std::function<void()> m_leave;
};

} // namespace

cNCCalcSize::cNCCalcSize(QObject *parent)
    : QObject(parent)
{
    // Keeps m_appActive in step for AppActive; without a QGuiApplication it stays false.
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this,
                [this](Qt::ApplicationState state) { m_appActive = state == Qt::ApplicationActive; });
    }
}

cNCCalcSize::~cNCCalcSize()
{
    Detach();
}

int cNCCalcSize::captionHeight(const QWidget *window)
{
    // With no window given, the application style answers.
    const QStyle *style = window ? window->style() : QApplication::style();
    return style->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
}

int cNCCalcSize::frameWidth(const QWidget *window)
{
    const QStyle *style = window ? window->style() : QApplication::style();
    // Clamped to at least 1 pixel, even when the style reports 0 or less.
    return std::max(1, style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, window));
}

void cNCCalcSize::Redraw(QWidget *window)
{
    if (window)
        window->repaint();
}

void cNCCalcSize::Display(QWidget *window)
{
    if (!window)
        return;
    window->update();
    // Only the attached window gets its margins recomputed; any other window is just updated.
    if (window == m_window)
        CalcSize();
}

void cNCCalcSize::Attach(INCAreaModifier *iTo)
{
    // Attaching again first undoes any previous window.
    Detach();
    QWidget *window = iTo ? iTo->hwnd() : nullptr;
    // Nothing of the window changes before the subclassing has taken.
    QList<int> attached;
    // If any AttachMessage throws, the messages already attached are detached again and the
    // exception is rethrown, leaving the engine detached.
    try {
        for (const int message : engineMessages()) {
            Subclass::AttachMessage(this, window, message);
            attached << message;
        }
    } catch (...) {
        for (const int message : std::as_const(attached))
            Subclass::DetachMessage(this, window, message);
        throw;
    }
    m_window = window;
    m_mdiChild = qobject_cast<QMdiSubWindow *>(window) != nullptr;
    // Only a direct child menu bar counts; it is hidden below and returned by hMenu.
    m_hMenu = window->findChild<QMenuBar *>(QString(), Qt::FindDirectChildrenOnly);
    // If the window is destroyed while attached, forgetWindow drops every reference without
    // touching the window.
    m_destroyedConnection = connect(window, &QObject::destroyed, this, &cNCCalcSize::forgetWindow);

    // The frame becomes ours: no platform frame, no platform menu bar.
    m_style = window->windowFlags();
    const bool visible = window->isVisible();
    // setWindowFlags hides the widget, so a window that was visible is shown again.
    window->setWindowFlags((m_style & ~Qt::CustomizeWindowHint) | Qt::FramelessWindowHint);
    if (visible)
        window->show();
    if (m_hMenu)
        m_hMenu->hide();
    m_savedContentsMargins = window->contentsMargins();
    m_savedMouseTracking = window->hasMouseTracking();
    // Forced on so that moves without a button reach onMove for the hover cursor; the saved value
    // is restored on Detach.
    window->setMouseTracking(true);

    m_impl = iTo;
    // A skin that is also a QObject is watched through a QPointer, so GetImplementation refuses it
    // once it is destroyed; any other skin is assumed alive until Detach.
    m_implObject = dynamic_cast<QObject *>(iTo);
    m_implIsObject = !m_implObject.isNull();
    EngineRegistry::EngineRegistryAdd(this);
}

void cNCCalcSize::Detach()
{
    // Tracking and the hover cursor end while m_window is still set, so the mouse release and the
    // cursor restore still reach the window.
    EngineRegistry::EngineRegistryRemove(this);
    endTracking();
    clearHoverCursor();
    if (m_window) {
        disconnect(m_destroyedConnection);
        for (const int message : engineMessages())
            Subclass::DetachMessage(this, m_window, message);
        QWidget *window = m_window;
        const bool visible = window->isVisible();
        // The flags saved in Attach come back; as there, a visible window is shown again because
        // setWindowFlags hides it.
        window->setWindowFlags(m_style);
        if (visible)
            window->show();
        window->setContentsMargins(m_savedContentsMargins);
        window->setMouseTracking(m_savedMouseTracking);
    }
    m_mdiChild = false;
    m_impl = nullptr;
    m_implObject = nullptr;
    m_implIsObject = false;
    m_window = nullptr;
    m_hMenu = nullptr;
}

void cNCCalcSize::forgetWindow()
{
    // The window is being destroyed: its subclassing goes with it.
    EngineRegistry::EngineRegistryRemove(this);
    // The watch is deleted directly and tracking is reset without releaseMouse or a cursor
    // restore, since the window is going.
    delete m_cursorWatch;
    m_cursorWatch = nullptr;
    m_tracking = Tracking();
    m_mdiChild = false;
    m_impl = nullptr;
    m_implObject = nullptr;
    m_implIsObject = false;
    m_window = nullptr;
    m_hMenu = nullptr;
}

bool cNCCalcSize::GetImplementation(INCAreaModifier *&iTo) const
{
    // Fails with no skin, or with a QObject skin that has since been destroyed; callers then fall
    // back to DefaultNCPaint, HTNOWHERE or passing the event on.
    if (!m_impl || (m_implIsObject && m_implObject.isNull()))
        return false;
    iTo = m_impl;
    return true;
}

qint32 cNCCalcSize::ForwardAltKey(int vKey)
{
    INCAreaModifier *skin = nullptr;
    // 0 means the key was not used, as it also does without a skin.
    return GetImplementation(skin) ? skin->AltKeyAccelerator(vKey) : 0;
}

void cNCCalcSize::TitleBarMouseDown()
{
    if (!m_window)
        return;
    // Whatever widget holds the mouse lets go, and grab=true makes the engine take the mouse
    // itself if it has to track the drag.
    if (QWidget *grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    m_lastHitTest = HTCAPTION;
    DragWindow(HTCAPTION, QCursor::pos(), true);
}

void cNCCalcSize::SysCommand(int eCmd)
{
    // The QPointer and the queued call let the command run after the current event returns, and
    // drop it if the window has gone by then.
    const QPointer<QWidget> window = m_window;
    QMetaObject::invokeMethod(
        this,
        [window, eCmd] {
            if (!window)
                return;
            switch (eCmd) {
            case SC_CLOSE:
                window->close();
                break;
            case SC_MAXIMIZE:
                window->showMaximized();
                break;
            case SC_MINIMIZE:
                window->showMinimized();
                break;
            case SC_RESTORE:
                window->showNormal();
                break;
            // SC_SIZE, SC_MOVE and any other code do nothing.
            default:
                break;
            }
        },
        Qt::QueuedConnection);
}

void cNCCalcSize::NcActivate(bool active)
{
    m_windowActive = active;
    // Losing activation cancels any drag in progress.
    if (!active)
        endTracking();
    Frame::repaint(m_window);
}

bool cNCCalcSize::maximisedMdiChild() const
{
    // A maximised MDI child, whose frame the workspace draws, is the only case that is true.
    return m_window && m_mdiChild && m_window->isMaximized();
}

void cNCCalcSize::CalcSize()
{
    if (!m_window)
        return;
    // Default margins: a frame of 4 and a caption of 18 give (4, 22, 4, 4). The skin's margin
    // calls receive these defaults and may overwrite any of them.
    const int frame = frameWidth(m_window);
    int left = frame;
    int top = captionHeight(m_window) + frame;
    int right = frame;
    int bottom = frame;
    INCAreaModifier *skin = nullptr;
    if (maximisedMdiChild()) {
        // The workspace draws a maximised child's frame itself.
        left = top = right = bottom = 0;
    } else if (GetImplementation(skin)) {
        skin->GetLeftMarginWidth(left);
        skin->GetTopMarginHeight(top);
        skin->GetRightMarginWidth(right);
        skin->GetBottomMarginHeight(bottom);
    }
    m_margins = QMargins(left, top, right, bottom);
    m_window->setContentsMargins(m_margins);
}

bool cNCCalcSize::sizable() const
{
    // A maximised, minimised or full-screen window, or one whose minimum and maximum sizes are
    // equal, is reported unsizable to the hit test and the hover cursor.
    if (!m_window || m_window->isMaximized() || m_window->isMinimized() || m_window->isFullScreen())
        return false;
    return m_window->minimumSize() != m_window->maximumSize();
}

int cNCCalcSize::NCHitTest(const QPoint &point)
{
    INCAreaModifier *skin = nullptr;
    if (!m_window || !GetImplementation(skin))
        return HTNOWHERE;
    // classify gives the engine's code from the size, margins, sizability and caption height, and
    // the skin may then replace it in place.
    int code = NcHitTest::classify(m_window->size(), m_margins, sizable(), captionHeight(m_window), point);
    skin->HitTest(point.x(), point.y(), code);
    return code;
}

MessageResponse cNCCalcSize::MsgResponse()
{
    // Paint, activation and release events are answered CallPreviousBefore. Every other subclassed
    // event is answered ConsumeMessage, and WindowProc passes those on itself through
    // CallOldWindowProc where it needs to.
    const int message = Subclass::CurrentMessage();
    switch (message) {
    case QEvent::Paint:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
    case QEvent::MouseButtonRelease:
        return MessageResponse::CallPreviousBefore;
    default:
        return MessageResponse::ConsumeMessage;
    }
}

qint32 cNCCalcSize::WindowProc(QObject *hwnd, QEvent *event)
{
    const int type = event->type();
    switch (type) {
    case QEvent::Paint:
        // The engine paints the frame and answers 0.
        paintFrame();
        return 0;
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
        NcActivate(type == QEvent::WindowActivate);
        return Subclass::CallOldWindowProc(hwnd, event);
    case QEvent::MouseButtonPress:
        return onPress(hwnd, static_cast<QMouseEvent *>(event));
    case QEvent::MouseButtonRelease:
        return onRelease(static_cast<QMouseEvent *>(event));
    case QEvent::MouseButtonDblClick:
        return onDoubleClick(hwnd, static_cast<QMouseEvent *>(event));
    case QEvent::MouseMove:
        return onMove(hwnd, static_cast<QMouseEvent *>(event));
    case QEvent::Leave:
        clearHoverCursor();
        return Subclass::CallOldWindowProc(hwnd, event);
    case QEvent::WindowTitleChange:
    case QEvent::WindowStateChange: {
        // The old procedure runs first. A state change then recomputes the margins (a maximised
        // MDI child loses its frame), and the frame is repainted for the new title or state.
        const qint32 result = Subclass::CallOldWindowProc(hwnd, event);
        if (type == QEvent::WindowStateChange)
            CalcSize();
        Frame::repaint(m_window);
        return result;
    }
    default:
        break;
    }
    // The menu messages are not Qt enum constants, so they are compared outside the switch.
    if (type == WindowMessage::InitMenuPopup() || type == WindowMessage::EnterMenuLoop()
        || type == WindowMessage::ExitMenuLoop()) {
        // The old procedure runs and the frame repaints first. The skin hears only of pop-ups of
        // the window's own menu, not the system menu, and of the menu loop ending; EnterMenuLoop
        // reaches no skin call.
        Subclass::CallOldWindowProc(hwnd, event);
        Frame::repaint(m_window);
        INCAreaModifier *skin = nullptr;
        if (!GetImplementation(skin))
            return 0;
        const auto *message = static_cast<MenuMessage *>(event);
        if (type == WindowMessage::InitMenuPopup() && !message->systemMenu())
            skin->InitMenuPopup(message->menu());
        else if (type == WindowMessage::ExitMenuLoop())
            skin->ExitMenuLoop();
        return 0;
    }
    return Subclass::CallOldWindowProc(hwnd, event);
}

void cNCCalcSize::paintFrame()
{
    // Nothing is painted for a hidden window or a maximised MDI child.
    if (!m_window || !m_window->isVisible() || maximisedMdiChild())
        return;
    QPainter painter(m_window);
    const int w = m_window->width();
    const int h = m_window->height();
    INCAreaModifier *skin = nullptr;
    // The skin gets the whole window's rectangle, (0, 0, w, h).
    if (GetImplementation(skin))
        skin->NCPaint(painter, 0, 0, w, h);
    else
        DefaultNCPaint(painter, 0, 0, w, h);
}

qint32 cNCCalcSize::onPress(QObject *hwnd, QMouseEvent *event)
{
    INCAreaModifier *skin = nullptr;
    // Only left presses with a skin are examined; all others go to the old procedure.
    if (event->button() != Qt::LeftButton || !GetImplementation(skin))
        return Subclass::CallOldWindowProc(hwnd, event);
    const QPoint point = event->position().toPoint();
    const QPoint global = event->globalPosition().toPoint();
    const int code = NCHitTest(point);
    m_lastHitTest = code;
    // Reset so that a client press does not leave an earlier frame press pending for onRelease.
    m_ncPressed = false;
    // A code that NcHitTest::answer reduces to HTCLIENT is a client press and goes to the window
    // unchanged.
    if (NcHitTest::answer(code) == HTCLIENT)
        return Subclass::CallOldWindowProc(hwnd, event);

    m_ncPressed = true;
    // A caption press activates the window and starts a move without consulting the skin's
    // NCMouseDown.
    if (code == HTCAPTION) {
        if (!m_window->isActiveWindow())
            m_window->activateWindow();
        DragWindow(HTCAPTION, global);
        return 0;
    }
    bool handled = false;
    // Any other frame press goes to the skin first; if it sets handled, the engine does nothing
    // more.
    skin->NCMouseDown(point.x(), point.y(), handled);
    if (handled)
        return 0;
    // What the platform's frame does with a press: size from a border, the
    // window menu from its box.
    if (NcHitTest::resizeEdges(code) != Qt::Edges())
        DragWindow(code, global);
    else if (code == HTSYSMENU)
        showWindowMenu(global);
    Frame::repaint(m_window);
    return 0;
}

qint32 cNCCalcSize::onRelease(QMouseEvent *event)
{
    // A release ends a self-tracked drag and is consumed.
    if (m_tracking.active) {
        endTracking();
        m_ncPressed = false;
        return 0;
    }
    INCAreaModifier *skin = nullptr;
    // Only a left release after a frame press reaches the skin; other releases are consumed here
    // without the old procedure.
    if (event->button() != Qt::LeftButton || !m_ncPressed || !GetImplementation(skin))
        return 0;
    m_ncPressed = false;
    const QPoint point = event->position().toPoint();
    if (NcHitTest::answer(NCHitTest(point)) == HTCLIENT)
        return 0;
    // The skin gets NCMouseDown again at the release point and then NCMouseUp; a release that
    // lands in the client area is dropped.
    bool handled = false;
    skin->NCMouseDown(point.x(), point.y(), handled);
    skin->NCMouseUp(point.x(), point.y());
    return 0;
}

qint32 cNCCalcSize::onDoubleClick(QObject *hwnd, QMouseEvent *event)
{
    // The old procedure runs first so that the window sees every double click, and its result is
    // what is returned.
    const qint32 result = Subclass::CallOldWindowProc(hwnd, event);
    INCAreaModifier *skin = nullptr;
    if (event->button() != Qt::LeftButton || !GetImplementation(skin))
        return result;
    const int code = NCHitTest(event->position().toPoint());
    // A frame double click counts as a frame press, so the release that follows reaches the skin.
    // Only a window that had a maximise button before it became frameless toggles on a caption
    // double click.
    m_ncPressed = NcHitTest::answer(code) != HTCLIENT;
    // A double click on the caption maximises or restores, as on any frame.
    if (code == HTCAPTION && (m_style & Qt::WindowMaximizeButtonHint))
        SysCommand(m_window->isMaximized() ? SC_RESTORE : SC_MAXIMIZE);
    Frame::repaint(m_window);
    return result;
}

qint32 cNCCalcSize::onMove(QObject *hwnd, QMouseEvent *event)
{
    // While tracking, each move with the left button held follows the mouse, and a move without it
    // ends the drag; these moves are consumed.
    if (m_tracking.active) {
        if (event->buttons() & Qt::LeftButton)
            trackTo(event->globalPosition().toPoint());
        else
            endTracking();
        return 0;
    }
    const qint32 result = Subclass::CallOldWindowProc(hwnd, event);
    INCAreaModifier *skin = nullptr;
    if (GetImplementation(skin)) {
        const int code = NCHitTest(event->position().toPoint());
        m_lastHitTest = code;
        // The hover pointer is set only with no button down, so a drag that started inside keeps
        // its pointer.
        if (event->buttons() == Qt::NoButton)
            setHoverCursor(code);
    }
    return result;
}

void cNCCalcSize::DragWindow(int code, const QPoint &globalPoint, bool grab)
{
    if (!m_window)
        return;
    // The window manager moves and sizes best; where it cannot (no window
    // manager, a child window), the engine follows the mouse itself.
    QWindow *handle = m_window->isWindow() ? m_window->windowHandle() : nullptr;
    // A caption code asks for startSystemMove, and an edge code for startSystemResize; a code with
    // no edges is never handed over. If the request fails, the engine tracks the drag itself.
    if (handle) {
        const Qt::Edges edges = NcHitTest::resizeEdges(code);
        if (code == HTCAPTION ? handle->startSystemMove() : (edges != Qt::Edges() && handle->startSystemResize(edges)))
            return;
    }
    // The mouse start, frame position and geometry recorded here are what trackTo applies its
    // deltas to.
    m_tracking.active = true;
    m_tracking.code = code;
    m_tracking.start = globalPoint;
    m_tracking.position = m_window->pos();
    m_tracking.geometry = m_window->geometry();
    m_tracking.grabbed = grab;
    // The mouse is grabbed only on request, as from TitleBarMouseDown, and endTracking releases
    // it.
    if (grab)
        m_window->grabMouse();
}

void cNCCalcSize::trackTo(const QPoint &globalPoint)
{
    if (!m_window)
        return;
    // The delta is measured from the start of the drag, not from the last move.
    const QPoint delta = globalPoint - m_tracking.start;
    if (m_tracking.code == HTCAPTION) {
        m_window->move(m_tracking.position + delta);
        return;
    }
    const Qt::Edges edges = NcHitTest::resizeEdges(m_tracking.code);
    // The size is at least the margins plus one pixel of content: margins (4, 22, 4, 4) give at
    // least 9 x 27.
    const QSize minimum = m_window->minimumSize().expandedTo(QSize(m_margins.left() + m_margins.right() + 1,
                                                                   m_margins.top() + m_margins.bottom() + 1));
    const QSize maximum = m_window->maximumSize();
    QRect g = m_tracking.geometry;
    // Each dragged edge moves by the delta, clamped so the opposite edge stays put and the size
    // stays within its limits. Example: right 499, minimum width 9, left 100 dragged by +450 gives
    // clamp(550, …, 491) = 491, a width of 9.
    if (edges & Qt::LeftEdge)
        g.setLeft(std::clamp(g.left() + delta.x(), g.right() + 1 - maximum.width(), g.right() + 1 - minimum.width()));
    if (edges & Qt::RightEdge)
        g.setRight(std::clamp(g.right() + delta.x(), g.left() - 1 + minimum.width(), g.left() - 1 + maximum.width()));
    if (edges & Qt::TopEdge)
        g.setTop(std::clamp(g.top() + delta.y(), g.bottom() + 1 - maximum.height(), g.bottom() + 1 - minimum.height()));
    if (edges & Qt::BottomEdge)
        g.setBottom(std::clamp(g.bottom() + delta.y(), g.top() - 1 + minimum.height(), g.top() - 1 + maximum.height()));
    m_window->setGeometry(g);
}

void cNCCalcSize::endTracking()
{
    if (m_tracking.grabbed && m_window)
        m_window->releaseMouse();
    // Resetting also clears grabbed, so the mouse is released only once.
    m_tracking = Tracking();
}

void cNCCalcSize::showWindowMenu(const QPoint &globalPoint)
{
    if (!m_window)
        return;
    // exec answers 0 when nothing is chosen; a chosen command is posted through SysCommand.
    if (const int command = WindowMenu::exec(m_window, m_style, globalPoint))
        SysCommand(command);
}

void cNCCalcSize::setHoverCursor(int code)
{
    // An unsizable window shows the arrow everywhere; otherwise NcHitTest::cursorShape picks the
    // border pointer.
    const Qt::CursorShape shape = sizable() ? NcHitTest::cursorShape(code) : Qt::ArrowCursor;
    if (shape == Qt::ArrowCursor) {
        clearHoverCursor();
        return;
    }
    if (!m_cursorWatch) {
        // The window's own pointer is saved only when the watch is first made, so a second border
        // hover cannot save the resize pointer as the window's own. Without WA_SetCursor, nothing
        // is saved, and the restore is unsetCursor.
        m_ownCursor = m_window->testAttribute(Qt::WA_SetCursor) ? std::optional<QCursor>(m_window->cursor()) : std::nullopt;
    }
    m_window->setCursor(shape);
    if (!m_cursorWatch) {
        // The watch clears the pointer as soon as the mouse is over any other widget.
        m_cursorWatch = new CursorWatch(m_window, [this] { clearHoverCursor(); });
        QCoreApplication::instance()->installEventFilter(m_cursorWatch);
    }
}

void cNCCalcSize::clearHoverCursor()
{
    if (!m_cursorWatch)
        return;
    // Deleted later: this may run inside the watch's own filter.
    QCoreApplication::instance()->removeEventFilter(m_cursorWatch);
    m_cursorWatch->deleteLater();
    m_cursorWatch = nullptr;
    // The pointer is restored only if the window still exists.
    if (m_window) {
        if (m_ownCursor)
            m_window->setCursor(*m_ownCursor);
        else
            m_window->unsetCursor();
    }
    m_ownCursor.reset();
}

void cNCCalcSize::DefaultNCPaint(QPainter &hdc, int lLeft, int lTop, int lRight, int lBottom)
{
    (void)lLeft;
    (void)lTop;
    if (!m_window)
        return;
    // lLeft and lTop are ignored, so the painting assumes the rectangle starts at (0, 0).
    const int w = lRight;
    const int h = lBottom;
    const int f = frameWidth(m_window);
    const int g = f;
    const int c = captionHeight(m_window);
    const QColor caption = OleColor::toColor(m_windowActive ? OleColor::ActiveCaption : OleColor::InactiveCaption);
    const QColor frame = OleColor::toColor(m_windowActive ? OleColor::ActiveBorder : OleColor::InactiveBorder);

    // Left, top, right and bottom borders, plus a one-pixel line under the caption at row g + c -
    // 1.
    hdc.fillRect(edgeRect(0, g, f, h - g), frame);
    hdc.fillRect(edgeRect(0, 0, w, g), frame);
    hdc.fillRect(edgeRect(w - f, g, w, h - g), frame);
    hdc.fillRect(edgeRect(0, h - g, w, h), frame);
    hdc.fillRect(edgeRect(0, g + c - 1, w, g + c), frame);

    // The caption band lies inside the side borders and above that line: w 400, f 4 and c 18 give
    // a 392 x 17 band, drawn at (4, 4).
    const int wc = w - 2 * f;
    const int hc = c - 1;
    if (wc > 0 && hc > 0) {
        m_band.setWidth(wc);
        m_band.setHeight(hc);
        QImage &band = m_band.hdc();
        if (!band.isNull()) {
            QPainter p(&band);
            QStyle *style = m_window->style();
            // Icon and title.
            const QRect title = edgeRect(0, 0, wc - 3 * hc - 2, hc);
            p.fillRect(edgeRect(0, 0, wc, hc), caption);
            const QIcon icon = m_window->windowIcon();
            int textLeft = 2;
            if (!icon.isNull()) {
                // The icon is a square of hc - 4 (at least 1), centred vertically, and the text
                // starts 4 pixels after it.
                const int side = std::max(1, hc - 4);
                icon.paint(&p, QRect(2, (hc - side) / 2, side, side));
                textLeft += side + 4;
            }
            QFont font = m_window->font();
            // The title is bold only while the window is active.
            font.setBold(m_windowActive);
            p.setFont(font);
            p.setPen(OleColor::toColor(m_windowActive ? OleColor::CaptionText : OleColor::InactiveCaptionText));
            const QRect text = title.adjusted(textLeft, 0, 0, 0);
            p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                       p.fontMetrics().elidedText(m_window->windowTitle(), Qt::ElideRight, std::max(0, text.width())));
            // The three buttons, from the right.
            QRect box = edgeRect(wc - hc, 2, wc - 2, hc - 2);
            // Buttons go from right to left: close, then maximise or restore after a 2-pixel gap,
            // then minimise directly beside it.
            const auto button = [&](QStyle::StandardPixmap glyph) {
                p.fillRect(box, OleColor::toColor(OleColor::ButtonFace));
                Edge::draw(p, box, Edge::Raised);
                style->standardIcon(glyph, nullptr, m_window).paint(&p, box.adjusted(2, 2, -2, -2));
            };
            button(QStyle::SP_TitleBarCloseButton);
            box.translate(-(box.width() + 2), 0);
            // A maximised window shows the restore glyph.
            button(m_window->isMaximized() ? QStyle::SP_TitleBarNormalButton : QStyle::SP_TitleBarMaxButton);
            box.translate(-box.width(), 0);
            button(QStyle::SP_TitleBarMinButton);
        }
        // The band is drawn below the top border, at (f, g).
        hdc.drawImage(QPoint(f, g), band, QRect(0, 0, wc, hc));
    }
    // The raised edge goes around the whole window last, over the borders.
    Edge::draw(hdc, edgeRect(0, 0, w, h), Edge::Raised);
}
