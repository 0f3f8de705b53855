#pragma once

#include <QString>

// What one line from a caller-ID modem says.
namespace ModemReport {

enum class Kind {
    Blank,      // an empty line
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
    QString field; // of a Field: its name, as read inside a block
    QString key;   // of a Field: the key itself, in capitals, after what stands before it that is no letter
    QString value; // of a Field: its value, blanks trimmed
    bool behindNoise = false; // of a Field: its name came after other letters ("xqNMBR", "UPTIME")
    bool numeric = false; // of a result code: given as a number
};

// How the modem gives its result codes: as words (after ATV1), or maybe as
// numbers too (before ATV1 is answered: a reset may bring back a stored ATV0).
enum class Results { Words, WordsOrNumbers };

// "NMBR = 0311", "NMBR=0311" and "NMBR= 0311" are one field, and so are
// "nmbr = 0311" and "xqNMBR = 0311": inside a block a field the modems send
// is found after any noise and in either case. A line "KEY = value" with
// nothing before the key is a field too, a key this reader does not know
// included; a line that begins with "AT" is an echoed command. Bytes no modem
// prints (control characters, bytes beyond ASCII) before a line's text are
// line noise and are passed over. A bare number is a result code only as
// `results` allows.
Line read(const QString &line, Results results = Results::Words);

// Whether a field line may begin a caller-ID block: its key itself is one
// of the fields caller-ID modems send (DATE, TIME, NMBR, NAME, DDN_NMBR,
// MESG), after any characters before it that are no letters ("\x01NMBR=",
// "~NMBR="). A key that only ends in one ("UPTIME", "HOSTNAME", "END_DATE")
// and any other key is read only inside a block already begun: outside one,
// a line shaped "KEY=value" ("Fw=3") is line noise.
bool beginsBlock(const Line &line);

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

// What the call list and the call log say of a caller whose NMBR field holds
// `value`: his number (callerNumber), or, when he withheld it ("P", private)
// or the exchange could not give it ("O", out of area), the words that say
// so, which name no member.
QString callerId(const QString &value);

} // namespace ModemReport
