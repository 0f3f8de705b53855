#pragma once

#include "shared/data/sessions/connection.h"

#include <QString>
#include <optional>

// The member a member-care record belongs to, as its detail dialog shows it.
namespace CareMember {

struct Member
{
    QString id; // HY_ID as text, for the hidden box KH_ID
    QString number;
    QString name;
};

// The member with this HY_ID, or nothing; `error` is set when the database
// could not be read ("读取数据失败：" and why) and left as it is otherwise.
std::optional<Member> find(Db::Connection db, const QVariant &memberId, QString *error = nullptr);

// The key in a hidden member box, or nothing when it holds no whole number.
std::optional<qint32> keyOf(const QString &box);

} // namespace CareMember
