#pragma once

#include "calllog.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

// The calls of one day as the caller-ID window lists them: each with the
// member its number belongs to now.
namespace DayCallList {

struct Row
{
    CallLog::Call call;
    QString member; // CallerLookup::shownMember()
};

// The calls of `day`, newest first; nothing when they, or a member of
// theirs, cannot be read (`error` then says why: "读取数据失败：…").
std::optional<QList<Row>> read(Db::Connection db, const QDate &day, QString *error = nullptr);

} // namespace DayCallList
