#include "maincanvas.h"

#include "mainlayout.h"

#include "shared/data/files/folders.h"

#include <QImage>
#include <QPainter>

MainCanvas::MainCanvas(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("MainCanvas"));
}

QColor MainCanvas::background()
{
    return QColor(220, 244, 248);
}

void MainCanvas::paintEvent(QPaintEvent *)
{
    // A missing or unreadable picture leaves its band out.
    const QImage top(ProgramFiles::file(QStringLiteral("bmp/top.bmp")));
    const QImage bottom(ProgramFiles::file(QStringLiteral("bmp/bottom.bmp")));
    const QImage toolbar(ProgramFiles::file(QStringLiteral("bmp/toolbg.bmp")));
    const MainLayout::Bands bands =
        MainLayout::bands(size(), height() + m_outerExtra, top.size(), bottom.size(), toolbar.size());
    QPainter p(this);
    p.fillRect(rect(), background());
    // The toolbar band goes last, over the top band's first line.
    if (!top.isNull())
        p.drawImage(bands.top, top);
    if (!bottom.isNull())
        p.drawImage(bands.bottom, bottom);
    if (!toolbar.isNull())
        p.drawImage(bands.toolbar, toolbar);
}
