/*
 * Turns one caller-ID buffer from the call box into an Outcome. The number is cleaned with
 * CallerNumber. Numbers long enough are looked up with CallerLookup and appended to CallLog with
 * the member's name and the operator. The caller shows the result.
 */
#include "incomingcall.h"

#include "calllog.h"
#include "callernumber.h"

#include "shared/data/schema/drivesettings.h"

namespace IncomingCall {

Outcome handle(Db::Connection db, const QString &text, const QString &operatorName, const QDateTime &now)
{
    Outcome out;
    const auto settings = DriveInfo::settings(db);
    // RecordFlag is read even for a number that turns out too short, so the caller always has the
    // current setting.
    out.recordFlag = DriveInfo::text(db, QStringLiteral("RecordFlag"));
    out.telNo = CallerNumber::withoutOutsideLine(CallerNumber::digitsOnly(text),
                                                 settings ? settings->outsideLineDigit : QString());
    // Too short: handled stays false, and there is no lookup and no log row.
    if (CallerNumber::isTooShort(out.telNo))
        return out;
    out.handled = true;
    out.member = CallerLookup::memberFor(db, out.telNo, &out.readError);
    // The call is logged even when the member lookup failed, then with an empty member name;
    // readError carries why.
    out.logged = CallLog::append(db, {0, now, out.telNo, out.member ? out.member->name : QString(), operatorName, {}, {}});
    return out;
}

} // namespace IncomingCall
