#pragma once

#include "shared/data/sessions/connection.h"
#include "analysisoutcome.h"
#include "daterange.h"

#include <QHash>
#include <QVariant>
#include <optional>

// How the consumption of a range splits by product or by member.
namespace Composition {

enum class Mode { ByProduct, ByMember };

// A consumption line: productname, price, num, zk.
struct Line
{
    QString product;
    QVariant price;
    QVariant num;
    QVariant zk;
};

// A consumption record: companyid, Sal_ZHJE, Sal_SKJE.
struct Sale
{
    QVariant memberId;
    QVariant amount;
    QVariant received;
};

// The key of a member's group: the id as text.
QString memberKey(const QVariant &memberId);

// Lines in any order, grouped by product name compared exactly (letter case
// included); the groups come out in the byte order of the names' UTF-8, as a
// binary collation sorts them.
class ProductRun
{
public:
    ProductRun();
    void add(const Line &line);
    Analysis::Outcome finish();

private:
    // Summed here rather than sorted in the database: a million lines sort
    // slower than they add up into a few hundred groups.
    QHash<QString, Analysis::Sums> m_sums;
    Analysis::SortedGroups m_groups;
    std::optional<Money> m_totalAmount;
    std::optional<double> m_totalQuantity;
};

// Records sorted by member id. A group is labelled with the member's name,
// or with its id when no member row has that id.
class MemberRun
{
public:
    explicit MemberRun(QHash<QString, QString> names);
    MemberRun(const MemberRun &) = delete; // its groups look up names in it
    MemberRun &operator=(const MemberRun &) = delete;
    void add(const Sale &sale);
    Analysis::Outcome finish();

private:
    QHash<QString, QString> m_names; // by memberKey
    Analysis::SortedGroups m_groups;
    std::optional<Money> m_totalAmount;
    std::optional<Money> m_totalUnpaid;
};

Analysis::Outcome byProduct(const QList<Line> &lines);
Analysis::Outcome byMember(const QList<Sale> &sales, const QHash<QString, QString> &names);

// Reads the range from the database and runs the analysis of `mode`.
// Nothing, with the reason in `error`, when a query fails.
std::optional<Analysis::Outcome> run(Db::Connection db, Mode mode, const DateRange &range,
                                     const Analysis::Progress &progress, QString *error);

} // namespace Composition
