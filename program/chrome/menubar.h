#pragma once

#include "memdc.h"
#include "subclass.h"

#include <QAction>
#include <QFont>
#include <QList>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QStyle>
#include <QWidget>

#include <memory>
#include <optional>

class CTimer;
class QPainter;
class QStyleOptionMenuItem;
class cToolbarMenu;
class OwnerDrawnMenuStyle;

// A menu bar drawn by the program into a band of a window's frame. It shows
// the top-level items of a menu that open pop-ups (command items of the top
// level are left out), follows the mouse (hot item) and the left button
// (pressed item), opens the pop-ups through its tracker, opens them by their
// accelerator letters, and draws the items of the open pop-ups itself.
class cMenuBar : public QObject, public ISubclass
{
    Q_OBJECT
public:
    explicit cMenuBar(QObject *parent = nullptr);
    ~cMenuBar() override;

    // The menu whose top-level items the bar shows: a widget whose actions
    // are the items (a QMenuBar or a QMenu).
    void setHMenu(QWidget *hTheMenu);
    QWidget *hMenu() const { return m_hMenu; }

    void Attach(QWidget *lhWnd);
    void Detach();

    // Draws the bar into `lhDC` in the band whose top-left corner is
    // (lLeft, lTop + 2), lWidth x lHeight, and rebuilds the bar items. Item
    // rectangles are kept in the window's coordinates, where its mouse events
    // arrive.
    void Render(const QFont &hFnt, QImage &lhDC, int lLeft, int lTop, int lWidth, int lHeight);

    void SetFont(const QFont &font);
    // Also sizes the glyph font (check and radio marks) at 1.2 times the menu font.
    void SetFontWithGlyphs(const QFont &font);
    QFont GetFont() const { return m_menuFont; }
    QFont GlyphFont() const { return m_glyphFont; }
    // OLE colours: normal text, hot text, inactive text (kept for the owner,
    // not drawn with) and the background of pop-up items.
    void SetColors(quint32 normal, quint32 hot, quint32 inactive, quint32 background);
    quint32 BackgroundColor() const { return m_backgroundColor; }

    // Opens the pop-up of every bar item whose accelerator letter is `vKey`;
    // false when none has it.
    bool OpenByAccelerator(int vKey);

    int HitTestCursor() const;
    int HitTestPoint(const QPoint &globalPoint) const;
    int ItemCount() const { return static_cast<int>(m_items.size()); }
    QMenu *ItemSubMenu(int index) const;
    QRect ItemRect(int index) const;       // window coordinates
    QRect ItemScreenRect(int index) const; // global coordinates
    void SetPressed(int index, bool pressed);
    int PressedItem() const { return m_pressed; }
    void SetHot(int index);
    int HotItem() const { return m_hot; }

    // A pop-up of the menu is about to open: its items are measured and the
    // bar draws them from then on. RestoreItems, at the end of the menu loop,
    // gives every prepared pop-up its own drawing back.
    void PreparePopup(QMenu *popup);
    void RestoreItems();
    int StoredItemCount() const { return static_cast<int>(m_stored.size()); }

    // The size of a pop-up item the bar draws; none for an item it does not
    // know (it keeps the style's own size).
    std::optional<QSize> MeasureItem(const QWidget *popup, const QStyleOptionMenuItem &item) const;
    // Draws a pop-up item; false for an item it does not know.
    bool DrawItem(QPainter &painter, const QWidget *popup, const QStyleOptionMenuItem &item);

    cToolbarMenu *tracker() const { return m_tracker.get(); }
    CTimer *hoverTimer() const { return m_cTmr.get(); }

    MessageResponse MsgResponse() override { return MessageResponse::ConsumeMessage; }
    qint32 WindowProc(QObject *hwnd, QEvent *event) override;

private:
    struct BarItem
    {
        QRect rect;
        QPointer<QMenu> popup;
    };
    struct StoredItem
    {
        QPointer<QMenu> menu;
        int position = 0;
        QPointer<QAction> action;
        bool separator = false;
        QString caption;
        QString shortcut;
        QChar accelerator;
        int widestCaption = 0;
        int widestShortcut = 0;
    };
    struct PreparedPopup
    {
        QPointer<QMenu> menu;
        QPointer<QStyle> ownStyle; // the style the pop-up had set itself, if any
    };

    void TrackHover(const QPoint &globalPoint);
    void repaintFrame();
    void storeItem(StoredItem &item, QMenu *menu, int position, QAction *action);
    int findStored(const QMenu *menu, int position) const;
    const StoredItem *findStoredForDrawing(const QMenu *menu, const QStyleOptionMenuItem &item) const;
    const StoredItem *findStoredForMeasuring(const QMenu *menu, const QStyleOptionMenuItem &item) const;
    void drawItemText(QPainter &p, const QString &text, const QRect &rect, bool disabled, int flags) const;

    cMemDC m_surface;
    std::unique_ptr<cToolbarMenu> m_tracker;
    std::unique_ptr<OwnerDrawnMenuStyle> m_style;
    QPointer<QWidget> m_hMenu;
    QPointer<QWidget> m_window;
    QList<BarItem> m_items;
    int m_pressed = 0;
    int m_hot = 0;
    quint32 m_normalColor = 0;
    quint32 m_hotColor = 0;
    quint32 m_inactiveColor = 0x808080;
    quint32 m_backgroundColor = 0xFFFFFF;
    QList<StoredItem> m_stored;
    int m_textHeight = 0;
    QList<PreparedPopup> m_prepared;
    QFont m_menuFont;
    QFont m_glyphFont;
    std::unique_ptr<CTimer> m_cTmr;
    bool m_trackingWasOn = false;
};
