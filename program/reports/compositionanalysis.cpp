/*
 * Sums sales for the composition charts, either per product from sale lines or per member from
 * sales. ProductRun and MemberRun take rows one at a time through add, then build in finish the
 * table text, the two totals, the chart title and the points. byProduct and byMember feed them
 * from lists, while run feeds them straight from the database. Running totals are kept beside the
 * per-group sums held by m_groups.
 */
#include "compositionanalysis.h"

#include "analysisvalues.h"

#include "shared/data/sessions/database.h"
#include "shared/data/sessions/rowreader.h"

#include <algorithm>
#include <tuple>

namespace Composition {
namespace {

using Analysis::blanks;
using Analysis::Sums;
using namespace AnalysisValues;

QString groupLine(const QString &label, const QString &amount, const QString &last)
{
    return label + blanks(16) + amount + blanks(16) + last;
}

} // namespace

// A value that numberOf reads as a whole number is keyed by its integer text, so 12.0 and 12 both
// give "12"; anything else is keyed by its trimmed text, which lets member ids from both tables
// meet.
QString memberKey(const QVariant &memberId)
{
    const auto n = numberOf(memberId);
    if (n && *n == double(qint64(*n)))
        return QString::number(qint64(*n));
    return memberId.toString().trimmed();
}

ProductRun::ProductRun()
    : m_groups([](const QString &key) { return key; },
               [](const QString &label, const Sums &s) {
                   return groupLine(label, s.amount.toString(), numberText(s.quantity));
               })
{
}

void ProductRun::add(const Line &line)
{
    const qint64 quantity = lineQuantity(line.num);
    // The total takes the amount on the stored numbers, the group the
    // currency amount.
    m_totalAmount = m_totalAmount.value_or(Money()) + storedLineAmount(line.price, line.num, line.zk);
    // The totals stay unset until the first line arrives, so an empty range hands totalText no
    // value rather than zero.
    m_totalQuantity = m_totalQuantity.value_or(0) + double(quantity);
    // Groups collect per product here and only reach m_groups in finish, once their order is
    // known; unpaid stays a zero Money.
    m_sums[line.product] += {lineAmount(line.price, line.num, line.zk), Money(), double(quantity)};
}

Analysis::Outcome ProductRun::finish()
{
    // In the order the database sorts names, which ignores the case of
    // ASCII letters ("apple" before "Banana"); names alike but for case
    // follow each other in byte order.
    struct Sorted
    {
        QByteArray folded;
        QByteArray bytes;
        QString name;
    };
    QList<Sorted> names;
    names.reserve(m_sums.size());
    for (auto it = m_sums.cbegin(); it != m_sums.cend(); ++it) {
        const QByteArray bytes = it.key().toUtf8();
        QByteArray folded = bytes;
        // Only ASCII capitals are folded. The bytes of multibyte UTF-8 characters are all 0x80 or
        // above and stay as they are.
        for (char &c : folded) {
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
        }
        names.append({folded, bytes, it.key()});
    }
    std::sort(names.begin(), names.end(), [](const Sorted &a, const Sorted &b) {
        // "Apple" and "apple" both fold to "apple" and are then ordered by their raw bytes, where
        // 'A' (0x41) comes before 'a' (0x61).
        return std::tie(a.folded, a.bytes) < std::tie(b.folded, b.bytes);
    });
    for (const Sorted &name : std::as_const(names))
        m_groups.add(name.name, m_sums.value(name.name));
    m_groups.finish();
    Analysis::Outcome out;
    out.table = Analysis::lineBreak() + QStringLiteral("  产品名称  ") + blanks(12) + QStringLiteral("销售金额") + blanks(12)
                + QStringLiteral("销售数量") + m_groups.lines();
    out.total1 = Analysis::totalText(QStringLiteral("总金额："), m_totalAmount);
    out.total2 = Analysis::totalText(QStringLiteral("总数量："), m_totalQuantity);
    out.chartTitle = QStringLiteral("按产品统计");
    out.points = m_groups.points();
    return out;
}

MemberRun::MemberRun(QHash<QString, QString> names)
    : m_names(std::move(names))
    , m_groups([this](const QString &key) { return m_names.value(key, key); },
               [](const QString &label, const Sums &s) {
                   return groupLine(label, s.amount.toString(), s.unpaid.toString());
               })
{
}

void MemberRun::add(const Sale &sale)
{
    Sums row;
    row.amount = moneyOf(sale.amount);
    // Unpaid is what was not received: an amount of 100 with 60 received adds 40.
    row.unpaid = row.amount - moneyOf(sale.received);
    m_totalAmount = m_totalAmount.value_or(Money()) + row.amount;
    m_totalUnpaid = m_totalUnpaid.value_or(Money()) + row.unpaid;
    m_groups.add(memberKey(sale.memberId), row);
}

Analysis::Outcome MemberRun::finish()
{
    m_groups.finish();
    Analysis::Outcome out;
    out.table = Analysis::lineBreak() + QStringLiteral("      客户名称    ") + blanks(32) + QStringLiteral("销售金额")
                + blanks(12) + QStringLiteral("未付金额") + m_groups.lines();
    out.total1 = Analysis::totalText(QStringLiteral("总金额："), m_totalAmount);
    out.total2 = Analysis::totalText(QStringLiteral("未付金额："), m_totalUnpaid);
    out.chartTitle = QStringLiteral("按客户统计");
    out.points = m_groups.points();
    return out;
}

Analysis::Outcome byProduct(const QList<Line> &lines)
{
    ProductRun run;
    for (const Line &line : lines)
        run.add(line);
    return run.finish();
}

Analysis::Outcome byMember(const QList<Sale> &sales, const QHash<QString, QString> &names)
{
    MemberRun run(names);
    for (const Sale &sale : sales)
        run.add(sale);
    return run.finish();
}

std::optional<Analysis::Outcome> run(Db::Connection db, Mode mode, const DateRange &range,
                                     const Analysis::Progress &progress, QString *error)
{
    // An invalid connection is reported through readFailure, which is given what error already
    // holds, such as why the database could not be opened.
    if (!db.isValid()) {
        *error = Db::readFailure(db, {}, *error);
        return std::nullopt;
    }
    qint64 rowsRead = 0;
    auto counted = [&] {
        // Progress is reported only every progressStep rows, and not at all when no callback was
        // given.
        if (++rowsRead % Analysis::progressStep == 0 && progress)
            progress(rowsRead);
    };
    // A million lines: read straight, a value made only where it is used.
    using RowReader::Cell;
    // Any read failure is turned into the error text and makes run return nothing.
    auto read = [&](const BoundSql &sql, const std::function<void(const QList<Cell> &)> &row) {
        QString why;
        if (RowReader::eachRow(db, sql, row, &why))
            return true;
        *error = Db::readFailure(db, why);
        return false;
    };

    if (mode == Mode::ByProduct) {
        const BoundSql sql = BoundSql{QStringLiteral("select productname, price, num, zk from SalesMX where "), {}}
                             + range.condition(QStringLiteral("salesdate"));
        ProductRun analysis;
        RowReader::RepeatedText name; // a consumption's lines often name one product
        const bool ok = read(sql, [&](const QList<Cell> &r) {
            analysis.add({name.of(r[0]), r[1].toVariant(), r[2].toVariant(), r[3].toVariant()});
            counted();
        });
        if (!ok)
            return std::nullopt;
        return analysis.finish();
    }

    const BoundSql sales = BoundSql{QStringLiteral("select companyid, Sal_ZHJE, Sal_SKJE from sales where "), {}}
                           + range.condition(QStringLiteral("Sal_date")) + QStringLiteral(" order by companyid asc");
    // The names of the members of the range.
    QHash<QString, QString> names;
    // Member names are read before the sales because MemberRun takes them when it is constructed.
    // The subquery limits them to members with sales in the range.
    const BoundSql members = BoundSql{QStringLiteral("select HY_ID, HY_XM from company where HY_ID in "
                                                     "(select companyid from sales where "),
                                      {}}
                             + range.condition(QStringLiteral("Sal_date")) + QStringLiteral(")");
    // Keys go through memberKey, as the sales' companyid does, so a numeric HY_ID matches it.
    if (!read(members, [&](const QList<Cell> &r) { names.insert(memberKey(r[0].toVariant()), r[1].toString()); }))
        return std::nullopt;
    MemberRun analysis(std::move(names));
    const bool ok = read(sales, [&](const QList<Cell> &r) {
        analysis.add({r[0].toVariant(), r[1].toVariant(), r[2].toVariant()});
        counted();
    });
    if (!ok)
        return std::nullopt;
    return analysis.finish();
}

} // namespace Composition
