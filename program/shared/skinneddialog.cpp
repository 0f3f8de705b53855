/*
 * A fixed-size dialog window with a title and a close button only, painted by FormBands. It
 * centres itself on the primary screen the first time it is shown.
 */
#include "skinneddialog.h"

#include "formbands.h"
#include "twips.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

SkinnedDialog::SkinnedDialog(QWidget *parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    FormBands::applyBackground(this);
}

void SkinnedDialog::setDesignSize(int widthTwips, int heightTwips)
{
    setFixedSize(Twips::innerSize(widthTwips, heightTwips));
}

void SkinnedDialog::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    FormBands::paint(this, painter);
}

void SkinnedDialog::showEvent(QShowEvent *event)
{
    // Centred only on the first show, so a later show keeps wherever the window was moved.
    if (!m_centred) {
        m_centred = true;
        if (const QScreen *screen = QGuiApplication::primaryScreen()) {
            QRect r = frameGeometry();
            r.moveCenter(screen->availableGeometry().center());
            move(r.topLeft());
        }
    }
    QWidget::showEvent(event);
}
