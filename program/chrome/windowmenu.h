#pragma once

#include <Qt>

class QPoint;
class QWidget;

// The small window menu of a window with a drawn frame: restore, minimise,
// maximise and close, as the window's buttons allow.
namespace WindowMenu {

// Shows the menu at `globalPoint` and returns the chosen system command, or 0.
int exec(QWidget *window, Qt::WindowFlags style, const QPoint &globalPoint);

} // namespace WindowMenu
