#pragma once

#include "shared/data/sessions/boundsql.h"
#include "shared/data/values/money.h"
#include "shared/data/saves/numberrange.h"
#include "shared/data/saves/result.h"
#include "shared/data/schema/schema.h"

#include <QSqlRecord>
#include <QString>
#include <QVariantMap>
#include <optional>

// The one settings row, table DriveInfo. It is read as the first row and
// updated in place; it is never added or deleted after a database is made.
// Work mode, share path and the purge's day count are read from the local copy,
// everything else from the database in use.
namespace DriveInfo {

QList<TableDef> tables();

// The row's values, each parsed here once. Switches are on when they hold
// the number 1 ("1", "1.0", " 1 "), since two of them are written as numbers.
// A count or amount that is empty or not a number is absent.
struct Settings
{
    QString workModel; // "1" workstation, "2" server, "3" stand-alone
    QString workPath;
    std::optional<int> delRecDay; // 0..32767
    QString recordingFolder;      // Serno
    QString outsideLineDigit;     // OutLine
    QString filterChar;
    bool recordCalls = false; // RecordFlag

    bool reminders = false; // Sys_alert
    bool birthdayReminder = false; // SRtx
    std::optional<int> birthdayDaysBefore; // SRday
    bool expiryReminder = false; // DQTX
    std::optional<int> expiryDaysAhead; // DQday
    bool lowBalanceReminder = false; // HYTX
    std::optional<Money> lowBalanceThreshold; // HYJE

    bool startSmsProgram = false; // StarSMS

    QString shopName; // KH_name
    QString shopAddress; // KH_add
    QString shopPhone; // KH_tel
    QString receiptLine1; // des1, as typed
    QString receiptLine2; // des2, as typed
    QString printFontSize; // Prtfontsize, as typed
};

// The settings of the first row, or nothing when the table or row is missing.
std::optional<Settings> settings(Db::Connection db);
// The same from the row readSql() read (sent with other statements).
std::optional<Settings> settingsOf(const std::optional<QSqlRecord> &row);
BoundSql readSql();
// A day count as the settings store it: a number from 0 to 32767, rounded to
// a whole number; anything else (empty, not a number, out of range) is none.
std::optional<int> dayCount(const QString &stored);
// The receipt's font sizes, Prtfontsize: points from 1 to 2160, at most one
// decimal (10.5); an empty one is the printer's own size.
NumberRange printFontSizes();
// How a switch value is read.
bool isOn(const QVariant &stored);
// How a switch is written: "1" or "0".
QString switchText(bool on);

// The first row, or nothing when the table or row is missing.
std::optional<QSqlRecord> read(Db::Connection db);
// One column of the first row as text ("" when missing).
QString text(Db::Connection db, const QString &column);

// Writes the given columns (texts as typed; numbers read back as text) into
// the first row.
Result write(Db::Connection db, const QVariantMap &columns);

} // namespace DriveInfo
