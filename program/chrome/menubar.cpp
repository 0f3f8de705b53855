/*
 * Draws a menu bar into a band of a window frame and makes it respond to the mouse and keyboard.
 * Render lays out the bar items of the menu widget into m_items and paints them. Attach hooks the
 * window's mouse presses and moves into WindowProc, which hit-tests those items and keeps the hot
 * and pressed indices (1-based, 0 for none). A pressed item is handed to the cToolbarMenu tracker.
 * PreparePopup records the items of a pop-up and installs m_style on it; MeasureItem and DrawItem
 * size and paint items found among those records until RestoreItems gives the pop-ups back. Bar
 * and pop-up drawing share the off-screen surface m_surface.
 */
#include "menubar.h"

#include "chromeerror.h"
#include "ctimer.h"
#include "edges.h"
#include "olecolor.h"
#include "ownerdrawnmenustyle.h"
#include "toolbarmenu.h"
#include "windowmessages.h"

#include <QAction>
#include <QCursor>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QStyleOptionMenuItem>
#include <QWidget>

namespace {

// Milliseconds between cursor polls while an item is hot or pressed.
constexpr int hoverInterval = 50;
// The check box is also kept at least 2 pixels left of this column.
constexpr int textColumn = 24; // where pop-up item texts start

// These are the only window events the bar hooks; WindowProc casts every hooked event to a mouse
// event on that basis.
const int barMessages[] = {QEvent::MouseButtonPress, QEvent::MouseMove};

// The text an item shows: its own text and, after a tab, its shortcut.
QString itemText(const QAction *action)
{
    QString text = action->text();
    // A text that already holds a tab gets no second shortcut.
    if (!text.contains(QLatin1Char('\t')) && !action->shortcut().isEmpty())
        text += QLatin1Char('\t') + action->shortcut().toString(QKeySequence::NativeText);
    return text;
}

// The letter after the first "&" of a caption, upper-cased; none when the
// "&" is missing or last.
QChar acceleratorOf(const QString &caption)
{
    // Examples: "E&xit" gives 'X'; "Exit&" gives none.
    const qsizetype amp = caption.indexOf(QLatin1Char('&'));
    if (amp < 0 || amp + 1 >= caption.size())
        return QChar();
    return caption.at(amp + 1).toUpper();
}

void setTextColour(QPainter &p, quint32 oleColor)
{
    // A colour that names nothing leaves the pen as it was.
    const QColor c = OleColor::toColor(oleColor);
    if (c.isValid())
        p.setPen(c);
}

} // namespace

// Starts with a 9-point menu font and a glyph font derived from it. Attach makes the tracker, and
// the first hover makes the timer.
cMenuBar::cMenuBar(QObject *parent)
    : QObject(parent)
    , m_style(std::make_unique<OwnerDrawnMenuStyle>(this))
{
    SetFontWithGlyphs(QFont(QStringLiteral("MS Sans Serif"), 9));
}

cMenuBar::~cMenuBar()
{
    // No pop-up may keep drawing through this bar, and the hover timer ends
    // with it.
    RestoreItems();
    Detach();
    // Ending the timer stops it.
    m_cTmr.reset();
}

void cMenuBar::setHMenu(QWidget *hTheMenu)
{
    m_hMenu = hTheMenu;
}

// Replaces any earlier window. Detach runs first to unhook it, so events are not hooked twice and
// the earlier window gets its tracking setting back before the new one is saved.
void cMenuBar::Attach(QWidget *lhWnd)
{
    UpdateLock lock(lhWnd);
    Detach();
    m_window = lhWnd;
    m_tracker = std::make_unique<cToolbarMenu>();
    m_tracker->AttachOwner(lhWnd, this);
    for (const int message : barMessages)
        Subclass::AttachMessage(this, lhWnd, message);
    // Hovering needs the mouse without a button held.
    m_trackingWasOn = lhWnd->hasMouseTracking();
    lhWnd->setMouseTracking(true);
}

// Unhooks the mouse events, restores the window's own mouse-tracking setting, then detaches and
// destroys the tracker.
void cMenuBar::Detach()
{
    if (m_window) {
        for (const int message : barMessages)
            Subclass::DetachMessage(this, m_window, message);
        m_window->setMouseTracking(m_trackingWasOn);
    }
    if (m_tracker) {
        m_tracker->DetachOwner();
        m_tracker.reset();
    }
}

