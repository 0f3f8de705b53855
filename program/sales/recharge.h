#pragma once

#include "shared/data/sessions/connection.h"
#include "shared/data/saves/result.h"

#include <QDate>
#include <QString>
#include <optional>

// A top-up of a member's card, as the recharge dialog "会员充值" holds it:
// each number the text of its box as the operator left it.
struct RechargeEntry
{
    QString memberId;    // KH_ID
    QString cardKind;    // HY_klx, the card kind chosen
    QDate date;          // CZdate
    QDate expiry;        // DQdate, the member's new expiry date
    QString amount;      // Text1 "充", money paid in
    QString bonusAmount; // Text2 "送"
    QString usesBought;  // Text3, a count card's uses
    QString bonusUses;   // Text4
    QString bonusPoints; // sjf "送积分"
    QString remark;      // QtContent
    bool isPublic = false; // GK
};

// The entry's numbers, each a whole number: the two amounts credited in
// whole yuan (a half going to the even neighbour) and the two counts in 16
// bits, the points in 32.
struct RechargeValues
{
    qint16 amount = 0;
    qint16 bonusAmount = 0;
    qint16 usesBought = 0;
    qint16 bonusUses = 0;
    qint32 bonusPoints = 0;
};

namespace Recharge {

// The title of the dialog and of its refusals: "会员充值".
QString title();

// The entry's numbers, or the refusal to show, each box read as a
// NumberBox. Refused: no member chosen ("没指定会员姓名"), an amount that is
// not a number (also an empty one: "充值金额不是数值"), any other box that
// holds text that is not a number, an amount of more than four decimals or
// one that would be credited as 0 though it is not 0 ("没有充值：赠送金额按整元
// 入账，0.5 元会记为 0 元。" and what to type instead), counts and points that
// are no whole numbers, any box outside its range, a recharge that credits
// nothing at all (nothingCredited(): "0", "-0" and the other boxes 0), and
// one without a card kind ("没有选定消费模式，不能充值"), whatever the window
// shows. The other boxes left empty count 0. An amount with a fraction is
// credited in whole yuan, which `notice` says before the save, one line a
// box: "充值金额按整元入账，1.5 元会记为 2 元".
struct Checked
{
    std::optional<RechargeValues> values;
    QString refusal;
    QString notice;
};
Checked check(const RechargeEntry &entry);

// "充值金额为 0，这次充值没有记入任何金额、次数或积分"
QString nothingCredited();
// The question the dialog asks before a save whose amounts it rounds: the
// notice and "确定要充值吗？".
QString confirmation(const QString &notice);

struct Saved
{
    enum class Outcome {
        Saved,
        Refused,  // a check failed: nothing written; `refusal` says why
        NoMember, // the member no longer exists: nothing written
        Failed,   // a write failed: everything rolled back
    };
    Outcome outcome = Outcome::Failed;
    QString refusal;
    Result result;
    qint64 memberId = 0;
};

// Checks the entry, then in one transaction appends the charge row and
// changes the member: card kind, balance + amount + bonus amount, uses + uses
// bought + bonus uses, points + bonus points, expiry date, then the points
// the amount earns when the points rules give points on recharge. The
// charge row holds the very numbers the member gets. Refused, with nothing
// written, when the balance, uses or points would leave their column's
// range (the refusal names the sum).
Saved save(Db::Connection db, const RechargeEntry &entry, const QString &operatorName);

} // namespace Recharge
