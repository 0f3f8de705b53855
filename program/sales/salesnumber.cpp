#include "salesnumber.h"

#include "shared/data/conversions.h"
#include "shared/data/database.h"

#include <QSqlQuery>

namespace SalesNumber {

QString format(const QString &prefix, const QDate &day, qint64 serial)
{
    const QString digits = QString::number(serial);
    return prefix + day.toString(QStringLiteral("yyMMdd")) + QLatin1Char('-')
           + QString(qMax<qsizetype>(0, 4 - digits.size()), QLatin1Char('0')) + digits;
}

QString propose(QSqlDatabase db, const QDate &today)
{
    const QString day = Convert::isoDate(today);
    // Only a counter that still counts another day starts afresh, so that a
    // workstation that opens the dialog later the same day resets nothing.
    Db::run(db, {QStringLiteral("update JSQ set Today = ?, LSH = 0 where id = (select min(id) from JSQ)"
                                " and (Today is null or Today <> ?)"),
                 {day, day}});
    QSqlQuery q(db);
    if (!Db::exec(q, {QStringLiteral("select Today, LSH, NoTitle from JSQ order by id"), {}}) || !q.next())
        return QStringLiteral("0");
    const QDate counted = Convert::toDate(q.value(0).toString()).value_or(today);
    return format(q.value(2).toString(), counted, q.value(1).toLongLong() + 1);
}

} // namespace SalesNumber
