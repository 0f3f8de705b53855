#pragma once

#include <QString>

// What one line from a caller-ID modem says.
namespace ModemReport {

enum class Kind {
    Blank,      // an empty line: ends a caller-ID block
    Ring,
    Field,      // a caller-ID field: DATE, TIME, NMBR, NAME or MESG
    Connect,    // CONNECT (with or without a speed) or VCON
    NoCarrier,
    Ok,
    Error,
    Busy,
    NoDialtone,
    NoAnswer,
    Other,      // echoed commands and whatever else a modem says
};

struct Line
{
    Kind kind = Kind::Other;
    QString field; // of a Field: its name
    QString value; // of a Field: its value, blanks trimmed
};

// "NMBR = 0311", "NMBR=0311" and "NMBR= 0311" are one field.
Line read(const QString &line);

// The caller's number a NMBR field names: the value as received, or empty
// when it holds no digit ("P" private, "O" out of area, "Restricted").
QString callerNumber(const QString &value);

} // namespace ModemReport
