#pragma once

#include <QString>

class QToolButton;
class QWidget;

// The small magnifier that opens a picker (the member picker, the product
// list) beside the box it fills, or starts a search; at the style's icon size
// when `iconPixels` is 0.
QToolButton *pickerButton(QWidget *parent, int iconPixels, const QString &toolTip);
