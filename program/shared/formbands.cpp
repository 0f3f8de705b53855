/*
 * Paints the dialog skin: a light-blue fill, a header picture at the top and a footer picture near
 * the bottom. Both pictures are read from the program folder's bmp files. layout works out the
 * band rectangles in pixels from twips offsets.
 */
#include "formbands.h"

#include "programfolder.h"
#include "twips.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

namespace FormBands {

QColor background()
{
    return QColor(239, 247, 255);
}

Bands layout(const QSize &inner, const QSize &headerPicture, const QSize &footerPicture)
{
    Bands bands;
    if (!headerPicture.isEmpty())
        bands.header = QRect(0, 0, inner.width(), headerPicture.height() + Twips::px(200));
    if (!footerPicture.isEmpty()) {
        const int outerHeight = inner.height() + Twips::frameHeight;
        // The top is measured up from the outer height, including the frame, by the picture's
        // height plus 300 twips. The band is always 660 twips tall, whatever the picture's height.
        bands.footer = QRect(0, outerHeight - footerPicture.height() - Twips::px(300), inner.width(), Twips::px(660));
    }
    return bands;
}

QString headerPath()
{
    return ProgramFolder::file(QStringLiteral("bmp/top.bmp"));
}

QString footerPath()
{
    return ProgramFolder::file(QStringLiteral("bmp/bottom.bmp"));
}

void applyBackground(QWidget *dialog)
{
    QPalette pal = dialog->palette();
    pal.setColor(QPalette::Window, background());
    dialog->setPalette(pal);
    dialog->setAutoFillBackground(true);
}

void paint(QWidget *dialog, QPainter &painter)
{
    // A missing or unreadable picture leaves its band out; the dialog still works.
    const QImage header(headerPath());
    const QImage footer(footerPath());
    const Bands bands = layout(dialog->size(), header.size(), footer.size());
    painter.fillRect(dialog->rect(), background());
    if (!header.isNull())
        painter.drawImage(bands.header, header);
    if (!footer.isNull())
        painter.drawImage(bands.footer, footer);
}

} // namespace FormBands
