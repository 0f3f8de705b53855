#include "salerecord.h"

#include "membercard.h"
#include "productcatalogue.h"
#include "salecharge.h"
#include "salesnumber.h"
#include "storedtext.h"

#include "shared/data/values/conversions.h"
#include "shared/data/saves/currentoperator.h"
#include "shared/data/sessions/database.h"
#include "shared/data/sessions/dialect.h"
#include "shared/data/schema/drivesettings.h"
#include "shared/data/saves/exchange.h"
#include "shared/data/saves/pickednames.h"
#include "shared/data/saves/rowvalues.h"
#include "shared/data/schema/schema.h"
#include "shared/data/saves/storedsums.h"
#include "shared/data/names/textfold.h"
#include "shared/data/saves/timestampkey.h"

#include <QSqlError>
#include <limits>

namespace SaleRecord {

namespace {

const TableDef &table(const char *name)
{
    return *Schema::mainTable(QLatin1String(name));
}

// A line under the name of the product picked into it as that product
// holds it now, or for a name typed of the product the rule reads it as:
// the stock report counts a product's lines so.
RowValues lineRow(Db::Connection db, const SaleEntry &entry, const SaleLine &line, std::optional<double> quantity,
                  qint64 memberId, const QString &key)
{
    RowValues row(table("SalesMX"));
    row.setComputed(QStringLiteral("productname"), ProductCatalogue::heldNameSql(db, line.picked()));
    row.setValue(QStringLiteral("companyid"), memberId);
    row.setText(QStringLiteral("price"), line.price);
    row.setText(QStringLiteral("Yfprice"), line.yfprice);
    row.setText(QStringLiteral("zk"), entry.discountRate);
    row.setValue(QStringLiteral("num"), quantity ? QVariant(*quantity) : QVariant());
    if (const auto amount = lineAmount(line.num, line.yfprice, entry.discountRate))
        row.setValue(QStringLiteral("unitprice"), amount->toDouble());
    row.setText(QStringLiteral("jifen"), line.points);
    row.setValue(QStringLiteral("salesdate"), Convert::isoDate(entry.date));
    row.setValue(QStringLiteral("indexflag"), key);
    return row;
}

// The member's values for the end of the receipt, read after the booking.
BoundSql receiptMemberSql(qint64 memberId)
{
    return {QStringLiteral("select HY_Mobil, HY_DH, HY_DZ, HY_YE, HY_JF from company where HY_ID = ?"), {memberId}};
}

std::optional<Receipt::Member> receiptMember(const std::optional<QVariantList> &row)
{
    if (!row || row->size() < 5)
        return std::nullopt;
    const QVariantList &m = *row;
    return Receipt::Member{m.at(0).toString(), m.at(1).toString(), m.at(2).toString(), storedText(m.at(3)),
                           storedText(m.at(4))};
}

SaleSaved failed(const Result &why)
{
    SaleSaved out;
    out.outcome = SaleSaved::Outcome::Failed;
    out.result = why;
    return out;
}

// What a number column of `t` keeps.
NumberRange columnRange(const TableDef &t, const char *name)
{
    return *NumberRange::ofColumn(t, QLatin1String(name));
}

// The refusal of a number box left empty.
QString emptyNumberMessage()
{
    return QStringLiteral("消费单号不能为空");
}

} // namespace

RowValues headerRow(const SaleEntry &entry, qint64 memberId)
{
    RowValues row(table("sales"));
    // A box left empty holds no value, as it shows.
    auto number = [&row](const char *column, const QString &typed) {
        if (typed.trimmed().isEmpty())
            row.setValue(QLatin1String(column), QVariant());
        else
            row.setText(QLatin1String(column), typed);
    };
    row.setValue(QStringLiteral("companyid"), memberId);
    row.setValue(QStringLiteral("Sal_NO"), entry.number.trimmed());
    row.setValue(QStringLiteral("Sal_date"), Convert::isoDate(entry.date));
    number("Sal_ZJE", entry.marketTotal);
    number("Sal_SKJE", entry.preferentialTotal);
    number("Sal_ZHJE", entry.discountedTotal);
    row.setText(QStringLiteral("Sal_BZ"), entry.remark);
    number("field1", entry.pointsUsed);
    row.setText(QStringLiteral("field2"), entry.customText);
    number("Sal_CS", entry.usesConsumed);
    row.setValue(QStringLiteral("sal_gk"), entry.isPublic ? QStringLiteral("1") : QStringLiteral("0"));
    return row;
}

BoundSql lineSql(Db::Connection db, const SaleEntry &entry, const SaleLines::Stored &line, qint64 memberId,
                 const QString &key)
{
    return lineRow(db, entry, entry.lines.at(line.index), line.quantity, memberId, key).insertSql();
}

Receipt::Line receiptLine(const SaleEntry &entry, const SaleLines::Stored &stored, const QString &product)
{
    const SaleLine &line = entry.lines.at(stored.index);
    return {product, line.num, line.price, line.points};
}

void checkProducts(PickedNames &products, Db::Exchange &exchange, const SaleEntry &entry,
                   const QList<SaleLines::Stored> &stored)
{
    for (const SaleLines::Stored &line : stored) {
        const bool asLoaded = SaleLines::asLoaded(entry.lines, entry.loadedLines, line.index);
        products.check(exchange, ProductCatalogue::list(), entry.lines.at(line.index).picked(),
                       ProductCatalogue::lineProduct(line.index),
                       asLoaded ? PickedNames::IfGone::KeepText : PickedNames::IfGone::Refuse);
    }
}

BoundSql keyCountSql(const QString &key)
{
    return {QStringLiteral("select count(*) from sales where indexflag = ?"), {key}};
}

QString newKey(Db::Connection db)
{
    return TimeStampKey([&db](const QString &candidate) {
        const auto used = Db::scalar(db, keyCountSql(candidate));
        return used && used->toLongLong() > 0;
    });
}

BoundSql memberCountSql(qint64 memberId)
{
    return {QStringLiteral("select count(*) from company where HY_ID = ?"), {memberId}};
}

std::optional<bool> memberExists(Db::Connection db, qint64 memberId)
{
    const auto members = Db::scalar(db, memberCountSql(memberId));
    if (!members)
        return std::nullopt;
    return members->toLongLong() > 0;
}

void shopOf(const std::optional<QSqlRecord> &settingsRow, Receipt::Data &receipt, QString &printFontSize)
{
    if (const auto settings = DriveInfo::settingsOf(settingsRow)) {
        receipt.shop = Receipt::Shop{settings->shopName, settings->receiptLine1, settings->receiptLine2};
        printFontSize = settings->printFontSize;
    }
}

QString noMemberMessage()
{
    return QStringLiteral("客户还没选选定");
}

QString memberGoneMessage(const SaleEntry &entry)
{
    const QString name = entry.memberName.trimmed().isEmpty() ? entry.memberNumber : entry.memberName;
    return HeldNames::goneRefusal(QStringLiteral("会员"), name);
}

QString savedMessage(const QString &number)
{
    return QStringLiteral("销售记录录入操作成功！\n消费单号：") + number;
}

std::optional<Money> lineAmount(const QString &quantity, const QString &preferentialPrice, const QString &discountRate)
{
    const auto q = Convert::typedNumber(quantity);
    const auto rate = Convert::textToInt32(discountRate);
    const auto typedPrice = Convert::typedNumber(preferentialPrice);
    const auto price = typedPrice ? Money::fromDouble(typedPrice->value) : std::nullopt;
    if (!q || !rate || !price)
        return std::nullopt;
    const auto factor = Convert::toInt32(q->value * *rate);
    if (!factor)
        return std::nullopt;
    // price x factor / 100 to cents = (price x factor) to whole yuan, / 100.
    return Money::fromUnits(price->times(*factor).roundedToYuan().units() / 100);
}

NumberRange quantityRange(const QString &discountRate)
{
    constexpr qint64 largest = std::numeric_limits<qint32>::max();
    const auto rate = Convert::textToInt32(discountRate);
    const qint64 divisor = rate ? qMax<qint64>(100, qAbs(qint64(*rate))) : 100;
    const double bound = double(largest / divisor);
    return {-bound, bound, -1};
}

QString refusal(const SaleEntry &entry, Booking booking)
{
    if (entry.number.trimmed().isEmpty())
        return emptyNumberMessage();
    if (TextFold::breaksLine(entry.number))
        return TextFold::breaksLineRefusal(QStringLiteral("消费单号"));
    const TableDef &lines = table("SalesMX");
    for (int i : SaleLines::counted(entry.lines, entry.loadedLines)) {
        // A line the editor shows as it was stored is not the operator's.
        if (SaleLines::asLoaded(entry.lines, entry.loadedLines, i))
            continue;
        const SaleLine &line = entry.lines.at(i);
        const QString at = QStringLiteral("第%1行").arg(i + 1);
        // The prices and points come with the product: a product without
        // them has none.
        const QList<std::pair<NumberBox, QString>> boxes = {
            {{at + QStringLiteral("单价"), columnRange(lines, "price"), true}, line.price},
            {{at + QStringLiteral("优惠价"), columnRange(lines, "Yfprice"), true}, line.yfprice},
            {{at + QStringLiteral("数量"), quantityRange(entry.discountRate)}, line.num},
            {{at + QStringLiteral("使用积分"), columnRange(lines, "jifen"), true}, line.points},
        };
        for (const auto &[box, typed] : boxes) {
            if (const QString refused = box.read(typed).refusal; !refused.isEmpty())
                return refused;
        }
        const auto amount = lineAmount(line.num, line.yfprice, entry.discountRate);
        const NumberRange amounts = columnRange(lines, "unitprice");
        if (amount && !amounts.holds(amount->toDouble()))
            return amounts.refusal(at + QStringLiteral("折后金额"));
    }
    // The rate is the member type's, as stored.
    const NumberRange rates = columnRange(lines, "zk");
    if (const auto rate = Convert::toNumber(entry.discountRate); rate && !rates.holds(*rate))
        return rates.refusal(QStringLiteral("折扣率"));

    const TableDef &head = table("sales");
    const bool booked = booking == Booking::OnMember;
    // The amounts decide the charge and are never empty; the uses are whole
    // numbers of 32 bits, as the member is booked with them, and the points
    // used a number their column keeps, which the member is booked with in
    // whole points (the window computes fractions: points x quantity); a new
    // consumption may leave both empty (it books none). A box the editor
    // shows as it loaded it is the stored value.
    struct Settled
    {
        NumberBox box;
        QString typed;
        QString loaded;
    };
    const SaleSettlement loaded = entry.loadedSettlement.value_or(SaleSettlement{});
    const QList<Settled> boxes = {
        {{QStringLiteral("总金额"), columnRange(head, "Sal_ZJE")}, entry.marketTotal, loaded.marketTotal},
        {{QStringLiteral("优惠金额"), columnRange(head, "Sal_SKJE")}, entry.preferentialTotal, loaded.preferentialTotal},
        {{QStringLiteral("折后金额"), columnRange(head, "Sal_ZHJE")}, entry.discountedTotal, loaded.discountedTotal},
        {{QStringLiteral("消费次数"), NumberRange::int32(), booked}, entry.usesConsumed, loaded.usesConsumed},
        {{QStringLiteral("使用积分"), columnRange(head, "field1"), booked}, entry.pointsUsed, loaded.pointsUsed},
    };
    for (const auto &[box, typed, asLoaded] : boxes) {
        if (entry.loadedSettlement && typed == asLoaded)
            continue;
        if (const QString refused = box.read(typed).refusal; !refused.isEmpty())
            return refused;
    }
    const NumberRange charged = NumberRange::int32();
    for (const auto &[box, typed] : {std::pair{QStringLiteral("折后金额"), entry.discountedTotal},
                                     std::pair{QStringLiteral("使用积分"), entry.pointsUsed}}) {
        if (const auto number = Convert::typedNumber(typed); booked && number && !charged.holds(number->value))
            return charged.refusal(box);
    }
    return {};
}

QString chargeChangedMessage(const QString &storedKind, const QString &shown, const QString &now)
{
    auto said = [](const QString &charge) { return charge.isEmpty() ? QStringLiteral("不扣卡，也不扣积分") : charge; };
    const QString kind = storedKind.isEmpty() ? QStringLiteral("会员的卡类型已在别处清除")
                                              : QStringLiteral("会员的卡类型已在别处改为") + storedKind;
    return kind + QStringLiteral("，本次消费没有保存。\n刚才显示：") + said(shown) + QStringLiteral("\n现在保存将：")
           + said(now) + QStringLiteral("\n请核对后再点保存。");
}

MemberBooking memberBooking(const SaleEntry &entry, const std::optional<PointsRules> &rules)
{
    auto whole = [](const QString &typed) {
        const auto n = Convert::typedNumber(typed);
        return n ? Convert::toInt32(n->value) : std::nullopt;
    };
    MemberBooking booking;
    booking.amount = whole(entry.discountedTotal);
    booking.uses = whole(entry.usesConsumed);
    if (booking.amount && rules)
        booking.pointsEarned = rules->earned(PointsRules::Occasion::Consumption, *booking.amount);
    const auto used = whole(entry.pointsUsed);
    if (used && *used > 0)
        booking.pointsUsed = *used;
    return booking;
}

namespace {

SaleSaved refusedWith(const QString &why)
{
    SaleSaved out;
    out.outcome = SaleSaved::Outcome::Refused;
    out.refusal = why;
    return out;
}

// How the member's sums move with the sale: the total, the balance of a
// stored-value card or the uses of a count card, and the points.
StoredSums::Move memberMove(const Dialect &dialect, qint64 memberId, const MemberBooking &booking)
{
    const qint64 amount = booking.amount.value_or(0);
    const QString cardKind = dialect.exact(QStringLiteral("HY_KLX"));
    return {table("company"),
            {
                {QStringLiteral("HY_ZJE"), QStringLiteral("会员总消费"), {QStringLiteral("coalesce(HY_ZJE, 0) + ?"), {amount}}},
                {QStringLiteral("HY_YE"), QStringLiteral("会员余额"),
                 {QStringLiteral("case when %1 = ? then coalesce(HY_YE, 0) - ? else HY_YE end").arg(cardKind),
                  {SaleCharge::storedValueCard(), amount}}},
                {QStringLiteral("HY_CS"), QStringLiteral("会员剩余次数"),
                 {QStringLiteral("case when %1 = ? then coalesce(HY_CS, 0) - ? else HY_CS end").arg(cardKind),
                  {SaleCharge::countCard(), qint64(booking.uses.value_or(0))}}},
                {QStringLiteral("HY_JF"), QStringLiteral("会员积分"),
                 {QStringLiteral("coalesce(HY_JF, 0) + ? - ?"), {booking.pointsEarned, qint64(booking.pointsUsed)}}},
            },
            {QStringLiteral("HY_ID = ?"), {memberId}}};
}

// A line as the save's exchange writes it: its row and the stock it takes.
struct LineWritten
{
    SaleLines::Stored line;
    StoredSums::Move stock;
    Db::Exchange::Step row;
    Db::Exchange::Step stockMoved;
};

// The save's one exchange under the turn, with the step of each statement
// whose answer the save looks at.
struct SaleWrites
{
    explicit SaleWrites(Db::Connection db)
        : exchange(std::move(db))
    {
    }
    Db::Exchange exchange;
    Db::Exchange::Step member, typedHeld, keyHeld, header, storedNumber, memberMoved, receiptRow;
    // The products picked into the lines, one for each of `lines`.
    PickedNames products;
    QList<LineWritten> lines;
    StoredSums::Move memberSums;
};


// What the save writes, and what it checks under the turn: the member as
// the window shows him (he must exist; his card decides the charge), the
// products picked into the lines (each must exist), the number (the
// counter's next free one, or the typed one checked), the key's check, the
// header, every line with the stock it takes, the member's sums and the
// member's values for the receipt.
void addWrites(SaleWrites &w, Db::Connection db, const SaleEntry &entry, qint64 memberId, const MemberBooking &booking,
               const QString &operatorName, const QString &key, const QString &typedNumber,
               const std::optional<QVariantList> &counter, const QDate &today)
{
    const Dialect &dialect = Dialect::of(db);
    const bool counting = counter.has_value();
    // The member must exist: a sale of nobody books nothing.
    w.member = w.exchange.read(MemberCard::sql(dialect, memberId));
    const QList<SaleLines::Stored> stored = SaleLines::stored(entry.lines);
    checkProducts(w.products, w.exchange, entry, stored);
    if (counting)
        w.exchange.write(SalesNumber::claimSql(dialect, counter, today));
    else
        w.typedHeld = w.exchange.read(SalesNumber::storedSql(dialect, typedNumber));
    w.keyHeld = w.exchange.read(keyCountSql(key));
    RowValues head = headerRow(entry, memberId);
    if (counting)
        head.setComputed(QStringLiteral("Sal_NO"), SalesNumber::numberSql(dialect, counter, today));
    else
        head.setValue(QStringLiteral("Sal_NO"), typedNumber);
    head.setValue(QStringLiteral("indexflag"), key);
    CurrentOperator::setOwner(head, QStringLiteral("sal_CZZ"), operatorName);
    w.header = w.exchange.insert(head.insertSql());
    // The number as stored; this consumption's row is the last of its key,
    // should another hold it.
    if (counting)
        w.storedNumber =
            w.exchange.read({QStringLiteral("select Sal_NO from sales where indexflag = ? order by Sal_ID desc"), {key}});
    for (const SaleLines::Stored &line : stored) {
        const HeldNames::Picked product = entry.lines.at(line.index).picked();
        LineWritten written{line, ProductCatalogue::stockMove(db, product, -line.quantity.value_or(0)), {}, {}};
        written.row = w.exchange.insert(lineSql(db, entry, line, memberId, key));
        written.stockMoved = w.exchange.write(StoredSums::statements(written.stock).update);
        w.lines << written;
    }
    w.memberSums = memberMove(dialect, memberId, booking);
    w.memberMoved = w.exchange.write(StoredSums::statements(w.memberSums).update);
    w.receiptRow = w.exchange.read(receiptMemberSql(memberId));
}

// Another consumption drew the same key before this one's turn: this one's
// header and lines take a key none holds, still under the turn.
Result takeAnotherKey(Db::Connection db, const SaleWrites &w, qint64 saleId)
{
    const QString fresh = newKey(db);
    Db::Exchange moved(db);
    moved.write({QStringLiteral("update sales set indexflag = ? where Sal_ID = ?"), {fresh, saleId}});
    if (!w.lines.isEmpty()) {
        QStringList marks;
        QVariantList values{fresh};
        for (const LineWritten &line : w.lines) {
            marks << QStringLiteral("?");
            values << w.exchange.newKey(line.row);
        }
        moved.write({QStringLiteral("update SalesMX set indexflag = ? where id in (%1)").arg(marks.join(QStringLiteral(", "))),
                     values});
    }
    if (const auto why = moved.send())
        return *why;
    return Result::done();
}

// What the stock and the member's sums did: nothing when each moved, else
// the refusal of a sum past its range or the failure; the lines go into
// the receipt.
std::optional<SaleSaved> unmoved(Db::Connection db, const SaleEntry &entry, const SaleWrites &w, Receipt::Data &receipt)
{
    auto stopped = [](const StoredSums::Moved &moved) -> std::optional<SaleSaved> {
        if (!moved.refusal.isEmpty())
            return refusedWith(moved.refusal);
        if (!moved.result)
            return failed(moved.result);
        return std::nullopt;
    };
    for (qsizetype i = 0; i < w.lines.size(); ++i) {
        const LineWritten &line = w.lines.at(i);
        receipt.lines.append(receiptLine(entry, line.line, w.products.current(w.exchange, i)));
        const StoredSums::Moved moved = StoredSums::moved(db, line.stock, w.exchange.outcome(line.stockMoved));
        if (auto out = stopped(ProductCatalogue::stockMoved(line.line.index, entry.lines.at(line.line.index).product, moved)))
            return out;
    }
    return stopped(StoredSums::moved(db, w.memberSums, w.exchange.outcome(w.memberMoved)));
}

SaleSaved saveOnce(Db::Connection db, const SaleEntry &entry, const QString &operatorName, const QDateTime &now)
{
    SaleSaved refused;
    refused.outcome = SaleSaved::Outcome::NoMember;
    const auto memberId = memberKey(entry.memberId);
    if (!memberId)
        return refused;
    if (const QString why = refusal(entry, Booking::OnMember); !why.isEmpty())
        return refusedWith(why);
    if (!db.isValid())
        return failed(Result::failed(Reason::noDatabase()));

    // On a server the shop-wide turn is taken once what the save merely
    // reads is in, by the exchange that writes; then only its COMMIT.
    Db::Transaction transaction(db, Db::Lock::Late);
    if (!transaction.isActive())
        return failed(transaction.failure());
    const QDate today = now.date();
    SaleSaved saved;
    saved.memberId = *memberId;

    // The number shown at opening was only proposed: the counter gives it
    // now, so that counters saving together never share one. Any other
    // number, taken without the blanks around it, is one the operator typed,
    // which no other consumption may hold; so may not the proposal of a
    // counter row that is missing.
    saved.number = entry.number.trimmed();
    const bool proposed = !entry.proposedNumber.isEmpty() && saved.number == entry.proposedNumber;
    // What the save only reads, in one exchange before the turn: the shop's
    // settings for the receipt, the points rules and the counter.
    Db::Exchange reads(db);
    const auto shop = reads.read(DriveInfo::readSql(), Db::Exchange::Names::With);
    const auto rules = reads.read(PointsRules::readSql());
    const auto counter = proposed ? reads.read(SalesNumber::counterSql()) : Db::Exchange::Step();
    if (const auto why = reads.send())
        return failed(*why);
    shopOf(reads.record(shop), saved.receipt, saved.printFontSize);
    const MemberBooking booking = memberBooking(entry, PointsRules::fromRow(reads.firstRow(rules)));
    const std::optional<QVariantList> counterRow = reads.firstRow(counter);
    const bool counting = counterRow.has_value();

    // Then the one exchange that takes the turn.
    SaleWrites w(db);
    addWrites(w, db, entry, *memberId, booking, operatorName, TimeStampKey(), saved.number, counterRow, today);
    if (const auto why = w.exchange.send())
        return failed(*why);
    const auto member = w.exchange.firstRow(w.member);
    if (!member)
        return refused;
    if (const QString gone = w.products.refusal(w.exchange); !gone.isEmpty())
        return refusedWith(gone);
    // The card the line was built from may have changed since (a recharge
    // at another counter): booked otherwise than shown, nothing is booked.
    // What is booked is what the receipt says.
    const MemberCard card = MemberCard::fromRow(*member);
    const QString charged = SaleCharge::text(entry, card.cardKind);
    if (entry.shownCharge && charged != *entry.shownCharge) {
        SaleSaved changed = refusedWith(chargeChangedMessage(card.cardKind, *entry.shownCharge, charged));
        changed.outcome = SaleSaved::Outcome::ChargeChanged;
        changed.member = card;
        return changed;
    }
    if (!counting && w.exchange.count(w.typedHeld) != 0)
        return refusedWith(SalesNumber::storedMessage());
    saved.saleId = w.exchange.newKey(w.header);
    if (w.exchange.count(w.keyHeld) != 0) {
        if (const Result moved = takeAnotherKey(db, w, saved.saleId); !moved)
            return failed(moved);
    }
    if (counting) {
        // The number the counter gave, as stored; none when the counter row
        // went meanwhile.
        const auto stored = w.exchange.firstRow(w.storedNumber);
        saved.number = stored ? stored->value(0).toString() : QString();
        if (saved.number.isEmpty())
            return failed(Result::failed(Reason::recordGone()));
    }
    if (const auto notMoved = unmoved(db, entry, w, saved.receipt))
        return *notMoved;
    // The member was found above: a read that found nothing fails the save.
    saved.receipt.member = receiptMember(w.exchange.firstRow(w.receiptRow));
    if (!saved.receipt.member)
        return failed(Db::readFailed(db));
    saved.receipt.charged = charged;

    const Result committed = transaction.commit();
    if (!committed)
        return failed(committed);

    saved.outcome = SaleSaved::Outcome::Saved;
    saved.receipt.time = now;
    saved.receipt.number = saved.number;
    saved.receipt.memberNumber = entry.memberNumber;
    saved.receipt.memberName = entry.memberName;
    saved.receipt.total = entry.marketTotal;
    saved.receipt.discounted = entry.discountedTotal;
    return saved;
}

} // namespace

SaleSaved save(Db::Connection db, const SaleEntry &entry, const QString &operatorName, const QDateTime &now)
{
    return Db::retried(db, [&] { return saveOnce(db, entry, operatorName, now); });
}

} // namespace SaleRecord
