/*
 * Gives the menu-loop messages their event types, carries them in MenuMessage, and sends them to a
 * pop-up's owner while PopupMenu::track runs the pop-up. The menu tree's signals are connected
 * only for that run. The other helpers cover the frame: the non-client region and its repaint, and
 * UpdateLock, which turns a window's painting off for a scope.
 */
#include "windowmessages.h"

#include <QCoreApplication>
#include <QMenu>
#include <QRegion>
#include <QSet>
#include <QWidget>

namespace WindowMessage {

static QEvent::Type registered(int &slot)
{
    // A slot of 0 marks a type not yet registered. Each accessor keeps its own slot, so the four
    // messages get distinct types that stay fixed for the run after the first call.
    if (slot == 0)
        slot = QEvent::registerEventType();
    return static_cast<QEvent::Type>(slot);
}

QEvent::Type EnterMenuLoop()
{
    static int type = 0;
    return registered(type);
}

QEvent::Type ExitMenuLoop()
{
    static int type = 0;
    return registered(type);
}

QEvent::Type InitMenuPopup()
{
    static int type = 0;
    return registered(type);
}

QEvent::Type MenuSelect()
{
    static int type = 0;
    return registered(type);
}

} // namespace WindowMessage

MenuMessage::MenuMessage(QEvent::Type type, QMenu *menu, QAction *item, bool systemMenu)
    : QEvent(type)
    , m_menu(menu)
    , m_item(item)
    , m_systemMenu(systemMenu)
{
}

namespace PopupMenu {

namespace {

void sendTo(QWidget *owner, QEvent::Type type, QMenu *menu = nullptr, QAction *item = nullptr, bool systemMenu = false)
{
    // A null or destroyed owner, whose guarding QPointer has become null, gets nothing.
    if (!owner)
        return;
    MenuMessage message(type, menu, item, systemMenu);
    QCoreApplication::sendEvent(owner, &message);
}

void connectTree(QMenu *menu, const QPointer<QWidget> &owner, bool systemMenu, QList<QMetaObject::Connection> &connections,
                 QSet<QMenu *> &seen)
{
    // The seen set also makes a submenu reachable through two actions get connected only once, so
    // each message is sent once.
    if (seen.contains(menu))
        return; // a menu that holds itself somewhere below
    seen.insert(menu);
    connections << QObject::connect(menu, &QMenu::aboutToShow, [menu, owner, systemMenu] {
        sendTo(owner, WindowMessage::InitMenuPopup(), menu, nullptr, systemMenu);
    });
    connections << QObject::connect(menu, &QMenu::hovered, [menu, owner, systemMenu](QAction *item) {
        sendTo(owner, WindowMessage::MenuSelect(), menu, item, systemMenu);
    });
    for (QAction *action : menu->actions()) {
        if (QMenu *sub = action->menu())
            connectTree(sub, owner, systemMenu, connections, seen);
    }
}

} // namespace

QAction *track(QMenu *popup, const QPoint &pos, QWidget *owner, bool systemMenu)
{
    // Guarding the owner keeps the handlers from messaging a window destroyed while the menu is
    // open.
    const QPointer<QWidget> guardedOwner(owner);
    QList<QMetaObject::Connection> connections;
    sendTo(guardedOwner, WindowMessage::EnterMenuLoop());
    QSet<QMenu *> seen;
    connectTree(popup, guardedOwner, systemMenu, connections, seen);
    QAction *chosen = popup->exec(pos);
    // Disconnecting afterwards stops later showings of the same menu from still messaging this
    // owner.
    for (const QMetaObject::Connection &c : std::as_const(connections))
        QObject::disconnect(c);
    sendTo(guardedOwner, WindowMessage::ExitMenuLoop());
    return chosen;
}

} // namespace PopupMenu

namespace Frame {

QRegion region(const QWidget *window)
{
    // Example: a 100x80 window with contents at (4,24) sized 92x52 gives 4-pixel sides, a 24-pixel
    // top and a 4-pixel bottom.
    return QRegion(window->rect()).subtracted(QRegion(window->contentsRect()));
}

void repaint(QWidget *window)
{
    if (window)
        window->update(region(window));
}

} // namespace Frame

UpdateLock::UpdateLock(QWidget *window)
    : m_window(window)
{
    // Only a lock that itself turned updates off turns them back on, so a nested lock leaves
    // re-enabling to the outer one.
    if (window && window->updatesEnabled()) {
        window->setUpdatesEnabled(false);
        m_locked = true;
    }
}

UpdateLock::~UpdateLock()
{
    if (m_locked && m_window)
        m_window->setUpdatesEnabled(true);
}
