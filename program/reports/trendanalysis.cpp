/*
 * Sums sales by year, month or day for the trend analysis, either over every sale or over the sale
 * lines of one product. Over all products, addRangeLine first totals each record's line quantities
 * by indexflag. addSale then files every sale with its amount, its unpaid part and that record's
 * quantity. For one product, addProductLine files each line's amount and quantity instead. Rows go
 * into Analysis::SortedGroups under the key from keyOf, and finish turns the groups and totals
 * into an Analysis::Outcome. run streams database rows in the order these calls need; compute does
 * the same from lists.
 */
#include "trendanalysis.h"

#include "analysisvalues.h"

#include "shared/data/values/conversions.h"
#include "shared/data/sessions/database.h"
#include "shared/data/sessions/rowreader.h"
#include "shared/data/sessions/dialect.h"
#include "shared/data/names/namedentry.h"

#include <QSqlError>

namespace Trend {
namespace {

using Analysis::blanks;
using Analysis::Sums;
using namespace AnalysisValues;

QString headerWord(Grouping grouping)
{
    switch (grouping) {
    case Grouping::Year: return QStringLiteral("年份");
    case Grouping::Month: return QStringLiteral("  月 份 ");
    case Grouping::Day: return QStringLiteral("   日 期  ");
    }
    return {};
}

QString header(Grouping grouping)
{
    return Analysis::lineBreak() + headerWord(grouping) + blanks(6) + QStringLiteral("销售金额") + blanks(6)
           + QStringLiteral("未付金额") + blanks(6) + QStringLiteral("销售数量");
}

QString chartTitle(Grouping grouping, Scope scope)
{
    switch (grouping) {
    case Grouping::Year: return QStringLiteral("按年份统计");
    case Grouping::Month: return QStringLiteral("按月份统计");
    case Grouping::Day: return scope == Scope::AllProducts ? QStringLiteral("按天统计") : QStringLiteral("按天分析图表");
    }
    return {};
}

// The text line of a group, after its CR LF.
Analysis::SortedGroups::LineOf lineOf(Grouping grouping, Scope scope)
{
    // The blank counts set the column spacing and differ by grouping and scope. For one product, a
    // yearly line shows 未知 where the unpaid sum would be, while monthly and daily lines drop that
    // column and pad 34 or 35 blanks before the quantity.
    const bool all = scope == Scope::AllProducts;
    return [grouping, all](const QString &label, const Sums &s) {
        const QString start = label + blanks(6) + s.amount.toString();
        const QString quantity = numberText(s.quantity);
        switch (grouping) {
        case Grouping::Year:
            return start + blanks(14) + (all ? s.unpaid.toString() : QStringLiteral("未知")) + blanks(15) + quantity;
        case Grouping::Month:
            return all ? start + blanks(14) + s.unpaid.toString() + blanks(15) + quantity : start + blanks(34) + quantity;
        case Grouping::Day:
            return all ? start + blanks(14) + s.unpaid.toString() + blanks(20) + quantity : start + blanks(35) + quantity;
        }
        return start;
    };
}

Analysis::SortedGroups::LabelOf labelOf(Grouping grouping)
{
    // Year and month keys are shown as they are; a day key is shown as moment text when
    // storedMoment can read it, else as the raw key.
    if (grouping != Grouping::Day)
        return [](const QString &key) { return key; };
    return [](const QString &key) {
        const auto moment = storedMoment(key);
        return moment ? momentText(*moment) : key;
    };
}

} // namespace

Run::Run(Grouping grouping, Scope scope)
    : m_grouping(grouping)
    , m_scope(scope)
    , m_groups(labelOf(grouping), lineOf(grouping, scope))
{
    // The yearly trend over all products shows its unpaid total even when
    // nothing was sold.
    if (grouping == Grouping::Year && scope == Scope::AllProducts)
        m_totalUnpaid = Money();
}

QString Run::keyOf(const QString &stored) const
{
    // The stored forms without a parser: this runs once a row.
    if (const auto form = Convert::fromStoredForm(stored)) {
        switch (m_grouping) {
        case Grouping::Year: return QString::number(form->date.year());
        case Grouping::Month:
            return QString::number(form->date.year()) + QLatin1Char('-') + QString::number(form->date.month());
        case Grouping::Day: return stored.left(10); // the day, whatever the time
        }
    }
    // Text that neither form can read becomes a group key of its own, unchanged.
    const auto moment = storedMoment(stored);
    if (!moment)
        return stored;
    const QDate d = moment->date();
    switch (m_grouping) {
    case Grouping::Year: return QString::number(d.year());
    case Grouping::Month: return QString::number(d.year()) + QLatin1Char('-') + QString::number(d.month());
    case Grouping::Day: return Convert::isoDate(d);
    }
    return stored;
}

void Run::addRangeLine(const Line &line)
{
    // A record without a key has no lines.
    if (line.indexflag.isEmpty())
        return;
    // A record's lines mostly come together: summed before they are filed.
    if (line.indexflag != m_pendingKey) {
        filePending();
        m_pendingKey = line.indexflag;
    }
    m_pendingQuantity += lineQuantity(line.num);
}

void Run::filePending()
{
    if (!m_pendingKey.isEmpty())
        m_quantities[m_pendingKey] += m_pendingQuantity;
    m_pendingKey.clear();
    m_pendingQuantity = 0;
}

void Run::addSale(const Sale &sale)
{
    // Filing first makes sure the last record's lines are counted; this needs every range line
    // added before the first sale.
    filePending();
    Sums row;
    row.amount = moneyOf(sale.amount);
    row.unpaid = row.amount - moneyOf(sale.received);
    // A sale without a key, or whose key had no lines, gets quantity 0, since value gives zero for
    // a key never filed.
    row.quantity = double(sale.indexflag.isEmpty() ? 0 : m_quantities.value(sale.indexflag));
    // Totals are empty optionals until now, so value_or makes the first sale start from zero
    // money.
    m_totalAmount = m_totalAmount.value_or(Money()) + row.amount;
    m_totalUnpaid = m_totalUnpaid.value_or(Money()) + row.unpaid;
    m_groups.add(keyOf(sale.date), row);
}

void Run::addProductLine(const Line &line)
{
    Sums row;
    row.amount = lineAmount(line.price, line.num, line.zk);
    const qint64 rounded = lineQuantity(line.num);
    // The yearly groups add the quantities as stored; the total adds them
    // rounded, as every other grouping does.
    row.quantity = m_grouping == Grouping::Year ? numberOf(line.num).value_or(0) : double(rounded);
    m_totalAmount = m_totalAmount.value_or(Money()) + row.amount;
    m_totalQuantity = m_totalQuantity.value_or(0) + double(rounded);
    m_groups.add(keyOf(line.date), row);
}

Analysis::Outcome Run::finish()
{
    // The groups are finished before their lines and points are read.
    m_groups.finish();
    Analysis::Outcome out;
    out.table = header(m_grouping) + m_groups.lines();
    out.total1 = Analysis::totalText(QStringLiteral("总金额："), m_totalAmount);
    out.total2 = m_scope == Scope::AllProducts ? Analysis::totalText(QStringLiteral("未付金额："), m_totalUnpaid)
                                               : Analysis::totalText(QStringLiteral("总数量："), m_totalQuantity);
    out.chartTitle = chartTitle(m_grouping, m_scope);
    out.points = m_groups.points();
    return out;
}

Analysis::Outcome compute(Grouping grouping, Scope scope, const QList<Sale> &sales, const QList<Line> &lines)
{
    Run run(grouping, scope);
    // Lines go in before sales so each sale finds its record's quantity.
    if (scope == Scope::AllProducts) {
        for (const Line &line : lines)
            run.addRangeLine(line);
        for (const Sale &sale : sales)
            run.addSale(sale);
    } else {
        for (const Line &line : lines)
            run.addProductLine(line);
    }
    return run.finish();
}

std::optional<Analysis::Outcome> run(Db::Connection db, Grouping grouping, Scope scope, const QString &product,
                                     const DateRange &range, const Analysis::Progress &progress, QString *error)
{
    if (!db.isValid()) {
        *error = Db::readFailure(db, {}, *error);
        return std::nullopt;
    }
    Run analysis(grouping, scope);
    qint64 rowsRead = 0;
    // rowsRead is never reset between queries, so progress counts the lines and the sales of one
    // run together.
    auto counted = [&] {
        if (++rowsRead % Analysis::progressStep == 0 && progress)
            progress(rowsRead);
    };
    // A million lines: read straight, a value made only where it is used.
    using RowReader::Cell;
    // A failed read's reason goes to *error, and each caller below stops at the first failed
    // query.
    auto read = [&](const BoundSql &sql, const std::function<void(const QList<Cell> &)> &row) {
        QString why;
        if (RowReader::eachRow(db, sql, row, &why))
            return true;
        *error = Db::readFailure(db, why);
        return false;
    };

    // Only this scope reads the line columns the product view needs, ordered by date; the product
    // is matched through NamedEntry's condition for the database's dialect.
    if (scope == Scope::OneProduct) {
        // The lines that name the product chosen from the catalogue.
        const BoundSql sql = BoundSql{QStringLiteral("select salesdate, price, num, zk from SalesMX where "), {}}
                             + NamedEntry::naming(Dialect::of(db), NamedEntry::products(), QStringLiteral("productname"), product)
                             + QStringLiteral(" and ") + range.condition(QStringLiteral("salesdate"))
                             + QStringLiteral(" order by salesdate asc");
        const bool ok = read(sql, [&](const QList<Cell> &r) {
            analysis.addProductLine({r[0].toString(), r[1].toVariant(), r[2].toVariant(), r[3].toVariant()});
            counted();
        });
        if (!ok)
            return std::nullopt;
        return analysis.finish();
    }

    // These lines have no order, so lines of one record that arrive apart still sum correctly,
    // only filed in more pieces.
    const BoundSql lines = BoundSql{QStringLiteral("select indexflag, num from SalesMX where "), {}}
                           + range.condition(QStringLiteral("salesdate"));
    RowReader::RepeatedText key; // a record's lines come together
    const bool linesRead = read(lines, [&](const QList<Cell> &r) {
        analysis.addRangeLine({{}, {}, r[1].toVariant(), {}, key.of(r[0])});
        counted();
    });
    if (!linesRead)
        return std::nullopt;
    // The second and third columns become the sale's amount and received value, from which addSale
    // takes the unpaid part.
    const BoundSql sales = BoundSql{QStringLiteral("select Sal_date, Sal_ZHJE, Sal_SKJE, indexflag from sales where "), {}}
                           + range.condition(QStringLiteral("Sal_date")) + QStringLiteral(" order by Sal_date asc");
    const bool salesRead = read(sales, [&](const QList<Cell> &r) {
        analysis.addSale({r[0].toString(), r[1].toVariant(), r[2].toVariant(), r[3].toString()});
        counted();
    });
    if (!salesRead)
        return std::nullopt;
    return analysis.finish();
}

std::optional<QStringList> productNames(Db::Connection db, QString *error)
{
    if (!db.isValid()) {
        *error = Db::readFailure(db, {}, *error);
        return std::nullopt;
    }
    Db::Query q(db);
    // Names come back in id order; a failed query returns nothing, with the database's error in
    // the reason.
    if (!q.exec(QStringLiteral("select product from product order by id"))) {
        *error = Db::readFailure(db, DbTrouble::said(q.lastError()));
        return std::nullopt;
    }
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    return names;
}

} // namespace Trend
