/*
 * Draws a window frame from two skin pictures and supplies the margins, paint, hit test and mouse
 * handling that INCAreaModifier asks for. Attach copies the pictures into cMemDC skins, builds a
 * cMenuBar and a cNCCalcSize engine, and hands this object to the engine. Detach undoes both and
 * shows the window's menu widget again. NCPaint builds the caption in one buffer and the edges in
 * another, and stores the button rectangles that HitTest, NCMouseDown and NCMouseUp test, so those
 * match only after a paint. m_pressed records which button a press began on; m_pressedLook records
 * how each button is drawn.
 */
#include "neocaption.h"

#include "logfont.h"
#include "menubar.h"
#include "nccalcsize.h"
#include "nchittest.h"
#include "olecolor.h"
#include "windowmessages.h"

#include <QFontMetrics>
#include <QPaintDevice>
#include <QPainter>
#include <QWidget>

#include <cstring>

namespace {

constexpr int glyphColumn = 240;
constexpr int closeGlyphColumn = 241;
constexpr int tileStart = 90;
constexpr int tileWidth = 52;
constexpr int titleLeft = 92;
constexpr int titleRightGap = 96;
constexpr int buttonTop = 5;

// A pixel-sized font has no point size, so its pixels are turned into points at 96 per inch: 12 px
// gives 9 pt.
FontObject fontObjectOf(const QFont &font)
{
    FontObject object;
    object.name = font.family();
    object.size = font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 72.0 / 96.0;
    object.bold = font.bold();
    object.italic = font.italic();
    object.underline = font.underline();
    object.strikethrough = font.strikeOut();
    object.charset = 1; // the default character set: Qt picks the glyphs itself
    return object;
}

// The sign of lfHeight is dropped and the rest used as a pixel size, while a zero height keeps the
// default size. The weight is clamped to 100..900 so that any value casts to a QFont::Weight.
QFont fontOf(const LogFont &lf)
{
    QFont font(QString::fromLocal8Bit(lf.lfFaceName));
    if (lf.lfHeight != 0)
        font.setPixelSize(std::abs(lf.lfHeight));
    font.setWeight(static_cast<QFont::Weight>(std::clamp(lf.lfWeight, 100, 900)));
    font.setItalic(lf.lfItalic != 0);
    font.setUnderline(lf.lfUnderline != 0);
    font.setStrikeOut(lf.lfStrikeOut != 0);
    return font;
}

// Copies `rows` rows of `width` pixels from row `from` to row `to` of the same
// image, clipped to the image.
void copyRows(QImage &image, int from, int to, int rows, int width)
{
    width = std::min(width, image.width());
    // Both the source rows and the destination rows are kept inside the image. A count of zero or
    // less, or a negative row, copies nothing.
    rows = std::min({rows, image.height() - from, image.height() - to});
    if (width <= 0 || rows <= 0 || from < 0 || to < 0)
        return;
    const int bytes = width * image.depth() / 8;
    for (int r = 0; r < rows; ++r)
        std::memmove(image.scanLine(to + r), image.constScanLine(from + r), bytes);
}

} // namespace

cNeoCaption::cNeoCaption(QObject *parent)
    : QObject(parent)
    , m_captionFont(QStringLiteral("MS Sans Serif"), 9)
    , m_menuFont(QStringLiteral("MS Sans Serif"), 9)
{
}

cNeoCaption::~cNeoCaption()
{
    Detach();
}

void cNeoCaption::Attach(QWidget *window, const QImage &PicCaption, const QImage &PicBorder, int lButtonWidth,
                         int lButtonHeight, int lActiveLeftEnd, int lActiveRightStart, int lActiveRightEnd,
                         int lInactiveOffset)
{
    UpdateLock lock(window);
    // Any earlier attachment is undone first, so Attach can be called again to change the skin or
    // the window.
    Detach();

    m_captionSkin = cMemDC();
    m_captionSkin.CreateFromPicture(PicCaption);
    m_borderSkin = cMemDC();
    m_borderSkin.CreateFromPicture(PicBorder);
    m_captionBuffer = cMemDC();
    m_borderBuffer = cMemDC();

    m_buttonWidth = lButtonWidth;
    m_buttonHeight = lButtonHeight;
    m_activeLeftEnd = lActiveLeftEnd;
    m_activeRightStart = lActiveRightStart;
    m_activeRightEnd = lActiveRightEnd;
    m_inactiveOffset = lInactiveOffset;
    m_window = window;

    m_menuBar = std::make_unique<cMenuBar>();
    m_menuBar->Attach(window);
    m_menuBar->SetFont(m_menuFont);
    m_menuBar->SetColors(m_activeMenuColor, m_activeMenuColorOver, m_inactiveMenuColor, m_menuBackgroundColor);

    m_engine = std::make_unique<cNCCalcSize>();
    m_engine->Attach(this);
    m_engine->Display(window);

    // Only a window already on screen is activated here and its engine told it is active.
    if (window->isVisible()) {
        window->activateWindow();
        window->setFocus();
        m_engine->NcActivate(true);
    }
}

