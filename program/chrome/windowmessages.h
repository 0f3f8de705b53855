#pragma once

#include <QEvent>
#include <QPointer>
#include <QRect>

#include <QAction>
#include <QMenu>

class QPoint;
class QRegion;
class QWidget;

// The few window messages that Qt has no event for, sent to the window that
// owns a pop-up menu while the menu is tracked, so that the window's
// subclassing clients see them like any other event.
namespace WindowMessage {

QEvent::Type EnterMenuLoop();
QEvent::Type ExitMenuLoop();
QEvent::Type InitMenuPopup(); // a pop-up menu is about to open
QEvent::Type MenuSelect();    // an item of an open pop-up menu was highlighted

} // namespace WindowMessage

class MenuMessage : public QEvent
{
public:
    MenuMessage(QEvent::Type type, QMenu *menu = nullptr, QAction *item = nullptr, bool systemMenu = false);

    QMenu *menu() const { return m_menu; }
    QAction *item() const { return m_item; }
    // The pop-up is the window menu, not one of the window's own menus.
    bool systemMenu() const { return m_systemMenu; }

private:
    QPointer<QMenu> m_menu;
    QPointer<QAction> m_item;
    bool m_systemMenu;
};

namespace PopupMenu {

// Shows `popup` at `pos` (global) and returns when it closes, with the chosen
// action (none when closed without a choice). Meanwhile `owner` receives the
// menu-loop messages: EnterMenuLoop, InitMenuPopup before each pop-up of the
// menu's tree opens, MenuSelect for each highlighted item, ExitMenuLoop.
QAction *track(QMenu *popup, const QPoint &pos, QWidget *owner, bool systemMenu = false);

} // namespace PopupMenu

namespace Frame {

// The window's non-client area: everything outside its contents rectangle.
QRegion region(const QWidget *window);
// Asks for the non-client area to be painted again.
void repaint(QWidget *window);

} // namespace Frame

// Keeps a window from painting while it is being rebuilt; the window paints
// again when the lock goes, whatever happened meanwhile.
class UpdateLock
{
public:
    explicit UpdateLock(QWidget *window);
    ~UpdateLock();
    UpdateLock(const UpdateLock &) = delete;
    UpdateLock &operator=(const UpdateLock &) = delete;

private:
    QPointer<QWidget> m_window;
    bool m_locked = false;
};

// A rectangle given by its edges, right and bottom excluded.
inline QRect edgeRect(int left, int top, int right, int bottom)
{
    return QRect(left, top, right - left, bottom - top);
}
