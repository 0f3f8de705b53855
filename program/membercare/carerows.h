#pragma once

#include "shared/data/sessions/connection.h"
#include "shared/data/saves/result.h"
#include "shared/data/saves/rowvalues.h"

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

// Appends a record of the member whose key (HY_ID) is `member`, in one
// transaction with the look whether that member is there: a member deleted
// meanwhile (by this counter or another) gets no record that names nobody.
struct Inserted
{
    enum class Outcome { Saved, NoMember, Failed };
    Outcome outcome = Outcome::Failed;
    Result result; // the new record's id when saved, why when failed

    explicit operator bool() const { return outcome == Outcome::Saved; }
};
Inserted insertForMember(Db::Connection db, const RowValues &row, const QString &member);

} // namespace CareRows
