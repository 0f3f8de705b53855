#pragma once

class QWidget;

// Keeps a resizable window's controls in proportion to its size.
// ResizeInit(form) records the window's client size and the rectangle of
// each of its controls; ResizeForm(form) then places every control at its
// recorded rectangle scaled by the window's present size over the recorded
// one. Each resize starts from the recorded rectangles, so nothing drifts.
// Fonts and column widths stay as they are.
void ResizeInit(QWidget *form);
void ResizeForm(QWidget *form);
