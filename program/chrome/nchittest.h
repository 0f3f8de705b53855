#pragma once

#include <QMargins>
#include <QPoint>
#include <QSize>
#include <Qt>

// Where a point of a window with a drawn frame lies: the platform's hit-test
// codes, which the frame engine and the skins share.
namespace HitCode {
enum : int {
    HTNOWHERE = 0,
    HTCLIENT = 1,
    HTCAPTION = 2,
    HTSYSMENU = 3,
    HTMENU = 5,
    HTLEFT = 10,
    HTRIGHT = 11,
    HTTOP = 12,
    HTTOPLEFT = 13,
    HTTOPRIGHT = 14,
    HTBOTTOM = 15,
    HTBOTTOMLEFT = 16,
    HTBOTTOMRIGHT = 17,
};
}

namespace NcHitTest {

// The frame engine's own hit test of `point` (window coordinates) in a window
// of `size` whose non-client margins are `margins`. The corner zones are as
// high as the bottom margin; the caption band ends `captionHeight` below the
// bottom margin and the rest of the top margin (the menu band) is client
// area. Border codes only for a sizable window; points outside give HTCLIENT.
int classify(const QSize &size, const QMargins &margins, bool sizable, int captionHeight, const QPoint &point);

// What the window answers for a computed code: a menu band counts as client
// area, so that the drawn menu bar receives the mouse.
int answer(int code);

// The window edges that a border code resizes (none for other codes).
Qt::Edges resizeEdges(int code);

// The pointer shape shown over a code.
Qt::CursorShape cursorShape(int code);

} // namespace NcHitTest
