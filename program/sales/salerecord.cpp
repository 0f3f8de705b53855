#include "salerecord.h"

#include "membercard.h"
#include "productcatalogue.h"
#include "salecharge.h"
#include "salesnumber.h"
#include "storedtext.h"

#include "shared/data/conversions.h"
#include "shared/data/database.h"
#include "shared/data/dialect.h"
#include "shared/data/drivesettings.h"
#include "shared/data/rowvalues.h"
#include "shared/data/schema.h"
#include "shared/data/storedsums.h"
#include "shared/data/textfold.h"
#include "shared/data/timestampkey.h"

#include <QSqlError>
#include <limits>

namespace SaleRecord {

namespace {

const TableDef &table(const char *name)
{
    return *Schema::mainTable(QLatin1String(name));
}


RowValues lineRow(const SaleEntry &entry, const SaleLine &line, std::optional<double> quantity, qint64 memberId,
                  const QString &key)
{
    RowValues row(table("SalesMX"));
    // Stored as the line holds it: the stock is matched by this very name.
    row.setValue(QStringLiteral("productname"), line.product);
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

// The member's values for the end of the receipt, read after the booking,
// and the card kind it was booked on.
BoundSql receiptMemberSql(qint64 memberId)
{
    return {QStringLiteral("select HY_Mobil, HY_DH, HY_DZ, HY_YE, HY_JF, HY_KLX from company where HY_ID = ?"), {memberId}};
}

std::optional<Receipt::Member> receiptMember(const Db::FirstRow &row)
{
    if (!row.values || row.values->size() < 6)
        return std::nullopt;
    const QVariantList &m = *row.values;
    return Receipt::Member{m.at(0).toString(), m.at(1).toString(), m.at(2).toString(), storedText(m.at(3)),
                           storedText(m.at(4))};
}

BoundSql memberCountSql(qint64 memberId)
{
    return {QStringLiteral("select count(*) from company where HY_ID = ?"), {memberId}};
}

BoundSql keyCountSql(const QString &key)
{
    return {QStringLiteral("select count(*) from sales where indexflag = ?"), {key}};
}

// The count a check among the save's statements read; -1 without one.
qint64 countOf(const Db::FirstRow &row)
{
    return row.values && !row.values->isEmpty() ? row.values->constFirst().toLongLong() : -1;
}

// The shop's lines of the receipt, and its print size, from its settings.
void shopOf(const std::optional<DriveInfo::Settings> &settings, Receipt::Data &receipt, QString &printFontSize)
{
    if (settings) {
        receipt.shop = Receipt::Shop{settings->shopName, settings->receiptLine1, settings->receiptLine2};
        printFontSize = settings->printFontSize;
    }
}

SaleSaved failed(const Result &why)
{
    SaleSaved out;
    out.outcome = SaleSaved::Outcome::Failed;
    out.result = why;
    return out;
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

Result writeLine(Db::Connection db, const SaleEntry &entry, const SaleLines::Stored &stored, qint64 memberId,
                 const QString &key, Receipt::Data &receipt)
{
    const SaleLine &line = entry.lines.at(stored.index);
    const Result written = Db::insert(db, lineRow(entry, line, stored.quantity, memberId, key).insertSql());
    if (written)
        receipt.lines.append({line.product, line.num, line.price, line.points});
    return written;
}

QString newKey(Db::Connection db)
{
    return TimeStampKey([&db](const QString &candidate) {
        const auto used = Db::scalar(db, keyCountSql(candidate));
        return used && used->toLongLong() > 0;
    });
}

std::optional<bool> memberExists(Db::Connection db, qint64 memberId)
{
    const auto members = Db::scalar(db, memberCountSql(memberId));
    if (!members)
        return std::nullopt;
    return members->toLongLong() > 0;
}

void readShop(Db::Connection db, Receipt::Data &receipt, QString &printFontSize)
{
    shopOf(DriveInfo::settings(db), receipt, printFontSize);
}

QString noMemberMessage()
{
    return QStringLiteral("客户还没选选定");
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
    auto column = [](const TableDef &t, const char *name) { return *NumberRange::ofColumn(t, QLatin1String(name)); };
    for (int i : SaleLines::counted(entry.lines, entry.loadedLines)) {
        // A line the editor shows as it was stored is not the operator's.
        if (SaleLines::asLoaded(entry.lines, entry.loadedLines, i))
            continue;
        const SaleLine &line = entry.lines.at(i);
        const QString at = QStringLiteral("第%1行").arg(i + 1);
        // The prices and points come with the product: a product without
        // them has none.
        const QList<std::pair<NumberBox, QString>> boxes = {
            {{at + QStringLiteral("单价"), column(lines, "price"), true}, line.price},
            {{at + QStringLiteral("优惠价"), column(lines, "Yfprice"), true}, line.yfprice},
            {{at + QStringLiteral("数量"), quantityRange(entry.discountRate)}, line.num},
            {{at + QStringLiteral("使用积分"), column(lines, "jifen"), true}, line.points},
        };
        for (const auto &[box, typed] : boxes) {
            if (const QString refused = box.read(typed).refusal; !refused.isEmpty())
                return refused;
        }
        const auto amount = lineAmount(line.num, line.yfprice, entry.discountRate);
        const NumberRange amounts = column(lines, "unitprice");
        if (amount && !amounts.holds(amount->toDouble()))
            return amounts.refusal(at + QStringLiteral("折后金额"));
    }
    // The rate is the member type's, as stored.
    const NumberRange rates = column(lines, "zk");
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
        {{QStringLiteral("总金额"), column(head, "Sal_ZJE")}, entry.marketTotal, loaded.marketTotal},
        {{QStringLiteral("优惠金额"), column(head, "Sal_SKJE")}, entry.preferentialTotal, loaded.preferentialTotal},
        {{QStringLiteral("折后金额"), column(head, "Sal_ZHJE")}, entry.discountedTotal, loaded.discountedTotal},
        {{QStringLiteral("消费次数"), NumberRange::int32(), booked}, entry.usesConsumed, loaded.usesConsumed},
        {{QStringLiteral("使用积分"), column(head, "field1"), booked}, entry.pointsUsed, loaded.pointsUsed},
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

// A statement sent with others, where its rows go, and whether a failure of
// it is a failed read.
struct Step
{
    BoundSql sql;
    Db::RowSink *row = nullptr;
    bool reads = false;
};

// Sends `steps` together (one exchange with a server): nothing when every
// one ran, else why the first that failed did.
std::optional<Result> exchange(Db::Connection db, const QList<Step> &steps, QList<Db::Outcome> &outcomes)
{
    QList<BoundSql> batch;
    QList<Db::RowSink *> sinks;
    for (const Step &step : steps) {
        batch << step.sql;
        sinks << step.row;
    }
    outcomes = Db::executeTogether(db, batch, sinks);
    if (outcomes.size() == batch.size() && outcomes.constLast().ok())
        return std::nullopt;
    // Those after a failure were not run.
    const qsizetype at = outcomes.size() - 1;
    if (at >= 0 && steps.at(at).reads)
        return Db::readFailed(db);
    return Db::writeFailure(db, at >= 0 ? outcomes.at(at).error : db.lastError());
}

// How the save finds its number and key: in the exchange that writes, as
// they most often are (the counter's next number, a key drawn), and checked
// there; or, when such a one was held, looked for until a free one is found.
enum class Finding { Checked, Sought };

// How many numbers ahead of the counter as read before the turn a save
// finds in its exchange: other counters' saves move it on meanwhile.
constexpr int candidateNumbers = 16;

SaleSaved saveOnce(Db::Connection db, const SaleEntry &entry, const QString &operatorName, const QDateTime &now,
                   Finding finding)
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
    const Dialect &dialect = Dialect::of(db);
    const bool sought = finding == Finding::Sought;

    SaleSaved saved;
    saved.memberId = *memberId;
    const QString key = sought ? newKey(db) : TimeStampKey();

    // The number shown at opening was only proposed: the counter gives it
    // now, so that counters saving together never share one. Any other
    // number, taken without the blanks around it, is one the operator typed,
    // which no other consumption may hold; so may not the proposal of a
    // counter row that is missing.
    saved.number = entry.number.trimmed();
    const bool proposed = !entry.proposedNumber.isEmpty() && saved.number == entry.proposedNumber;
    // What the save only reads, in one exchange before the turn: the shop's
    // settings for the receipt, the points rules and the counter.
    Db::FirstRow shop(Db::FirstRow::WithNames), rules, counter;
    QList<Step> reads{{DriveInfo::readSql(), &shop, true}, {PointsRules::readSql(), &rules, true}};
    if (proposed && !sought)
        reads << Step{SalesNumber::counterSql(), &counter, true};
    QList<Db::Outcome> outcomes;
    if (const auto why = exchange(db, reads, outcomes))
        return failed(*why);
    shopOf(DriveInfo::settingsOf(shop.record()), saved.receipt, saved.printFontSize);
    const MemberBooking booking = memberBooking(entry, PointsRules::fromRow(rules.values));
    const QStringList candidates = SalesNumber::candidates(counter.values, now.date(), candidateNumbers);
    const bool counting = !candidates.isEmpty();

    Db::FirstRow members, counterAfter, numbers, keys, newSale, storedNumber, receiptRow;
    Db::FirstColumn held;
    QList<Step> steps;
    if (const QString turn = dialect.turnSql(); !turn.isEmpty())
        steps << Step{{turn, {}}};
    // The member must exist: a sale of nobody books nothing.
    steps << Step{memberCountSql(*memberId), &members, true};
    bool counted = false;
    if (proposed && sought) {
        // Under the turn, the first number free after the counter's.
        if (const auto why = exchange(db, steps, outcomes))
            return failed(*why);
        if (countOf(members) <= 0)
            return refused;
        steps.clear();
        const SalesNumber::Taken taken = SalesNumber::take(db, now.date());
        if (!taken.result)
            return failed(taken.result);
        counted = taken.number.has_value();
        saved.number = taken.number.value_or(saved.number);
    }
    if (counting) {
        saved.number = candidates.constFirst();
        steps << Step{SalesNumber::heldSql(dialect, candidates), &held, true};
        steps << Step{SalesNumber::claimSql()};
        steps << Step{SalesNumber::counterSql(), &counterAfter, true};
    } else {
        steps << Step{SalesNumber::storedSql(dialect, saved.number), &numbers, true};
    }
    steps << Step{keyCountSql(key), &keys, true};

    RowValues head = headerRow(entry, *memberId);
    head.setValue(QStringLiteral("Sal_NO"), saved.number);
    head.setValue(QStringLiteral("indexflag"), key);
    head.setValue(QStringLiteral("sal_CZZ"), operatorName);
    const qsizetype headAt = steps.size();
    steps << Step{Db::insertTellingKey(db, head.insertSql()), &newSale};
    if (counting) {
        const BoundSql number = SalesNumber::numberSql(now.date());
        steps << Step{{QStringLiteral("update sales set Sal_NO = %1 where indexflag = ?").arg(number.sql), number.values + QVariantList{key}}};
        steps << Step{{QStringLiteral("select Sal_NO from sales where indexflag = ?"), {key}}, &storedNumber, true};
    }

    const qint64 amount = booking.amount.value_or(0);
    const QString cardKind = dialect.exact(QStringLiteral("HY_KLX"));
    const StoredSums::Move member{
        table("company"),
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
        {QStringLiteral("HY_ID = ?"), {*memberId}}};

    // Every line with the stock it takes, the member's sums and the member's
    // values for the receipt go with them; then each outcome is looked at.
    const QList<SaleLines::Stored> lines = SaleLines::stored(entry.lines);
    QList<StoredSums::Move> moves;
    const qsizetype movesAt = steps.size();
    for (const SaleLines::Stored &line : lines) {
        steps << Step{lineRow(entry, entry.lines.at(line.index), line.quantity, *memberId, key).insertSql()};
        moves << ProductCatalogue::stockMove(db, entry.lines.at(line.index).product, -line.quantity.value_or(0));
        steps << Step{StoredSums::statements(moves.constLast()).update};
    }
    moves << member;
    steps << Step{StoredSums::statements(member).update};
    steps << Step{receiptMemberSql(*memberId), &receiptRow, true};
    if (const auto why = exchange(db, steps, outcomes))
        return failed(*why);
    if (countOf(members) <= 0)
        return refused;

    bool free = countOf(keys) == 0;
    if (counting) {
        // The number the counter gave, as the save wrote it, among those
        // found free before.
        const auto number = SalesNumber::given(counterAfter.values, now.date());
        const qsizetype at = number ? candidates.indexOf(*number) : -1;
        const QVariant stored = storedNumber.values ? storedNumber.values->value(0) : QVariant();
        free = free && at >= 0 && !held.values.contains(TextFold::key(*number)) && stored.toString() == *number;
        saved.number = number.value_or(saved.number);
    } else if (countOf(numbers) != 0) {
        if (!counted)
            return refusedWith(SalesNumber::storedMessage());
        free = false;
    }
    if (!free) {
        // Held already: a number typed ahead of the counter, a key drawn
        // twice; or the counter moved further than was looked at.
        if (sought)
            return refusedWith(SalesNumber::storedMessage());
        transaction.rollback();
        return saveOnce(db, entry, operatorName, now, Finding::Sought);
    }
    saved.saleId = Db::insertedKey(outcomes.at(headAt), newSale);

    for (qsizetype m = 0; m < moves.size(); ++m) {
        const bool isMember = m == moves.size() - 1;
        const qsizetype at = isMember ? movesAt + 2 * m : movesAt + 2 * m + 1;
        if (!isMember) {
            const SaleLine &line = entry.lines.at(lines.at(m).index);
            saved.receipt.lines.append({line.product, line.num, line.price, line.points});
        }
        StoredSums::Moved moved = StoredSums::moved(db, moves.at(m), outcomes.at(at));
        if (!isMember)
            moved = ProductCatalogue::stockMoved(entry.lines.at(lines.at(m).index).product, moved);
        if (!moved.refusal.isEmpty())
            return refusedWith(moved.refusal);
        if (!moved.result)
            return failed(moved.result);
    }

    // The member was found above: a read that found nothing fails the save.
    saved.receipt.member = receiptMember(receiptRow);
    if (!saved.receipt.member)
        return failed(Db::readFailed(db));
    saved.receipt.charged = SaleCharge::text(entry, storedText(receiptRow.values->at(5)));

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
    return Db::retried(db, [&] { return saveOnce(db, entry, operatorName, now, Finding::Checked); });
}

} // namespace SaleRecord
