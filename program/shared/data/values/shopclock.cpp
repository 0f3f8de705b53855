/*
 * Reads the time from the database server with the dialect's clock statement, and takes the shop's
 * date from it. When the server can't give a reading, the date comes from this counter's Clock.
 */
#include "shared/data/values/shopclock.h"

#include "shared/data/values/clock.h"
#include "shared/data/sessions/database.h"
#include "shared/data/sessions/dialect.h"

namespace ShopClock {

std::optional<Reading> server(const Db::Connection &db)
{
    if (!db.isValid())
        return std::nullopt;
    const QString sql = Dialect::of(db).clockSql();
    if (sql.isEmpty())
        return std::nullopt;
    Db::FirstRow row;
    // Column 0 must be yyyy-MM-dd HH:mm:ss text and column 1 seconds since the epoch. A failed
    // statement, no row or fewer than two columns gives nothing.
    if (!Db::execute(db, {sql, {}}, &row).ok() || !row.values || row.values->size() < 2)
        return std::nullopt;
    const QDateTime moment = QDateTime::fromString(row.values->at(0).toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    bool ok = false;
    const qint64 secs = row.values->at(1).toLongLong(&ok);
    if (!moment.isValid() || !ok)
        return std::nullopt;
    return Reading{moment, secs};
}

QDate today(const Db::Connection &db)
{
    if (const auto reading = server(db))
        return reading->moment.date();
    return Clock::today();
}

} // namespace ShopClock
