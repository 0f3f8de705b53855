#pragma once

#include "carecheck.h"

#include "shared/data/saves/formvalues.h"
#include "shared/data/schema/schema.h"

#include <optional>

// A points exchange (table chance): a member spends points on a gift. The
// values are keyed by the dialog's control names: CustName (the member's
// name as shown), chance_title (the gift), Chance_No (points used, as
// typed), KH_ID (the member's HY_ID), salesdate (ISO date), QtContent (the
// remark) and GK ("1" public).
namespace PointsExchange {

const TableDef &table();

// The message of an exchange the member's points do not cover.
QString notEnoughPoints();
// The message of an exchange for a member deleted meanwhile.
QString memberGone();

// The input checks, in order: a member name, a gift, the points (a whole
// number of 16 bits, read as a NumberBox: "使用积分不能为空",
// "使用积分不是数值", "使用积分必须是整数（…）"), more than nothing, a member id.
CareCheck check(const FormValues &values);

// The points a typed amount takes from the member; nothing when check()
// would refuse the box.
std::optional<qint16> pointsUsed(const QString &typed);

struct Outcome
{
    enum Kind { Saved, NotEnoughPoints, MemberGone, Failed } kind = Failed;
    QString error; // why the write failed
    qint64 newId = 0;
};

// Lowers the member's points by the points used and stores the exchange
// with the points as a number, in one transaction. The points are lowered
// only while enough remain (a member with no points value has none);
// otherwise (NotEnoughPoints), and when the member is gone (MemberGone),
// nothing is written. Run after check() has passed.
Outcome save(Db::Connection db, const FormValues &values, const QString &operatorName);

} // namespace PointsExchange
