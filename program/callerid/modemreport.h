#pragma once

#include <QString>

// What one line from a caller-ID modem says.
namespace ModemReport {

enum class Kind {
    Blank,      // an empty line: ends a caller-ID block
    Ring,       // RING, and a distinctive ring: RING A, RING B, ...
    Field,      // a caller-ID field: KEY = value (DATE, TIME, NMBR, NAME, MESG, DDN_NMBR, ...)
    Connect,    // CONNECT (with or without a speed) or VCON
    NoCarrier,
    Ok,
    Error,
    Busy,
    NoDialtone,
    NoAnswer,
    Other,      // echoed commands (AT...) and whatever else a modem says
};

struct Line
{
    Kind kind = Kind::Other;
    QString field; // of a Field: its name
    QString value; // of a Field: its value, blanks trimmed
};

// "NMBR = 0311", "NMBR=0311" and "NMBR= 0311" are one field, and so are
// "nmbr = 0311" and "xqNMBR = 0311": a field the modems send is found after
// any noise and in either case. A line "KEY = value" with nothing before the
// key is a field too, a key this reader does not know included; a line that
// begins with "AT" is an echoed command. Bytes no modem prints (control
// characters, bytes beyond ASCII) before a line's text are line noise and
// are passed over. Result codes are read as words (ATV1) and as numbers (ATV0).
Line read(const QString &line);

// Whether a field may begin a caller-ID block: one of the fields caller-ID
// modems send (DATE, TIME, NMBR, NAME, DDN_NMBR, MESG). Another key is read
// only inside a block already begun: outside one, a line shaped
// "KEY=value" ("Fw=3") is line noise.
bool beginsBlock(const QString &field);

// Whether a line of this kind ends a caller-ID block: a blank line, a ring or
// a result code. Fields and other lines do not.
bool endsBlock(Kind kind);

// Whether a field, met again in the block being read, begins the next
// caller's block: the date, the time and the number come once for each
// caller; other fields (MESG for each parameter a decoder does not know,
// NAME) may come more than once.
bool startsNextBlock(const QString &field);

// The caller's number a NMBR field names: its digits, with a leading "+";
// empty when it holds no digit ("P" private, "O" out of area, "Restricted").
// Bytes no modem prints and blanks are dropped. A value with other printable
// characters among its digits ("0311-1234") is kept as read, bar those bytes:
// nothing better can be said of it.
QString callerNumber(const QString &value);

} // namespace ModemReport
