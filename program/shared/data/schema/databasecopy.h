#pragma once

#include "shared/data/saves/result.h"
#include "shared/data/schema/schema.h"

#include <QList>
#include <QString>
#include <functional>

// Copies a whole database into another that holds none of its tables yet: a
// shop's own file onto the server its counters are going to share.
namespace DatabaseCopy {

struct TableRows
{
    QString table;
    qint64 rows = 0;
};

struct Copied
{
    Result result;           // failed: nothing was kept in the target
    QList<TableRows> tables; // when done: every table with the rows copied, in order

    // The rows copied of one table (letter case ignored); 0 when not copied.
    qint64 rowsOf(const QString &table) const;
    qint64 totalRows() const;
};

// Called now and then with the rows copied so far; false stops the copy, and
// nothing of it is kept.
using Progress = std::function<bool(qint64 rowsCopied)>;

// Copies every row of `tables`, keys included, from `source` into `target`
// in one transaction on `target`: the tables are made (without the rows a new
// database ships with), the rows written in batches, the rows of derived
// tables made anew from them, the indexes made, the key counters moved past
// the copied keys, and each copied table's rows counted on both sides; any
// difference, failure or stop rolls everything back. Refused
// when `target` already holds any of the tables, and when a value cannot be
// kept in the target as it is (text in a number column, an amount with more
// than four decimals, a text that is no UTF-8 or holds a NUL), naming the
// table, the column and the row. `source` is only read, in
// one transaction of its own, so that it is copied as it stood.
Copied copy(Db::Connection source, Db::Connection target, const QList<TableDef> &tables, const Progress &progress = {});

// The reasons a copy gives up.
QString targetNotEmpty();
QString badValue();
QString countsDiffer();
QString stopped();
QString anotherCopies();

} // namespace DatabaseCopy
