/*
 * Defines the single-table DriveInfo settings store, whose columns are all text. It also gives the
 * row of shipped values that shipRow inserts. read, text and write all work on the row with the
 * lowest id; write first reads that row to find its id.
 */
#include "drivesettings.h"

#include "database.h"
#include "rowvalues.h"

#include <QSqlError>
#include <QSqlQuery>

namespace DriveInfo {

static bool shipRow(QSqlDatabase &db)
{
    // The table's definition comes from Schema's main tables, so DriveInfo must be listed there
    // for the dereference to hold.
    RowValues row(*Schema::mainTable(QStringLiteral("DriveInfo")));
    // Keys must match the column names in tables(). Numbers are stored as text because every
    // column is Text.
    const QVariantMap shipped = {
        {QStringLiteral("WorkModel"), QStringLiteral("3")}, {QStringLiteral("WorkPath"), QString()},
        {QStringLiteral("DelRecDay"), QString()},           {QStringLiteral("Serno"), QString()},
        {QStringLiteral("OutLine"), QString()},             {QStringLiteral("FlterChar"), QString()},
        {QStringLiteral("RecordFlag"), QStringLiteral("0")}, {QStringLiteral("Sys_alert"), QStringLiteral("0")},
        {QStringLiteral("SRtx"), QStringLiteral("0")},       {QStringLiteral("SRday"), QStringLiteral("3")},
        {QStringLiteral("DQTX"), QStringLiteral("0")},       {QStringLiteral("DQday"), QStringLiteral("7")},
        {QStringLiteral("HYTX"), QStringLiteral("0")},       {QStringLiteral("HYJE"), QStringLiteral("10")},
        {QStringLiteral("StarSMS"), QStringLiteral("0")},    {QStringLiteral("KH_name"), QString()},
        {QStringLiteral("KH_add"), QString()},              {QStringLiteral("KH_tel"), QString()},
        {QStringLiteral("des1"), QString()},                {QStringLiteral("des2"), QString()},
        {QStringLiteral("Prtfontsize"), QStringLiteral("9")},
    };
    for (auto it = shipped.cbegin(); it != shipped.cend(); ++it)
        row.setValue(it.key(), it.value());
    // Only success is reported; this call passes no error text.
    return Db::run(db, row.insertSql());
}

QList<TableDef> tables()
{
    // An auto key plus twenty-one text columns. The shipped row is handed to the definition as
    // shipRow.
    return {TableDef{
        QStringLiteral("DriveInfo"),
        {
            {QStringLiteral("id"), ColumnKind::AutoKey},
            {QStringLiteral("WorkModel"), ColumnKind::Text},
            {QStringLiteral("WorkPath"), ColumnKind::Text},
            {QStringLiteral("DelRecDay"), ColumnKind::Text},
            {QStringLiteral("Serno"), ColumnKind::Text},
            {QStringLiteral("OutLine"), ColumnKind::Text},
            {QStringLiteral("FlterChar"), ColumnKind::Text},
            {QStringLiteral("RecordFlag"), ColumnKind::Text},
            {QStringLiteral("Sys_alert"), ColumnKind::Text},
            {QStringLiteral("SRtx"), ColumnKind::Text},
            {QStringLiteral("SRday"), ColumnKind::Text},
            {QStringLiteral("DQTX"), ColumnKind::Text},
            {QStringLiteral("DQday"), ColumnKind::Text},
            {QStringLiteral("HYTX"), ColumnKind::Text},
            {QStringLiteral("HYJE"), ColumnKind::Text},
            {QStringLiteral("StarSMS"), ColumnKind::Text},
            {QStringLiteral("KH_name"), ColumnKind::Text},
            {QStringLiteral("KH_add"), ColumnKind::Text},
            {QStringLiteral("KH_tel"), ColumnKind::Text},
            {QStringLiteral("des1"), ColumnKind::Text},
            {QStringLiteral("des2"), ColumnKind::Text},
            {QStringLiteral("Prtfontsize"), ColumnKind::Text},
        },
        {},
        shipRow,
    }};
}

std::optional<QSqlRecord> read(QSqlDatabase db)
{
    if (!db.isValid())
        return std::nullopt;
    QSqlQuery q(db);
    // order by id makes "first" the oldest row. A missing table fails the query and gives nothing,
    // as does an empty table.
    if (!q.exec(QStringLiteral("select * from DriveInfo order by id")) || !q.next())
        return std::nullopt;
    return q.record();
}

QString text(QSqlDatabase db, const QString &column)
{
    const auto row = read(db);
    // A missing row or column reads as an empty string.
    return row ? row->value(column).toString() : QString();
}

bool write(QSqlDatabase db, const QVariantMap &columns, QString *error)
{
    const auto row = read(db);
    if (!row) {
        if (error)
            *error = QStringLiteral("the settings row is missing");
        return false;
    }
    RowValues values(*Schema::mainTable(QStringLiteral("DriveInfo")));
    // Only the columns named in the map are set on the RowValues.
    for (auto it = columns.cbegin(); it != columns.cend(); ++it)
        values.setValue(it.key(), it.value());
    // The update targets the id just read, so only that one row changes even if the table holds
    // more.
    return Db::run(db, values.updateSql({QStringLiteral("id = ?"), {row->value(QStringLiteral("id"))}}), error);
}

} // namespace DriveInfo
