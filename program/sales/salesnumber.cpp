#include "salesnumber.h"

#include "shared/data/conversions.h"
#include "shared/data/database.h"
#include "shared/data/dbtrouble.h"

#include <QSqlError>

namespace SalesNumber {

QString format(const QString &prefix, const QDate &day, qint64 serial)
{
    const QString digits = QString::number(serial);
    return prefix + day.toString(QStringLiteral("yyMMdd")) + QLatin1Char('-')
           + QString(qMax<qsizetype>(0, 4 - digits.size()), QLatin1Char('0')) + digits;
}

namespace {

// The counter's prefix, day and serial, the first row's.
struct Counter
{
    QString prefix;
    QString day;
    qint64 serial = 0;
};

std::optional<Counter> read(Db::Query &q)
{
    if (!Db::exec(q, {QStringLiteral("select Today, LSH, NoTitle from JSQ order by id"), {}}) || !q.next())
        return std::nullopt;
    return Counter{q.value(2).toString(), q.value(0).toString(), q.value(1).toLongLong()};
}

} // namespace

QString propose(Db::Connection db, const QDate &today)
{
    const QString day = Convert::isoDate(today);
    // Only a counter that still counts another day starts afresh, so that a
    // workstation that opens the dialog later the same day resets nothing.
    Db::run(db, {QStringLiteral("update JSQ set Today = ?, LSH = 0 where id = (select min(id) from JSQ)"
                                " and (Today is null or Today <> ?)"),
                 {day, day}});
    Db::Query q(db);
    const auto counter = read(q);
    if (!counter)
        return QStringLiteral("0");
    return format(counter->prefix, Convert::toDate(counter->day).value_or(today), counter->serial + 1);
}

Result take(Db::Connection db, const QDate &today, QString &number)
{
    // The counter's day stays as the dialogs set it: a sale saved just after
    // midnight goes on with the day the counter counts.
    const Result moved = Db::run(db, {QStringLiteral("update JSQ set LSH = coalesce(LSH, 0) + 1"
                                                     " where id = (select min(id) from JSQ)"),
                                      {}});
    if (!moved)
        return moved;
    Db::Query q(db);
    const auto counter = read(q);
    if (!counter) {
        if (q.lastError().isValid())
            return Result::failed(Reason::readFailed(), DbTrouble::driverText(q.lastError()));
        return Result::done();
    }
    number = format(counter->prefix, Convert::toDate(counter->day).value_or(today), counter->serial);
    return Result::done();
}

} // namespace SalesNumber
