#pragma once

#include "shared/data/aside/listquery.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The member picker's list: the members the operator may see, newest first,
// narrowed by a contains-search on one member field.
namespace MemberPicker {

struct GridColumn
{
    QString caption;
    int widthTwips; // 0: hidden (the key)
    QString column;
};

// The 22 columns of the list, the member key first.
const QList<GridColumn> &gridColumns();

// The entries of the search-field box, in order. "卡类型" stands twice.
const QStringList &searchFields();

// The column an entry searches (exact, case-sensitive match); nothing for a
// text that is none of the entries.
std::optional<QString> searchedColumn(const QString &field);

// Every member in the operator's record scope.
ListQuery listQuery(const QString &userRights, const QString &operatorName);

// The members in scope whose field contains `key` by the rule for names, as
// every search compares (TextMatch::contains: letters of either case,
// full-width forms, invisible characters; wildcard characters taken
// literally). A field that is none of the entries finds no member.
ListQuery searchQuery(const QString &userRights, const QString &operatorName, const QString &field,
                      const QString &key);

} // namespace MemberPicker
