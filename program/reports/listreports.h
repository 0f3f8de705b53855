#pragma once

#include "shared/data/sessions/connection.h"
#include "analysisoutcome.h"
#include "daterange.h"
#include "textrows.h"

#include "shared/data/sessions/boundsql.h"
#include "shared/data/sessions/rowcells.h"

#include <QStringList>
#include <QVariant>
#include <optional>
#include <vector>

// The recharge report and the member consumption report: numbered rows of a
// date range with a totals row at the end.
namespace ListReports {

struct Column
{
    QString caption;
    int widthTwips = 0;
    // The column shown ("a.chr_time"); empty for the running number.
    QString table = {};
    QString alias = {};
    QString field = {};
    bool totalled = false;
};

struct Definition
{
    // The running number first, the record's key last.
    QList<Column> columns;
    // Where "  总计:" stands in the totals row.
    int totalsCaptionColumn = 0;
};

const Definition &recharges();   // the recharge report
const Definition &memberSales(); // the member consumption report

BoundSql rechargeQuery(const DateRange &range);
// `filter` narrows to members whose number or name contains it, unless it is
// blank.
BoundSql memberSalesQuery(const DateRange &range, const QString &filter);

// The running totals of the totalled columns: each adds the numbers of its
// column; an empty value or a text that is no number adds nothing.
class Totals
{
public:
    explicit Totals(const Definition &definition);
    void add(const QVariantList &values); // one row, without the running number
    void add(const QList<RowReader::Cell> &cells); // the same, as the database stepped it
    QStringList row(const Definition &definition, int number) const;

private:
    void addTo(int sum, const QVariant &value);

    QList<int> m_columns; // of the values
    QList<Money> m_sums;
};

struct Table
{
    TextRows rows; // the data rows, then the totals row
};

// The order a click on a column header gives: the rows in `order` (indexes
// into `rows`) sorted by the texts of `column`, letter case ignored, equal
// texts keeping their order.
std::vector<qsizetype> sorted(const TextRows &rows, std::vector<qsizetype> order, int column, Qt::SortOrder direction);

// The report over rows in hand (the values of the columns after the number).
Table build(const Definition &definition, const QList<QVariantList> &rows);

// Runs the query and builds the report. Nothing, with the reason in `error`,
// when the query fails.
std::optional<Table> run(Db::Connection db, const Definition &definition, const BoundSql &query,
                         const Analysis::Progress &progress, QString *error);

} // namespace ListReports
