#pragma once

#include "memberrecord.h"

class QWidget;

// What the member dialogs share on the window side.
namespace MemberForm {

// The boxes of a member dialog, found by their names (HY_...).
MemberRecord::Boxes read(const QWidget *dialog);

} // namespace MemberForm
