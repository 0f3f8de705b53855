#pragma once

#include "shared/data/connection.h"
#include "shared/data/result.h"
#include "shared/data/rowvalues.h"

#include <QSqlRecord>
#include <optional>

// Reading and rewriting one member-care record by its key, column id.
namespace CareRows {

// The row of `table` whose id is `id`, or nothing when it is gone or could
// not be read (`error` then says which: Reason::recordGone(), or
// "读取数据失败：" and why).
std::optional<QSqlRecord> byId(Db::Connection db, const QString &table, qint64 id, QString *error = nullptr);

// Rewrites the row whose id is `id`; a row deleted meanwhile is a failure.
Result update(Db::Connection db, const RowValues &row, qint64 id);

} // namespace CareRows
