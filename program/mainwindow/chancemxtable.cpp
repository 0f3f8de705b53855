#include "shared/tables.h"

// Lines of points exchanges: only their member key is used, by the member
// deletion cascade.
QList<TableDef> Tables::mainWindow()
{
    return {{QStringLiteral("chanceMX"),
             {{QStringLiteral("id"), ColumnKind::AutoKey}, {QStringLiteral("companyid"), ColumnKind::Integer}},
             {{QStringLiteral("chanceMX_companyid"), {QStringLiteral("companyid")}}}}};
}
