/*
 * Builds the text tables of the two list reports. A Definition lists the columns; its query
 * selects their fields in that order, so value i of a row belongs to column i + 1, column 0 being
 * the running number. Each value becomes display text by the kind the schema gives its column, and
 * a Totals sums the totalled columns into a last row. build works on rows already in hand, run
 * streams them from the database and reports progress, and sorted reorders row indexes for a
 * header click.
 */
#include "listreports.h"

#include "analysisvalues.h"

#include "shared/data/values/conversions.h"
#include "shared/data/sessions/database.h"
#include "shared/data/sessions/dialect.h"
#include "shared/data/sessions/rowreader.h"
#include "shared/data/schema/schema.h"
#include "shared/data/names/textmatch.h"

#include <algorithm>


namespace ListReports {
namespace {

using namespace AnalysisValues;

// The running number has no table or field, so selectList leaves it out and kindsOf starts after
// it.
Column number()
{
    return {QStringLiteral("序号"), 500};
}

// Gives "alias.field" for each column with a field, in definition order, which is the order of the
// values each row comes back with; for recharges it begins "a.chr_time, b.HY_XM".
QString selectList(const Definition &definition)
{
    QStringList names;
    for (const Column &c : definition.columns) {
        if (!c.field.isEmpty())
            names << c.alias + QLatin1Char('.') + c.field;
    }
    return names.join(QStringLiteral(", "));
}

// The kind of each column after the running number, looked up once per run.
QList<ColumnKind> kindsOf(const Definition &definition)
{
    QList<ColumnKind> kinds;
    // Starting at 1 skips the running number, so kinds.at(i) pairs with value i of a row; a table
    // or field the schema does not know is shown as text.
    for (int i = 1; i < definition.columns.size(); ++i) {
        const Column &c = definition.columns.at(i);
        const TableDef *table = Schema::mainTable(c.table);
        const ColumnDef *def = table ? table->column(c.field) : nullptr;
        kinds << (def ? def->kind : ColumnKind::Text);
    }
    return kinds;
}

// A stored value as the user reads it: dates in the short form, numbers plain.
QString cellText(ColumnKind kind, const QVariant &stored)
{
    // A null shows as an empty cell whatever the column's kind.
    if (stored.isNull())
        return {};
    switch (kind) {
    case ColumnKind::Date:
    case ColumnKind::DateTime: return storedMomentText(stored.toString());
    case ColumnKind::AutoKey:
    case ColumnKind::Integer:
    case ColumnKind::Real:
    case ColumnKind::Money: {
        // A numeric column holding text that is no number shows the text as stored.
        const auto n = numberOf(stored);
        return n ? numberText(*n) : stored.toString();
    }
    case ColumnKind::Text: break;
    }
    return stored.toString();
}

// The same of a cell as read, without a value made of it in between.
QString cellText(ColumnKind kind, const RowReader::Cell &cell)
{
    // Null and blob cells go the same way as stored values; integer and real cells are formatted
    // from their numbers without parsing any text.
    switch (cell.kind) {
    case RowReader::Cell::Kind::Null: return {};
    case RowReader::Cell::Kind::Blob: return cellText(kind, cell.toVariant());
    default: break;
    }
    switch (kind) {
    case ColumnKind::Date:
    case ColumnKind::DateTime: return storedMomentText(cell.toString());
    case ColumnKind::AutoKey:
    case ColumnKind::Integer:
    case ColumnKind::Real:
    case ColumnKind::Money: {
        if (cell.kind == RowReader::Cell::Kind::Integer)
            return numberText(double(cell.integer));
        if (cell.kind == RowReader::Cell::Kind::Real)
            return numberText(cell.real);
        const QString text = cell.toString();
        const auto n = Convert::toNumber(text);
        return n ? numberText(*n) : text;
    }
    case ColumnKind::Text: break;
    }
    return cell.toString();
}

// One row's cells: its number, then the values as the user reads them.
QStringList rowTexts(const QList<ColumnKind> &kinds, int number, const QVariantList &values)
{
    QStringList cells;
    cells.reserve(kinds.size() + 1);
    cells << QString::number(number);
    // values.value(i) gives a null value past the end of a short row, so its missing cells come
    // out empty.
    for (int i = 0; i < kinds.size(); ++i)
        cells << cellText(kinds.at(i), values.value(i));
    return cells;
}

} // namespace

const Definition &recharges()
{
    // Built once on first use; a totalsCaptionColumn of 3 puts the totals caption under 消费模式.
    static const Definition d{
        {number(),
         {QStringLiteral("充值日期"), 1300, "charge", "a", "chr_time"},
         {QStringLiteral("会员姓名"), 1500, "company", "b", "HY_XM"},
         // The consumption mode chosen at the recharge, not the member's card kind now.
         {QStringLiteral("消费模式"), 1000, "charge", "a", "HY_KLX"},
         {QStringLiteral("充值"), 800, "charge", "a", "chr_JE", true},
         {QStringLiteral("送值"), 800, "charge", "a", "chr_SJE", true},
         {QStringLiteral("充次数"), 800, "charge", "a", "Chr_times", true},
         {QStringLiteral("送次数"), 800, "charge", "a", "Chr_Stimes", true},
         {QStringLiteral("备注"), 2000, "charge", "a", "description"},
         {QStringLiteral("到期时间"), 1300, "charge", "a", "DQtime"},
         {QStringLiteral("操作者"), 1000, "charge", "a", "Chr_CZZ"},
         {QStringLiteral("id"), 10, "charge", "a", "ID"}},
        3};
    return d;
}

const Definition &memberSales()
{
    static const Definition d{
        {number(),
         {QStringLiteral("消费日期"), 1300, "sales", "b", "Sal_Date"},
         {QStringLiteral("会员编号"), 1200, "company", "a", "HY_NO"},
         {QStringLiteral("会员姓名"), 1200, "company", "a", "HY_XM"},
         {QStringLiteral("卡类型"), 1000, "company", "a", "HY_KLX"},
         {QStringLiteral("总金额"), 800, "sales", "b", "Sal_ZJE", true},
         {QStringLiteral("折后金额"), 900, "sales", "b", "Sal_ZHJE", true},
         {QStringLiteral("收款金额"), 900, "sales", "b", "Sal_SKJE", true},
         {QStringLiteral("淌费次数"), 900, "sales", "b", "Sal_CS", true},
         {QStringLiteral("备注"), 2000, "sales", "b", "Sal_BZ"},
         {QStringLiteral("操作者"), 1000, "sales", "b", "sal_CZZ"},
         {QStringLiteral("id"), 10, "sales", "b", "Sal_ID"}},
        4};
    return d;
}

BoundSql rechargeQuery(const DateRange &range)
{
    // The two bound dates of the range come before the join condition; the newest recharge comes
    // first.
    return BoundSql{QStringLiteral("select ") + selectList(recharges()) + QStringLiteral(" from charge a, company b where "), {}}
           + range.condition(QStringLiteral("a.chr_time"))
           + QStringLiteral(" and b.HY_ID = a.companyid order by a.ID desc");
}

BoundSql memberSalesQuery(const DateRange &range, const QString &filter)
{
    // The range's consumptions, each one's member found by key. A server's
    // planner would rather read every member to find those of one day; the
    // member read beside each consumption (a lateral read it cannot fold into
    // the join) makes it start from the consumptions, as SQLite does.
    const Dialect &dialect = Dialect::of(Db::inUse());
    const QString members = dialect.eachWithItsRow(QStringLiteral("sales b"), QStringLiteral("company"), QStringLiteral("a"),
                                                   QStringLiteral("HY_NO, HY_XM, HY_KLX"), QStringLiteral("HY_ID"),
                                                   QStringLiteral("b.companyid"));
    // The member text is followed directly by the range condition, so it has to end where a
    // condition can follow.
    BoundSql sql{QStringLiteral("select ") + selectList(memberSales()) + members, {}};
    sql = sql + range.condition(QStringLiteral("b.Sal_Date"));
    // A filter of only blanks adds no condition; any other is matched untrimmed.
    if (!filter.trimmed().isEmpty()) {
        // The text as typed, blanks and all, '%' and '_' as themselves.
        const BoundSql number = TextMatch::contains(dialect, QStringLiteral("a.HY_NO"), filter);
        const BoundSql name = TextMatch::contains(dialect, QStringLiteral("a.HY_XM"), filter);
        // The bound values follow the placeholders' order: those of the number's match, then those
        // of the name's.
        sql = sql + BoundSql{QStringLiteral(" and (%1 or %2)").arg(number.sql, name.sql), number.values + name.values};
    }
    return sql + QStringLiteral(" order by b.Sal_ID desc");
}

// Column i of the definition is value i - 1 of a row; in recharges 充值 is column 4 and so value 3.
// Each sum starts at zero.
Totals::Totals(const Definition &definition)
{
    for (int i = 1; i < definition.columns.size(); ++i) {
        if (definition.columns.at(i).totalled) {
            m_columns << i - 1;
            m_sums << Money();
        }
    }
}

void Totals::add(const QVariantList &values)
{
    for (int i = 0; i < m_columns.size(); ++i)
        addTo(i, values.value(m_columns.at(i)));
}

void Totals::add(const QList<RowReader::Cell> &cells)
{
    for (int i = 0; i < m_columns.size(); ++i)
        addTo(i, cells.value(m_columns.at(i)).toVariant());
}

void Totals::addTo(int sum, const QVariant &value)
{
    // A number that does not fit in Money adds zero.
    if (const auto n = numberOf(value))
        m_sums[sum] += Money::fromDouble(*n).value_or(Money());
}

// Every other cell stays empty; the sums are written after the caption, so a totalled column at
// totalsCaptionColumn would lose it. The sum of value k goes back to column k + 1.
QStringList Totals::row(const Definition &definition, int number) const
{
    QStringList cells(definition.columns.size());
    cells[0] = QString::number(number);
    cells[definition.totalsCaptionColumn] = QStringLiteral("  总计:");
    for (int i = 0; i < m_columns.size(); ++i)
        cells[m_columns.at(i) + 1] = m_sums.at(i).toString();
    return cells;
}

// Keys are taken for every row, even those not in order.
std::vector<qsizetype> sorted(const TextRows &rows, std::vector<qsizetype> order, int column, Qt::SortOrder direction)
{
    // Each text once, not once a comparison.
    QStringList keys;
    keys.reserve(rows.size());
    for (qsizetype r = 0; r < rows.size(); ++r)
        keys << rows.cell(r, column);
    const auto before = [&](qsizetype a, qsizetype b) {
        return keys.at(a).compare(keys.at(b), Qt::CaseInsensitive) < 0;
    };
    // Descending swaps the arguments rather than negating the test, so equal texts still keep
    // their order.
    if (direction == Qt::AscendingOrder)
        std::stable_sort(order.begin(), order.end(), before);
    else
        std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) { return before(b, a); });
    return order;
}

