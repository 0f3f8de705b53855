/*
 * Paints a rounded, gradient-filled command button from its own state. Enabled, pressed, hovered
 * and focused each change the colours, and the hover flag, kept by the enter and leave events,
 * triggers a repaint.
 */
#include "imagebutton.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

ImageButton::ImageButton(const QString &word, QWidget *parent)
    : QAbstractButton(parent)
{
    setText(word);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

QSize ImageButton::sizeHint() const
{
    const QFontMetrics fm(font());
    // Leaves room for the word plus 12 pixels on each side and 6 above and below. For example, a
    // word 40 pixels wide in a font 17 pixels high asks for 64 by 29.
    return {fm.horizontalAdvance(text()) + 24, fm.height() + 12};
}

void ImageButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Inset by half a pixel so that the one-pixel antialiased border falls on whole pixels instead
    // of blurring across two.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    // Disabled is tested first, so a disabled button never looks pressed or hovered.
    if (!isEnabled()) {
        g.setColorAt(0, QColor(235, 235, 235));
        g.setColorAt(1, QColor(205, 205, 205));
    } else if (isDown()) {
        g.setColorAt(0, QColor(120, 170, 225));
        g.setColorAt(1, QColor(170, 205, 240));
    } else {
        g.setColorAt(0, m_hover ? QColor(235, 245, 255) : QColor(225, 238, 252));
        g.setColorAt(1, m_hover ? QColor(160, 200, 240) : QColor(140, 185, 232));
    }
    QPainterPath path;
    path.addRoundedRect(r, 4, 4);
    p.fillPath(path, g);
    p.setPen(QPen(isEnabled() ? QColor(60, 110, 170) : QColor(160, 160, 160), 1));
    p.drawPath(path);
    if (hasFocus()) {
        p.setPen(QPen(QColor(60, 110, 170), 1, Qt::DotLine));
        p.drawRoundedRect(r.adjusted(3, 3, -3, -3), 3, 3);
    }
    p.setPen(isEnabled() ? QColor(20, 50, 100) : QColor(140, 140, 140));
    p.drawText(rect(), Qt::AlignCenter, text());
}

void ImageButton::enterEvent(QEnterEvent *event)
{
    m_hover = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ImageButton::leaveEvent(QEvent *event)
{
    m_hover = false;
    update();
    QAbstractButton::leaveEvent(event);
}
