#include "pickerbutton.h"

#include "shared/data/files/folders.h"

#include <QIcon>
#include <QPixmap>
#include <QToolButton>

QToolButton *pickerButton(QWidget *parent, int iconPixels, const QString &toolTip)
{
    auto *button = new QToolButton(parent);
    // Through QPixmap's own loading, the same picture for every button while
    // the file is unchanged: the style keeps the icon made to size under the
    // picture's key, and a picture read anew for each button left a new one
    // behind at every window opened.
    button->setIcon(QIcon(QPixmap(ProgramFiles::file(QStringLiteral("bmp/search.png")))));
    if (iconPixels > 0)
        button->setIconSize(QSize(iconPixels, iconPixels));
    button->setAutoRaise(true);
    button->setToolTip(toolTip);
    return button;
}
