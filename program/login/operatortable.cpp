#include "shared/data/sessions/database.h"
#include "shared/data/state/passwords.h"
#include "shared/data/state/rights.h"
#include "shared/data/saves/rowvalues.h"
#include "tables.h"

// Operators, one row each. The shipped "system" operator is the administrator
// and has the empty password.
static bool shipOperators(const Db::Connection &db)
{
    RowValues row(*Schema::mainTable(QStringLiteral("sys_user")));
    row.setValue(QStringLiteral("user_name"), QStringLiteral("system"));
    row.setValue(QStringLiteral("user_pwd"), Passwords::hash(QString()));
    row.setValue(QStringLiteral("permission"), QStringLiteral("1"));
    row.setValue(QStringLiteral("Uright"), QStringLiteral("1"));
    for (const QString &key : Rights::flagKeys())
        row.setValue(key, QStringLiteral("1"));
    return Db::run(db, row.insertSql()).ok();
}

QList<TableDef> Tables::login()
{
    QList<ColumnDef> columns = {
        col("User_id", ColumnKind::AutoKey),
        col("user_name", ColumnKind::Text),
        col("user_pwd", ColumnKind::Text),
        col("permission", ColumnKind::Text),
        col("Uright", ColumnKind::Text, QStringLiteral("1")),
    };
    for (const QString &key : Rights::flagKeys())
        columns.append({key, ColumnKind::Text, QStringLiteral("0")});
    // Contacts: only their owner operator is used, by the operator rename.
    const TableDef contacts{QStringLiteral("KH_LXR"),
                            {col("id", ColumnKind::AutoKey), col("LXR_CZZ", ColumnKind::Text)},
                            {index("KH_LXR_CZZ", {"LXR_CZZ"})}};
    // The servers this database's shop was copied onto, or left behind for
    // by choice (see LocalDataNotice): kept with the data, so that a new
    // desktop account or a reinstall on the same data remembers it.
    const TableDef serverCopies{QStringLiteral("ServerCopies"),
                                {col("id", ColumnKind::AutoKey), col("ServerKey", ColumnKind::Text)},
                                {index("ServerCopies_key", {"ServerKey"})}};
    return {TableDef{QStringLiteral("sys_user"), columns, {index("sys_user_name", {"user_name"}), uniqueNameIndex("sys_user_name_key", "user_name")},
                     shipOperators},
            contacts, serverCopies};
}
