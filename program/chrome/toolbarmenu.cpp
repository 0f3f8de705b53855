/*
 * Runs a drawn menu bar's pop-ups as a modal loop. TrackMenus opens one bar item's pop-up through
 * PopupMenu::track and, when it closes, opens the item named in m_next, until no item is named.
 * While a pop-up is open, FilterMenuMessage sees its keys and mouse events. Left, Right, hovering
 * over another bar item or pressing on one sets m_next through SwitchToItem and queues a close of
 * the open pop-ups, which ends the current track call. As a subclassing client of the owner
 * window, the tracker gets MenuSelect messages that keep m_canMoveLeft and m_canMoveRight current.
 * AttachOwner must come first, because every bar query goes through m_bar.
 */
#include "toolbarmenu.h"

#include "menubar.h"
#include "windowmessages.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

namespace {

// Closes every open pop-up, innermost first, the way a cancelled menu mode does.
void closeOpenPopups()
{
    // The bound of 32 keeps the loop finite if a close leaves the same widget as the active
    // pop-up.
    for (int guard = 0; guard < 32; ++guard) {
        QWidget *popup = QApplication::activePopupWidget();
        if (!popup)
            return;
        popup->close();
    }
}

} // namespace

cToolbarMenu::cToolbarMenu(QObject *parent)
    : QObject(parent)
{
}

cToolbarMenu::~cToolbarMenu()
{
    DetachOwner();
}

void cToolbarMenu::AttachOwner(QWidget *window, cMenuBar *bar)
{
    // Detaching first leaves at most one attachment per tracker. A second AttachOwner to the same
    // window therefore does not raise the already-attached error, and attach and detach calls stay
    // paired.
    DetachOwner();
    m_owner = window;
    if (window) {
        MenuMessage enter(WindowMessage::EnterMenuLoop());
        QCoreApplication::sendEvent(window, &enter);
    }
    Subclass::AttachMessage(this, window, WindowMessage::MenuSelect());
    m_bar = bar;
}

void cToolbarMenu::DetachOwner()
{
    if (m_owner) {
        MenuMessage exit(WindowMessage::ExitMenuLoop());
        QCoreApplication::sendEvent(m_owner, &exit);
        Subclass::DetachMessage(this, m_owner, WindowMessage::MenuSelect());
        m_owner = nullptr;
    }
    m_bar = nullptr;
}

MessageResponse cToolbarMenu::MsgResponse()
{
    // For MenuSelect the window's own handling runs before this client, which then only records
    // the selection; the client alone answers any other message.
    return Subclass::CurrentMessage() == WindowMessage::MenuSelect() ? MessageResponse::CallPreviousBefore
                                                                     : MessageResponse::ConsumeMessage;
}

qint32 cToolbarMenu::WindowProc(QObject *, QEvent *event)
{
    if (event->type() == WindowMessage::MenuSelect()) {
        const auto *message = static_cast<MenuMessage *>(event);
        OnMenuSelect(message->menu(), message->item());
    }
    return 0;
}

void cToolbarMenu::OnMenuSelect(QMenu *popup, QAction *item)
{
    // Selections are ignored while Idle or Highlighted. An item with a submenu turns Right off, so
    // Right opens that submenu. Left moves to the neighbouring bar item only while the highlighted
    // pop-up is the bar item's own; inside a submenu, Left is left to the pop-up.
    if (m_state <= Idle)
        return;
    m_canMoveRight = !(item && item->menu());
    m_canMoveLeft = popup && popup == m_tracked;
}

void cToolbarMenu::TrackMenus(int index)
{
    if (m_inLoop)
        return;
    m_inLoop = true;
    m_next = index;
    cMenuBar *bar = nullptr;
    if (!GetMenuBar(bar)) {
        m_inLoop = false;
        return;
    }
    const QPointer<cToolbarMenu> self(this);
    // Example with 4 bar items: item 2 is open and Right is pressed, so SwitchToItem(3) sets
    // m_next to 3 and queues the close. Then track returns, item 2 is released and set Idle, and
    // the next pass opens item 3. With m_next still -1 the loop ends.
    while (m_next >= 0) {
        const int i = m_next;
        // Reset before opening, so only a switch made while this pop-up is open starts another
        // pass.
        m_next = -1;
        SetBarPressed(i, true);
        SetTrackState(Tracking, i);
        MenuFilter::InstallMenuFilter(this);
        const QRect item = GetBarItemRect(i);
        if (QMenu *popup = GetMenuBar(bar) ? bar->ItemSubMenu(i) : nullptr) {
            m_tracked = popup;
            PopupMenu::track(popup, QPoint(item.left(), item.top() + item.height()), m_owner);
            if (!self)
                return; // the window went while its menu was open
        }
        MenuFilter::RemoveMenuFilter();
        SetBarPressed(i, false);
        // Returning to Idle after each pass lets the next pass's SetTrackState(Tracking) take
        // effect and update m_current, since setting an unchanged state does nothing.
        SetTrackState(Idle, i);
    }
    m_inLoop = false;
}

