#pragma once

#include "shared/data/sessions/connection.h"

class Dialect;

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
    QString discountRate; // client_type.zkrate, percent; empty when the type names no row
    QString expiry;       // HY_DQRQ, short date
    QString total;        // HY_ZJE
    QString balance;      // HY_YE
    QString points;       // HY_JF
    QString uses;         // HY_CS
    // How many member types the type could name: two or more where it reads
    // as twins, none of them spelled so (NamedEntry): it then has no rate.
    qint64 typeReadings = 0;

    // What is said of a type that reads as twins ("有 2 个会员类别的名称都读作…"),
    // and a sale then refused; empty otherwise.
    QString typeProblem() const;

    // The member whose HY_ID the text names, with the discount rate of the
    // member type his type names (NamedEntry: the type spelled so, else the
    // one it reads as); a member whose type names none is shown all the
    // same, without a rate. Nothing for a text that is
    // no whole number or a member that does not exist, and when the database
    // could not be read: `error` then says so ("读取数据失败：" and why) and
    // is left as it is otherwise.
    static std::optional<MemberCard> find(Db::Connection db, const QString &memberId, QString *error = nullptr);

    // The read find() runs, for a save that reads the member with its
    // writes; and the card of one of its rows.
    static BoundSql sql(const Dialect &dialect, qint64 memberId);
    static MemberCard fromRow(const QVariantList &row);
};

// A member key typed or handed over as text, when it is a whole number.
std::optional<qint64> memberKey(const QString &text);
