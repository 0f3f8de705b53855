/*
 * Builds the statements of the four stock reports and turns their result rows into cell texts and
 * a totals line. run() checks the connection, executes sql() for the kind, then walks the rows
 * once, mapping each kind's result columns to its cells while adding quantities into a
 * StockSums::Quantity and amounts into Money. The movement reports filter by a half-open date
 * range, and the two totals reports group their lines per product through byProduct. columns()
 * gives headings for the cells each kind produces, behind the running number.
 */
#include "stockreport.h"

#include "stocksums.h"

#include "shared/data/values/conversions.h"
#include "shared/data/sessions/database.h"
#include "shared/data/sessions/dialect.h"
#include "shared/data/names/namedentry.h"
#include "shared/data/values/money.h"
#include "shared/data/saves/result.h"

#include <QSqlError>

namespace StockReport {

namespace {

// A sum the database made of stored numbers, without the noise of adding
// binary fractions.
QString sumText(const QVariant &stored)
{
    // When the sum is no number, as a null sum or a text is, the cell shows cellText instead,
    // which is empty for null.
    const auto m = StockSums::amount(stored);
    return m ? m->toString() : StockSums::cellText(stored);
}

QString dateText(const QVariant &stored)
{
    // A value that parses as a date and time shows only its short date; anything else shows as
    // stored, and null as empty.
    const auto d = Convert::toDateTime(stored.toString());
    return d ? Convert::shortDate(d->date()) : StockSums::cellText(stored);
}

// The range ends before the day after `to`, so the whole last day counts whatever time its lines
// carry; with `from` equal to `to` exactly that one day is selected. The two dates bind in the
// order they appear.
BoundSql range(const QString &column, const QDate &from, const QDate &to)
{
    return {column + QStringLiteral(" >= ? and ") + column + QStringLiteral(" < ?"),
            {Convert::isoDate(from), Convert::isoDate(to.addDays(1))}};
}

// The sums of `columns` (each summed as its name) over the lines of `table`
// within `days`, a row a product: the lines that name a product
// (NamedEntry) under its name, however they spell it, the others under
// their own text, twins' lines each under their own; in the order of the
// names by the rule for names. Each text's lines are summed first, so that
// a text is looked up once.
BoundSql byProduct(const Dialect &sql, const QString &table, const BoundSql &days,
                   const QList<std::pair<const char *, const char *>> &columns)
{
    const QString text = sql.exact(QStringLiteral("productname"));
    const QString name = sql.exact(QStringLiteral("x.n"));
    QStringList byText, byName;
    // Column i is summed as s<i> per text, then the s<i> are summed under the pair's second name
    // per product; for the outgoing pairs the result columns are productname, unprice, numn, so
    // the quantity is result column 2.
    for (qsizetype i = 0; i < columns.size(); ++i) {
        byText << QStringLiteral("sum(%1) as s%2").arg(QLatin1String(columns.at(i).first)).arg(i);
        byName << QStringLiteral("sum(x.s%1) as %2").arg(i).arg(QLatin1String(columns.at(i).second));
    }
    // Three levels: the innermost groups the range's lines by their text (g), the middle gives
    // each text its product name through nameOrHeldSql (x), and the outer regroups by that name.
    // It orders by the dialect's fold key and then by the name itself, so names that fold alike
    // keep a fixed order. The range's bound values follow the empty list.
    return BoundSql{QStringLiteral("select %1 as productname, %2 from (select %3 as n, g.* from (select %4 as p, %5 from %6 where ")
                        .arg(name, byName.join(QStringLiteral(", ")),
                             NamedEntry::nameOrHeldSql(sql, NamedEntry::products(), QStringLiteral("g.p")), text,
                             byText.join(QStringLiteral(", ")), table),
                    {}}
           + days + QStringLiteral(" group by %1) g) x group by %2 order by %3, %2").arg(text, name, sql.foldKey(name));
}

} // namespace

Kind kindOfCode(const QString &code)
{
    if (code == QLatin1String("7"))
        return Kind::Outgoing;
    if (code == QLatin1String("8"))
        return Kind::IncomingTotals;
    if (code == QLatin1String("9"))
        return Kind::IncomingDetails;
    return Kind::Stock;
}

QList<Column> columns(Kind kind)
{
    switch (kind) {
    case Kind::Stock:
        // Widths are in twips; each list has one column more than the cells run() puts in a row of
        // that kind.
        return {{"序号", 800}, {"产品名", 2000}, {"规格型号", 2000}, {"进货价", 900}, {"库存量", 900}};
    case Kind::Outgoing:
        return {{"序号", 900}, {"产品名", 2000}, {"出库量", 2000}};
    case Kind::IncomingTotals:
        return {{"序号", 500}, {"产品名", 1600}, {"进货总计", 1200}, {"进货量", 1000}};
    case Kind::IncomingDetails:
        return {{"序号", 900}, {"日期", 2000}, {"供应商", 1500}, {"产品", 1000}, {"总金额", 1000}, {"进货量", 1000}};
    }
    // Reached only for a value outside the four enumerators, which gets no columns.
    return {};
}

BoundSql sql(const Dialect &dialect, Kind kind, const QDate &from, const QDate &to)
{
    switch (kind) {
    case Kind::Stock:
        // The dates are ignored; rows come in product id order.
        return {QStringLiteral("select product, description, Inprice, kcl from product order by id"), {}};
    case Kind::Outgoing:
        // Sums unitprice and num of the sales lines; only the num sum (numn, result column 2)
        // reaches the report.
        return byProduct(dialect, QStringLiteral("SalesMX"), range(QStringLiteral("salesdate"), from, to),
                         {{"unitprice", "unprice"}, {"num", "numn"}});
    case Kind::IncomingTotals:
        // Result columns: productname, Khpnum, unprice, numn; run() shows columns 2 and 3.
        return byProduct(dialect, QStringLiteral("JhMX"), range(QStringLiteral("JH_DATE"), from, to),
                         {{"Hpnum", "Khpnum"}, {"unitprice", "unprice"}, {"num", "numn"}});
    case Kind::IncomingDetails:
        // Lines come unsummed, newest date first and, within a day, the higher id first.
        return BoundSql{QStringLiteral("select GYS_ID, JH_DATE, Hpnum, productname, unitprice, num from JhMX where "), {}}
               + range(QStringLiteral("JH_DATE"), from, to) + QStringLiteral(" order by JH_DATE desc, id desc");
    }
    return {};
}

Report run(Db::Connection db, Kind kind, const QDate &from, const QDate &to)
{
    Report report;
    // With no usable connection only `error` is filled: ok stays false and there are no rows.
    if (!db.isValid()) {
        report.error = Db::readFailure(db);
        return report;
    }
    Db::Query q(db);
    // A failed statement leaves no rows; the message carries the driver's error text.
    if (!q.exec(sql(Dialect::of(db), kind, from, to))) {
        report.error = Db::readFailure(db, DbTrouble::said(q.lastError()));
        return report;
    }

    // Both sums run across all rows of the result; `amount` goes unused for the outgoing report.
    StockSums::Quantity quantity;
    Money amount;
    while (q.next()) {
        switch (kind) {
        case Kind::Stock: {
            report.rows.append({StockSums::cellText(q.value(0)), StockSums::cellText(q.value(1)),
                                StockSums::cellText(q.value(2)), StockSums::cellText(q.value(3))});
            quantity.add(q.value(3));
            // An empty price or stock adds nothing to the amount.
            const auto price = StockSums::amount(q.value(2));
            const auto stock = StockSums::number(q.value(3));
            if (price && stock)
                amount += price->times(*stock);
            break;
        }
        case Kind::Outgoing:
            report.rows.append({StockSums::cellText(q.value(0)), sumText(q.value(2))});
            quantity.add(q.value(2));
            break;
        case Kind::IncomingTotals:
            // The amount adds the summed prices (column 2) and the quantity adds the summed num
            // (column 3).
            report.rows.append({StockSums::cellText(q.value(0)), sumText(q.value(2)), sumText(q.value(3))});
            quantity.add(q.value(3));
            if (const auto m = StockSums::amount(q.value(2)))
                amount += *m;
            break;
        case Kind::IncomingDetails:
            // Date first, then the supplier name held in GYS_ID; the amount adds unitprice (column
            // 4) and the quantity adds num (column 5).
            report.rows.append({dateText(q.value(1)), StockSums::cellText(q.value(0)), StockSums::cellText(q.value(3)),
                                StockSums::cellText(q.value(4)), StockSums::cellText(q.value(5))});
            quantity.add(q.value(5));
            if (const auto m = StockSums::amount(q.value(4)))
                amount += *m;
            break;
        }
    }
    // A range with no lines still counts as read, with an empty list.
    report.ok = true;
    // For the outgoing report only the quantity shows: a sum of 8 reads "小计：8".
    report.totalsLine = kind == Kind::Outgoing
                            ? QStringLiteral("小计：") + quantity.text()
                            : QStringLiteral("总金额:") + amount.toString() + QStringLiteral("  总数量:") + quantity.text();
    return report;
}

} // namespace StockReport
