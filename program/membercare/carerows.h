#pragma once

#include "shared/data/sessions/connection.h"
#include "shared/data/saves/pickednames.h"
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

// Rewrites the row whose id is `id`, in one transaction under the shop's
// turn with the entries picked in its list boxes (`picks`, for `columns`)
// found again by their keys (PickedNames: renamed since, the record takes
// the name now; deleted since, a failure naming the box); a row deleted
// meanwhile is a failure.
Result update(Db::Connection db, const RowValues &row, qint64 id, const QList<PickedColumn> &columns = {},
              const Picks &picks = {});

// Appends a record of the member whose key (HY_ID) is `member`, in one
// transaction with the look whether that member is there: a member deleted
// meanwhile (by this counter or another) gets no record that names nobody;
// the entries picked are found again as update() finds them.
struct Inserted
{
    enum class Outcome { Saved, NoMember, Failed };
    Outcome outcome = Outcome::Failed;
    Result result; // the new record's id when saved, why when failed

    explicit operator bool() const { return outcome == Outcome::Saved; }
};
Inserted insertForMember(Db::Connection db, const RowValues &row, const QString &member,
                         const QList<PickedColumn> &columns = {}, const Picks &picks = {});

} // namespace CareRows