void cMenuBar::SetFont(const QFont &font)
{
    m_menuFont = font;
}

// The glyph font follows the unit the menu font was set in. A 9-point font gives 10.8 points, and
// a 12-pixel font gives 14 pixels (14.4 rounded). With neither size set, the glyph font keeps the
// menu font's size.
void cMenuBar::SetFontWithGlyphs(const QFont &font)
{
    m_menuFont = font;
    m_glyphFont = font;
    m_glyphFont.setFamily(QStringLiteral("Marlett"));
    if (font.pointSizeF() > 0)
        m_glyphFont.setPointSizeF(font.pointSizeF() * 1.2);
    else if (font.pixelSize() > 0)
        m_glyphFont.setPixelSize(qRound(font.pixelSize() * 1.2));
}

void cMenuBar::SetColors(quint32 normal, quint32 hot, quint32 inactive, quint32 background)
{
    m_normalColor = normal;
    m_hotColor = hot;
    m_inactiveColor = inactive;
    m_backgroundColor = background;
}

void cMenuBar::Render(const QFont &hFnt, QImage &lhDC, int lLeft, int lTop, int lWidth, int lHeight)
{
    if (!m_hMenu)
        return;
    // The surface only grows, so after a larger item it stays larger and only its top-left lWidth
    // x lHeight is used here.
    m_surface.setWidth(lWidth);
    m_surface.setHeight(lHeight);
    // Items are rebuilt on every render, so hit tests use the layout last drawn. A menu with no
    // actions leaves the bar with no items.
    m_items.clear();
    const QList<QAction *> actions = m_hMenu->actions();
    if (actions.isEmpty())
        return;

    // Bar items start 2 pixels below lTop, and both copies to and from lhDC use this corner.
    const QPoint band(lLeft, lTop + 2);
    QImage &surface = m_surface.hdc();
    QPainter p;
    // Without a surface or an active painter, the items are still laid out, so hit testing works
    // even when nothing is drawn.
    if (!surface.isNull() && p.begin(&surface)) {
        p.setCompositionMode(QPainter::CompositionMode_Source);
        // The window's pixels under the band become the background, so plain items show the frame
        // as it was.
        p.drawImage(QPoint(0, 0), lhDC, QRect(band, QSize(lWidth, lHeight)));
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.setFont(hFnt);
    }
    const QFontMetrics fm(hFnt);
    int x = 8;
    for (QAction *action : actions) {
        // Only items that open a pop-up are on the bar.
        if (!action->menu() || !action->isVisible())
            continue;
        const QString text = action->text();
        // Measured with mnemonics honoured, so "&File" is measured as "File".
        const QRect measured = fm.boundingRect(QRect(0, 0, 0, lHeight), Qt::TextShowMnemonic, text);
        const QRect textRect(x, 2, measured.width(), measured.height());
        // Worked through: at x = 8, a text 30 wide gives a text rectangle from 8 to 37 and an item
        // rectangle from 6 to 46 (41 wide). x then moves to 8 + 30 + 11 = 49, so the next item
        // starts at 47, right after this one.
        const QRect itemRect = textRect.adjusted(-2, -2, 2 + 7, 2);
        // The index is 1-based and counted before this item is appended, so it equals the index
        // HitTestPoint will return for it.
        const int i = ItemCount() + 1;

        QPoint shift(0, 0);
        if (p.isActive()) {
            // A pressed item under the mouse looks sunken, with its text shifted a pixel; pressed
            // or hot alone looks raised.
            const bool pressed = i == m_pressed;
            const bool hot = i == m_hot;
            if (pressed && hot) {
                setTextColour(p, m_hotColor);
                Edge::draw(p, itemRect, Edge::SunkenOuter);
                shift = QPoint(1, 1);
            } else if (pressed || hot) {
                setTextColour(p, m_hotColor);
                Edge::draw(p, itemRect, Edge::RaisedInner);
            } else {
                setTextColour(p, m_normalColor);
            }
            p.drawText(textRect.translated(shift), Qt::TextSingleLine | Qt::TextShowMnemonic, text);
        }
        // Stored in window coordinates by adding the band corner, to match the local points
        // HitTestPoint maps to.
        m_items.append({itemRect.translated(band), action->menu()});
        x += measured.width() + 11;
    }
    // The finished surface is copied back over the same band of lhDC.
    if (p.isActive()) {
        p.end();
        QPainter target(&lhDC);
        target.setCompositionMode(QPainter::CompositionMode_Source);
        target.drawImage(band, surface, QRect(0, 0, lWidth, lHeight));
    }
}

