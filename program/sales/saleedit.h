#pragma once

#include "shared/data/sessions/connection.h"
#include "receipt.h"
#include "salerecord.h"

#include "shared/data/saves/result.h"

#include <QDateTime>
#include <QString>
#include <optional>

// A stored consumption opened for editing: its header and lines as the
// editor shows them, and the save that writes them back without booking
// anything (no balance, points, uses, stock or counter change).
namespace SaleEdit {

// The consumption whose Sal_ID is `saleId`, its values as the boxes show
// them: the member's key, the date, the number, the stored totals, uses,
// remark, points used, custom text and public flag, then every stored line
// in the order it was saved, also one whose product has left the catalogue
// (its model is then empty), each with the key of the product the rule for
// names reads its name as, when one alone does (by which the save finds it
// again). The member's number, name and discount
// rate are the member lookup's. Nothing when there is no such record or it
// cannot be read (`error` then says which: Reason::recordGone(), or
// "读取数据失败：" and why); never the record without some of its lines.
std::optional<SaleEntry> load(Db::Connection db, qint64 saleId, QString *error = nullptr);

struct Edited
{
    enum class Outcome {
        Saved,
        NoMember, // the key is empty or names no member: nothing written
        Gone,     // the record no longer exists: nothing written
        Refused,  // a number cannot be kept exactly or is taken: nothing written
        Failed,   // a write failed: everything rolled back
    };
    Outcome outcome = Outcome::Failed;
    Result result; // the reason when Gone or Failed
    QString refusal; // when Refused: why, naming the box
    Receipt::Data receipt;
    QString printFontSize; // Prtfontsize, as stored
};

// Writes the entry back into the consumption `saleId` in one transaction: the
// header's columns from the boxes, and the lines replaced by those a save
// stores (SaleLines::stored, the lines left as loaded kept as they were)
// under the record's own key, each under the name its product holds now
// (a product renamed at another counter since the load keeps its new name;
// a line left as loaded whose product is gone keeps the name it was stored
// under; a line picked in the editor whose product another counter deleted
// refuses the save, naming the line); the owner and the key stay. Refused like a new
// consumption for a number a column cannot keep or a settlement box that
// holds no number, and for a number changed to one another consumption holds.
// A record without a key gets a new one, so that no line without a key is
// touched. `now` dates the receipt.
Edited save(Db::Connection db, qint64 saleId, const SaleEntry &entry, const QDateTime &now);

// "销售记录修改操作成功！"
QString savedMessage();

} // namespace SaleEdit
