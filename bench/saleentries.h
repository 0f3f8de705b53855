#pragma once

#include "sales/salerecord.h"

#include "shared/data/sessions/connection.h"

#include <QList>
#include <QString>
#include <QStringList>

// The consumptions the benchmarks save: ten lines to a member of the shop.
namespace SaleEntries {

struct Member
{
    qint64 id;
    QString number;
    QString mobile;
    QString landline; // the digits after the area code
};

// Members drawn evenly over the table, with their numbers and phones.
QList<Member> sampleMembers(Db::Connection db, int count);

// The names of the first `count` products.
QStringList productNames(Db::Connection db, int count);

// A consumption of ten of `products`, chosen by `seed`, as the dialog hands it to the save.
SaleEntry tenLines(const Member &m, const QStringList &products, int seed);

} // namespace SaleEntries
