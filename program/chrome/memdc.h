#pragma once

#include <QImage>

// An off-screen drawing surface that only grows: asking for a smaller or equal
// size keeps it; a larger one gives a new, cleared surface (the content is
// lost). Empty (0 x 0) until the first growth.
class cMemDC
{
public:
    // Grows the surface to hold the picture and copies it to the top-left corner.
    void CreateFromPicture(const QImage &sPic);

    // The surface to draw on (a null image while empty).
    QImage &hdc() { return m_surface; }
    const QImage &hdc() const { return m_surface; }

    void setWidth(int lW);
    int Width() const { return m_width; }
    void setHeight(int lH);
    int Height() const { return m_height; }

private:
    void ResizeSurface(int width, int height);
    void FreeSurface();

    QImage m_surface;
    int m_width = 0;
    int m_height = 0;
};
