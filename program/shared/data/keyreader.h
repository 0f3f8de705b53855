#pragma once

#include "boundsql.h"

#include <QSqlDatabase>
#include <optional>
#include <vector>

// Reads the whole-number first column of every row of a statement, as fast
// as the database allows: a list's snapshot reads hundreds of thousands of
// keys at once. On SQLite it steps the statement through the library itself,
// without a QVariant a value; other drivers go through QSqlQuery.
namespace KeyReader {

std::optional<std::vector<qint64>> read(QSqlDatabase db, const BoundSql &sql);

} // namespace KeyReader
