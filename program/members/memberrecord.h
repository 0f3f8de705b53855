#pragma once

#include "shared/data/sessions/connection.h"
#include "shared/data/saves/formvalues.h"
#include "shared/data/saves/pickednames.h"
#include "shared/data/saves/result.h"
#include "shared/data/saves/rowvalues.h"

#include <QDate>
#include <QSqlRecord>
#include <QString>
#include <optional>

// The member row (table company) as the member dialogs read and write it:
// the input checks both dialogs run before a save, and the shared column
// write from their values (keyed by column name, as FormRecord reads them).
namespace MemberRecord {

const TableDef &table();

// The title of the input-check messages.
QString checkTitle();

// The outcome of the input checks: passed, or stopped with the message of the
// first failing check. Each amount box must hold a number that its column
// keeps exactly, read as a NumberBox ("余额并非数字" for text that is no
// number or an empty box, then "余额最多 4 位小数", "余额超出范围（…）"),
// except one that
// still shows what the detail dialog loaded (`loaded`): a stored amount the
// operator leaves alone never blocks the save (the detail write leaves it
// out). A stop with an empty message is the silent one ("到期提醒" ticked
// without an issue date).
struct CheckOutcome
{
    bool passed = true;
    QString message;
};
CheckOutcome check(const FormValues &values, const FormValues &loaded = {});

// Whether the column write includes the card dates and the four amounts; the
// detail dialog writes them only for operators with the right b_work.
enum class CardColumns { Write, Keep };

// The member columns from the values: texts trimmed and converted per column
// (a text that does not convert is left out), the switches as "1"/"0", the
// owner and today's date. Photo and attachment names are the caller's.
RowValues columnWrite(const FormValues &values, const QString &operatorName, const QDate &today,
                      CardColumns cardColumns = CardColumns::Write);

// The columns the detail dialog writes: those of columnWrite without the card
// columns; with `mayWriteCard` (the right b_work) also each card column whose
// box differs from what the dialog showed when it loaded (`loaded`). A card
// box the operator left alone is not written, so an amount that a sale on
// another workstation changed meanwhile stays as that sale left it.
RowValues detailWrite(const FormValues &values, const FormValues &loaded, const QString &operatorName,
                      const QDate &today, bool mayWriteCard);

// The member's row; nothing when no member has that key or the database
// could not be read (`error` then tells which).
std::optional<QSqlRecord> read(Db::Connection db, qint64 memberId, QString *error = nullptr);

// The list boxes a member dialog picks from: 会员类别 (HY_LB) and 消费模式
// (HY_KLX).
const QList<PickedColumn> &pickedColumns();

// Rewrites the columns of `row` in the member's row, in one transaction under
// the shop's turn, with the entries picked in the list boxes (`picks`, by
// column) found again by their keys: renamed at another counter since, the
// member takes the name now; deleted since, nothing is written and the
// failure names the box (PickedNames). Fails with Reason::recordGone() when
// no member has that key (deleted meanwhile). The owner's name is read by
// his key in the same exchange (CurrentOperator), so that the save waits for
// a rename of him and never writes his name from before it. `previousPhoto`
// receives the photo name the row held before the write.
Result update(Db::Connection db, qint64 memberId, const RowValues &row, const Picks &picks = {},
              QString *previousPhoto = nullptr);

// Whether a member with this number (trimmed, compared by the rule names
// are compared by: TextMatch::equal) exists; nothing when the database could
// not be read.
std::optional<bool> numberExists(Db::Connection db, const QString &number);

// Appends a member row, as update() writes one (the entries picked and the
// owner found in the same exchange, under the shop's turn); the result
// carries the new HY_ID.
Result insert(Db::Connection db, const RowValues &row, const Picks &picks = {});

} // namespace MemberRecord