// The event goes to the window first and that result is returned, so the window still gets its
// mouse events while the bar watches them.
qint32 cMenuBar::WindowProc(QObject *hwnd, QEvent *event)
{
    const qint32 previous = Subclass::CallOldWindowProc(hwnd, event);
    const auto *mouse = static_cast<QMouseEvent *>(event);
    const QPoint global = mouse->globalPosition().toPoint();
    if (event->type() == QEvent::MouseMove) {
        TrackHover(global);
    } else if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
        // Only the left button presses an item; a press outside every item sets m_pressed to 0.
        const int pressed = HitTestPoint(global);
        if (pressed != m_pressed) {
            m_pressed = pressed;
            repaintFrame();
        }
        // Hover polling stops before the tracker runs with the index just hit.
        if (m_pressed > 0) {
            if (m_cTmr)
                m_cTmr->setInterval(0);
            // If the bar is destroyed during TrackMenus, the guard skips RestoreItems.
            const QPointer<cMenuBar> self(this);
            if (m_tracker)
                m_tracker->TrackMenus(m_pressed);
            if (self)
                RestoreItems();
        }
    }
    return previous;
}

// Called both on mouse moves and by the timer with the cursor position. The timer re-checks every
// 50 ms while something is hot or pressed, so a hot item is cleared even when no move event
// arrives after the cursor has left it.
void cMenuBar::TrackHover(const QPoint &globalPoint)
{
    const int hot = HitTestPoint(globalPoint);
    if (hot != m_hot) {
        m_hot = hot;
        repaintFrame();
    }
    // Made on first hover; each tick runs this again at the cursor position.
    if (!m_cTmr) {
        m_cTmr = std::make_unique<CTimer>();
        connect(m_cTmr.get(), &CTimer::ThatTime, this, [this] { TrackHover(QCursor::pos()); });
    }
    try {
        // Polling runs while an item is hot or m_pressed is not 0, and stops otherwise, which also
        // frees its slot in the timer table.
        if (m_hot >= 1 || m_pressed != 0) {
            // Releases are not hooked, so a pressed item whose button has been let go is cleared
            // here.
            if (m_pressed > 0 && !(QGuiApplication::mouseButtons() & Qt::LeftButton)) {
                m_pressed = 0;
                repaintFrame();
            }
            m_cTmr->setInterval(hoverInterval);
        } else {
            m_cTmr->setInterval(0);
        }
    } catch (const ChromeError &) {
        // No timer to be had: the hot item then follows mouse moves only.
    }
}

// vKey is compared with the upper-cased accelerator letter. Qt::Key_F equals 'F', so it opens
// "&File".
bool cMenuBar::OpenByAccelerator(int vKey)
{
    if (!m_hMenu)
        return false;
    bool found = false;
    int barIndex = 0;
    const QList<QAction *> actions = m_hMenu->actions();
    for (QAction *action : actions) {
        // Bar items are numbered among the items the bar shows, so that the
        // letter opens the item that carries it.
        if (!action->menu() || !action->isVisible())
            continue;
        ++barIndex;
        const QString text = action->text();
        if (text.isEmpty())
            continue;
        const QChar letter = acceleratorOf(text);
        if (letter.isNull() || letter.unicode() != vKey)
            continue;
        // Marks the item pressed, stops hover polling and tracks its menus, as a mouse press
        // would.
        SetPressed(barIndex, true);
        if (m_cTmr)
            m_cTmr->setInterval(0);
        const QPointer<cMenuBar> self(this);
        if (m_tracker)
            m_tracker->TrackMenus(m_pressed);
        if (!self)
            return true;
        RestoreItems();
        found = true;
    }
    return found;
}

// Gives 0 when there are no items, as before the first Render.
int cMenuBar::HitTestCursor() const
{
    if (m_items.isEmpty())
        return 0;
    return HitTestPoint(QCursor::pos());
}

// Returns the 1-based index of the first item that contains the point. Returns 0 when no item does
// or no window is attached.
int cMenuBar::HitTestPoint(const QPoint &globalPoint) const
{
    if (!m_window)
        return 0;
    const QPoint local = m_window->mapFromGlobal(globalPoint);
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items.at(i).rect.contains(local))
            return i + 1;
    }
    return 0;
}

