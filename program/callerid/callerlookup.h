#pragma once

#include "shared/data/schema/schema.h"

#include <QString>
#include <optional>

// Which member a caller's number belongs to: the first member (lowest HY_ID)
// whose telephone numbers (HY_DH) or mobile number (HY_Mobil) contain the
// number as written.
//
// A number of five digits or more, as every call-box call has, is found
// through the table CL_PhoneKey: every run of digits of the two columns with
// each of its endings of five digits or more, kept by triggers on company
// whatever window or import writes the member. A digits-only number occurs in
// a text exactly when it begins one of those endings, so an indexed range
// finds the same members as a scan for containment. Other numbers (short
// ones, or with other characters) are scanned for.
namespace CallerLookup {

struct Member
{
    qint64 id = 0;
    QString name;
};

// The member of `number`; nothing for a caller ID that names no number (empty,
// or words saying why none came: it matches no one), for no match, and when the database cannot be read (`error` then says why:
// "读取数据失败：…"; it is left as it is otherwise).
std::optional<Member> memberFor(Db::Connection db, const QString &number, QString *error = nullptr);

// The text shown for a call's member as looked up: his name; none is
// "临时客户", but a caller whose number did not come is no one to take as a
// walk-in customer.
QString shownMember(const std::optional<Member> &member, const QString &callerId);
QString walkInCaller();

// The key table with its triggers; declared with the call log.
TableDef phoneKeyTable();

} // namespace CallerLookup
