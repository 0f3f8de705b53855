#pragma once

#include "shared/data/sessions/connection.h"
#include "shared/data/names/heldnames.h"

#include <QStringList>

// The small lists the dialogs offer in their drop-down boxes. Records store
// the chosen text itself, never a key of the list; a dialog keeps the key of
// what was chosen, by which its save finds the entry again.
namespace LookupLists {

enum class List {
    MemberTypes,      // client_type, with the discount rate zkrate
    CardKinds,        // industry, read only; ships "储值卡" and "计次卡"
    ConsumptionModes, // clientsource
    InteractionTypes, // regarding
    FeedbackTypes,    // servertype
};

// The list's names by their key: each list keeps its names in the column
// named like its table.
HeldNames::List heldList(List list);

// The names of the list in stored order, each with its key; empty when it
// cannot be read, with why ("读取数据失败：…") in `error`.
QList<HeldNames::Picked> offered(Db::Connection db, List list, QString *error = nullptr);
// The names alone.
QStringList names(Db::Connection db, List list, QString *error = nullptr);

} // namespace LookupLists
