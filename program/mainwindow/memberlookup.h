#pragma once

#include <QSqlDatabase>
#include <QString>
#include <optional>

// The member-number box of the main window: finds the member whose number is
// typed, whoever owns it.
namespace MemberLookup {

// The typed number trimmed, without any ";" or "?".
QString cleanNumber(const QString &typed);

// The key of the member with that number (the oldest when several share it);
// nothing for an empty number, no such member or a database that cannot be
// read.
std::optional<qint32> find(QSqlDatabase db, const QString &typed);

} // namespace MemberLookup
