#pragma once

#include <QRect>

// Where the main window stood, kept in the per-user settings (application
// "澄岚会员管理系统", group "Settings") as "MainLeft", "MainTop", "MainWidth"
// and "MainHeight": the outer place and size in twips, as decimal text.
namespace WindowPlace {

void save(const QRect &outerTwips);
// What is stored; an empty rectangle when nothing is.
QRect saved();

} // namespace WindowPlace
