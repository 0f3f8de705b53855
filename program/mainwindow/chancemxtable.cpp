#include "tables.h"

// Lines of points exchanges: only their member key is used, by the member
// deletion cascade.
QList<TableDef> Tables::mainWindow()
{
    return {{QStringLiteral("chanceMX"),
             {col("id", ColumnKind::AutoKey), col("companyid", ColumnKind::Integer)},
             {index("chanceMX_companyid", {"companyid"})}}};
}