bool cToolbarMenu::FilterMenuMessage(QObject *popup, QEvent *event)
{
    auto *menu = qobject_cast<QMenu *>(popup);
    switch (event->type()) {
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Refreshing the move flags from the active action first makes the decision below match
        // the pop-up that actually receives the key.
        if (menu && (key == Qt::Key_Left || key == Qt::Key_Right))
            OnMenuSelect(menu, menu->activeAction()); // the keys go to the innermost open pop-up
        if (key == Qt::Key_Left) {
            if (!m_canMoveLeft)
                return false;
            SwitchToItem(NextItem(m_current, true));
            // Returning true keeps the key from the pop-up; the queued close then ends it.
            return true;
        }
        if (key == Qt::Key_Right) {
            if (!m_canMoveRight)
                return false;
            SwitchToItem(NextItem(m_current, false));
            return true;
        }
        return false; // Esc and the rest: the pop-up's own keys
    }
    case QEvent::MouseMove: {
        const int i = BarHitTest(static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
        if (IsValidItem(i) && i != m_current)
            SwitchToItem(i);
        return false;
    }
    case QEvent::MouseButtonPress: {
        const int i = BarHitTest(static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
        if (i == m_current) {
            SwitchToItem(-1);
            return true; // a press on the open item's own bar item keeps its pop-up open
        }
        return false;
    }
    default:
        return false;
    }
}

int cToolbarMenu::BarHitTest(const QPoint &globalPoint) const
{
    cMenuBar *bar = nullptr;
    // With no bar the hit test answers 0, which IsValidItem rejects.
    return GetMenuBar(bar) ? bar->HitTestPoint(globalPoint) : 0;
}

void cToolbarMenu::SwitchToItem(int index)
{
    cMenuBar *bar = nullptr;
    // Items are numbered from 1. An index of 0 or below, the item already open, a missing bar or
    // an item without a pop-up leaves tracking as it is.
    if (index <= 0 || index == m_current || !GetMenuBar(bar) || !bar->ItemSubMenu(index))
        return;
    // One close per switch: a second one, still queued when the next pop-up
    // opens, would close that one too.
    const bool pending = m_next >= 0;
    // A later switch made before the close runs only overwrites m_next, so the last one wins.
    m_next = index;
    if (!pending)
        QMetaObject::invokeMethod(this, &closeOpenPopups, Qt::QueuedConnection);
}

bool cToolbarMenu::GetMenuBar(cMenuBar *&bar) const
{
    bar = m_bar;
    return bar != nullptr;
}

void cToolbarMenu::SetBarPressed(int index, bool pressed)
{
    cMenuBar *bar = nullptr;
    // Bar items run from 1 to ItemCount; other indices are ignored.
    if (GetMenuBar(bar) && index >= 1 && index <= bar->ItemCount())
        bar->SetPressed(index, pressed);
}

QRect cToolbarMenu::GetBarItemRect(int index) const
{
    cMenuBar *bar = nullptr;
    if (GetMenuBar(bar) && index >= 1 && index <= bar->ItemCount())
        return bar->ItemScreenRect(index);
    // An unknown item gives an empty rectangle at the origin.
    return QRect(0, 0, 0, 0);
}

int cToolbarMenu::GetBarPressed() const
{
    cMenuBar *bar = nullptr;
    return GetMenuBar(bar) ? bar->PressedItem() : 0;
}

void cToolbarMenu::SetBarHot(int index)
{
    cMenuBar *bar = nullptr;
    if (GetMenuBar(bar))
        bar->SetHot(index);
}

int cToolbarMenu::GetBarCount() const
{
    cMenuBar *bar = nullptr;
    return GetMenuBar(bar) ? bar->ItemCount() : 0;
}

void cToolbarMenu::SetTrackState(int state, int index)
{
    // Setting the same state again changes nothing, so m_current changes only on entering
    // Tracking.
    if (state == m_state)
        return;
    // Idle clears the hot item (-1); Highlighted and Tracking make `index` hot.
    SetBarHot(state == Idle ? -1 : index);
    if (state == Tracking) {
        // Each new pop-up starts with both directions allowed until its first MenuSelect says
        // otherwise.
        m_canMoveRight = true;
        m_canMoveLeft = true;
        m_current = index;
    }
    m_state = state;
}

int cToolbarMenu::NextItem(int index, bool backwards) const
{
    const int count = GetBarCount();
    if (count <= 0)
        return -1;
    int i = index;
    // Wraps at the ends: with 4 items, forward from 4 gives 1 and backward from 1 gives 4. At most
    // count+1 steps are taken, so the loop ends even when no item is enabled; -1 then means none.
    for (int steps = 0; steps <= count; ++steps) {
        if (backwards)
            i = i <= 1 ? count : i - 1;
        else
            i = i >= count ? 1 : i + 1;
        if (IsItemEnabled(i))
            return i;
        if (i == index)
            break;
    }
    return -1;
}

void cToolbarMenu::ToggleBarFocus()
{
    // Switches only between Idle and Highlighted, on item 1; the Tracking state is left alone.
    if (m_state == Idle)
        SetTrackState(Highlighted, 1);
    else if (m_state == Highlighted)
        SetTrackState(Idle, 1);
}
