#pragma once

#include "shared/data/sessions/connection.h"
#include "shared/data/saves/result.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

// A send request: one row of the queue table `sms`, which the separate
// sending program reads and sends. This program only ever adds rows.
namespace SmsQueue {

struct Request
{
    QString recipients;             // the recipient box as typed
    QString content;                // the message exactly as typed
    bool timed = false;             // false: send at once
    QString sendTimeText;           // the time box, read when timed
};

// The refusal the send dialog shows before anything is stored, or nothing
// when the request may be queued: no numbers, no message, a timed request
// whose time is not a date and time.
std::optional<QString> refusal(const Request &request);

// Adds the request to the queue in `db`, with the operator who queued it and
// the day it was queued.
Result enqueue(Db::Connection db, const Request &request, const QString &operatorName, const QDate &today);

// A typed date and time: a date as dates are typed, then optionally a time of
// day (H:mm or H:mm:ss); a date alone is its midnight.
std::optional<QDateTime> sendTime(const QString &typed);
// The time as the sending program reads it: yyyyMMddHHmmss.
QString storedSendTime(const QDateTime &moment);
// The time a timed request starts with: ten minutes from `now`, written in
// the user's short date format and the time of day.
QString suggestedSendTime(const QDateTime &now);

// The message's length as the counter shows it: the trimmed text, two for a
// character outside ASCII (a Chinese character takes two bytes in the
// message), one for the others.
int weightedLength(const QString &text);

// The most characters the message box takes.
constexpr int maxContentLength = 140;

} // namespace SmsQueue
