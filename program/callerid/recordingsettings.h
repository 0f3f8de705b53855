#pragma once

#include "shared/data/connection.h"
#include "shared/data/result.h"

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
QString check(const Values &typed);

// Writes the five values, texts trimmed, the switch as "1"/"0".
Result save(Db::Connection db, const Values &typed);

} // namespace RecordingSettings
