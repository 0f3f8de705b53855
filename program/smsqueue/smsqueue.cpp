/*
 * Checks a send request and turns it into one row of the SMS queue table, and converts the typed
 * send time. enqueue runs refusal first, so a request it writes has a time already known to parse;
 * it then fills a RowValues against the queue table's definition and inserts it with Db::insert,
 * passing back that Result. sendTime, storedSendTime and suggestedSendTime move between the time
 * box's text, the parsed moment and the stored yyyyMMddHHmmss form. weightedLength is the
 * counter's measure of the message.
 */
#include "smsqueue.h"

#include "smsrecipients.h"
#include "smstables.h"

#include "shared/data/values/conversions.h"
#include "shared/data/sessions/database.h"
#include "shared/data/saves/rowvalues.h"

#include <QTime>

namespace SmsQueue {

namespace {

// The queue table is the first entry of SmsTables::tables(); a copy is made once, on the first
// call, and kept in a function-local static.
const TableDef &queueTable()
{
    static const TableDef table = SmsTables::tables().at(0);
    return table;
}

} // namespace

std::optional<QString> refusal(const Request &request)
{
    if (request.recipients.trimmed().isEmpty())
        return QStringLiteral("发送手机号不能为空");
    if (request.content.trimmed().isEmpty())
        return QStringLiteral("发送内容不能为空");
    // Only a timed request needs a readable time; for an immediate one the time box is not looked
    // at, whatever it holds.
    if (request.timed && !sendTime(request.sendTimeText))
        return QStringLiteral("定时发送时间非法");
    return std::nullopt;
}

Result enqueue(Db::Connection db, const Request &request, const QString &operatorName, const QDate &today)
{
    // The same check the dialog makes, so nothing refused is stored even when enqueue is called on
    // its own.
    if (const auto refused = refusal(request))
        return Result::failed(*refused);
    RowValues row(queueTable());
    // LmtSend is "0" for a timed request and "1" for an immediate one; SendTime is set only on
    // timed rows.
    if (request.timed) {
        row.setValue(QStringLiteral("LmtSend"), QStringLiteral("0"));
        // The dereference holds because refusal has already confirmed that sendTime parses this
        // text.
        row.setValue(QStringLiteral("SendTime"), storedSendTime(*sendTime(request.sendTimeText)));
    } else {
        row.setValue(QStringLiteral("LmtSend"), QStringLiteral("1"));
    }
    row.setValue(QStringLiteral("MobilNO"), SmsRecipients::storedNumbers(request.recipients));
    row.setValue(QStringLiteral("Content"), request.content);
    // A new row starts with RecState "0"; RecTime holds only the ISO date it was queued on, not
    // the time.
    row.setValue(QStringLiteral("RecState"), QStringLiteral("0"));
    row.setValue(QStringLiteral("SMSCZZ"), operatorName);
    row.setValue(QStringLiteral("RecTime"), Convert::isoDate(today));
    return Db::insert(db, row.insertSql());
}

std::optional<QDateTime> sendTime(const QString &typed)
{
    const QString t = typed.simplified();
    if (t.isEmpty())
        return std::nullopt;
    // The time of day follows the last blank; the date may hold blanks of its own.
    const qsizetype blank = t.lastIndexOf(QLatin1Char(' '));
    // For "<date> 9:05" the tail after the last blank is a time, so the date is everything before
    // it. A valid time after an unreadable date refuses the whole text; a tail that is no time
    // falls through to reading the whole text as a date.
    if (blank > 0) {
        // H:mm:ss is tried first, so a typed time with seconds keeps them; "9:05" fails it and
        // matches H:mm.
        for (const char *format : {"H:mm:ss", "H:mm"}) {
            const QTime time = QTime::fromString(t.mid(blank + 1), QLatin1String(format));
            if (!time.isValid())
                continue;
            if (const auto date = Convert::toDate(t.left(blank)))
                return QDateTime(*date, time);
            return std::nullopt;
        }
    }
    if (const auto date = Convert::toDate(t))
        return QDateTime(*date, QTime(0, 0));
    return std::nullopt;
}

QString storedSendTime(const QDateTime &moment)
{
    // HH is the 24-hour clock, zero-padded: 9:05:30 in the morning ends the string in 090530.
    return moment.toString(QStringLiteral("yyyyMMddHHmmss"));
}

QString suggestedSendTime(const QDateTime &now)
{
    // At 14:55:00 this gives 15:05:00; at 23:55 addSecs carries into the next day, and the date
    // part follows.
    const QDateTime due = now.addSecs(10 * 60);
    return Convert::shortDate(due.date()) + due.time().toString(QStringLiteral(" HH:mm:ss"));
}

int weightedLength(const QString &text)
{
    int length = 0;
    // toUcs4 makes a character outside the BMP one unit, weighed 2, not two surrogates. Example:
    // "Hi你好" counts 1+1+2+2 = 6.
    for (const char32_t c : text.trimmed().toUcs4())
        length += c < 0x80 ? 1 : 2;
    return length;
}

} // namespace SmsQueue