void cNeoCaption::Detach()
{
    // The menu widget is fetched before either part detaches, from the engine first and from the
    // menu bar only if the engine has none, so that it can be shown afterwards.
    QWidget *menu = nullptr;
    if (m_engine) {
        menu = m_engine->hMenu();
        m_engine->Detach();
    }
    if (m_menuBar) {
        if (!menu)
            menu = m_menuBar->hMenu();
        m_menuBar->Detach();
    }
    if (menu)
        menu->show();
    m_pressed = {};
    m_pressedLook = {};
}

void cNeoCaption::GetTopMarginHeight(int &cy)
{
    // The top margin is the whole caption picture's height. The other three margins are the border
    // picture's height, since its tiles are square.
    cy = m_captionSkin.Height();
}

void cNeoCaption::GetLeftMarginWidth(int &cx)
{
    cx = m_borderSkin.Height();
}

void cNeoCaption::GetRightMarginWidth(int &cx)
{
    cx = m_borderSkin.Height();
}

void cNeoCaption::GetBottomMarginHeight(int &cy)
{
    cy = m_borderSkin.Height();
}

bool cNeoCaption::hasButton(int index) const
{
    const Qt::WindowFlags style = m_engine ? m_engine->WindowStyle() : Qt::WindowFlags();
    switch (index) {
    case Close:
        return style & Qt::WindowCloseButtonHint;
    case Maximize:
        return style & Qt::WindowMaximizeButtonHint;
    case Minimize:
        return style & Qt::WindowMinimizeButtonHint;
    default:
        return false;
    }
}

void cNeoCaption::DrawButton(QPainter &p, int index, bool pressed)
{
    if (!hasButton(index))
        return;
    const int row = pressed ? m_buttonHeight : 0;
    int column = 0;
    switch (index) {
    case Close:
        column = closeGlyphColumn;
        break;
    case Maximize:
        // With 16-pixel buttons the source columns are 241 for close, 256 for restore (used while
        // maximized), 272 for maximize and 288 for minimize.
        column = glyphColumn + (m_window && m_window->isMaximized() ? m_buttonWidth : 2 * m_buttonWidth);
        break;
    default:
        column = glyphColumn + 3 * m_buttonWidth;
        break;
    }
    p.drawImage(m_buttonRects[index].topLeft(), m_captionSkin.hdc(), QRect(column, row, m_buttonWidth, m_buttonHeight));
}

