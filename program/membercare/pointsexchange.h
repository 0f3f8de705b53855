#pragma once

#include "carecheck.h"

#include "shared/data/formvalues.h"
#include "shared/data/schema.h"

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

// The input checks, in order: a member name, a gift, a number of points,
// more than nothing, a member id.
CareCheck check(const FormValues &values);

// The points a typed amount takes from the member: the nearest whole number,
// a half to the even neighbour ("2.5" takes 2, "3.5" takes 4); nothing when
// it is not a number or does not fit 16 bits.
std::optional<qint16> pointsUsed(const QString &typed);

struct Outcome
{
    enum Kind { Saved, NotEnoughPoints, Failed } kind = Failed;
    QString error; // why the write failed
    qint64 newId = 0;
};

// Lowers the member's points by the points used and stores the exchange, in
// one transaction. The points are lowered only while enough remain (a member
// with no points value has none); otherwise, and when the member is gone,
// nothing is written. Run after check() has passed.
Outcome save(Db::Connection db, const FormValues &values, const QString &operatorName);

} // namespace PointsExchange
