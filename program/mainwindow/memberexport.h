#pragma once

#include "shared/data/sessions/connection.h"
#include "shared/data/aside/listquery.h"
#include "shared/data/saves/result.h"

#include <QString>
#include <QStringList>

#include <functional>

// The member export: the members of the last member list written to an
// Excel workbook with one sheet "data", a header row of 21 captions and one
// row per member.
namespace MemberExport {

// Export2excel.xlsx in the data folder.
QString defaultPath();

// What is said when no program opened the workbook written at `path`.
QString notOpened(const QString &path);

// The header row, in column order.
const QStringList &captions();

// Writes the members that `lastMemberQuery` names: the rows of its condition
// in its order; a query without a condition writes every member in the order
// they were added. The previous file at `path` is removed first; the new one
// appears only once it is complete. `progress`, when given, hears the rows
// written so far now and then.
Result write(Db::Connection db, const ListQuery &lastMemberQuery, const QString &path,
             const std::function<void(qint64 rows)> &progress = {});

} // namespace MemberExport
