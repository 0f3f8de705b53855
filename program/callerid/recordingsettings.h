#pragma once

#include "shared/data/sessions/connection.h"
#include "shared/data/saves/result.h"

#include <QString>

// The five call settings of the settings row: automatic recording, the age
// after which the login deletes recordings, the recordings' folder, the
// outside-line digit and the number filter.
namespace RecordingSettings {

struct Values
{
    bool recordCalls = false; // RecordFlag
    QString delRecDay = QStringLiteral("30");
    QString folder;           // Serno
    QString outsideLine;      // OutLine
    QString filter;           // FlterChar
};

// The stored values; a column without a value keeps the default above.
Values load(Db::Connection db);

// The first input check that fails, as its message; empty when all pass.
// The outside-line digit (0 to 9) and the days (0 to 32767) are whole
// numbers or empty (NumberBox: "号码不是一个数值", "天数不是一个数值").
QString check(const Values &typed);

// Writes the five values after check() let them pass: the two numbers as
// plain text ("9", "30"; empty when left empty), the other texts trimmed, the
// switch as "1"/"0".
Result save(Db::Connection db, const Values &typed);

} // namespace RecordingSettings
