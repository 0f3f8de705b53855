/*
 * Shows a member photo stretched to the label, or a drawn placeholder when there is none.
 * m_placeholder records which one is shown, so resizeEvent repaints only the placeholder at the
 * new size; a shown photo is simply rescaled by the label.
 */
#include "photobox.h"

#include <QImageReader>
#include <QPainter>

static QPixmap placeholderPicture(const QSize &size)
{
    // expandedTo keeps the pixmap at least 1×1, since a box that is not yet laid out can have a
    // zero size.
    QPixmap picture(size.expandedTo(QSize(1, 1)));
    picture.fill(QColor(246, 248, 251));
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(picture.rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QColor(200, 208, 218));
    p.drawRect(r);
    // A faint head and shoulders above the words.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(228, 233, 240));
    const qreal cx = r.center().x();
    // The shapes scale with the width: in a 120-pixel box unit is about 20, so the head's radius
    // is about 20 and the shoulders about 80 wide.
    const qreal unit = r.width() / 6;
    p.drawEllipse(QPointF(cx, r.top() + r.height() * 0.30), unit, unit);
    p.drawChord(QRectF(cx - 2 * unit, r.top() + r.height() * 0.44, 4 * unit, 3 * unit), 0, 180 * 16);
    p.setPen(QColor(175, 185, 198));
    QFont f = p.font();
    // The text size is one eighth of the width but never below 10 pixels: 15 for a 120-wide box,
    // 10 for a 60-wide one.
    f.setPixelSize(qMax(10, size.width() / 8));
    p.setFont(f);
    p.drawText(r.adjusted(0, r.height() * 0.66, 0, 0), Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("暂无图片"));
    return picture;
}

PhotoBox::PhotoBox(QWidget *parent)
    : QLabel(parent)
{
    setScaledContents(true);
    showPlaceholder();
}

bool PhotoBox::showFile(const QString &path)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull())
        return false;
    m_placeholder = false;
    setPixmap(QPixmap::fromImage(image));
    return true;
}

void PhotoBox::showPlaceholder()
{
    m_placeholder = true;
    setPixmap(placeholderPicture(size()));
}

void PhotoBox::resizeEvent(QResizeEvent *event)
{
    // The placeholder is drawn at the box's size, so its words stay sharp.
    if (m_placeholder)
        setPixmap(placeholderPicture(size()));
    QLabel::resizeEvent(event);
}
