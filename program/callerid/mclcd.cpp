/*
 * Draws a text of digits and colons on a PictureBox as seven-segment glyphs, one cell after
 * another from the left. NewLCD fixes the cell size from the box's height. setCaption clears the
 * box and moves m_left one cell per character, then sets it back, so every caption starts at the
 * same origin. drawDigit looks up the segments a digit lights, and drawSegment draws each one as
 * three one-pixel lines.
 */
#include "mclcd.h"

#include "picturebox.h"

#include <cmath>

void mcLCD::NewLCD(PictureBox *box)
{
    m_box = box;
    m_left = 2;
    m_top = 2;
    // With a 2-pixel margin, a box 40 pixels high gives digits 34 high and 34 / 2 + 2 = 19 wide.
    m_height = qint16(std::lrint(double(box->height() - 6))); // halves to even (whole pixels anyway)
    m_width = qint16(m_height / 2 + 2);
}

void mcLCD::setBackColor(const QColor &colour)
{
    // Before NewLCD, or once the box is destroyed and the QPointer goes null, colour changes are
    // ignored.
    if (m_box)
        m_box->setBackColor(colour);
}

void mcLCD::setForeColor(const QColor &colour)
{
    if (m_box)
        m_box->setForeColor(colour);
}

void mcLCD::setCaption(const QString &text)
{
    if (!m_box)
        return;
    m_box->cls();
    const qint16 start = m_left;
    const int h = m_height / 2;
    const int w = m_width / 2;
    for (const QChar c : text) {
        if (c == QLatin1Char(':')) {
            const int x = m_left, y = m_top;
            // A colon is two small squares in the cell's middle, above and below half height. With
            // width 19 and height 34, w is 9 and h is 17, so they span x+5..x+9 at rows y+11..y+14
            // and y+21..y+24.
            m_box->box(x + w - 4, y + h - 6, x + w, y + h - 3);
            m_box->box(x + w - 4, y + h + 4, x + w, y + h + 7);
            m_left = qint16(m_left + m_width);
        } else {
            drawDigit(c >= QLatin1Char('0') && c <= QLatin1Char('9') ? c.digitValue() : 0);
            // A digit advances by the cell width plus a 3-pixel gap; a colon advances by the width
            // alone.
            m_left = qint16(m_left + m_width + 3);
        }
    }
    m_left = start;
}

void mcLCD::drawDigit(int digit)
{
    // Segment numbers are 1 top, 2 upper right, 3 lower right, 4 bottom, 5 lower left, 6 upper
    // left and 7 middle, so the digit 1 lights segments 2 and 3.
    static const char *const segments[10] = {"123456", "23", "12754", "12734", "2376",
                                              "16734", "167345", "123", "1234567", "123467"};
    if (digit < 0 || digit > 9)
        return;
    for (const char *s = segments[digit]; *s; ++s)
        drawSegment(*s - '0');
}

void mcLCD::drawSegment(int segment)
{
    const int x = m_left, y = m_top, W = m_width, H = m_height, h = H / 2;
    PictureBox &b = *m_box;
    switch (segment) {
    case 1: // top
        b.line(x + 1, y, x + W - 1, y);
        b.line(x + 2, y + 1, x + W - 2, y + 1);
        b.line(x + 3, y + 2, x + W - 3, y + 2);
        break;
    case 2: // upper right
        b.line(x + W - 1, y + 1, x + W - 1, y + h - 1);
        b.line(x + W - 2, y + 2, x + W - 2, y + h);
        b.line(x + W - 3, y + 3, x + W - 3, y + h - 1);
        break;
    case 3: // lower right
        b.line(x + W - 1, y + h + 2, x + W - 1, y + H);
        b.line(x + W - 2, y + h + 1, x + W - 2, y + H - 1);
        b.line(x + W - 3, y + h + 2, x + W - 3, y + H - 2);
        break;
    case 4: // bottom
        b.line(x + 3, y + H - 2, x + W - 3, y + H - 2);
        b.line(x + 2, y + H - 1, x + W - 2, y + H - 1);
        b.line(x + 1, y + H, x + W - 1, y + H);
        break;
    case 5: // lower left
        b.line(x, y + h + 2, x, y + H);
        b.line(x + 1, y + h + 1, x + 1, y + H - 1);
        b.line(x + 2, y + h + 2, x + 2, y + H - 2);
        break;
    case 6: // upper left
        b.line(x, y + 1, x, y + h - 1);
        b.line(x + 1, y + 2, x + 1, y + h);
        b.line(x + 2, y + 3, x + 2, y + h - 1);
        break;
    case 7: // middle
        b.line(x + 3, y + h - 1, x + W - 3, y + h - 1);
        b.line(x + 2, y + h, x + W - 2, y + h);
        b.line(x + 3, y + h + 1, x + W - 3, y + h + 1);
        break;
    default:
        break;
    }
}
