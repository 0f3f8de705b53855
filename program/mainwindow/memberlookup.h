#pragma once

#include "shared/data/sessions/connection.h"

#include <QString>
#include <optional>

// The member-number box of the main window: finds the member whose number is
// typed, whoever owns it.
namespace MemberLookup {

// The typed number trimmed, without any ";" or "?".
QString cleanNumber(const QString &typed);

// The key of the member with that number, compared by the rule every search
// compares by (TextMatch::equal: "Ｋ９", or K9 with an invisible character
// inside, is K9), the oldest when several share it; nothing for an empty
// number or no such member. Nothing as well when the
// database cannot be read, and then `readError` says so ("读取数据失败：…"),
// so that a lost database is never taken for a missing member.
std::optional<qint32> find(Db::Connection db, const QString &typed, QString *readError = nullptr);

} // namespace MemberLookup
