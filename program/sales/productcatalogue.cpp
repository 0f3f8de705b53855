#include "productcatalogue.h"

#include "shared/data/sessions/database.h"
#include "shared/data/sessions/dialect.h"
#include "shared/data/saves/exchange.h"
#include "shared/data/names/heldnames.h"
#include "shared/data/names/namedentry.h"
#include "shared/data/names/shownname.h"
#include "shared/data/saves/numberrange.h"
#include "shared/data/saves/rowvalues.h"
#include "shared/data/schema/schema.h"
#include "shared/data/names/textfold.h"
#include "shared/data/names/textmatch.h"

namespace ProductCatalogue {

namespace {

const TableDef &productTable()
{
    return *Schema::mainTable(QStringLiteral("product"));
}

// Columns kept exactly as typed: a blank unit is a unit.
bool keptAsTyped(const QString &column)
{
    return column.compare(QLatin1String("dw"), Qt::CaseInsensitive) == 0
           || column.compare(QLatin1String("description"), Qt::CaseInsensitive) == 0;
}

// The refusal of a typed number its column cannot take (NumberBox), naming
// the box; empty otherwise, and for a text column. An add's box may be left
// empty (the column keeps its default); a cell changed in place may not.
QString refusal(const QString &column, const QString &box, const QString &typed, bool mayBeEmpty)
{
    const auto range = NumberRange::ofColumn(productTable(), column);
    return range ? NumberBox{box, *range, mayBeEmpty}.read(typed).refusal : QString();
}

// "该产品已存在，不能重复添加!"
QString heldRefusal()
{
    return Added{Added::Outcome::Exists, {}}.message();
}

// The names of the products other than the one keyed `exceptId` that
// `name` reads as, read with a save's writes: there may be none.
BoundSql namesSql(Db::Connection db, const QString &name, qint64 exceptId = 0)
{
    return HeldNames::readingAsSql(db, list(), name, exceptId);
}

// The columns of other records that hold a product's name.
const QList<HeldNames::Holder> &holders()
{
    static const QList<HeldNames::Holder> columns = {
        {QStringLiteral("SalesMX"), QStringLiteral("productname")},
        {QStringLiteral("JhMX"), QStringLiteral("productname")},
        {QStringLiteral("service"), QStringLiteral("service_product")},
    };
    return columns;
}

// The refusal of a product's name or number that would show cut in two.
QString lineRefusal(const QString &name, const QString &number)
{
    if (TextFold::breaksLine(name))
        return TextFold::breaksLineRefusal(QStringLiteral("产品名称"));
    if (TextFold::breaksLine(number))
        return TextFold::breaksLineRefusal(QStringLiteral("产品编号"));
    return {};
}

// A rename, checked and written in one transaction so that no other
// workstation gives the name away meanwhile.
Result renameOnce(Db::Connection db, qint64 id, const QString &name)
{
    Db::Transaction transaction(db, Db::Lock::Late);
    if (!transaction.isActive())
        return transaction.failure();
    // With the check that no other product reads as the new name, and the
    // lines and records that held the old one taking it.
    Db::Exchange writes(db);
    const auto names = writes.read(namesSql(db, name, id));
    for (const HeldNames::Holder &holder : holders())
        writes.write(HeldNames::carrySql(db, list(), id, holder, name));
    writes.write({QStringLiteral("update product set product = ? where id = ?"), {name, id}});
    if (const auto why = writes.send(names, [&](const QList<QVariantList> &rows) {
            return HeldNames::freeAmong(rows, heldRefusal());
        }))
        return *why;
    return transaction.commit();
}

void setTyped(RowValues &row, const QString &column, const QString &text)
{
    if (keptAsTyped(column))
        row.setValue(column, text);
    else
        row.setText(column, text);
}

} // namespace

const HeldNames::List &list()
{
    return NamedEntry::products();
}

const QStringList &columns()
{
    static const QStringList names = {"id", "product", "Product_no", "description", "price",
                                      "Yfprice", "Jifen", "dw", "kcl", "Inprice"};
    return names;
}

QStringList captions()
{
    return {QStringLiteral("id"),   QStringLiteral("产品名称"), QStringLiteral("产品编号"), QStringLiteral("规格型号"),
            QStringLiteral("单价"), QStringLiteral("优惠价"),   QStringLiteral("使用积分"), QStringLiteral("单位"),
            QStringLiteral("库存量"), QStringLiteral("进货价")};
}

QList<int> widthsTwips()
{
    return {0, 1100, 800, 900, 700, 700, 800, 500, 800, 800};
}

BoundSql listSql(SearchBy by, const QString &text)
{
    BoundSql sql{QStringLiteral("select ") + columns().join(QLatin1Char(',')) + QStringLiteral(" from product"), {}};
    // By the rule names are compared by, as every search is.
    const Dialect &dialect = Dialect::of(Db::inUse());
    if (by == SearchBy::Name)
        sql = sql + QStringLiteral(" where ") + TextMatch::contains(dialect, QStringLiteral("product"), text);
    else if (by == SearchBy::Number)
        sql = sql + QStringLiteral(" where ") + TextMatch::contains(dialect, QStringLiteral("Product_no"), text);
    return sql + QStringLiteral(" order by Product_no desc");
}

QString Added::message() const
{
    switch (outcome) {
    case Outcome::Added: return QStringLiteral("产品添加成功");
    case Outcome::NameEmpty: return QStringLiteral("产品名不能为空");
    case Outcome::UnitEmpty: return QStringLiteral("产品单位不能为空");
    case Outcome::Exists: return QStringLiteral("该产品已存在，不能重复添加!");
    case Outcome::Refused: return result.error;
    case Outcome::Failed: break;
    }
    return QString();
}

Added add(Db::Connection db, const NewProduct &product)
{
    auto outcome = [](Added::Outcome o, const Result &r = Result::done()) { return Added{o, r}; };
    const QString name = ShownName::of(product.name);
    if (TextFold::readsAsNothing(name))
        return outcome(Added::Outcome::NameEmpty);
    if (product.unit.isEmpty())
        return outcome(Added::Outcome::UnitEmpty);
    if (const QString refused = lineRefusal(name, product.number.trimmed()); !refused.isEmpty())
        return outcome(Added::Outcome::Refused, Result::failed(refused));
    const QList<std::pair<QString, std::pair<QString, QString>>> numbers = {
        {"price", {QStringLiteral("售价"), product.price}},
        {"Yfprice", {QStringLiteral("优惠价"), product.preferentialPrice}},
        {"Jifen", {QStringLiteral("使用积分"), product.points}},
        {"kcl", {QStringLiteral("初始库存"), product.stock}},
        {"Inprice", {QStringLiteral("进货价"), product.purchasePrice}},
    };
    for (const auto &[column, box] : numbers) {
        if (const QString refused = refusal(column, box.first, box.second, true); !refused.isEmpty())
            return outcome(Added::Outcome::Refused, Result::failed(refused));
    }
    RowValues row(productTable());
    row.setValue(QStringLiteral("product"), name);
    row.setValue(QStringLiteral("Product_no"), product.number.trimmed());
    setTyped(row, QStringLiteral("price"), product.price);
    setTyped(row, QStringLiteral("Yfprice"), product.preferentialPrice);
    setTyped(row, QStringLiteral("dw"), product.unit);
    setTyped(row, QStringLiteral("description"), product.description);
    setTyped(row, QStringLiteral("Jifen"), product.points);
    setTyped(row, QStringLiteral("kcl"), product.stock);
    setTyped(row, QStringLiteral("Inprice"), product.purchasePrice);
    // Checked and added in one turn: two counters adding one name at once
    // make one product.
    const Result written = Db::retried(db, [&] {
        return Db::insertChecked(
            db, namesSql(db, name), [&](const QList<QVariantList> &names) { return HeldNames::freeAmong(names, heldRefusal()); },
            row.insertSql());
    });
    if (!written && written.error == heldRefusal())
        return outcome(Added::Outcome::Exists);
    return outcome(written ? Added::Outcome::Added : Added::Outcome::Failed, written);
}

Removed remove(Db::Connection db, qint64 id, Result *why)
{
    const auto found = Db::scalar(db, {QStringLiteral("select count(*) from product where id = ?"), {id}});
    if (!found || found->toLongLong() == 0)
        return Removed::Gone;
    const Result deleted = Db::run(db, {QStringLiteral("delete from product where id = ?"), {id}});
    if (why)
        *why = deleted;
    return deleted ? Removed::Deleted : Removed::Failed;
}

Result change(Db::Connection db, qint64 id, const QString &column, const QString &text)
{
    if (!columns().contains(column) || column == QLatin1String("id"))
        return Result::failed(Reason::writeFailed());
    // The name and number follow the add's rules.
    if (column == QLatin1String("product")) {
        const QString name = ShownName::of(text);
        if (TextFold::readsAsNothing(name))
            return Result::failed(Added{Added::Outcome::NameEmpty, {}}.message());
        if (const QString refused = lineRefusal(name, {}); !refused.isEmpty())
            return Result::failed(refused);
        return Db::retried(db, [&] { return renameOnce(db, id, name); });
    }
    if (column == QLatin1String("Product_no")) {
        const QString number = text.trimmed();
        if (const QString refused = lineRefusal({}, number); !refused.isEmpty())
            return Result::failed(refused);
        return Db::run(db, {QStringLiteral("update product set Product_no = ? where id = ?"), {number, id}});
    }
    const QString caption = captions().value(int(columns().indexOf(column)));
    if (const QString refused = refusal(column, caption, text, false); !refused.isEmpty())
        return Result::failed(refused);
    RowValues row(productTable());
    setTyped(row, column, text);
    if (row.isEmpty())
        return Result::failed(Reason::writeFailed(), QStringLiteral("“%1”不是有效的值").arg(text));
    return Db::run(db, row.updateSql({QStringLiteral("id = ?"), {id}}));
}

StoredSums::Move stockMove(Db::Connection db, const HeldNames::Picked &product, double change)
{
    return {productTable(),
            {{QStringLiteral("kcl"), QStringLiteral("“%1”的库存").arg(product.text), {QStringLiteral("coalesce(kcl, 0) + ?"), {change}}}},
            NamedEntry::pickedRowIs(db, list(), product)};
}

BoundSql heldNameSql(Db::Connection db, const HeldNames::Picked &product)
{
    if (product.isPicked())
        return HeldNames::currentSql(db, list(), product);
    return BoundSql{QStringLiteral("coalesce((select max(%1) from product where ").arg(Dialect::of(db).exact(QStringLiteral("product"))),
                    {}}
           + NamedEntry::pickedRowIs(db, list(), product) + BoundSql{QStringLiteral("), ?)"), {product.text}};
}

QString lineProduct(int line)
{
    return QStringLiteral("第%1行的产品").arg(line + 1);
}

StoredSums::Moved stockMoved(int line, const QString &name, StoredSums::Moved moved)
{
    // A line names its product by name only: of two products that read as
    // one (kept from before names were kept apart) it cannot say which one
    // it moves. The caller's transaction takes the move back with the refusal.
    if (moved.result && moved.refusal.isEmpty() && moved.rows > 1)
        moved.refusal = twinsRefusal(line, name, moved.rows);
    return moved;
}

QString twinsRefusal(int line, const QString &name, qint64 count)
{
    return QStringLiteral("第%1行：有 %2 个产品的名称都读作“%3”（只差大小写、全角半角、空格或看不见的字符），"
                          "不知道该记入哪一个的库存；请先在商品设置中给它们改成不同的名称")
        .arg(line + 1)
        .arg(count)
        .arg(name);
}

} // namespace ProductCatalogue
