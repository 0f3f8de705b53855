#include "tables.h"

// Suppliers, purchase orders and their lines.
QList<TableDef> Tables::stock()
{
    return {};
}
