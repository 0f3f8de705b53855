#include "smstables.h"

#include "shared/data/sessions/database.h"

namespace SmsTables {

namespace {

// The account row is updated in place and never added, so a new file comes
// with it, empty.
bool shipAccountRow(const Db::Connection &db)
{
    return Db::run(db, {QStringLiteral("insert into SMSSET (RegNO, RegPass, ServiceURL) values ('', '', '')"), {}}).ok();
}

} // namespace

QList<TableDef> tables()
{
    return {
        TableDef{
            QStringLiteral("sms"),
            {
                col("id", ColumnKind::AutoKey),
                col("LmtSend"),  // "1" at once, "0" at SendTime
                col("SendTime"), // yyyyMMddHHmmss, local time
                col("MobilNO"),
                col("Content"),
                col("RecState"), // "0" when queued; the sending program's business after that
                col("SMSCZZ"),
                col("RecTime", ColumnKind::Date),
            },
        },
        TableDef{
            QStringLiteral("SMSSET"),
            {
                col("id", ColumnKind::AutoKey),
                col("RegNO"),
                col("RegPass"),
                // The gateway's web-service address: configuration, kept with the account.
                col("ServiceURL"),
            },
            {},
            shipAccountRow,
        },
    };
}

} // namespace SmsTables
