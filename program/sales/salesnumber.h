#pragma once

#include "shared/data/connection.h"
#include "shared/data/result.h"

#include <QDate>
#include <QString>
#include <optional>

// The consumption numbers given by the daily counter, table JSQ: the prefix
// NoTitle, the counter's day as yymmdd, "-", and the day's serial with at
// least four digits (XF240503-0007). No two consumptions share a number,
// whatever the counters' clocks say and whatever the operators type: the
// counter's day never goes back, the counter passes over every number a
// consumption holds already, and a typed number already held is refused.
namespace SalesNumber {

// The number for the day and serial, without touching the counter.
QString format(const QString &prefix, const QDate &day, qint64 serial);

// The number for the next consumption: the first one after the counter's
// serial that no consumption holds. A counter still counting an earlier day
// (or none) first starts `today` at serial 0, also when the consumption is
// never saved, when no save holds the shop's turn now (else it proposes the
// counter's next, which a save then gives); one already counting a later day
// (another counter's clock is ahead) keeps it. A read, never waiting for the
// turn: nothing when the counter row is missing or cannot be read. Only a
// proposal: counters that open the dialog together see the same one.
QString propose(Db::Connection db, const QDate &today);

// The number of a consumption being saved, inside the save's transaction: the
// first after the counter's serial that no consumption holds, for the day the
// counter counts (a counter without a day counts `today`); the counter moves
// on to it. No number without a counter row.
struct Taken
{
    Result result;
    std::optional<QString> number;
};
Taken take(Db::Connection db, const QDate &today);

// A save's number found in the one exchange that takes the turn and writes
// (Db::Lock::Late). Before the turn, the counter as read then (counterSql(),
// its first row) gives the candidates(), the numbers the save may get, and
// heldSql() reads, folded, the numbers consumptions hold that begin as they do. In the exchange,
// claimSql() moves the counter on by one and numberSql() is the number it then
// gives, as SQL (for `today` when the counter counts no day); read again
// after the claim, the counter gives it as given(). The save takes it when
// numberSql() wrote given()'s number, which is a candidate no consumption
// held; otherwise take() gives it under the turn. Nothing without a counter row.
BoundSql counterSql();
QStringList candidates(const std::optional<QVariantList> &counterRow, const QDate &today, int count);
BoundSql heldSql(const Dialect &dialect, const QStringList &numbers);
BoundSql claimSql();
BoundSql numberSql(const QDate &today);
std::optional<QString> given(const std::optional<QVariantList> &counterRow, const QDate &today);

// The count of consumptions other than `exceptSaleId` that hold the number,
// which isStored() reads.
BoundSql storedSql(const Dialect &dialect, const QString &number, qint64 exceptSaleId = 0);

// Whether a consumption other than `exceptSaleId` holds the number, compared
// by the rule names are compared by (TextFold: letter case, full-width forms
// as plain ones) on both engines; nothing when it cannot be read.
std::optional<bool> isStored(Db::Connection db, const QString &number, qint64 exceptSaleId = 0);

// "消费单号已存在，请换一个"
QString storedMessage();

} // namespace SalesNumber
