#pragma once

#include "shared/data/sessions/connection.h"
#include "analysisoutcome.h"
#include "bandlayout.h"

#include <optional>

// The two printouts of the member table: address labels and the member list.
// Both show every member, newest first, whatever the main window lists.
namespace MemberPrintouts {

const Band::Report &labels();     // "标签打印"
const Band::Report &memberList(); // "列表打印"

// The rows each printout shows. Nothing, with the reason in `error`, when
// the query fails.
std::optional<Band::Rows> labelRows(Db::Connection db, const Analysis::Progress &progress, QString *error);
std::optional<Band::Rows> listRows(Db::Connection db, const Analysis::Progress &progress, QString *error);

} // namespace MemberPrintouts
