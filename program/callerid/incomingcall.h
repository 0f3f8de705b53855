#pragma once

#include "shared/data/sessions/connection.h"
#include "callerlookup.h"

#include "shared/data/saves/result.h"

#include <QDateTime>
#include <QString>
#include <optional>

// What a caller-ID reading of the call box does to the data: the number is
// cleaned (digits only, the outside-line digit of the settings dropped), and
// a number of five digits or more is logged with the member it belongs to.
namespace IncomingCall {

struct Outcome
{
    QString telNo;       // the cleaned number
    QString recordFlag;  // the settings' RecordFlag, as stored
    bool handled = false; // false: too short, nothing logged or shown
    std::optional<CallerLookup::Member> member;
    QString readError;   // the member could not be looked up: why ("读取数据失败：…")
    Result logged;       // the call-log row
};

// `text` is the box's caller-ID buffer: the number followed by NUL characters.
// The log row names `operatorName` and the time `now`.
Outcome handle(Db::Connection db, const QString &text, const QString &operatorName, const QDateTime &now);

} // namespace IncomingCall
