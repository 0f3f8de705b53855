#pragma once

#include "shared/data/schema/schema.h"

// The main database as the whole program declares it: the settings row and
// the tables of every subsystem.
namespace MainSchema {

QList<TableDef> tables();
// Hands the tables to the database layer; done once at start.
void install();

} // namespace MainSchema
