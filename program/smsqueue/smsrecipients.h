#pragma once

#include "shared/data/sessions/connection.h"
#include "shared/data/aside/listquery.h"

#include <QString>
#include <QStringList>
#include <optional>

// The recipient box: mobile numbers as free text, separated by ";" (the
// program's own), "," or "，". Numbers are not validated; the same member may
// be added any number of times.
namespace SmsRecipients {

// The members the send dialog lists: the member picker's columns and record
// scope, newest first.
ListQuery memberList(const QString &userRights, const QString &operatorName);

// The entries of the dialog's search-field box, in order.
const QStringList &searchFields();

// The members in scope whose field contains `key` as typed; nothing for a
// field that is none of the entries.
std::optional<ListQuery> searchQuery(const QString &userRights, const QString &operatorName, const QString &field,
                                     const QString &key);

// What "全选" takes the numbers of: the search when both the field and the
// key (trimmed) are given, else every member in scope; nothing for a search
// on a field that is none of the entries.
std::optional<ListQuery> selectAllQuery(const QString &userRights, const QString &operatorName, const QString &field,
                                        const QString &key);

// The box after adding one member's number `mobile`: nothing for an empty
// number; the number alone on an empty box; directly after a trailing ",";
// else after a ";".
QString withNumber(const QString &box, const QString &mobile);

// The box after adding every number of `mobiles`, each followed by ";".
QString withNumbers(const QString &box, const QStringList &mobiles);

// The mobile numbers of the members `query` lists (the member list's
// columns), in its order, members without one left out. Nothing when the
// query cannot run (`error` then says why: "读取数据失败：…").
std::optional<QStringList> mobilesOf(Db::Connection db, const ListQuery &query, QString *error = nullptr);

// The numbers as the queue stores them: trimmed, every full-width comma made
// an ASCII one, nothing else changed.
QString storedNumbers(const QString &box);

} // namespace SmsRecipients
