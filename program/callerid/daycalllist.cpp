#include "daycalllist.h"

#include "callerlookup.h"

namespace DayCallList {

std::optional<QList<Row>> read(Db::Connection db, const QDate &day, QString *error)
{
    QString why;
    const QList<CallLog::Call> calls = CallLog::dayCalls(db, day, &why);
    QList<Row> rows;
    rows.reserve(calls.size());
    for (const CallLog::Call &call : calls) {
        // A member that cannot be read is never shown as a walk-in caller.
        const auto member = why.isEmpty() ? CallerLookup::memberFor(db, call.callerId.trimmed(), &why) : std::nullopt;
        if (!why.isEmpty())
            break;
        rows.append({call, CallerLookup::shownMember(member, call.callerId)});
    }
    if (!why.isEmpty()) {
        if (error)
            *error = why;
        return std::nullopt;
    }
    return rows;
}

} // namespace DayCallList
