#include "salesnumber.h"

#include "shared/data/values/conversions.h"
#include "shared/data/sessions/database.h"
#include "shared/data/sessions/dbtrouble.h"
#include "shared/data/sessions/dialect.h"
#include "shared/data/values/shopclock.h"
#include "shared/data/names/textmatch.h"

#include <QSqlError>

namespace SalesNumber {

QString format(const QString &prefix, const QDate &day, qint64 serial)
{
    const QString digits = QString::number(serial);
    return prefix + day.toString(QStringLiteral("yyMMdd")) + QLatin1Char('-')
           + QString(qMax<qsizetype>(0, 4 - digits.size()), QLatin1Char('0')) + digits;
}

QString storedMessage()
{
    return QStringLiteral("消费单号已存在，请换一个");
}

BoundSql storedSql(const Dialect &dialect, const QString &number, qint64 exceptSaleId)
{
    // Read by the rule names are read by: "ＸＦ２６０５３１－０００１", what an input
    // method in full-width mode types, is XF260531-0001.
    return BoundSql{QStringLiteral("select count(*) from sales where Sal_ID <> ? and "), {exceptSaleId}}
           + TextMatch::equal(dialect, QStringLiteral("Sal_NO"), number);
}

std::optional<bool> isStored(Db::Connection db, const QString &number, qint64 exceptSaleId)
{
    const auto used = Db::scalar(db, storedSql(Dialect::of(db), number, exceptSaleId));
    if (!used)
        return std::nullopt;
    return used->toLongLong() > 0;
}

namespace {

// The counter's prefix, day and serial, the first row's.
struct Counter
{
    QString prefix;
    std::optional<QDate> day;
    qint64 serial = 0;
};

Counter counterOf(const QVariantList &row)
{
    return Counter{row.value(2).toString(), Convert::toDate(row.value(0).toString()), row.value(1).toLongLong()};
}

// Nothing when there is no counter row, or when it cannot be read: `error`
// then says why.
std::optional<Counter> read(Db::Connection db, std::optional<Result> &error)
{
    Db::FirstRow row;
    if (!Db::execute(db, counterSql(), &row).ok()) {
        error = Db::readFailed(db);
        return std::nullopt;
    }
    if (!row.values)
        return std::nullopt;
    return counterOf(*row.values);
}

// The first serial after the counter's whose number no consumption holds.
std::optional<qint64> nextFree(Db::Connection db, const Counter &counter, const QDate &day)
{
    for (qint64 serial = counter.serial + 1;; ++serial) {
        const auto stored = isStored(db, format(counter.prefix, day, serial));
        if (!stored)
            return std::nullopt;
        if (!*stored)
            return serial;
    }
}

// Starts `today` on a counter still counting an earlier day, under the
// shop's turn, so that a counter starting the day and another taking a
// number never cross; but only when the turn is free now: a save that holds
// it (one stalled on a cut path, up to the server's limit) is never waited
// for, and the next opening starts the day. Whether the counter counts `today`.
bool startDay(Db::Connection db, const QDate &today)
{
    // The server's turn is tried; a file's write lock is asked for once,
    // without the wait a save gives it.
    const Dialect &dialect = Dialect::of(db);
    const QString tryTurn = dialect.tryTurnSql();
    const QString noWait = dialect.lockWaitSql(false);
    if (!noWait.isEmpty())
        Db::execute(db, {noWait, {}});
    Db::Transaction transaction(db, tryTurn.isEmpty() ? Db::Lock::Immediate : Db::Lock::Deferred);
    if (!noWait.isEmpty())
        Db::execute(db, {dialect.lockWaitSql(true), {}});
    if (!transaction.isActive())
        return false;
    if (!tryTurn.isEmpty()) {
        const auto taken = Db::scalar(db, {tryTurn, {}});
        if (!taken || !taken->toBool())
            return false;
    }
    std::optional<Result> error;
    const auto counter = read(db, error);
    if (!counter)
        return false;
    // Only forward: a counter whose clock is behind goes on with the day
    // the others count, and a later opening the same day resets nothing.
    if (counter->day && *counter->day >= today)
        return *counter->day == today;
    return Db::run(db, {QStringLiteral("update JSQ set Today = ?, LSH = 0 where id = (select min(id) from JSQ)"),
                        {Convert::isoDate(today)}})
           && transaction.commit();
}

} // namespace

QString propose(Db::Connection db, const QDate &today)
{
    std::optional<Result> error;
    auto counter = read(db, error);
    if (!counter)
        return {};
    if ((!counter->day || *counter->day < today) && startDay(db, today)) {
        counter->day = today;
        counter->serial = 0;
    }
    const auto serial = nextFree(db, *counter, counter->day.value_or(today));
    if (!serial)
        return {};
    return format(counter->prefix, counter->day.value_or(today), *serial);
}

QString propose(Db::Connection db)
{
    return propose(db, ShopClock::today(db));
}

BoundSql counterSql()
{
    return {QStringLiteral("select Today, LSH, NoTitle from JSQ order by id"), {}};
}

namespace {

// The condition on JSQ that finds the counter: its first row.
const QLatin1String theCounter("id = (select min(id) from JSQ)");

// The number for the serial `serial` of the day `day` under the prefix
// `title` (SQL expressions), as format() writes it: the prefix, yymmdd of
// the ISO day, "-", the serial with at least four digits.
QString numberOf(const QString &title, const QString &day, const QString &serial)
{
    return QStringLiteral("%1 || substr(%2, 3, 2) || substr(%2, 6, 2) || substr(%2, 9, 2) || '-' || "
                          "case when %3 between 0 and 9999 then substr(cast(10000 + %3 as text), 2) "
                          "else cast(%3 as text) end")
        .arg(title, day, serial);
}

// The counter's row as the number is made of it: its serial, its prefix and
// its day. A day written otherwise than yyyy-MM-dd (or none) is taken as the
// program read it before the turn (`counterRow`), else `today`.
BoundSql counterColumns(const Dialect &dialect, const std::optional<QVariantList> &counterRow, const QDate &today)
{
    QDate day = today;
    if (counterRow) {
        if (const Counter counter = counterOf(*counterRow); counter.day)
            day = *counter.day;
    }
    return {QStringLiteral("(select coalesce(LSH, 0) as serial, coalesce(NoTitle, '') as title, "
                           "case when %1 then Today else ? end as day from JSQ where %2) c")
                .arg(dialect.isDate(QStringLiteral("Today")), theCounter),
            {Convert::isoDate(day)}};
}

} // namespace

BoundSql claimSql(const Dialect &dialect, const std::optional<QVariantList> &counterRow, const QDate &today)
{
    // The serials after the counter's, walked until one whose number no
    // consumption holds: each looked up by its folded text, as the index
    // of the folded numbers holds them.
    const BoundSql counter = counterColumns(dialect, counterRow, today);
    const QString held = dialect.foldKey(dialect.declared(QStringLiteral("Sal_NO")));
    const QString number = dialect.foldKey(numberOf(QStringLiteral("title"), QStringLiteral("day"), QStringLiteral("n")));
    return {QStringLiteral("update JSQ set LSH = (with recursive s(n, title, day) as (select serial + 1, title, day from %1 "
                           "union all select n + 1, title, day from s where exists (select 1 from sales where %2 = %3)) "
                           "select max(n) from s) where %4")
                .arg(counter.sql, held, number, theCounter),
            counter.values};
}

BoundSql numberSql(const Dialect &dialect, const std::optional<QVariantList> &counterRow, const QDate &today)
{
    const BoundSql counter = counterColumns(dialect, counterRow, today);
    return {QStringLiteral("(select %1 from %2)")
                .arg(numberOf(QStringLiteral("title"), QStringLiteral("day"), QStringLiteral("serial")), counter.sql),
            counter.values};
}

} // namespace SalesNumber
