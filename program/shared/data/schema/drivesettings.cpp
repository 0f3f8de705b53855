/*
 * Defines the single settings table DriveInfo and reads and writes its first row. tables() gives
 * Schema one TableDef whose shipRow callback seeds that row when the table is created. settings,
 * read and readSql fetch the row with the smallest id, and settingsOf turns it into a Settings
 * with each switch, count and amount parsed once. write looks the row up again for its id and
 * updates only the columns it is given, so the row must already exist.
 */
#include "shared/data/schema/drivesettings.h"

#include "shared/data/values/conversions.h"
#include "shared/data/sessions/database.h"
#include "shared/data/saves/rowvalues.h"

#include <QSqlError>

namespace DriveInfo {

static bool shipRow(const Db::Connection &db)
{
    // Needs DriveInfo among the installed main tables; mainTable returns null otherwise, and its
    // result is dereferenced directly.
    RowValues row(*Schema::mainTable(QStringLiteral("DriveInfo")));
    // Every column but the key gets a seed value. The work mode starts as "3", which the Settings
    // notes read as stand-alone, and all six switches start as "0", which is off.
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
    // The id is left to the AutoKey column. False when the insert fails, which makes the caller's
    // table creation fail.
    return Db::run(db, row.insertSql()).ok();
}

QList<TableDef> tables()
{
    return {TableDef{
        QStringLiteral("DriveInfo"),
        {
            col("id", ColumnKind::AutoKey),
            col("WorkModel", ColumnKind::Text),
            col("WorkPath", ColumnKind::Text),
            col("DelRecDay", ColumnKind::Text),
            col("Serno", ColumnKind::Text),
            col("OutLine", ColumnKind::Text),
            col("FlterChar", ColumnKind::Text),
            col("RecordFlag", ColumnKind::Text),
            col("Sys_alert", ColumnKind::Text),
            col("SRtx", ColumnKind::Text),
            col("SRday", ColumnKind::Text),
            col("DQTX", ColumnKind::Text),
            col("DQday", ColumnKind::Text),
            col("HYTX", ColumnKind::Text),
            col("HYJE", ColumnKind::Text),
            col("StarSMS", ColumnKind::Text),
            col("KH_name", ColumnKind::Text),
            col("KH_add", ColumnKind::Text),
            col("KH_tel", ColumnKind::Text),
            col("des1", ColumnKind::Text),
            col("des2", ColumnKind::Text),
            col("Prtfontsize", ColumnKind::Text),
        },
        {},
        shipRow,
    }};
}

std::optional<int> dayCount(const QString &stored)
{
    const auto n = Convert::textToInt16(stored);
    // Negative numbers are dropped, so "-3" gives none, as does any text the conversion rejects.
    if (!n || *n < 0)
        return std::nullopt;
    return *n;
}

NumberRange printFontSizes()
{
    return {1, 2160, 1};
}

bool isOn(const QVariant &stored)
{
    // Read as text first, so a stored integer 1 and the text "1" count alike; any other value,
    // including 2 and empty, is off.
    const auto n = Convert::toNumber(stored.toString());
    return n && *n == 1.0;
}

QString switchText(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

std::optional<Settings> settings(Db::Connection db)
{
    return settingsOf(read(db));
}

BoundSql readSql()
{
    // Ordering by id makes the first row the one with the smallest id, whatever order the server
    // would otherwise return.
    return {QStringLiteral("select * from DriveInfo order by id"), {}};
}

std::optional<Settings> settingsOf(const std::optional<QSqlRecord> &row)
{
    if (!row)
        return std::nullopt;
    // A column missing from the record reads as empty text, so its setting comes out empty or off.
    auto text = [&](const char *column) { return row->value(QLatin1String(column)).toString(); };
    auto on = [&](const char *column) { return isOn(row->value(QLatin1String(column))); };
    Settings s;
    s.workModel = text("WorkModel").trimmed();
    s.workPath = text("WorkPath").trimmed();
    s.delRecDay = dayCount(text("DelRecDay"));
    s.recordingFolder = text("Serno").trimmed();
    s.outsideLineDigit = text("OutLine").trimmed();
    s.filterChar = text("FlterChar").trimmed();
    s.recordCalls = on("RecordFlag");
    s.reminders = on("Sys_alert");
    s.birthdayReminder = on("SRtx");
    s.birthdayDaysBefore = Convert::textToInt32(text("SRday"));
    s.expiryReminder = on("DQTX");
    s.expiryDaysAhead = Convert::textToInt32(text("DQday"));
    s.lowBalanceReminder = on("HYTX");
    s.lowBalanceThreshold = Money::fromText(text("HYJE"));
    s.startSmsProgram = on("StarSMS");
    s.shopName = text("KH_name").trimmed();
    s.shopAddress = text("KH_add").trimmed();
    s.shopPhone = text("KH_tel").trimmed();
    // The receipt lines and font size keep their spaces; the other texts above are trimmed.
    s.receiptLine1 = text("des1");
    s.receiptLine2 = text("des2");
    s.printFontSize = text("Prtfontsize");
    return s;
}

std::optional<QSqlRecord> read(Db::Connection db)
{
    if (!db.isValid())
        return std::nullopt;
    Db::Query q(db);
    // Gives nothing when the query cannot run, for instance when the table is missing, or when it
    // returns no row.
    if (!q.exec(readSql()) || !q.next())
        return std::nullopt;
    return q.record();
}

QString text(Db::Connection db, const QString &column)
{
    const auto row = read(db);
    // A missing row and an empty column both give "".
    return row ? row->value(column).toString() : QString();
}

Result write(Db::Connection db, const QVariantMap &columns)
{
    const auto row = read(db);
    // The row is never created here; without one, the write is refused.
    if (!row)
        return Result::failed(QStringLiteral("设置记录不存在"));
    RowValues values(*Schema::mainTable(QStringLiteral("DriveInfo")));
    for (auto it = columns.cbegin(); it != columns.cend(); ++it)
        values.setValue(it.key(), it.value());
    // The row is matched on the id just read, so only that first row changes even when more rows
    // exist.
    return Db::run(db, values.updateSql({QStringLiteral("id = ?"), {row->value(QStringLiteral("id"))}}));
}

} // namespace DriveInfo
