#pragma once

#include "shared/data/sessions/connection.h"
#include "analysisoutcome.h"
#include "daterange.h"

#include <QHash>
#include <QVariant>
#include <optional>

// The consumption trend: amounts summed by year, month or day, over all
// consumption records or over the lines of one product.
namespace Trend {

enum class Grouping { Year, Month, Day };
enum class Scope { AllProducts, OneProduct };

// A consumption record: Sal_date, Sal_ZHJE, Sal_SKJE, indexflag.
struct Sale
{
    QString date;
    QVariant amount;
    QVariant received;
    QString indexflag;
};

// A consumption line: salesdate, price, num, zk, indexflag.
struct Line
{
    QString date;
    QVariant price;
    QVariant num;
    QVariant zk;
    QString indexflag = {};
};

// One run, fed row by row so that a long range needs no copy of its rows.
class Run
{
public:
    Run(Grouping grouping, Scope scope);

    // All products: first the lines of the range, which make up each
    // record's quantity, then the records sorted by date.
    void addRangeLine(const Line &line);
    void addSale(const Sale &sale);
    // One product: its lines of the range sorted by date.
    void addProductLine(const Line &line);

    Analysis::Outcome finish();

private:
    QString keyOf(const QString &stored) const;
    void filePending();

    Grouping m_grouping;
    Scope m_scope;
    QHash<QString, qint64> m_quantities; // by indexflag
    QString m_pendingKey;                // the record whose lines are being summed
    qint64 m_pendingQuantity = 0;
    Analysis::SortedGroups m_groups;
    std::optional<Money> m_totalAmount;
    std::optional<Money> m_totalUnpaid;
    std::optional<double> m_totalQuantity;
};

// The whole run over rows in hand: for all products `lines` are the lines of
// the range, for one product the product's lines.
Analysis::Outcome compute(Grouping grouping, Scope scope, const QList<Sale> &sales, const QList<Line> &lines);

// Reads the range from the database and runs the analysis. Nothing, with the
// reason in `error`, when a query fails.
std::optional<Analysis::Outcome> run(Db::Connection db, Grouping grouping, Scope scope, const QString &product,
                                     const DateRange &range, const Analysis::Progress &progress, QString *error);

// The names the product box offers, in stored order.
std::optional<QStringList> productNames(Db::Connection db, QString *error);

} // namespace Trend