void cNeoCaption::NCPaint(QPainter &hdc, int lLeft, int lTop, int lRight, int lBottom)
{
    (void)lLeft;
    (void)lTop;
    if (!m_window || !m_engine)
        return;
    // lRight and lBottom are taken as the window's width and height.
    const int w = lRight;
    const int h = lBottom;
    const int capH = m_captionSkin.Height();
    const int bs = m_borderSkin.Height();
    const int bw = m_buttonWidth;
    const int le = m_activeLeftEnd;
    const bool active = m_engine->WindowActive();

    // The caption buffer is one pixel wider than the window and the border buffer one pixel
    // taller. Only the first 2 * bs columns of the border buffer are drawn.
    m_captionBuffer.setWidth(w + 1);
    m_captionBuffer.setHeight(capH);
    m_borderBuffer.setWidth(2 * m_borderSkin.Width());
    m_borderBuffer.setHeight(h + 1);
    QImage &caption = m_captionBuffer.hdc();
    QImage &border = m_borderBuffer.hdc();
    const QImage &skin = m_captionSkin.hdc();
    const QImage &tiles = m_borderSkin.hdc();
    if (caption.isNull() || skin.isNull())
        return;

    const int dpi = hdc.device() ? hdc.device()->logicalDpiY() : 96;
    LogFont lf = LogFonts::FontToLogFont(fontObjectOf(m_captionFont), dpi);
    if (active)
        lf.lfWeight = 700;
    const int s = active ? 0 : m_inactiveOffset;

    QPainter p(&caption);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    // Left piece, then the right piece; a narrow window keeps the right piece
    // clear of the left one and shows no title.
    p.drawImage(QPoint(0, 0), skin, QRect(s, 0, le, capH));
    // The right piece's end column is inclusive. A 400-pixel window with the piece at 300..399
    // gives rw 100 and x 301, so the piece ends in the buffer's extra column. Any window under 199
    // pixels is narrow.
    const int rw = m_activeRightEnd - m_activeRightStart + 1;
    int x = w - rw + 1;
    const bool narrow = x < rw;
    if (narrow)
        x = rw;
    p.drawImage(QPoint(x, 0), skin, QRect(s + m_activeRightStart, 0, rw, capH));

    // Buttons from the right; a missing one gives its place to those left of it.
    const int anchor = x + rw - bs + 4;
    const int closeLeft = hasButton(Close) ? anchor - (bw + 1) : anchor;
    const int maximizeLeft = hasButton(Maximize) ? closeLeft - bw - 1 : closeLeft;
    const int minimizeLeft = hasButton(Minimize) ? maximizeLeft - bw - 1 : maximizeLeft;
    // All three rectangles are stored, a missing button's at the same place as its right
    // neighbour. The mouse handlers check hasButton before testing one.
    m_buttonRects[Close] = QRect(closeLeft, buttonTop, bw + 1, m_buttonHeight);
    m_buttonRects[Maximize] = QRect(maximizeLeft, buttonTop, bw + 1, m_buttonHeight);
    m_buttonRects[Minimize] = QRect(minimizeLeft, buttonTop, bw + 1, m_buttonHeight);
    for (const int button : {Close, Maximize, Minimize})
        DrawButton(p, button, m_pressedLook[button]);

    // Middle tiles, the last one cut at the right piece.
    for (int tx = tileStart; tx < x; tx += tileWidth)
        p.drawImage(QPoint(tx, 0), skin, QRect(le + s + 1, 0, std::min(tileWidth, x - tx), capH));

    const QString title = m_window->windowTitle();
    if (!narrow && !title.isEmpty()) {
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        const QFont font = fontOf(lf);
        p.setFont(font);
        const QColor colour = OleColor::toColor(active ? m_activeCaptionColor : m_inactiveCaptionColor);
        if (colour.isValid())
            p.setPen(colour);
        // The title box runs from column 92 to 96 pixels short of the right edge, and from one
        // pixel below the border down through about half of the remaining caption height.
        const QRect rect = edgeRect(titleLeft, bs + 1, w - titleRightGap, bs + 1 + (capH - bs - 2) / 2);
        const QString shown = QFontMetrics(font).elidedText(title, Qt::ElideRight, std::max(0, rect.width()));
        p.drawText(rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, shown);
    }
    p.end();

    // The menu, in the caption font at normal weight.
    if (m_menuBar) {
        m_menuBar->setHMenu(m_engine->hMenu());
        lf.lfWeight = 400;
        // The menu fills the lower half of the caption, between the end of the left piece and the
        // start of the right piece.
        m_menuBar->Render(fontOf(lf), caption, le, capH / 2, x - le, capH / 2);
    }
    hdc.drawImage(QPoint(0, 0), caption);

    // Side edges: one tile each, then doubled downwards.
    if (!border.isNull() && !tiles.isNull() && bs > 0) {
        QPainter b(&border);
        b.setCompositionMode(QPainter::CompositionMode_Source);
        b.drawImage(QPoint(0, capH), tiles, QRect(0, 0, bs, bs));
        b.drawImage(QPoint(bs, capH), tiles, QRect(4 * bs, 0, bs, bs));
        b.end();
        // Each pass copies everything filled so far to just below itself. With capH 50, bs 8 and h
        // 300 the filled height goes 8, 16, 32, 64, 128, and the last copy is clipped at buffer
        // row 300.
        for (int filled = bs; capH + filled < h - bs; filled *= 2)
            copyRows(border, capH, capH + filled, filled, 2 * bs);
        hdc.drawImage(QPoint(0, capH), border, QRect(0, capH, bs, h - capH));
        hdc.drawImage(QPoint(w - bs, capH), border, QRect(bs, capH, bs, h - capH));

        // Bottom edge, in the caption buffer's first rows, which are free again.
        QPainter q(&caption);
        q.setCompositionMode(QPainter::CompositionMode_Source);
        for (int bx = bs; bx < w - bs; bx += bs)
            q.drawImage(QPoint(bx, 0), tiles, QRect(3 * bs, 0, bs, bs));
        q.drawImage(QPoint(0, 0), tiles, QRect(2 * bs, 0, bs, bs));
        q.drawImage(QPoint(w - bs, 0), tiles, QRect(6 * bs, 0, bs, bs));
        q.end();
        // max keeps the bottom edge from covering the caption when the window is shorter than
        // caption plus border.
        hdc.drawImage(QPoint(0, std::max(h - bs, capH)), caption, QRect(0, 0, caption.width(), bs));
    }
}

