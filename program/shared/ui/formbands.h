#pragma once

#include <QColor>
#include <QRect>
#include <QSize>
#include <QString>

class QLabel;
class QPainter;
class QWidget;

// The dialog skin: a light background with a header band drawn from
// bmp/top.bmp and a footer band from bmp/bottom.bmp beside the program, both
// stretched across the dialog's width and read again at every paint, so a
// picture replaced on disk shows at the next paint.
namespace FormBands {

QColor background(); // RGB 239, 247, 255

struct Bands
{
    QRect header;
    QRect footer;
};

// Where the bands go in a dialog whose inner size is `inner`, for pictures of
// the given sizes (an empty size: no picture, no band). The header is as high
// as its picture plus 200 twips; the footer starts at the outer height less its
// picture's height less 300 twips and is 660 twips high.
Bands layout(const QSize &inner, const QSize &headerPicture, const QSize &footerPicture);

QString headerPath();
QString footerPath();

// Sets the background colour of the dialog, and of every dialog of
// `className` (the dialogs' shared base class); once, at construction.
void applyBackground(QWidget *dialog, const char *className);
// Loads the pictures into the dialog's two hidden holders, which take their
// sizes, and paints background and bands; call from the paint event.
void paint(QWidget *dialog, QPainter &painter, QLabel *headerHolder, QLabel *footerHolder);

} // namespace FormBands
