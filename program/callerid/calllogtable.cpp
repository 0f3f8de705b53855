#include "shared/tables.h"

// The call log: one row a call. The member is kept by name, not by key.
QList<TableDef> Tables::callerId()
{
    return {TableDef{QStringLiteral("CL_Cidlist"),
                     {
                         {QStringLiteral("ID"), ColumnKind::AutoKey},
                         {QStringLiteral("DateTime"), ColumnKind::DateTime},
                         {QStringLiteral("CallerID"), ColumnKind::Text},
                         {QStringLiteral("UserNO"), ColumnKind::Text},
                         {QStringLiteral("CidName"), ColumnKind::Text},
                         {QStringLiteral("Contant"), ColumnKind::Text},
                         {QStringLiteral("WavFile"), ColumnKind::Text, QString()},
                     },
                     {{QStringLiteral("CL_Cidlist_DateTime"), {QStringLiteral("DateTime")}},
                      {QStringLiteral("CL_Cidlist_caller"), {QStringLiteral("CallerID"), QStringLiteral("ID")}}}}};
}