void cNeoCaption::setLook(int index, bool pressed)
{
    if (m_pressedLook[index] == pressed)
        return;
    m_pressedLook[index] = pressed;
    if (m_window)
        m_window->update(m_buttonRects[index]);
}

void cNeoCaption::HitTest(int x, int y, int &eHitTest)
{
    const QPoint point(x, y);
    // The window menu box and any present button under the point both give HTSYSMENU. Anywhere
    // else, eHitTest keeps the value the caller passed in.
    if (windowMenuBox().contains(point)) {
        eHitTest = HitCode::HTSYSMENU;
        return;
    }
    std::array<bool, 3> over{};
    for (const int button : {Close, Maximize, Minimize}) {
        if (!hasButton(button))
            continue;
        over[button] = m_buttonRects[button].contains(point);
        if (over[button])
            eHitTest = HitCode::HTSYSMENU;
    }
    // A held button that the pointer leaves looks released (and stays so).
    for (const int button : {Close, Maximize, Minimize}) {
        // For a button that is not held, this only clears a look that is already released.
        // m_pressed is left set, so a release back over the button still runs its command.
        if (hasButton(button) && over[button] != m_pressed[button])
            setLook(button, false);
    }
}

void cNeoCaption::NCMouseDown(int x, int y, bool &bHandled)
{
    for (const int button : {Close, Maximize, Minimize}) {
        // bHandled is set only for a press on a present button and is otherwise left as passed.
        if (hasButton(button) && m_buttonRects[button].contains(x, y)) {
            setLook(button, true);
            m_pressed[button] = true;
            bHandled = true;
        }
    }
}

void cNeoCaption::NCMouseUp(int x, int y)
{
    const QPoint point(x, y);
    if (m_engine) {
        // A command runs only when the press began on this same button and the release is over it.
        if (hasButton(Close) && m_buttonRects[Close].contains(point) && m_pressed[Close])
            m_engine->SysCommand(cNCCalcSize::SC_CLOSE);
        if (hasButton(Maximize) && m_buttonRects[Maximize].contains(point) && m_pressed[Maximize])
            m_engine->SysCommand(m_window && m_window->isMaximized() ? cNCCalcSize::SC_RESTORE : cNCCalcSize::SC_MAXIMIZE);
        if (hasButton(Minimize) && m_buttonRects[Minimize].contains(point) && m_pressed[Minimize])
            m_engine->SysCommand(cNCCalcSize::SC_MINIMIZE);
    }
    // Every look is released and every press forgotten, so a release anywhere ends the press.
    for (const int button : {Close, Maximize, Minimize})
        setLook(button, false);
    m_pressed = {};
}

void cNeoCaption::InitMenuPopup(QMenu *popup)
{
    if (m_menuBar)
        m_menuBar->PreparePopup(popup);
}

void cNeoCaption::ExitMenuLoop()
{
    if (m_menuBar)
        m_menuBar->RestoreItems();
}

int cNeoCaption::AltKeyAccelerator(int vKey)
{
    // -1 when the menu bar opened a menu for the key, and 0 otherwise, including when there is no
    // menu bar.
    return m_menuBar && m_menuBar->OpenByAccelerator(vKey) ? -1 : 0;
}
