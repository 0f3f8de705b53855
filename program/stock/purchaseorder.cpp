#include "purchaseorder.h"

#include "stocksums.h"
#include "suppliers.h"

#include "sales/productcatalogue.h"

#include "shared/data/values/conversions.h"
#include "shared/data/sessions/database.h"
#include "shared/data/sessions/dbtrouble.h"
#include "shared/data/sessions/dialect.h"
#include "shared/data/saves/exchange.h"
#include "shared/data/saves/pickednames.h"
#include "shared/data/values/money.h"
#include "shared/data/saves/numberrange.h"
#include "shared/data/saves/rowvalues.h"
#include "shared/data/schema/schema.h"
#include "shared/data/saves/storedsums.h"
#include "shared/data/names/textfold.h"
#include "shared/data/saves/timestampkey.h"

#include <QSqlError>

namespace PurchaseOrder {

namespace {

const TableDef &table(const char *name)
{
    return *Schema::mainTable(QLatin1String(name));
}

// The line's price x quantity, unrounded; nothing when either is no number.
std::optional<double> product(const PurchaseLine &line)
{
    const auto price = Convert::typedNumber(line.price);
    const auto quantity = Convert::typedNumber(line.num);
    if (!price || !quantity)
        return std::nullopt;
    return price->value * quantity->value;
}

// The number of a box that refusal() let pass.
double typedValue(const QString &typed)
{
    const auto number = Convert::typedNumber(typed);
    return number ? number->value : 0;
}

// What subtotals and totals are kept in (JhMX.unitprice, Jhd.JHD_JE).
NumberRange amounts()
{
    return *NumberRange::ofColumn(ColumnKind::Money);
}

// A line's subtotal as the order shows it: "Err" for a line that is no
// product of numbers, the words of the refusal for one past what a subtotal
// keeps, else the product to cents; `exact` gets the unrounded product.
QString shownSubtotal(const PurchaseLine &line, std::optional<Money> *exact = nullptr)
{
    const auto p = product(line);
    if (!p)
        return errText();
    if (!amounts().holds(*p))
        return NumberRange::pastText();
    const Money m = Money::fromDouble(*p).value_or(Money());
    if (exact)
        *exact = m;
    return m.roundedToCents().toString();
}

Saved refused(Outcome outcome)
{
    return {outcome, {}, {}};
}

Saved failed(const Result &why)
{
    return {.outcome = Outcome::Failed, .result = why};
}

// The supplier's name as his row holds it when the order is written.
BoundSql supplierNameSql(qint64 supplierId)
{
    return {QStringLiteral("(select GYS_MC from GYS where GYS_ID = ?)"), {supplierId}};
}

RowValues header(const PurchaseEntry &entry, qint64 supplierId, const QString &number, const QString &isoDate,
                 const QString &key)
{
    RowValues row(table("Jhd"));
    row.setValue(QStringLiteral("JHD_NO"), number);
    row.setComputed(QStringLiteral("GYS_MC"), supplierNameSql(supplierId));
    row.setValue(QStringLiteral("JHD_DATE"), isoDate);
    row.setText(QStringLiteral("JHD_JE"), entry.total);
    row.setText(QStringLiteral("JHD_SKJE"), entry.paid);
    row.setValue(QStringLiteral("indexflag"), key);
    row.setValue(QStringLiteral("JHD_BZ"), entry.remark);
    return row;
}

RowValues lineRow(Db::Connection db, const PurchaseLine &line, qint64 supplierId, const QString &isoDate,
                  const QString &key)
{
    RowValues row(table("JhMX"));
    // Under the name of the product whose stock it raises, as that product
    // holds it: the stock report counts a product's lines so.
    row.setComputed(QStringLiteral("productname"), ProductCatalogue::heldNameSql(db, line.picked()));
    row.setComputed(QStringLiteral("GYS_ID"), supplierNameSql(supplierId));
    row.setText(QStringLiteral("price"), line.price);
    row.setText(QStringLiteral("num"), line.num);
    row.setText(QStringLiteral("unitprice"), line.subtotal);
    row.setValue(QStringLiteral("JH_DATE"), isoDate);
    row.setValue(QStringLiteral("indexflag"), key);
    return row;
}

// The count of orders that hold the key `key`, and the number `number`.
BoundSql keyCountSql(const QString &key)
{
    return {QStringLiteral("select count(*) from Jhd where indexflag = ?"), {key}};
}

BoundSql numberCountSql(const QString &number)
{
    return {QStringLiteral("select count(*) from Jhd where JHD_NO = ?"), {number}};
}

// Whether an order holds `number`; nothing when that cannot be read.
std::optional<bool> isStored(Db::Connection db, const QString &number)
{
    const auto used = Db::scalar(db, numberCountSql(number));
    if (!used)
        return std::nullopt;
    return used->toLongLong() > 0;
}

// The proposed number, or when an order holds it already (another counter
// proposed it in the same second, or another moment wrote the same digits)
// the first free one of it followed by -2, -3, ...
std::optional<QString> freeNumber(Db::Connection db, const QString &proposed)
{
    QString candidate = proposed;
    for (int n = 2;; ++n) {
        const auto stored = isStored(db, candidate);
        if (!stored)
            return std::nullopt;
        if (!*stored)
            return candidate;
        candidate = proposed + QLatin1Char('-') + QString::number(n);
    }
}

// A key no order holds, drawn again until unused.
QString freeKey(Db::Connection db)
{
    return TimeStampKey([&db](const QString &candidate) {
        const auto used = Db::scalar(db, keyCountSql(candidate));
        return used && used->toLongLong() > 0;
    });
}

// Another order took the proposed number, or drew the key, between the
// reads before the turn and this order's writes: the order written as
// `orderId` with its lines `lineIds` takes free ones now, still under the
// turn, in its own transaction. The number is then the first free one of
// the proposal (`number` says which).
Result takeFreeOnes(Db::Connection db, qint64 orderId, const QList<qint64> &lineIds, const QString &proposal,
                    bool numberTaken, bool keyTaken, QString &number)
{
    Db::Exchange moved(db);
    if (numberTaken) {
        const auto free = freeNumber(db, proposal);
        if (!free)
            return Db::readFailed(db);
        number = *free;
        moved.write({QStringLiteral("update Jhd set JHD_NO = ? where id = ?"), {number, orderId}});
    }
    if (keyTaken) {
        const QString key = freeKey(db);
        moved.write({QStringLiteral("update Jhd set indexflag = ? where id = ?"), {key, orderId}});
        if (!lineIds.isEmpty()) {
            QStringList marks;
            QVariantList values{key};
            for (const qint64 id : lineIds) {
                marks << QStringLiteral("?");
                values << id;
            }
            moved.write({QStringLiteral("update JhMX set indexflag = ? where id in (%1)").arg(marks.join(QStringLiteral(", "))),
                         values});
        }
    }
    if (const auto why = moved.send())
        return *why;
    return Result::done();
}

// Whether a line holds nothing: no product and no quantity, blanks aside.
// The first such line ends the lines (the window keeps one below the last).
bool isBlank(const PurchaseLine &line)
{
    return line.product.trimmed().isEmpty() && line.num.trimmed().isEmpty();
}

// What left the order without a total, named: the box, or the first line
// whose subtotal is nothing to the cent.
QString badTotalRefusal(const PurchaseEntry &entry)
{
    const NumberBox box{QStringLiteral("总金额"), amounts()};
    if (const QString refused = box.read(entry.total).refusal; !refused.isEmpty())
        return refused;
    // A total the order computed is 0 through its lines; one typed is the box's.
    if (entry.total == totals(entry.lines).total) {
        for (int i : counted(entry.lines)) {
            const QString at = QStringLiteral("第%1行").arg(i + 1);
            const auto p = product(entry.lines.at(i));
            const auto m = p ? Money::fromDouble(*p) : std::nullopt;
            if (!m || m->roundedToCents().units() != 0)
                continue;
            return m->units() == 0 ? at + QStringLiteral("小计为 0")
                                   : at + QStringLiteral("单价×数量不足 0.01 元，小计为 0");
        }
    }
    return box.name + QStringLiteral("为 0");
}

} // namespace

QString number(const QDateTime &now)
{
    const QDate d = now.date();
    const QTime t = now.time();
    return QStringLiteral("JH") + QStringLiteral("%1").arg(d.year() % 100, 2, 10, QLatin1Char('0'))
           + QString::number(d.month()) + QString::number(d.day()) + QString::number(t.hour())
           + QString::number(t.minute()) + QString::number(t.second());
}

QList<int> counted(const QList<PurchaseLine> &lines)
{
    QList<int> out;
    for (int i = 0; i < lines.size() && !isBlank(lines.at(i)); ++i)
        out.append(i);
    return out;
}

QString errText()
{
    return QStringLiteral("Err");
}

std::optional<QString> subtotal(const PurchaseLine &line)
{
    const QString shown = shownSubtotal(line);
    if (shown == errText())
        return std::nullopt;
    return shown;
}

Totals totals(const QList<PurchaseLine> &lines)
{
    Totals out;
    Money sum;
    bool past = false;
    for (int i : counted(lines)) {
        std::optional<Money> exact;
        const QString shown = shownSubtotal(lines.at(i), &exact);
        out.subtotals.append({i, shown});
        past = past || shown == NumberRange::pastText();
        if (exact)
            sum += *exact;
    }
    // The unrounded products added up: what is checked against the range,
    // before the sum is rounded for the box.
    out.total = past || !amounts().holds(sum.toDouble()) ? NumberRange::pastText() : sum.roundedToCents().toString();
    return out;
}

QString message(Outcome outcome)
{
    switch (outcome) {
    case Outcome::NoSupplier: return QStringLiteral("供应商不能为空");
    case Outcome::BadTotal: return QStringLiteral("进货商品输入有错误，不能保存进货单");
    case Outcome::BadDate: return QStringLiteral("日期输入有错误，请输入正确的日期");
    case Outcome::SupplierGone: return QStringLiteral("供应商不存在，可能已经被删除，请重新选择供应商");
    case Outcome::NumberTaken: return QStringLiteral("进货单号已存在，请换一个");
    case Outcome::Saved:
    case Outcome::Refused:
    case Outcome::Failed: break;
    }
    return QString();
}

QString said(const Saved &saved)
{
    return saved.refusal.isEmpty() ? message(saved.outcome) : saved.refusal;
}

QString savedMessage(const QString &number)
{
    return QStringLiteral("销售单录入操作成功！\n进货单号：") + number;
}

QString refusal(const PurchaseEntry &entry)
{
    auto range = [](const char *tableName, const char *column) {
        return *NumberRange::ofColumn(table(tableName), QLatin1String(column));
    };
    for (int i : counted(entry.lines)) {
        const PurchaseLine &line = entry.lines.at(i);
        const QString at = QStringLiteral("第%1行").arg(i + 1);
        for (const NumberBox::Read &read : {NumberBox{at + QStringLiteral("单价"), range("JhMX", "price")}.read(line.price),
                                            NumberBox{at + QStringLiteral("数量"), range("JhMX", "num")}.read(line.num)}) {
            if (!read.refusal.isEmpty())
                return read.refusal;
        }
        // A subtotal the order computed is checked unrounded, and named by
        // the boxes the operator typed; one typed over as typed.
        if (line.subtotal == shownSubtotal(line)) {
            if (line.subtotal == NumberRange::pastText())
                return range("JhMX", "unitprice").refusal(at + QStringLiteral("单价×数量"));
        } else {
            const NumberBox typedOver{at + QStringLiteral("小计"), range("JhMX", "unitprice")};
            if (const QString refused = typedOver.read(line.subtotal).refusal; !refused.isEmpty())
                return refused;
        }
    }
    // A total that is no number has words of its own (Outcome::BadTotal).
    const bool computedTotal = entry.total == totals(entry.lines).total && entry.total != NumberRange::pastText();
    if (!computedTotal && (Convert::typedNumber(entry.total) || entry.total.trimmed() == NumberRange::pastText())) {
        if (const QString refused = NumberBox{QStringLiteral("总金额"), range("Jhd", "JHD_JE")}.read(entry.total).refusal;
            !refused.isEmpty())
            return refused;
    }
    return NumberBox{QStringLiteral("付款金额"), range("Jhd", "JHD_SKJE")}.read(entry.paid).refusal;
}

// Saves the order. Its key and its proposed number are found free before
// the turn; one that another order took by the time the turn was had is
// taken again under the turn, in the same transaction (takeFreeOnes), so
// that no two orders hold one number, however alike their moments.
static Saved saveOnce(Db::Connection db, const PurchaseEntry &entry)
{
    if (TextFold::readsAsNothing(entry.supplier))
        return refused(Outcome::NoSupplier);
    if (const QString why = refusal(entry); !why.isEmpty())
        return {.outcome = Outcome::Refused, .refusal = why};
    const auto typedTotal = Convert::typedNumber(entry.total);
    const auto total = typedTotal ? Money::fromDouble(typedTotal->value) : std::nullopt;
    if (!total || total->units() == 0)
        return {.outcome = Outcome::BadTotal,
                .refusal = message(Outcome::BadTotal) + QStringLiteral("：") + badTotalRefusal(entry)};
    const auto date = Convert::toDate(entry.date);
    if (!date)
        return refused(Outcome::BadDate);
    const QString isoDate = Convert::isoDate(*date);
    if (!db.isValid())
        return failed(Result::failed(Reason::noDatabase()));

    Db::Transaction transaction(db, Db::Lock::Late);
    if (!transaction.isActive())
        return failed(transaction.failure());

    // Before the turn: the supplier (an order whose supplier is gone adds to
    // no totals, so it is not written at all), a key and a number, each
    // found free then, and checked again under the turn.
    const HeldNames::Picked supplier{entry.supplier, entry.supplierKey};
    const auto found = Suppliers::named(db, supplier);
    if (!found)
        return failed(Db::readFailed(db));
    if (found->twins > 1)
        return {.outcome = Outcome::Refused, .refusal = Suppliers::twinsRefusal(entry.supplier, found->twins)};
    // The one picked is said gone as deleted at another counter.
    const Saved supplierGone{.outcome = Outcome::SupplierGone,
                             .refusal = supplier.isPicked() ? HeldNames::goneRefusal(QStringLiteral("供应商"), supplier.text)
                                                            : QString()};
    if (found->id <= 0)
        return supplierGone;
    const qint64 supplierId = found->id;
    const QString paymentMode = found->paymentMode;

    const QString key = freeKey(db);

    QString number = entry.number;
    const bool proposed = !entry.proposedNumber.isEmpty() && entry.number.trimmed() == entry.proposedNumber.trimmed();
    if (proposed) {
        const auto free = freeNumber(db, entry.proposedNumber);
        if (!free)
            return failed(Db::readFailed(db));
        number = *free;
    } else if (!number.trimmed().isEmpty()) {
        // A typed number no other order may hold.
        const auto stored = isStored(db, number);
        if (!stored)
            return failed(Db::readFailed(db));
        if (*stored)
            return refused(Outcome::NumberTaken);
    }

    // Under the turn, in one exchange: those checks, the order with its
    // lines, the stock each line adds and the supplier's totals.
    Db::Exchange writes(db);
    const auto suppliers = writes.read({QStringLiteral("select count(*) from GYS where GYS_ID = ?"), {supplierId}});
    const auto keys = writes.read(keyCountSql(key));
    const auto numbers = number.trimmed().isEmpty() ? Db::Exchange::Step() : writes.read(numberCountSql(number));
    PickedNames products;
    for (int i : counted(entry.lines))
        products.check(writes, ProductCatalogue::list(), entry.lines.at(i).picked(), ProductCatalogue::lineProduct(i));
    const auto head = writes.insert(header(entry, supplierId, number, isoDate, key).insertSql());

    struct StockAdded
    {
        int line;
        QString product;
        StoredSums::Move move;
        Db::Exchange::Step step;
    };
    QList<StockAdded> stock;
    QList<Db::Exchange::Step> lineRows;
    StockSums::Quantity orderQuantity;
    for (int i : counted(entry.lines)) {
        const PurchaseLine &line = entry.lines.at(i);
        lineRows << writes.insert(lineRow(db, line, supplierId, isoDate, key).insertSql());
        const double quantity = typedValue(line.num);
        orderQuantity.add(quantity);
        const StoredSums::Move move = ProductCatalogue::stockMove(db, line.picked(), quantity);
        stock << StockAdded{i, line.product, move, writes.write(StoredSums::statements(move).update)};
    }

    // The unpaid amount grows for cash and monthly payers only.
    const Money paid = Money::fromDouble(typedValue(entry.paid)).value_or(Money());
    const bool owes = paymentMode == QStringLiteral("现金") || paymentMode == QStringLiteral("月结");
    QList<StoredSums::Change> changes;
    if (owes)
        changes.append({QStringLiteral("GYS_WFJE"), QStringLiteral("供应商未付金额"),
                        {QStringLiteral("round(coalesce(GYS_WFJE, 0) + ?, 4)"), {(*total - paid).toDouble()}}});
    changes.append({QStringLiteral("GYS_ZJE"), QStringLiteral("供应商累计金额"),
                    {QStringLiteral("round(coalesce(GYS_ZJE, 0) + ?, 4)"), {total->toDouble()}}});
    changes.append({QStringLiteral("GYS_ZSL"), QStringLiteral("供应商总数量"),
                    {QStringLiteral("coalesce(GYS_ZSL, 0) + ?"), {orderQuantity.toDouble()}}});
    const StoredSums::Move totals{table("GYS"), changes, {QStringLiteral("GYS_ID = ?"), {supplierId}}};
    const auto totalsMoved = writes.write(StoredSums::statements(totals).update);
    if (const auto why = writes.send())
        return failed(*why);

    if (writes.count(suppliers) <= 0)
        return supplierGone;
    if (const QString gone = products.refusal(writes); !gone.isEmpty())
        return {.outcome = Outcome::Refused, .refusal = gone};
    const bool numberTaken = !number.trimmed().isEmpty() && writes.count(numbers) > 0;
    if (numberTaken && !proposed)
        return refused(Outcome::NumberTaken);
    const qint64 orderId = writes.newKey(head);
    if (const bool keyTaken = writes.count(keys) > 0; numberTaken || keyTaken) {
        QList<qint64> lineIds;
        for (const Db::Exchange::Step &row : std::as_const(lineRows))
            lineIds << writes.newKey(row);
        if (const Result taken = takeFreeOnes(db, orderId, lineIds, entry.proposedNumber, numberTaken, keyTaken, number);
            !taken)
            return failed(taken);
    }
    for (const StockAdded &added : std::as_const(stock)) {
        const StoredSums::Moved moved =
            ProductCatalogue::stockMoved(added.line, added.product, StoredSums::moved(db, added.move, writes.outcome(added.step)));
        if (!moved.refusal.isEmpty())
            return {.outcome = Outcome::Refused, .refusal = moved.refusal};
        if (!moved.result)
            return failed(moved.result);
    }
    const StoredSums::Moved moved = StoredSums::moved(db, totals, writes.outcome(totalsMoved));
    if (!moved.refusal.isEmpty())
        return {.outcome = Outcome::Refused, .refusal = moved.refusal};
    if (!moved.result)
        return failed(moved.result);

    const Result committed = transaction.commit();
    if (!committed)
        return failed(committed);
    return {.outcome = Outcome::Saved, .result = Result::done(orderId), .number = number};
}

Saved save(Db::Connection db, const PurchaseEntry &entry)
{
    return Db::retried(db, [&] { return saveOnce(db, entry); });
}

} // namespace PurchaseOrder
