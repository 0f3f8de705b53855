#include "callerlookup.h"
#include "tables.h"

// The call log: one row a call. The member is kept by name, not by key. The
// phone keys find the member of a caller's number.
QList<TableDef> Tables::callerId()
{
    return {TableDef{QStringLiteral("CL_Cidlist"),
                     {
                         col("ID", ColumnKind::AutoKey),
                         col("DateTime", ColumnKind::DateTime),
                         col("CallerID", ColumnKind::Text),
                         col("UserNO", ColumnKind::Text),
                         col("CidName", ColumnKind::Text),
                         col("Contant", ColumnKind::Text),
                         col("WavFile", ColumnKind::Text, QString()),
                     },
                     {index("CL_Cidlist_DateTime", {"DateTime"}),
                      index("CL_Cidlist_caller", {"CallerID", "ID"})}},
            CallerLookup::phoneKeyTable()};
}
