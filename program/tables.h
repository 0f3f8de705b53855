#pragma once

#include "shared/data/schema/schema.h"

// The tables of the main database, one function per owning subsystem; each is
// defined in that subsystem's folder and assembled by MainSchema.
namespace Tables {
QList<TableDef> login();      // sys_user, KH_LXR, ServerCopies
QList<TableDef> members();    // company and the lookup lists
QList<TableDef> sales();      // sales, SalesMX, charge, product, setJiFen, JSQ
QList<TableDef> mainWindow(); // chanceMX
QList<TableDef> memberCare(); // KH_ACT, service, chance
QList<TableDef> callerId();   // CL_Cidlist
QList<TableDef> stock();      // GYS, Jhd, JhMX
} // namespace Tables
