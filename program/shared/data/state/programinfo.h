#pragma once

#include <QString>

namespace ProgramInfo {

// The program's title: main window caption, title of plain message boxes,
// root of the navigation tree, name of the per-user settings.
inline QString title()
{
    return QStringLiteral("澄岚会员管理系统");
}

} // namespace ProgramInfo
