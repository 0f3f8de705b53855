#include "salesnumber.h"

#include "shared/data/conversions.h"
#include "shared/data/database.h"
#include "shared/data/dbtrouble.h"
#include "shared/data/dialect.h"
#include "shared/data/textmatch.h"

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
           + TextMatch::equal(dialect, QStringLiteral("Sal_NO"), number, true);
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

// The update that moves the counter on to `serial`.
BoundSql moveTo(qint64 serial)
{
    return {QStringLiteral("update JSQ set LSH = ? where id = (select min(id) from JSQ)"), {serial}};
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

Taken take(Db::Connection db, const QDate &today)
{
    // The counter's day stays as the dialogs set it: a sale saved just after
    // midnight goes on with the day the counter counts.
    std::optional<Result> error;
    const auto counter = read(db, error);
    if (error)
        return {*error, std::nullopt};
    if (!counter)
        return {Result::done(), std::nullopt};
    const QDate day = counter->day.value_or(today);
    const auto serial = nextFree(db, *counter, day);
    if (!serial)
        return {Db::readFailed(db), std::nullopt};
    const Result moved = Db::run(db, moveTo(*serial));
    if (!moved)
        return {moved, std::nullopt};
    return {Result::done(), format(counter->prefix, day, *serial)};
}

BoundSql counterSql()
{
    return {QStringLiteral("select Today, LSH, NoTitle from JSQ order by id"), {}};
}

QStringList candidates(const std::optional<QVariantList> &counterRow, const QDate &today, int count)
{
    QStringList out;
    if (!counterRow)
        return out;
    const Counter counter = counterOf(*counterRow);
    for (int i = 1; i <= count; ++i)
        out << format(counter.prefix, counter.day.value_or(today), counter.serial + i);
    return out;
}

BoundSql heldSql(const Dialect &dialect, const QStringList &numbers)
{
    // Every consumption whose number begins as they all do, folded: the day's
    // few, found by the index.
    QString common = numbers.value(0);
    for (const QString &number : numbers) {
        while (!number.startsWith(common))
            common.chop(1);
    }
    const BoundSql begins = TextMatch::beginning(dialect, QStringLiteral("Sal_NO"), common);
    return {QStringLiteral("select %1 from sales where %2").arg(dialect.folded(QStringLiteral("Sal_NO")), begins.sql),
            begins.values};
}

BoundSql claimSql()
{
    return {QStringLiteral("update JSQ set LSH = coalesce(LSH, 0) + 1 where id = (select min(id) from JSQ)"), {}};
}

BoundSql numberSql(const QDate &today)
{
    // As format() writes it: the prefix, yymmdd of the ISO day, "-", the
    // serial with at least four digits. Another way of writing the day makes
    // another number, which the save then finds unlike given()'s.
    const QString day = QStringLiteral("coalesce(nullif(Today, ''), ?)");
    return {QStringLiteral("(select coalesce(NoTitle, '') || substr(%1, 3, 2) || substr(%1, 6, 2) || substr(%1, 9, 2) || '-' || "
                           "case when coalesce(LSH, 0) between 0 and 9999 then substr(cast(10000 + coalesce(LSH, 0) as text), 2) "
                           "else cast(coalesce(LSH, 0) as text) end from JSQ where id = (select min(id) from JSQ))")
                .arg(day),
            {Convert::isoDate(today), Convert::isoDate(today), Convert::isoDate(today)}};
}

std::optional<QString> given(const std::optional<QVariantList> &counterRow, const QDate &today)
{
    if (!counterRow)
        return std::nullopt;
    const Counter counter = counterOf(*counterRow);
    return format(counter.prefix, counter.day.value_or(today), counter.serial);
}

} // namespace SalesNumber
