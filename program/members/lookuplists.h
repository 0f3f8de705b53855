#pragma once

#include "shared/data/sessions/connection.h"

#include <QStringList>

// The small lists the dialogs offer in their drop-down boxes. Records store
// the chosen text itself, never a key of the list.
namespace LookupLists {

enum class List {
    MemberTypes,      // client_type, with the discount rate zkrate
    CardKinds,        // industry, read only; ships "储值卡" and "计次卡"
    ConsumptionModes, // clientsource
    InteractionTypes, // regarding
    FeedbackTypes,    // servertype
};

// The names of the list in stored order; empty when it cannot be read,
// with why ("读取数据失败：…") in `error`.
QStringList names(Db::Connection db, List list, QString *error = nullptr);

} // namespace LookupLists
