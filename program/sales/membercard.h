#pragma once

#include "shared/data/sessions/connection.h"

#include <QString>
#include <QVariantList>
#include <optional>

// What the consumption dialogs show of the chosen member: the member's number
// and name, type with its discount rate, card and money values, each as text.
struct MemberCard
{
    QString number;       // HY_NO
    QString name;         // HY_XM
    QString type;         // HY_LB
    QString cardKind;     // HY_KLX
    QString cardState;    // HY_KZT
    QString discountRate; // client_type.zkrate, percent; empty when the type has no row
    QString expiry;       // HY_DQRQ, short date
    QString total;        // HY_ZJE
    QString balance;      // HY_YE
    QString points;       // HY_JF
    QString uses;         // HY_CS

    // The member whose HY_ID the text names, with the discount rate of its
    // member type (of the first row of that name); a member whose type has no
    // row is shown all the same, without a rate. Nothing for a text that is
    // no whole number or a member that does not exist, and when the database
    // could not be read: `error` then says so ("读取数据失败：" and why) and
    // is left as it is otherwise.
    static std::optional<MemberCard> find(Db::Connection db, const QString &memberId, QString *error = nullptr);

    // The read find() runs, for a save that reads the member with its
    // writes; and the card of one of its rows.
    static BoundSql sql(qint64 memberId);
    static MemberCard fromRow(const QVariantList &row);
};

// A member key typed or handed over as text, when it is a whole number.
std::optional<qint64> memberKey(const QString &text);
