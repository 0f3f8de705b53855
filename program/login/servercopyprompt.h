#pragma once

#include "shared/data/sessions/connection.h"
#include "shared/data/saves/result.h"


class QWidget;

// The tables of an empty server, built at the first login: with a copy of
// this machine's own database when the operator wants the shop's data there
// (and then a report of what was copied), else with the rows every new
// database ships with.
namespace ServerCopyPrompt {

Result buildTables(QWidget *parent, Db::Connection server);

} // namespace ServerCopyPrompt
