#pragma once

#include <QString>

class QToolButton;
class QWidget;

// The small picture that opens a picker (the member picker, the product
// list) beside the box it fills.
QToolButton *pickerButton(QWidget *parent, int iconPixels, const QString &toolTip);
