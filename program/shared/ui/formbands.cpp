#include "formbands.h"

#include "shared/data/files/folders.h"
#include "twips.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPixmap>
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
        bands.footer = QRect(0, outerHeight - footerPicture.height() - Twips::px(300), inner.width(), Twips::px(660));
    }
    return bands;
}

QString headerPath()
{
    return ProgramFiles::file(QStringLiteral("bmp/top.bmp"));
}

QString footerPath()
{
    return ProgramFiles::file(QStringLiteral("bmp/bottom.bmp"));
}

void applyBackground(QWidget *dialog, const char *className)
{
    // One palette for every dialog of the class, kept by the application,
    // rather than one set on each dialog: the style keeps the pictures of a
    // dialog's controls (date boxes, lists' headers) under its palette's key,
    // and a palette of each dialog's own left a new set of them behind at
    // every dialog opened. Without a resolve mask the dialogs and their
    // controls take it as it is, not each a copy of its own.
    if (QApplication::palette(className).color(QPalette::Window) != background()) {
        QPalette pal = QApplication::palette();
        pal.setColor(QPalette::Window, background());
        pal.setResolveMask(0);
        QApplication::setPalette(pal, className);
    }
    dialog->setAutoFillBackground(true);
}

void paint(QWidget *dialog, QPainter &painter, QLabel *headerHolder, QLabel *footerHolder)
{
    // A missing or unreadable picture leaves its band out; the dialog still works.
    // Through QImage: QPixmap's own loading is cached and would miss a
    // picture replaced within the same second.
    const QPixmap header = QPixmap::fromImage(QImage(headerPath()));
    const QPixmap footer = QPixmap::fromImage(QImage(footerPath()));
    for (const auto &[holder, picture] : {std::pair{headerHolder, &header}, std::pair{footerHolder, &footer}}) {
        holder->setPixmap(*picture);
        holder->resize(picture->size());
    }
    const Bands bands = layout(dialog->size(), headerHolder->size(), footerHolder->size());
    painter.fillRect(dialog->rect(), background());
    if (!header.isNull())
        painter.drawPixmap(bands.header, header);
    if (!footer.isNull())
        painter.drawPixmap(bands.footer, footer);
}

} // namespace FormBands
