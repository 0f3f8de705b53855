#pragma once

#include <QSqlRecord>
#include <QStringList>
#include <QVariantList>

namespace Db {

// A row as a record of its column names and values; the names alone when
// `values` is empty.
QSqlRecord fieldRecord(const QStringList &names, const QVariantList &values);

} // namespace Db
