#pragma once

#include "memdc.h"
#include "ncareamodifier.h"

#include <QFont>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <array>
#include <memory>

class cMenuBar;
class cNCCalcSize;

// A frame drawn from two pictures: a caption strip with the title, three
// caption buttons and a drawn menu bar, and a border picture for the left,
// right and bottom edges. It creates and attaches its frame engine and its
// menu bar.
//
// The caption picture is as high as the whole top band. Its active look is a
// left piece [0, lActiveLeftEnd), a 52-pixel middle tile from
// lActiveLeftEnd + 1 and a right piece [lActiveRightStart, lActiveRightEnd];
// the inactive look is the same shifted right by lInactiveOffset. The button
// glyphs, lButtonWidth x lButtonHeight, are at column 241 (close),
// 240 + lButtonWidth (restore), 240 + 2 lButtonWidth (maximize) and
// 240 + 3 lButtonWidth (minimize), normal at row 0 and pressed at row
// lButtonHeight. The border picture is a row of square tiles as high as the
// border: 0 left edge, 2 bottom-left corner, 3 bottom edge, 4 right edge,
// 6 bottom-right corner. The middle tiles start at column 90 of the window,
// the title at 92.
class cNeoCaption : public QObject, public INCAreaModifier
{
    Q_OBJECT
public:
    enum Button { Close = 0, Maximize = 1, Minimize = 2 };

    explicit cNeoCaption(QObject *parent = nullptr);
    // Takes the skin off, so the window gets its menu bar back.
    ~cNeoCaption() override;

    void Detach();
    void Attach(QWidget *window, const QImage &PicCaption, const QImage &PicBorder, int lButtonWidth, int lButtonHeight,
                int lActiveLeftEnd, int lActiveRightStart, int lActiveRightEnd, int lInactiveOffset);

    // Colours are OLE colours (0x00BBGGRR or a system colour). The caption
    // colours and font are read at every paint; the menu colours and font
    // are given to the menu bar at the next Attach.
    quint32 MenuBackgroundColor() const { return m_menuBackgroundColor; }
    void setMenuBackgroundColor(quint32 oColor) { m_menuBackgroundColor = oColor; }
    quint32 ActiveCaptionColor() const { return m_activeCaptionColor; }
    void setActiveCaptionColor(quint32 oColor) { m_activeCaptionColor = oColor; }
    quint32 InActiveCaptionColor() const { return m_inactiveCaptionColor; }
    void setInActiveCaptionColor(quint32 oColor) { m_inactiveCaptionColor = oColor; }
    // The title font; the menu is drawn with it too, at normal weight.
    QFont CaptionFont() const { return m_captionFont; }
    void setCaptionFont(const QFont &iFnt) { m_captionFont = iFnt; }
    QFont MenuFont() const { return m_menuFont; }
    void setMenuFont(const QFont &iFnt) { m_menuFont = iFnt; }
    quint32 ActiveMenuColor() const { return m_activeMenuColor; }
    quint32 ActiveMenuColorOver() const { return m_activeMenuColorOver; }
    quint32 InActiveMenuColor() const { return m_inactiveMenuColor; }
    void setActiveMenuColor(quint32 oColor) { m_activeMenuColor = oColor; }
    void setActiveMenuColorOver(quint32 oColor) { m_activeMenuColorOver = oColor; }
    void setInActiveMenuColor(quint32 oColor) { m_inactiveMenuColor = oColor; }

    QWidget *hwnd() const override { return m_window; }
    void GetTopMarginHeight(int &cy) override;
    void GetLeftMarginWidth(int &cx) override;
    void GetRightMarginWidth(int &cx) override;
    void GetBottomMarginHeight(int &cy) override;
    void NCPaint(QPainter &hdc, int lLeft, int lTop, int lRight, int lBottom) override;
    void HitTest(int x, int y, int &eHitTest) override;
    void NCMouseDown(int x, int y, bool &bHandled) override;
    void NCMouseUp(int x, int y) override;
    void InitMenuPopup(QMenu *popup) override;
    void ExitMenuLoop() override;
    int AltKeyAccelerator(int vKey) override;

    cNCCalcSize *engine() const { return m_engine.get(); }
    cMenuBar *menuBar() const { return m_menuBar.get(); }
    // Where the last paint put a button (window coordinates).
    QRect buttonRect(Button button) const { return m_buttonRects[button]; }
    bool buttonPressed(Button button) const { return m_pressed[button]; }

    // The box left in the caption for the window menu (right and bottom excluded).
    static QRect windowMenuBox() { return QRect(12, 11, 30, 32); }

private:
    bool hasButton(int index) const;
    void DrawButton(QPainter &p, int index, bool pressed);
    void setLook(int index, bool pressed);

    std::unique_ptr<cNCCalcSize> m_engine;
    QPointer<QWidget> m_window;
    cMemDC m_borderSkin;
    cMemDC m_captionSkin;
    cMemDC m_captionBuffer;
    cMemDC m_borderBuffer;
    std::unique_ptr<cMenuBar> m_menuBar;

    quint32 m_activeCaptionColor = 0xCCCCCC;
    quint32 m_inactiveCaptionColor = 0x999999;
    QFont m_captionFont;
    quint32 m_activeMenuColor = 0;
    quint32 m_activeMenuColorOver = 0;
    quint32 m_inactiveMenuColor = 0x808080;
    quint32 m_menuBackgroundColor = 0xFFFFFF;
    QFont m_menuFont;

    int m_buttonWidth = 0;
    int m_buttonHeight = 0;
    int m_activeLeftEnd = 0;
    int m_activeRightStart = 0;
    int m_activeRightEnd = 0;
    int m_inactiveOffset = 0;

    std::array<QRect, 3> m_buttonRects;
    std::array<bool, 3> m_pressed{};
    std::array<bool, 3> m_pressedLook{}; // drawn pressed
};
