#pragma once

#include "shared/data/sessions/connection.h"
#include "membercard.h"
#include "pointsrules.h"
#include "receipt.h"
#include "saleline.h"

#include "shared/data/values/money.h"
#include "shared/data/saves/numberrange.h"
#include "shared/data/saves/result.h"
#include "shared/data/saves/rowvalues.h"
#include "shared/data/saves/pickednames.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

// The settlement boxes of a consumption as the editor loaded them.
struct SaleSettlement
{
    QString marketTotal;       // totalMx
    QString preferentialTotal; // receivemoney
    QString discountedTotal;   // Text1
    QString usesConsumed;      // Text2
    QString pointsUsed;        // field1
};

// A new consumption as the entry dialog holds it: every value the text of its
// box, as the operator left it.
struct SaleEntry
{
    QString memberId;      // KH_ID
    QString memberNumber;  // CustName, for the receipt
    QString memberName;    // sales_connect, for the receipt
    QString discountRate;  // LB_ZKR, percent
    QString number;        // Sal_NO
    QString proposedNumber; // the number Sal_NO showed at opening
    QDate date;            // Sal_date
    QString marketTotal;   // totalMx
    QString preferentialTotal; // receivemoney
    QString discountedTotal;   // Text1, the amount charged
    QString usesConsumed;  // Text2
    QString remark;        // HtContent
    QString pointsUsed;    // field1
    QString customText;    // field2
    bool isPublic = false; // GK
    QList<SaleLine> lines;
    // The editor: the lines as it loaded them, which it saves as stored
    // while the operator leaves them so.
    QList<SaleLine> loadedLines;
    // The editor: the settlement boxes as it showed them once loaded; a box
    // left so is the stored value, which never blocks the save.
    std::optional<SaleSettlement> loadedSettlement;
    // The entry dialog: what it showed would come off the member's card and
    // points (LB_KK, SaleCharge::text). The save books nothing when the
    // member's row, read with its writes, now charges otherwise. Nothing: no
    // line was shown, the save books by the row as it finds it.
    std::optional<QString> shownCharge;

    SaleSettlement settlement() const
    {
        return {marketTotal, preferentialTotal, discountedTotal, usesConsumed, pointsUsed};
    }
};

// What the save did.
struct SaleSaved
{
    enum class Outcome {
        Saved,
        NoMember, // the key is empty or names no member: nothing written
        Refused,  // a number cannot be kept exactly or is taken: nothing written
        // The member's row changed since the window showed the charge, and
        // would now be charged otherwise: nothing written; `refusal` says
        // what changed and what a save now takes, `member` is the row read.
        ChargeChanged,
        Failed,   // a write failed: everything rolled back
    };
    Outcome outcome = Outcome::Failed;
    Result result; // the reason when Failed
    QString refusal; // when Refused or ChargeChanged: why, naming the box or the sum
    std::optional<MemberCard> member; // when ChargeChanged
    qint64 saleId = 0;
    qint64 memberId = 0;
    QString number; // Sal_NO as stored
    Receipt::Data receipt;
    QString printFontSize; // Prtfontsize, as stored
};