QMenu *cMenuBar::ItemSubMenu(int index) const
{
    if (index < 1 || index > ItemCount())
        return nullptr;
    return m_items.at(index - 1).popup;
}

QRect cMenuBar::ItemRect(int index) const
{
    if (index < 1 || index > ItemCount())
        return QRect();
    return m_items.at(index - 1).rect;
}

// A null rectangle for an unknown index is returned unchanged. Example: an item at (6, 2) in a
// window whose origin is at global (100, 50) gives (106, 52).
QRect cMenuBar::ItemScreenRect(int index) const
{
    const QRect rect = ItemRect(index);
    if (rect.isNull() || !m_window)
        return rect;
    return rect.translated(m_window->mapToGlobal(QPoint(0, 0)));
}

void cMenuBar::SetPressed(int index, bool pressed)
{
    // Releasing an index that is not the pressed one only repaints. Releasing the pressed one sets
    // -1, which HitTestPoint never returns.
    if (pressed)
        m_pressed = index;
    else if (m_pressed == index)
        m_pressed = -1;
    repaintFrame();
}

void cMenuBar::SetHot(int index)
{
    m_hot = index;
    repaintFrame();
}

void cMenuBar::repaintFrame()
{
    Frame::repaint(m_window);
}

// Splits the shown text at its first tab, so "Open\tCtrl+O" gives caption "Open" and shortcut
// "Ctrl+O". The accelerator comes from the caption.
void cMenuBar::storeItem(StoredItem &item, QMenu *menu, int position, QAction *action)
{
    item.menu = menu;
    item.position = position;
    item.action = action;
    item.separator = action->isSeparator();
    const QString text = itemText(action);
    const qsizetype tab = text.indexOf(QLatin1Char('\t'));
    item.caption = tab < 0 ? text : text.left(tab);
    item.shortcut = tab < 0 ? QString() : text.mid(tab + 1);
    item.accelerator = acceleratorOf(item.caption);
}

// The item stored for a pop-up and action position, 1-based; 0 when none.
int cMenuBar::findStored(const QMenu *menu, int position) const
{
    for (int k = 0; k < m_stored.size(); ++k) {
        if (m_stored.at(k).menu == menu && m_stored.at(k).position == position)
            return k + 1;
    }
    return 0;
}

// For a pop-up already prepared, the stored items are refreshed by position instead of being added
// again, and the column widths are recomputed.
void cMenuBar::PreparePopup(QMenu *popup)
{
    if (!popup)
        return;
    bool known = false;
    for (const PreparedPopup &prepared : std::as_const(m_prepared))
        known = known || prepared.menu == popup;
    if (!known) {
        // The previous style is kept only if the pop-up had set one itself; otherwise nullptr is
        // kept, and RestoreItems later sets that.
        m_prepared.append({popup, popup->testAttribute(Qt::WA_SetStyle) ? popup->style() : nullptr});
        popup->setStyle(m_style.get());
    }

    // Widths are measured with the menu font, each plus 1. The widest caption and widest shortcut
    // are then written into every item of the pop-up, so the shortcut column lines up.
    const QFontMetrics fm(m_menuFont);
    int widestCaption = 0;
    int widestShortcut = 0;
    const QList<QAction *> actions = popup->actions();
    for (int p = 0; p < actions.size(); ++p) {
        int k = 0;
        if (known) {
            // An item added since the pop-up was prepared has no stored item
            // and keeps the style's own look.
            k = findStored(popup, p);
            if (k > 0)
                storeItem(m_stored[k - 1], popup, p, actions.at(p));
        } else {
            StoredItem item;
            storeItem(item, popup, p, actions.at(p));
            m_stored.append(item);
            k = StoredItemCount();
        }
        if (k < 1 || m_stored.at(k - 1).separator)
            continue;
        const StoredItem &item = m_stored.at(k - 1);
        const QRect caption = fm.boundingRect(QRect(), Qt::TextSingleLine | Qt::TextShowMnemonic, item.caption);
        widestCaption = std::max(widestCaption, caption.width() + 1);
        // m_textHeight ends as the height of the last text measured, one value for all pop-ups.
        m_textHeight = caption.height() + 1;
        if (!item.shortcut.isEmpty()) {
            const QRect shortcut = fm.boundingRect(QRect(), Qt::TextSingleLine | Qt::TextShowMnemonic, item.shortcut);
            widestShortcut = std::max(widestShortcut, shortcut.width() + 1);
            m_textHeight = shortcut.height() + 1;
        }
    }
    for (StoredItem &item : m_stored) {
        if (item.menu == popup) {
            item.widestCaption = widestCaption;
            item.widestShortcut = widestShortcut;
        }
    }
}

