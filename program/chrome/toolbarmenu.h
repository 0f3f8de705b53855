#pragma once

#include "menufilter.h"
#include "subclass.h"

#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>

class QAction;
class cMenuBar;

// The menu tracker of one drawn menu bar: it opens the bar items' pop-ups one
// after the other and moves between bar items with Left and Right and with
// the mouse while a pop-up is open.
class cToolbarMenu : public QObject, public ISubclass, public IMenuMessageFilter
{
    Q_OBJECT
public:
    enum TrackState { Idle = 0, Highlighted = 1, Tracking = 2 };

    explicit cToolbarMenu(QObject *parent = nullptr);
    ~cToolbarMenu() override;

    void AttachOwner(QWidget *window, cMenuBar *bar);
    void DetachOwner();

    // The pop-up loop from bar item `index`; returns when the last pop-up
    // closes. Entered again while it runs, it returns at once.
    void TrackMenus(int index);

    void OnMenuSelect(QMenu *popup, QAction *item);
    bool FilterMenuMessage(QObject *popup, QEvent *event) override;

    int BarHitTest(const QPoint &globalPoint) const;
    bool IsValidItem(int index) const { return index > 0; }
    void SwitchToItem(int index);
    bool GetMenuBar(cMenuBar *&bar) const;
    void SetBarPressed(int index, bool pressed);
    QRect GetBarItemRect(int index) const;
    int GetBarPressed() const;
    void SetBarHot(int index);
    bool IsItemEnabled(int) const { return true; }
    int GetBarCount() const;
    void SetTrackState(int state, int index);
    int NextItem(int index, bool backwards) const;
    void ToggleBarFocus();

    int trackState() const { return m_state; }
    int currentItem() const { return m_current; }
    bool inLoop() const { return m_inLoop; }
    QMenu *trackedPopup() const { return m_tracked; }

    MessageResponse MsgResponse() override;
    qint32 WindowProc(QObject *hwnd, QEvent *event) override;

private:
    QPointer<QWidget> m_owner;
    QPointer<cMenuBar> m_bar;
    int m_state = Idle;
    int m_current = 0;
    int m_next = -1;
    QPointer<QMenu> m_tracked;
    bool m_canMoveRight = false;
    bool m_canMoveLeft = false;
    bool m_inLoop = false;
};
