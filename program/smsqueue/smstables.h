#pragma once

#include "shared/data/schema/schema.h"

// The tables of SMS.db, a file of its own: the send queue `sms`, read by the
// separate sending program, and the gateway account `SMSSET`, one row.
namespace SmsTables {

QList<TableDef> tables();

} // namespace SmsTables