// A pop-up whose style is no longer m_style is left alone. A deleted pop-up is skipped through its
// null pointer.
void cMenuBar::RestoreItems()
{
    for (const PreparedPopup &prepared : std::as_const(m_prepared)) {
        if (prepared.menu && prepared.menu->style() == m_style.get())
            prepared.menu->setStyle(prepared.ownStyle);
    }
    m_stored.clear();
    m_prepared.clear();
}

// Matches the action whose geometry equals the option rectangle, so this works only after the
// pop-up has laid its items out.
const cMenuBar::StoredItem *cMenuBar::findStoredForDrawing(const QMenu *menu, const QStyleOptionMenuItem &item) const
{
    if (!menu)
        return nullptr;
    for (const StoredItem &stored : m_stored) {
        if (stored.menu == menu && stored.action && menu->actionGeometry(stored.action) == item.rect)
            return &stored;
    }
    return nullptr;
}

const cMenuBar::StoredItem *cMenuBar::findStoredForMeasuring(const QMenu *menu, const QStyleOptionMenuItem &item) const
{
    // The pop-up measures its items before it has placed them: an item is
    // known by its caption, a separator by being one.
    const bool separator = item.menuItemType == QStyleOptionMenuItem::Separator;
    const QString caption = item.text.section(QLatin1Char('\t'), 0, 0);
    for (const StoredItem &stored : m_stored) {
        if (stored.menu != menu)
            continue;
        if (separator ? stored.separator : (!stored.separator && stored.caption == caption))
            return &stored;
    }
    return nullptr;
}

std::optional<QSize> cMenuBar::MeasureItem(const QWidget *popup, const QStyleOptionMenuItem &item) const
{
    // Two items of one pop-up with equal captions both match the first. Their sizes still agree,
    // because the widths are per pop-up.
    const StoredItem *stored = findStoredForMeasuring(qobject_cast<const QMenu *>(popup), item);
    if (!stored)
        return std::nullopt;
    // Worked through: captions 60 and shortcuts 40 give 60 + 40 + 38 = 138, which is 24 for the
    // check column, 60, 8 of gap, 40, and 6 to spare. Without shortcuts it is 60 + 30 = 90.
    const int width = stored->widestShortcut > 0 ? stored->widestCaption + stored->widestShortcut + 38
                                                 : stored->widestCaption + 30;
    // With m_textHeight 13, items are 21 high; separators are always 6.
    const int height = stored->separator ? 6 : m_textHeight + 8;
    return QSize(width, height);
}

// A disabled text is drawn twice: in highlight colour one pixel down and right, then in shadow
// colour on top. The pen is left at the shadow colour.
void cMenuBar::drawItemText(QPainter &p, const QString &text, const QRect &rect, bool disabled, int flags) const
{
    if (disabled) {
        p.setPen(OleColor::toColor(OleColor::ButtonHighlight));
        p.drawText(rect.translated(1, 1), flags, text);
        p.setPen(OleColor::toColor(OleColor::ButtonShadow));
    }
    p.drawText(rect, flags, text);
}