namespace SaleRecord {

// The refusal when no member is chosen.
QString noMemberMessage();
// The refusal when the member the window shows was deleted at another
// counter since he was chosen, naming him.
QString memberGoneMessage(const SaleEntry &entry);
// The success message, with the number the consumption was stored under.
QString savedMessage(const QString &number);

// The amount of a line after the member's discount, as SalesMX.unitprice
// keeps it: the preferential price x the whole number nearest to (quantity x
// the whole number nearest to the discount rate), / 100, to cents. Nothing
// when a text is not a number (quantity and price as typed numbers, the rate
// as stored) or a whole number leaves 32 bits.
std::optional<Money> lineAmount(const QString &quantity, const QString &preferentialPrice, const QString &discountRate);

// The quantities a line's amount can be worked out for at this discount rate:
// the quantity x the rate, as a whole number, must fit 32 bits, for any rate
// up to 100 and for the rate itself when it is higher. Far inside what the
// quantity and stock columns hold.
// The purchase order has no such arithmetic: its quantities are those the
// quantity and stock columns keep (15 digits).
NumberRange quantityRange(const QString &discountRate);

// Whether a save books the entry on the member (a new consumption) or only
// rewrites the record (the editor).
enum class Booking { OnMember, RecordOnly };

// The refusal of an entry its save cannot keep as typed, naming the first
// such box: an empty number ("消费单号不能为空") or one holding a line break
// or tab; then each counted line not left as loaded, its price, preferential
// price and points (empty: the product has none) and its quantity (a number,
// "第2行数量不是数值" otherwise) each read as a NumberBox, and the line's
// discounted amount; then the settlement boxes not left as the editor loaded
// them. The three amounts decide what the member is charged and are never
// empty ("折后金额不能为空"): the window fills them from the lines, so an
// empty one was cleared by hand, and a charge the operator never saw is not
// made up for it. The uses are whole numbers of 32 bits in both windows; the
// points used a number their column keeps (points x quantity need not be
// whole); a new consumption may leave both empty (it books none), the editor
// may not empty a stored one. The discounted amount and the points used
// booked on the member must be charged as whole numbers of 32 bits (a half
// to the even neighbour). Empty when every box can be kept.
QString refusal(const SaleEntry &entry, Booking booking);

// What a save refused by ChargeChanged says: the member's card kind as
// stored now, what the window showed would be taken and what a save takes
// now (each as SaleCharge::text says it), and that nothing was saved.
QString chargeChangedMessage(const QString &storedKind, const QString &shown, const QString &now);

// How the save changes the member, from the entry's boxes and the points rules.
struct MemberBooking
{
    std::optional<qint32> amount; // Text1 to a whole number: total, balance, earned points
    std::optional<qint32> uses;   // Text2 to a whole number: a count card's uses
    qint64 pointsEarned = 0;
    qint32 pointsUsed = 0;        // field1 to a whole number, when above 0
};
MemberBooking memberBooking(const SaleEntry &entry, const std::optional<PointsRules> &rules);

// The columns of a sales row that the consumption dialogs fill, from the
// entry's boxes: all but the key indexflag and the owner sal_CZZ.
RowValues headerRow(const SaleEntry &entry, qint64 memberId);

// The insert of a line that a save stores, under `key`, named as the
// product the rule reads its name as holds it. The stock is the caller's
// business.
BoundSql lineSql(Db::Connection db, const SaleEntry &entry, const SaleLines::Stored &line, qint64 memberId,
                 const QString &key);
// A stored line as the receipt shows it, under the name of its product
// `product` as the save found it.
Receipt::Line receiptLine(const SaleEntry &entry, const SaleLines::Stored &line, const QString &product);
// The products the lines `stored` of `entry` name, each read in a save's
// exchange (PickedNames), in their order: one picked and deleted since
// refuses the save, naming its line; but a line exactly as the editor
// loaded it keeps the name it was stored under.
void checkProducts(PickedNames &products, Db::Exchange &exchange, const SaleEntry &entry,
                   const QList<SaleLines::Stored> &stored);


// A TimeStampKey that no sales row holds yet.
QString newKey(Db::Connection db);
// The count of sales rows that hold `key`, as newKey() reads it.
BoundSql keyCountSql(const QString &key);

// Whether a member of that key exists; nothing when it cannot be read.
std::optional<bool> memberExists(Db::Connection db, qint64 memberId);
// The count of members of that key, as memberExists() reads it.
BoundSql memberCountSql(qint64 memberId);

// The shop's texts for the receipt and its font size, from the settings row
// as DriveInfo::readSql() reads it.
void shopOf(const std::optional<QSqlRecord> &settingsRow, Receipt::Data &receipt, QString &printFontSize);

// Saves a new consumption in one transaction: the header, each line with a
// quantity other than 0 among the counted lines (SaleLines::counted) under
// the name of the product picked into it as that product holds it now (one
// deleted since refuses the save, naming the line: PickedNames), or for a
// name typed of the product the rule for names reads it as, with that
// product's stock (ProductCatalogue::stockMove: refused, naming the line,
// when several products read so), the member's total, balance or uses
// and points; header and lines share one TimeStampKey unused in sales. The
// number is the daily counter's next, taken in the same transaction, unless
// the operator typed another than the one proposed. On any failure nothing is
// written. `now` dates the receipt.
SaleSaved save(Db::Connection db, const SaleEntry &entry, const QString &operatorName, const QDateTime &now);

} // namespace SaleRecord
