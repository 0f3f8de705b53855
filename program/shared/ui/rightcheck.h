#pragma once

#include <QString>

class QWidget;

// A command the rights forbid refuses itself, whatever led to it: its menu
// item or button, another window, a test. A disabled menu or a hidden button
// is only a hint.
namespace RightCheck {

// Whether the logged-in operator holds `right` (a key of the rights string);
// without it he is told so, as for the reports ("您无权查看报表") or any
// other right ("您无权使用此功能，请与系统管理员联系"), and it is false.
bool allowed(QWidget *parent, const QString &right);

} // namespace RightCheck
