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
// never saved; one already counting a later day (another counter's clock is
// ahead) keeps it. "0" when the counter row is missing or cannot be read.
// Only a proposal: counters that open the dialog together see the same one.
QString propose(Db::Connection db, const QDate &today);

// A save's number, chosen by the database in the save's one exchange that
// takes the turn and writes (Db::Lock::Late), from the counter's own row:
// however many counters are queued for the turn, each finds the number free
// when its exchange runs. Before the turn, the counter as read then
// (counterSql(), its first row) gives the dayPrefix() of its numbers. In the
// exchange, claimSql() moves the counter on to the first serial after its own
// whose number no consumption holds (among those that begin, by the fold
// rule, as the day's prefix read before); numberSql() is then the number it
// gives, as SQL, which the consumption is inserted with; read again after
// the claim, the counter gives it as given(). A counter without a day counts
// `today`; nothing without a counter row. When the counter's day or prefix
// changed between the read and the exchange (a counter starting the next day
// just then), or its day is written in another way, the number given is not
// known to be free: take() gives the number again, under the turn.
BoundSql counterSql();
QString dayPrefix(const std::optional<QVariantList> &counterRow, const QDate &today);
BoundSql claimSql(const Dialect &dialect, const QDate &today, const QString &dayPrefix);
BoundSql numberSql(const QDate &today);
std::optional<QString> given(const std::optional<QVariantList> &counterRow, const QDate &today);
// Whether the number the claim gave, as stored, was checked by it: as given()
// writes it, beginning as the day's prefix read before.
bool checkedByClaim(const QString &stored, const std::optional<QVariantList> &counterAfter, const QDate &today,
                    const QString &dayPrefix);

// The number of the consumption `saleId` being saved, inside its transaction
// (under the turn), when the one its exchange gave was not checked: the first
// from the counter's serial on, for the day the counter counts (`today` when
// it counts none), that no other consumption holds; the counter moves on to
// it. No number without a counter row.
struct Taken
{
    Result result;
    std::optional<QString> number;
};
Taken take(Db::Connection db, const QDate &today, qint64 saleId);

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
