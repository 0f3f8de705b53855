#pragma once

#include "shared/data/connection.h"
#include "shared/data/result.h"

#include <QDate>
#include <QString>

// The consumption numbers proposed from the daily counter, table JSQ: the
// prefix NoTitle, the counter's day as yymmdd, "-", and the day's next serial
// with at least four digits (XF240503-0007).
namespace SalesNumber {

// The number for the day and serial, without touching the counter.
QString format(const QString &prefix, const QDate &day, qint64 serial);

// The number for the next consumption. On the first call of a new day the
// counter first starts that day at serial 0, also when the consumption is
// never saved. "0" when the counter row is missing or cannot be read.
// Only a proposal: counters that open the dialog together see the same one.
QString propose(Db::Connection db, const QDate &today);

// The number of a consumption being saved, inside the save's transaction: the
// counter moves on by one and its number is this consumption's (a counter
// without a day counts `today`). Without a counter row nothing is taken and
// `number` stays as it is.
Result take(Db::Connection db, const QDate &today, QString &number);

} // namespace SalesNumber
