#pragma once

#include "shared/data/sessions/connection.h"
#include "shared/data/saves/result.h"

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
// The same on the shop's day (ShopClock): on a server the server's, so that
// a counter whose clock is wrong starts no other day for every counter; on
// a file this counter's.
QString propose(Db::Connection db);

// A save's number, chosen by the database in the save's one exchange that
// takes the turn and writes (Db::Lock::Late), from the counter's own row:
// however many counters are queued for the turn, each finds its number free
// when its exchange runs, and none saves again for it. counterSql() reads
// the counter (Today, LSH, NoTitle) before the turn: a save without a counter
// row takes the number as typed. In the exchange, claimSql() moves the
// counter on to the first serial after its own whose number no consumption
// holds (compared by the fold rule, each through the index of the folded
// numbers); numberSql() is then the number it gives, as SQL, which the
// consumption is inserted with. A counter without a day counts `today`; a
// day written otherwise than yyyy-MM-dd counts as `counterRow`, the counter
// as read before, holds it.
BoundSql counterSql();
BoundSql claimSql(const Dialect &dialect, const std::optional<QVariantList> &counterRow, const QDate &today);
BoundSql numberSql(const Dialect &dialect, const std::optional<QVariantList> &counterRow, const QDate &today);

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
