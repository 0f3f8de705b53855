#include "memdc.h"

#include <QPainter>

void cMemDC::CreateFromPicture(const QImage &sPic)
{
    setWidth(sPic.width());
    setHeight(sPic.height());
    if (m_surface.isNull() || sPic.isNull())
        return;
    QPainter p(&m_surface);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(0, 0, sPic);
}

void cMemDC::setWidth(int lW)
{
    if (lW > Width())
        ResizeSurface(lW, Height());
}

void cMemDC::setHeight(int lH)
{
    if (lH > Height())
        ResizeSurface(Width(), lH);
}

void cMemDC::ResizeSurface(int width, int height)
{
    FreeSurface();
    // The size is kept even while one side is still 0, so that growing the
    // width and then the height gives both.
    m_width = width;
    m_height = height;
    if (width <= 0 || height <= 0)
        return;
    m_surface = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
    if (m_surface.isNull()) {
        // No memory for it: the surface stays empty and drawing shows nothing.
        m_width = m_height = 0;
        return;
    }
    m_surface.fill(Qt::transparent);
}

void cMemDC::FreeSurface()
{
    m_surface = QImage();
    m_width = 0;
    m_height = 0;
}
