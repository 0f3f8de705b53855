/*
 * Builds a fixed-size dialog from twips and centres it on the primary screen's available area at
 * its first show. Two hidden labels, named by the caller, hold the header and footer pictures that
 * FormBands paints.
 */
#include "skinneddialog.h"

#include "formbands.h"
#include "twips.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>

// Hidden, so the label never shows itself; paintEvent hands it to FormBands.
static QLabel *holder(QWidget *dialog, const char *name)
{
    auto *label = new QLabel(dialog);
    label->setObjectName(QLatin1String(name));
    label->hide();
    return label;
}

SkinnedDialog::SkinnedDialog(const QString &caption, int widthTwips, int heightTwips, const char *headerHolder,
                             const char *footerHolder, QWidget *parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_headerHolder(holder(this, headerHolder))
    , m_footerHolder(holder(this, footerHolder))
{
    setWindowTitle(caption);
    setFixedSize(Twips::innerSize(widthTwips, heightTwips));
    // A dialog, not a task of its own.
    setAttribute(Qt::WA_X11NetWmWindowTypeDialog);
    FormBands::applyBackground(this, staticMetaObject.className());
}

void SkinnedDialog::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    FormBands::paint(this, painter, m_headerHolder, m_footerHolder);
}

void SkinnedDialog::showEvent(QShowEvent *event)
{
    // Only the first show centres, so a dialog the operator moved keeps its place when shown
    // again.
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
