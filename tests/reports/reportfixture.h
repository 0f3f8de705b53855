#pragma once

#include "shared/data/sessions/database.h"
#include "support/tablerows.h"

#include <QStringList>
#include <QVariant>

// Consumption records, lines, recharges and members written straight into
// the tables, as the other windows leave them.
namespace ReportFixture {

using TableRows::addMember;
using TableRows::insert;

// An empty text is stored as no value.
inline QVariant valueOf(const QString &text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// "date|Sal_ZHJE|Sal_SKJE|indexflag[|companyid]"
inline qint64 addSale(Db::Connection db, const QString &row)
{
    const QStringList f = row.split(QLatin1Char('|'));
    QVariantMap columns{{"Sal_date", f.value(0)}, {"Sal_ZHJE", valueOf(f.value(1))},
                        {"Sal_SKJE", valueOf(f.value(2))}, {"indexflag", valueOf(f.value(3))}};
    if (f.size() > 4)
        columns.insert(QStringLiteral("companyid"), f.value(4));
    return insert(db, QStringLiteral("sales"), columns);
}

// "date|product|price|num|zk|indexflag"
inline qint64 addLine(Db::Connection db, const QString &row)
{
    const QStringList f = row.split(QLatin1Char('|'));
    return insert(db, QStringLiteral("SalesMX"),
                  {{"salesdate", f.value(0)}, {"productname", f.value(1)}, {"price", valueOf(f.value(2))},
                   {"num", valueOf(f.value(3))}, {"zk", valueOf(f.value(4))}, {"indexflag", valueOf(f.value(5))}});
}

} // namespace ReportFixture
