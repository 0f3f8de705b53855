#pragma once

#include "listmodes.h"

#include "shared/data/aside/listquery.h"

#include <QString>

// The statements behind the main grid's lists, under an operator's record
// scope, newest record first. Every value is bound; the operator's name and a
// member type go in as parameters, so names with quotes work.
namespace ListQueries {

// The table whose records a mode lists ("company" for the members).
QString table(ListMode mode);

// The list of a mode for the operator with these rights.
ListQuery list(ListMode mode, const QString &userRights, const QString &operatorName);
// The same for the logged-in operator.
ListQuery list(ListMode mode);

// The members of one member type (HY_LB), the list's entry spelled
// `memberType`, under the scope (NamedEntry::naming).
ListQuery membersOfType(const QString &memberType, const QString &userRights, const QString &operatorName);
ListQuery membersOfType(const QString &memberType);

// The member list under the scope, sorted by grid column `column` of the
// member list, descending; the hidden key column and any other number sort
// by the key, newest first.
ListQuery membersSortedBy(int column, const QString &userRights, const QString &operatorName);
ListQuery membersSortedBy(int column);
// The grid columns of the member list a header sorts by their values, and
// the member table's column each shows.
QList<int> sortableMemberColumns();
QString memberColumn(int column);

// What the member export takes after "会员资料管理" and "全部会员": every
// member, whatever the scope.
ListQuery allMembers();

} // namespace ListQueries
