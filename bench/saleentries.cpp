/*
 * Draws the inputs of the sale benchmarks from a generated shop: members spread over the company
 * table, the first product names, and a fixed ten-line consumption built from them, as the sale
 * dialog would hand it over.
 */
#include "saleentries.h"

#include "shop.h"

#include "shared/data/sessions/database.h"

namespace SaleEntries {

QList<Member> sampleMembers(Db::Connection db, int count)
{
    QList<Member> out;
    Db::Query q(db);
    // The step is the member count divided by `count`, at least 1, and keys that are multiples of
    // it are kept: 100000 members and a count of 50 keep every 2000th key. The loop still stops at
    // `count` in case more keys match.
    q.exec({QStringLiteral("select HY_ID, HY_NO, HY_Mobil, HY_DH from company where HY_ID % ? = 0 order by HY_ID"),
            {qMax<qint64>(1, Db::scalar(db, {QStringLiteral("select count(*) from company"), {}})->toLongLong() / count)}});
    while (q.next() && out.size() < count) {
        // Only the first number of a landline and mobile joined by '/' is kept, and of that only
        // the part after the area code's '-'. A member with no landline gets an empty one.
        const QString phone = q.value(3).toString().section(QLatin1Char('/'), 0, 0);
        out.append({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(), phone.section(QLatin1Char('-'), 1)});
    }
    return out;
}

QStringList productNames(Db::Connection db, int count)
{
    QStringList names;
    Db::Query q(db);
    q.exec({QStringLiteral("select product from product order by id limit ?"), {count}});
    while (q.next())
        names << q.value(0).toString();
    return names;
}

SaleEntry tenLines(const Member &m, const QStringList &products, int seed)
{
    SaleEntry e;
    e.memberId = QString::number(m.id);
    e.memberNumber = m.number;
    e.memberName = QStringLiteral("会员");
    e.discountRate = QStringLiteral("90");
    // The dialog's proposal, left as it is: the save takes the counter's number.
    e.number = e.proposedNumber = QStringLiteral("XF260531-0001");
    e.date = Shop::lastDay();
    e.marketTotal = QStringLiteral("300");
    e.preferentialTotal = QStringLiteral("280");
    e.discountedTotal = QStringLiteral("252");
    e.usesConsumed = QStringLiteral("0");
    e.pointsUsed = QStringLiteral("0");
    // (seed * 7 + i * 37) modulo the list size chooses each line: with seed 0 and 25 names, the
    // lines take indexes 0, 12, 24, 11, 23 and so on. The list must not be empty.
    for (int i = 0; i < 10; ++i)
        e.lines.append({products.at((seed * 7 + i * 37) % products.size()), QString(), QStringLiteral("30"),
                        QStringLiteral("28"), QStringLiteral("1"), QStringLiteral("3")});
    return e;
}

} // namespace SaleEntries
