/*
 * Keeps a drawing in an RGB image the size of the widget and copies it to the screen at each
 * paint. Lines are plotted pixel by pixel into that image, and boxes are built from four lines.
 */
#include "picturebox.h"

#include <QPainter>

#include <cstdlib>

PictureBox::PictureBox(QWidget *parent)
    : QWidget(parent)
    , m_back(palette().color(QPalette::Window))
    , m_fore(palette().color(QPalette::ButtonText))
{
    // The image covers the whole widget, so Qt need not clear the background before a paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PictureBox::setBackColor(const QColor &colour)
{
    m_back = colour;
}

void PictureBox::setForeColor(const QColor &colour)
{
    m_fore = colour;
}

const QImage &PictureBox::canvas() const
{
    // Nothing drawn yet: the bare background.
    if (m_canvas.size() != size()) {
        // On a resize the old drawing is kept at the top left and any new area takes the
        // background colour; m_canvas is mutable so that this const getter can grow it.
        QImage grown(size(), QImage::Format_RGB32);
        grown.fill(m_back);
        if (!m_canvas.isNull())
            QPainter(&grown).drawImage(0, 0, m_canvas);
        m_canvas = grown;
    }
    return m_canvas;
}

void PictureBox::cls()
{
    // Unlike canvas(), this resize keeps nothing, since the fill that follows covers every pixel.
    if (m_canvas.size() != size())
        m_canvas = QImage(size(), QImage::Format_RGB32);
    m_canvas.fill(m_back);
    update();
}

void PictureBox::plot(int x, int y)
{
    // Called for its side effect of matching the image to the widget size; pixels outside it are
    // dropped.
    canvas();
    if (x >= 0 && y >= 0 && x < m_canvas.width() && y < m_canvas.height())
        m_canvas.setPixel(x, y, m_fore.rgb());
}

void PictureBox::line(int x1, int y1, int x2, int y2)
{
    // Bresenham; the displays draw only straight lines, but any will do.
    const int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
    const int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
    // For (0,0) to (3,1), err starts at 2 and the pixels are (0,0), (1,0), (2,1), (3,1).
    int err = dx + dy;
    for (;;) {
        plot(x1, y1);
        if (x1 == x2 && y1 == y2)
            break;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x1 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y1 += sy;
        }
    }
    // One update for the whole line, not one for each pixel.
    update();
}

void PictureBox::box(int x1, int y1, int x2, int y2)
{
    line(x1, y1, x2, y1);
    line(x2, y1, x2, y2);
    line(x2, y2, x1, y2);
    line(x1, y2, x1, y1);
}

void PictureBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawImage(0, 0, canvas());
}
