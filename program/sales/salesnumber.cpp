#include "salesnumber.h"

#include "shared/data/conversions.h"
#include "shared/data/database.h"
#include "shared/data/dbtrouble.h"
#include "shared/data/dialect.h"
#include "shared/data/textfold.h"
#include "shared/data/textmatch.h"

#include <QSqlError>

namespace SalesNumber {

namespace {

// What a day's numbers begin with: the prefix, the day as yymmdd, "-".
QString dayPart(const QString &prefix, const QDate &day)
{
    return prefix + day.toString(QStringLiteral("yyMMdd")) + QLatin1Char('-');
}

} // namespace

QString format(const QString &prefix, const QDate &day, qint64 serial)
{
    const QString digits = QString::number(serial);
    return dayPart(prefix, day) + QString(qMax<qsizetype>(0, 4 - digits.size()), QLatin1Char('0')) + digits;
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

// The first serial from `first` on whose number no consumption other than
// `exceptSaleId` holds.
std::optional<qint64> nextFree(Db::Connection db, const Counter &counter, const QDate &day, qint64 first,
                               qint64 exceptSaleId = 0)
{
    for (qint64 serial = first;; ++serial) {
        const auto stored = isStored(db, format(counter.prefix, day, serial), exceptSaleId);
        if (!stored)
            return std::nullopt;
        if (!*stored)
            return serial;
    }
}

QString proposeOnce(Db::Connection db, const QDate &today)
{
    // Under the write lock, so that a counter starting the day and another
    // taking a number never cross.
    Db::Transaction transaction(db, Db::Lock::Immediate);
    if (!transaction.isActive())
        return QStringLiteral("0");
    std::optional<Result> error;
    auto counter = read(db, error);
    if (!counter)
        return QStringLiteral("0");
    // Only forward: a counter whose clock is behind goes on with the day
    // the others count, and a later opening the same day resets nothing.
    if (!counter->day || *counter->day < today) {
        if (!Db::run(db, {QStringLiteral("update JSQ set Today = ?, LSH = 0 where id = (select min(id) from JSQ)"),
                          {Convert::isoDate(today)}}))
            return QStringLiteral("0");
        counter->day = today;
        counter->serial = 0;
    }
    const auto serial = nextFree(db, *counter, *counter->day, counter->serial + 1);
    if (!serial || !transaction.commit())
        return QStringLiteral("0");
    return format(counter->prefix, *counter->day, *serial);
}

} // namespace

QString propose(Db::Connection db, const QDate &today)
{
    return Db::retried(db, [&] { return proposeOnce(db, today); });
}

Taken take(Db::Connection db, const QDate &today, qint64 saleId)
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
    const auto serial = nextFree(db, *counter, day, counter->serial, saleId);
    if (!serial)
        return {Db::readFailed(db), std::nullopt};
    if (*serial != counter->serial) {
        if (const Result moved = Db::run(db, moveTo(*serial)); !moved)
            return {moved, std::nullopt};
    }
    return {Result::done(), format(counter->prefix, day, *serial)};
}

BoundSql counterSql()
{
    return {QStringLiteral("select Today, LSH, NoTitle from JSQ order by id"), {}};
}

QString dayPrefix(const std::optional<QVariantList> &counterRow, const QDate &today)
{
    if (!counterRow)
        return {};
    const Counter counter = counterOf(*counterRow);
    return dayPart(counter.prefix, counter.day.value_or(today));
}

namespace {

// The condition on JSQ that finds the counter: its first row.
const QLatin1String theCounter("id = (select min(id) from JSQ)");

// The number for the serial `serial` of the day `day` under the prefix
// `title` (SQL expressions), as format() writes it: the prefix, yymmdd of
// the ISO day, "-", the serial with at least four digits. Another way of
// writing the day makes another number, which the save then finds unlike
// given()'s.
QString numberOf(const QString &title, const QString &day, const QString &serial)
{
    return QStringLiteral("%1 || substr(%2, 3, 2) || substr(%2, 6, 2) || substr(%2, 9, 2) || '-' || "
                          "case when %3 between 0 and 9999 then substr(cast(10000 + %3 as text), 2) "
                          "else cast(%3 as text) end")
        .arg(title, day, serial);
}

// The counter's day, `today` when it counts none.
const QLatin1String counterDay("coalesce(nullif(Today, ''), ?)");

} // namespace

BoundSql claimSql(const Dialect &dialect, const QDate &today, const QString &dayPrefix)
{
    // Every consumption whose number begins as the day's do, folded: the
    // day's few, found by the index. The serials after the counter's are
    // walked until one whose number none of them holds.
    const BoundSql held = TextMatch::beginning(dialect, QStringLiteral("Sal_NO"), dayPrefix);
    const QString number = dialect.folded(numberOf(QStringLiteral("title"), QStringLiteral("day"), QStringLiteral("n")));
    return {QStringLiteral("update JSQ set LSH = (with recursive s(n, title, day) as ("
                           "select coalesce(LSH, 0) + 1, coalesce(NoTitle, ''), %1 from JSQ where %2 "
                           "union all select n + 1, title, day from s where %3 in (select %4 from sales where %5)) "
                           "select max(n) from s) where %2")
                .arg(counterDay, theCounter, number, dialect.folded(QStringLiteral("Sal_NO")), held.sql),
            QVariantList{Convert::isoDate(today)} + held.values};
}

BoundSql numberSql(const QDate &today)
{
    const QString iso = Convert::isoDate(today);
    return {QStringLiteral("(select %1 from JSQ where %2)")
                .arg(numberOf(QStringLiteral("coalesce(NoTitle, '')"), counterDay, QStringLiteral("coalesce(LSH, 0)")),
                     theCounter),
            {iso, iso, iso}};
}

std::optional<QString> given(const std::optional<QVariantList> &counterRow, const QDate &today)
{
    if (!counterRow)
        return std::nullopt;
    const Counter counter = counterOf(*counterRow);
    return format(counter.prefix, counter.day.value_or(today), counter.serial);
}

bool checkedByClaim(const QString &stored, const std::optional<QVariantList> &counterAfter, const QDate &today,
                    const QString &dayPrefix)
{
    return !dayPrefix.isEmpty() && given(counterAfter, today) == stored
           && TextFold::key(stored).startsWith(TextFold::key(dayPrefix));
}

} // namespace SalesNumber
