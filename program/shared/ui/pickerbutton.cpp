#include "pickerbutton.h"

#include "shared/data/folders.h"

#include <QIcon>
#include <QToolButton>

QToolButton *pickerButton(QWidget *parent, int iconPixels, const QString &toolTip)
{
    auto *button = new QToolButton(parent);
    button->setIcon(QIcon(ProgramFiles::file(QStringLiteral("bmp/search.png"))));
    if (iconPixels > 0)
        button->setIconSize(QSize(iconPixels, iconPixels));
    button->setAutoRaise(true);
    button->setToolTip(toolTip);
    return button;
}
