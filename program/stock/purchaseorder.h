#pragma once

#include "shared/data/sessions/connection.h"
#include "shared/data/names/heldnames.h"
#include "shared/data/saves/result.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// One line of a purchase order as its boxes hold it, with the key of the
// product picked into it (0: a name typed, never picked).
struct PurchaseLine
{
    QString product;     // 商品名称
    QString description; // 规格型号
    QString price;       // 单 价
    QString num;         // 数 量
    QString subtotal;    // 小 计, as the order computed (or the operator typed) it
    qint64 productKey = 0;

    HeldNames::Picked picked() const { return {product, productKey}; }
};

// A purchase order as the window holds it: every value the text of its box,
// and the key of the supplier picked (0: a name typed, never picked).
struct PurchaseEntry
{
    QString number;   // Sal_NO
    QString proposedNumber; // the number Sal_NO showed at opening
    QString supplier; // GYS_MC, a supplier's name
    qint64 supplierKey = 0;
    QString date;     // Sal_Date, typed
    QString total;    // totalMx
    QString paid;     // receivemoney
    QString remark;   // Sal_BZ
    QList<PurchaseLine> lines;
};

namespace PurchaseOrder {

// "JH", the last two digits of the year, then month, day, hour, minute and
// second without leading zeros: JH2435972 at 09:07:02 on 5 March 2024.
QString number(const QDateTime &now);

// The lines that count, by index: each line before the first blank one. The
// totals add these lines; the save stores them, or refuses a line whose
// price or quantity is no number.
QList<int> counted(const QList<PurchaseLine> &lines);

// A line's subtotal: price x quantity to cents, a half to the even
// neighbour; nothing ("Err") when either is no number, and
// NumberRange::pastText() when the product is past what a subtotal keeps.
std::optional<QString> subtotal(const PurchaseLine &line);
QString errText(); // Err

// What the recomputation shows: the subtotal of each counted line, by index,
// and the order total, the unrounded line products added up and rounded to
// cents once; NumberRange::pastText() for a total past its range.
struct Totals
{
    QList<QPair<int, QString>> subtotals;
    QString total;
};
Totals totals(const QList<PurchaseLine> &lines);

enum class Outcome {
    Saved,
    NoSupplier,   // no supplier chosen
    BadTotal,     // the total is empty, "0" or no number; Saved::refusal names the box or the line
    BadDate,      // the date box holds no date
    Refused,      // a number its box cannot take or a sum past its range; Saved::refusal names it
    SupplierGone, // no supplier of that name any more; the one picked: refusal says so
    NumberTaken,  // a typed number that an order holds already
    Failed,       // a write failed; nothing was written
};

struct Saved
{
    Outcome outcome = Outcome::Failed;
    Result result = {};    // the reason when Failed
    QString number = {};   // JHD_NO as stored, when Saved
    QString refusal = {};  // when Refused or BadTotal: the box, the line or the sum, and why
};

// The refusal of an order holding a number its boxes cannot take, naming
// the first such box (NumberBox): the counted lines' price and quantity
// (each a number, "第2行数量不是数值" otherwise; the quantity in the 15
// digits its column keeps, as no discount is worked out of it, unlike a
// sale's: SaleRecord::quantityRange) and subtotal, then the
// total and the amount paid; empty when every number can be kept. A subtotal
// or total the order computed is checked before it is rounded to cents, a
// line's as "第1行单价×数量"; one typed over is checked as typed. A total
// that is empty, no number or 0 is left to the save (BadTotal).
QString refusal(const PurchaseEntry &entry);

// The message a refusal shows; empty for Saved, Failed and Refused.
QString message(Outcome outcome);
// What the window shows for a refusal: its own words (a BadTotal's
// message, "：" and what left the order without a total: "总金额不是数值",
// "第1行单价×数量不足 0.01 元，小计为 0"), else message().
QString said(const Saved &saved);
// 销售单录入操作成功！ and the number the order was stored under.
QString savedMessage(const QString &number);

// Saves the order in one transaction: the supplier and the products picked
// found by their keys (PickedNames: renamed since, the order and its lines
// take their names now; deleted since, nothing is written and the refusal
// names the box or the line), the header (under the number proposed,
// or when an order already holds it the first free one of that number
// followed by -2, -3, ...; under a typed number as typed, refused
// (NumberTaken) when an order holds it already) and each counted line
// (keyed together by a TimeStampKey unused in Jhd), the stock of the
// product the rule for names reads each line's product as raised by the
// line's quantity (ProductCatalogue::stockMove), the line under that
// product's name, and the totals of the supplier the order names
// (Suppliers::named), under that supplier's name as his row holds it when
// the order is written: purchases and
// quantity always, the unpaid amount by total less paid when the supplier
// pays "现金" or "月结". Dates are stored ISO. Refused, with nothing
// written, for a number a box cannot take (refusal()) and when a product's
// stock or one of the supplier's totals would leave its column's range (the
// refusal names the sum), and when the order's supplier or a line's product
// reads as several (the refusal says which, and the line).
Saved save(Db::Connection db, const PurchaseEntry &entry);

} // namespace PurchaseOrder