// Draws into the shared surface, grown to the item's size, and copies it onto the pop-up at the
// item's place. False leaves the item to the style.
bool cMenuBar::DrawItem(QPainter &painter, const QWidget *popup, const QStyleOptionMenuItem &item)
{
    const auto *menu = qobject_cast<const QMenu *>(popup);
    const StoredItem *stored = findStoredForDrawing(menu, item);
    if (!stored)
        return false;
    const QRect r = item.rect;
    const int w = r.width();
    const int h = r.height();
    m_surface.setWidth(w);
    m_surface.setHeight(h);
    QImage &surface = m_surface.hdc();
    // Returns true even with no surface, so the item stays blank instead of being drawn by the
    // style.
    if (surface.isNull())
        return true;

    QPainter p(&surface);
    p.setFont(m_menuFont);
    const QRect local(0, 0, w, h);
    // The whole surface is filled, not just w x h, because an earlier bar or item may have grown
    // it larger.
    p.fillRect(QRect(0, 0, m_surface.Width(), m_surface.Height()), OleColor::toColor(m_backgroundColor));

    if (item.menuItemType == QStyleOptionMenuItem::Separator) {
        // A separator is a shadow line above a highlight line, centred vertically and inset 8
        // pixels from each side.
        const QRect line = edgeRect(local.left(), local.top() + (h - 2) / 2, local.left() + w, local.top() + (h - 2) / 2 + 2);
        Edge::draw(p, line.adjusted(8, 0, -8, 0), Edge::SunkenOuter, Qt::TopEdge | Qt::BottomEdge);
    } else {
        const bool radio = item.checkType == QStyleOptionMenuItem::Exclusive;
        const bool disabled = !(item.state & QStyle::State_Enabled);
        const bool checked = item.checked;
        const bool highlighted = item.state & QStyle::State_Selected;
        setTextColour(p, highlighted ? m_hotColor : m_normalColor);
        if (checked) {
            // Worked through: items 21 high give top 4, bottom 17 and a right side of 6 + 13 + 1 =
            // 20. Items 30 high would give 29, which is cut to 22.
            const int left = 4 + 2;
            const int top = 4;
            const int bottom = h - 4;
            // Square, but clear of the text column at 24 when the items are
            // taller than the box was made for.
            const QRect box = edgeRect(left, top, std::min(left + (bottom - top) + 1, textColumn - 2), bottom);
            Edge::draw(p, box, Edge::SunkenOuter);
            // The marks are drawn, not taken from a symbol font, which this
            // system does not have.
            const QFontMetrics glyph(m_glyphFont);
            // The mark is at most half the glyph font's height and leaves 2 pixels inside each
            // side of the box.
            const qreal size = std::min<qreal>({glyph.height() * 0.5, box.width() - 4.0, box.height() - 4.0});
            const QPointF centre = QRectF(box).center();
            const QColor ink = disabled ? OleColor::toColor(OleColor::ButtonShadow) : p.pen().color();
            p.save();
            p.setRenderHint(QPainter::Antialiasing);
            if (radio) {
                p.setPen(Qt::NoPen);
                p.setBrush(ink);
                p.drawEllipse(centre, size / 2.5, size / 2.5);
            } else {
                QPainterPath tick;
                tick.moveTo(centre + QPointF(-size / 2, 0));
                tick.lineTo(centre + QPointF(-size / 8, size / 2.6));
                tick.lineTo(centre + QPointF(size / 2, -size / 2.4));
                p.setPen(QPen(ink, std::max<qreal>(1.5, size / 6), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                p.drawPath(tick);
            }
            p.restore();
        }
        // Text runs from column 24 to the right edge.
        QRect text = edgeRect(textColumn, local.top(), local.left() + w, local.top() + h);
        const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextShowMnemonic;
        drawItemText(p, stored->caption, text, disabled, flags);
        if (!stored->shortcut.isEmpty()) {
            // The shortcut starts 8 pixels after the pop-up's widest caption, so all shortcuts
            // share one column.
            text.setLeft(text.left() + stored->widestCaption + 8);
            drawItemText(p, stored->shortcut, text, disabled, flags);
        }
        if (item.menuItemType == QStyleOptionMenuItem::SubMenu) {
            // The arrow of an item that opens a submenu, as the platform adds it.
            const int side = std::max(3, h / 4);
            const QPointF tip(w - 8, h / 2.0);
            const QPolygonF arrow{tip, tip + QPointF(-side, -side), tip + QPointF(-side, side)};
            const QColor ink = disabled ? OleColor::toColor(OleColor::ButtonShadow) : p.pen().color();
            p.save();
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(ink);
            p.drawPolygon(arrow);
            p.restore();
        }
        // The raised edge is drawn last, over the text; a disabled item gets no edge even when
        // highlighted.
        if (highlighted && !disabled)
            Edge::draw(p, local.adjusted(2, 0, -2, 0), Edge::RaisedInner);
    }
    p.end();
    // Only the w x h corner of the surface is copied.
    painter.drawImage(r.topLeft(), surface, QRect(0, 0, w, h));
    return true;
}
