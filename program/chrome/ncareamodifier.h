#pragma once

class QMenu;
class QPainter;
class QWidget;

// What a skin answers the frame engine: the margins of the frame, its
// painting, its corrections of the hit test, and what it does with presses in
// the frame, with the window's pop-up menus and with Alt+key presses. The
// bodies here do nothing.
class INCAreaModifier
{
public:
    virtual ~INCAreaModifier() = default;

    // The window to decorate.
    virtual QWidget *hwnd() const = 0;

    virtual void GetTopMarginHeight(int &cy) { (void)cy; }
    virtual void GetLeftMarginWidth(int &cx) { (void)cx; }
    virtual void GetRightMarginWidth(int &cx) { (void)cx; }
    virtual void GetBottomMarginHeight(int &cy) { (void)cy; }

    // Paints the whole frame; the rectangle is the window's, (0, 0, W, H).
    virtual void NCPaint(QPainter &hdc, int lLeft, int lTop, int lRight, int lBottom)
    {
        (void)hdc, (void)lLeft, (void)lTop, (void)lRight, (void)lBottom;
    }
    // x and y in window coordinates; eHitTest arrives with the engine's code.
    virtual void HitTest(int x, int y, int &eHitTest) { (void)x, (void)y, (void)eHitTest; }
    // A left press in the frame; bHandled consumes it.
    virtual void NCMouseDown(int x, int y, bool &bHandled) { (void)x, (void)y, (void)bHandled; }
    virtual void NCMouseUp(int x, int y) { (void)x, (void)y; }
    // A pop-up of the window's own menu is about to open.
    virtual void InitMenuPopup(QMenu *popup) { (void)popup; }
    virtual void ExitMenuLoop() {}
    // Nonzero when the key was used.
    virtual int AltKeyAccelerator(int vKey)
    {
        (void)vKey;
        return 0;
    }
};