Table build(const Definition &definition, const QList<QVariantList> &rows)
{
    const QList<ColumnKind> kinds = kindsOf(definition);
    Table table;
    Totals totals(definition);
    for (const QVariantList &values : rows) {
        // Rows are numbered from 1, and the totals row takes the next number: three data rows give
        // a totals row numbered 4.
        table.rows << rowTexts(kinds, int(table.rows.size()) + 1, values);
        totals.add(values);
    }
    table.rows << totals.row(definition, int(table.rows.size()) + 1);
    return table;
}

std::optional<Table> run(Db::Connection db, const Definition &definition, const BoundSql &query,
                         const Analysis::Progress &progress, QString *error)
{
    // An unopened connection fails before any query, its reason built from what error already
    // holds.
    if (!db.isValid()) {
        *error = Db::readFailure(db, {}, *error);
        return std::nullopt;
    }
    const QList<ColumnKind> kinds = kindsOf(definition);
    Table table;
    Totals totals(definition);
    // Fields after the running number; a row's cells beyond them are ignored.
    const int fields = int(definition.columns.size()) - 1;
    QString why;
    QStringList cells;
    cells.reserve(fields + 1);
    // Every row of the range, read straight from the database, each cell made
    // its text at once.
    const bool read = RowReader::eachRow(db, query, [&](const QList<RowReader::Cell> &row) {
        cells.clear();
        cells << QString::number(table.rows.size() + 1);
        for (int i = 0; i < fields; ++i) {
            // A row shorter than the definition gets empty cells for the rest.
            const RowReader::Cell cell = i < row.size() ? row.at(i) : RowReader::Cell();
            cells << cellText(kinds.at(i), cell);
        }
        table.rows << cells;
        totals.add(row);
        // Progress is reported only when a callback is given, and only every progressStep rows.
        if (progress && table.rows.size() % Analysis::progressStep == 0)
            progress(table.rows.size());
    }, &why);
    // On a failed read the rows read so far are dropped.
    if (!read) {
        *error = Db::readFailure(db, why);
        return std::nullopt;
    }
    table.rows << totals.row(definition, int(table.rows.size()) + 1);
    return table;
}

} // namespace ListReports
