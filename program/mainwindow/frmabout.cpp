/*
 * Builds the About dialog from a table of twip positions, then fills in what the table cannot: an
 * emblem painted at the picture label's size, the bold green title font, and the data folder box.
 * The dialog offers no save buttons.
 */
#include "frmabout.h"

#include "datafolderview.h"

#include "shared/ui/layouttable.h"
#include "shared/ui/twips.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPlainTextEdit>

namespace {

// The program's emblem: a member card with its chip and a ringing handset.
QPixmap emblem(const QSize &size)
{
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The card is inset 2 pixels at the sides and 6 at top and bottom: an 80 by 64 pixmap gives a
    // card of 76 by 52.
    const QRectF card = QRectF(QPointF(0, 0), QSizeF(size)).adjusted(2, 6, -2, -6);
    QLinearGradient green(card.topLeft(), card.bottomRight());
    green.setColorAt(0, QColor(60, 170, 90));
    green.setColorAt(1, QColor(0, 110, 50));
    p.setPen(QPen(QColor(0, 90, 40), 1.5));
    p.setBrush(green);
    p.drawRoundedRect(card, 7, 7);
    const QRectF chip(card.left() + 8, card.top() + 10, 16, 12);
    p.setPen(QPen(QColor(150, 110, 20), 1));
    p.setBrush(QColor(235, 200, 90));
    p.drawRoundedRect(chip, 2, 2);
    p.setPen(QPen(QColor(255, 255, 255, 200), 2));
    // Three stripes 5 pixels apart, rising from 10 pixels above the card's bottom, each 8 pixels
    // shorter than the one below: 30, 22 and 14 pixels long.
    for (int i = 0; i < 3; ++i)
        p.drawLine(QPointF(card.left() + 8, card.bottom() - 10 - 5 * i), QPointF(card.left() + 38 - 8 * i, card.bottom() - 10 - 5 * i));
    // A handset ringing: its grip as a thick arc, ear and mouth pieces, two waves.
    const QRectF grip(card.right() - 34, card.top() + 12, 24, 24);
    p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Qt angles are in sixteenths of a degree: the grip runs 140 degrees starting at 200, the
    // lower part of its circle.
    p.drawArc(grip, 200 * 16, 140 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(grip.left() + 2, grip.center().y() + 4), 4, 3);
    p.drawEllipse(QPointF(grip.right() - 2, grip.center().y() + 4), 4, 3);
    p.setPen(QPen(Qt::white, 1.5, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    for (int r : {6, 11})
        p.drawArc(QRectF(grip.center().x() - r, grip.top() - r + 2, 2 * r, 2 * r), 50 * 16, 80 * 16);
    return pixmap;
}

const Layout::Table &controls()
{
    using namespace Layout;
    static const Table table = {
        {Label, "picIcon", {}, 480, 1080, 1245, 975},
        {Label, "lblTitle", "澄岚会员管理软件(来电显示版)", 960, 480, 5535, 465},
        {Label, "lblVersion", "版本：6.1", 1920, 1080, 1815, 225},
        {Label, "lblDataFolder", "数据文件夹：", 1920, 1440, 3900, 225},
        {LinesBox, "txtDataFolder", {}, 1920, 1680, 3900, 780},
    };
    return table;
}

} // namespace

frmAbout::frmAbout(QWidget *parent)
    : SkinnedDialog(QStringLiteral("关于...."), 6030, 3420, "Image1", "Image2", parent)
{
    Layout::build(this, controls());
    // The emblem is drawn at the size Layout::build gave the label, so it fills the label exactly.
    auto *icon = findChild<QLabel *>(QStringLiteral("picIcon"));
    icon->setPixmap(emblem(icon->size()));
    auto *title = findChild<QLabel *>(QStringLiteral("lblTitle"));
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(13.5);
    font.setBold(true);
    title->setFont(font);
    QPalette green = title->palette();
    green.setColor(QPalette::WindowText, QColor(0x00, 0x80, 0x00));
    title->setPalette(green);
    DataFolderView::show(findChild<QPlainTextEdit *>(QStringLiteral("txtDataFolder")));
}

QList<QWidget *> frmAbout::saveButtons() const
{
    return {};
}
