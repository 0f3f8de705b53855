#pragma once

#include "shared/data/aside/listquery.h"

class QWidget;

// The member export run for a window: away from its thread, the box saying
// how many members are written and stopping it; the workbook opened once it
// is written (where it was written said when no program opens it), or why
// not said. A second export while one runs starts nothing.
namespace MemberExportRun {

void start(QWidget *window, const ListQuery &lastMemberQuery);

} // namespace MemberExportRun
