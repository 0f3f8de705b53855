#include "shared/database.h"
#include "shared/passwords.h"
#include "shared/rights.h"
#include "shared/rowvalues.h"
#include "shared/tables.h"

// Operators, one row each. The shipped "system" operator is the administrator
// and has the empty password.
static bool shipOperators(QSqlDatabase &db)
{
    RowValues row(*Schema::mainTable(QStringLiteral("sys_user")));
    row.setValue(QStringLiteral("user_name"), QStringLiteral("system"));
    row.setValue(QStringLiteral("user_pwd"), Passwords::hash(QString()));
    row.setValue(QStringLiteral("permission"), QStringLiteral("1"));
    row.setValue(QStringLiteral("Uright"), QStringLiteral("1"));
    for (const QString &key : Rights::flagKeys())
        row.setValue(key, QStringLiteral("1"));
    return Db::run(db, row.insertSql());
}

QList<TableDef> Tables::login()
{
    QList<ColumnDef> columns = {
        {QStringLiteral("User_id"), ColumnKind::AutoKey},
        {QStringLiteral("user_name"), ColumnKind::Text},
        {QStringLiteral("user_pwd"), ColumnKind::Text},
        {QStringLiteral("permission"), ColumnKind::Text},
        {QStringLiteral("Uright"), ColumnKind::Text, QStringLiteral("1")},
    };
    for (const QString &key : Rights::flagKeys())
        columns.append({key, ColumnKind::Text, QStringLiteral("0")});
    // Contacts: only their owner operator is used, by the operator rename.
    const TableDef contacts{QStringLiteral("KH_LXR"),
                            {{QStringLiteral("id"), ColumnKind::AutoKey}, {QStringLiteral("LXR_CZZ"), ColumnKind::Text}},
                            {{QStringLiteral("KH_LXR_CZZ"), {QStringLiteral("LXR_CZZ")}}}};
    return {TableDef{QStringLiteral("sys_user"), columns, {{QStringLiteral("sys_user_name"), {QStringLiteral("user_name")}}},
                     shipOperators},
            contacts};
}
