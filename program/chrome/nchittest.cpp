/*
 * Sorts a point of a window whose frame the program draws into the platform's hit-test codes, and
 * maps those codes to Qt resize edges and pointer shapes. classify needs only the window size,
 * margins and caption height. Its code can pass through answer before the window reports it, and
 * through resizeEdges or cursorShape to act on it.
 */
#include "nchittest.h"

namespace NcHitTest {

int classify(const QSize &size, const QMargins &margins, bool sizable, int captionHeight, const QPoint &point)
{
    using namespace HitCode;
    const int x = point.x();
    const int y = point.y();
    const int w = size.width();
    const int h = size.height();
    if (x < 0 || y < 0 || x >= w || y >= h)
        return HTCLIENT;

    enum Band { Low, Middle, High };
    // Example: a 400x300 window with margins 4/40/4/4 and captionHeight 20. (2,2) gives column Low
    // and row Low, so HTTOPLEFT. (200,10) is Middle/Middle and within rows 5..24, so HTCAPTION.
    // (200,30) lies past row 24 and is client area. (10,10) gives HTSYSMENU.
    const Band column = x <= margins.left() ? Low : (x >= w - margins.right() ? High : Middle);
    // The bottom margin also sets the height of the top row.
    const Band row = y <= margins.bottom() ? Low : (y >= h - margins.bottom() ? High : Middle);

    if (column != Middle || row != Middle) {
        if (!sizable)
            return HTCLIENT;
        static const int codes[3][3] = {
            {HTTOPLEFT, HTLEFT, HTBOTTOMLEFT},
            {HTTOP, HTCLIENT, HTBOTTOM},
            {HTTOPRIGHT, HTRIGHT, HTBOTTOMRIGHT},
        };
        // The table is indexed column first, and a Low row is the top edge, so codes[Low][High] is
        // HTBOTTOMLEFT.
        return codes[column][row];
    }
    if (y <= margins.top() && y <= margins.bottom() + captionHeight)
        return x <= captionHeight ? HTSYSMENU : HTCAPTION;
    return HTCLIENT;
}

int answer(int code)
{
    return code == HitCode::HTMENU ? HitCode::HTCLIENT : code;
}

Qt::Edges resizeEdges(int code)
{
    using namespace HitCode;
    switch (code) {
    case HTLEFT:
        return Qt::LeftEdge;
    case HTRIGHT:
        return Qt::RightEdge;
    case HTTOP:
        return Qt::TopEdge;
    case HTBOTTOM:
        return Qt::BottomEdge;
    case HTTOPLEFT:
        return Qt::TopEdge | Qt::LeftEdge;
    case HTTOPRIGHT:
        return Qt::TopEdge | Qt::RightEdge;
    case HTBOTTOMLEFT:
        return Qt::BottomEdge | Qt::LeftEdge;
    case HTBOTTOMRIGHT:
        return Qt::BottomEdge | Qt::RightEdge;
    default:
        return {};
    }
}

Qt::CursorShape cursorShape(int code)
{
    using namespace HitCode;
    switch (code) {
    case HTLEFT:
    case HTRIGHT:
        return Qt::SizeHorCursor;
    case HTTOP:
    case HTBOTTOM:
        return Qt::SizeVerCursor;
    case HTTOPLEFT:
    case HTBOTTOMRIGHT:
        return Qt::SizeFDiagCursor;
    case HTTOPRIGHT:
    case HTBOTTOMLEFT:
        return Qt::SizeBDiagCursor;
    default:
        return Qt::ArrowCursor;
    }
}

} // namespace NcHitTest
