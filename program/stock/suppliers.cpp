#include "suppliers.h"

#include "shared/data/sessions/database.h"
#include "shared/data/sessions/dbtrouble.h"
#include "shared/data/sessions/dialect.h"
#include "shared/data/saves/exchange.h"
#include "shared/data/names/heldnames.h"
#include "shared/data/names/namedentry.h"
#include "shared/data/names/shownname.h"
#include "shared/data/saves/numberrange.h"
#include "shared/data/saves/rowvalues.h"
#include "shared/data/names/textfold.h"

#include <QSqlError>

namespace Suppliers {

const HeldNames::List &list()
{
    return NamedEntry::suppliers();
}

namespace {

// The columns both dialogs write, in the order they write them.
const QStringList &textColumns()
{
    static const QStringList columns = {"GYS_BH", "GYS_MC", "GYS_DH", "GYS_CZ", "GYS_FKFS", "GYS_DZ", "GYS_BZ"};
    return columns;
}

const QStringList &totalColumns()
{
    static const QStringList columns = {"GYS_WFJE", "GYS_ZJE", "GYS_ZSL"};
    return columns;
}

// Whether a box still shows what the edit dialog loaded into it: not the
// operator's, so neither checked nor written.
bool asLoaded(const FormValues &values, const FormValues &loaded, const QString &column)
{
    return loaded.contains(column) && loaded.value(column) == values.value(column);
}

// The name the dialogs store: the box's text as the eye reads it.
QString nameOf(const FormValues &values)
{
    return ShownName::of(values.value(QStringLiteral("GYS_MC")));
}

RowValues rowOf(const FormValues &values, const FormValues &loaded = {})
{
    // The dialogs store the texts without the blanks around them, the name
    // as the eye reads it.
    RowValues row(table());
    for (const QString &column : textColumns())
        row.setText(column, column == QLatin1String("GYS_MC") ? nameOf(values) : values.value(column).trimmed());
    // A total left as loaded is left out: orders on other workstations may
    // have moved it since.
    for (const QString &column : totalColumns()) {
        if (!asLoaded(values, loaded, column))
            row.setText(column, values.value(column));
    }
    return row;
}

BoundSql countSql(qint64 id)
{
    return {QStringLiteral("select count(*) from GYS where GYS_ID = ?"), {id}};
}

// The columns of the purchase orders that hold a supplier's name.
const QList<HeldNames::Holder> &holders()
{
    static const QList<HeldNames::Holder> columns = {{QStringLiteral("Jhd"), QStringLiteral("GYS_MC")},
                                                     {QStringLiteral("JhMX"), QStringLiteral("GYS_ID")}};
    return columns;
}

// Whether no other supplier reads as a save's name.
Result allowed(const QList<QVariantList> &names)
{
    return HeldNames::freeAmong(names, nameTaken());
}

// Runs `write` on the supplier in one transaction, when the supplier is
// there: the check goes with it, under the shop's turn; with a `name`, the
// check that no other supplier reads as it, and the orders that held his
// name taking it.
Written onSupplier(Db::Connection db, qint64 id, Result *why, const BoundSql &write, const std::optional<QString> &name = {})
{
    auto failed = [why](const Result &r) {
        if (why)
            *why = r;
        return Written::Failed;
    };
    Db::Transaction transaction(db, Db::Lock::Late);
    if (!transaction.isActive())
        return failed(transaction.failure());
    Db::Exchange writes(db);
    const auto suppliersNow = writes.read(countSql(id));
    Db::Exchange::Step names;
    if (name) {
        names = writes.read(HeldNames::readingAsSql(db, list(), *name, id));
        for (const HeldNames::Holder &holder : holders())
            writes.write(HeldNames::carrySql(db, list(), id, holder, *name));
    }
    writes.write(write);
    const auto failure = name ? writes.send(names, &allowed) : writes.send();
    if (failure)
        return failed(*failure);
    if (writes.count(suppliersNow) <= 0)
        return Written::Gone;
    const Result committed = transaction.commit();
    if (!committed)
        return failed(committed);
    return Written::Done;
}

} // namespace

const TableDef &table()
{
    return *Schema::mainTable(QStringLiteral("GYS"));
}

ListQuery listQuery()
{
    ListQuery q;
    q.columns = QStringLiteral("GYS_ID,GYS_MC as 供应商,GYS_DH as 电话,GYS_FKFS as 付款方式,GYS_QT as 欠瓶,"
                               "GYS_WFJE as 未付金额,GYS_ZJE as 累计进货,GYS_ZSL as 总数量,GYS_DZ as 地址,"
                               "GYS_BZ as 经营范围");
    q.from = QStringLiteral("GYS");
    q.orderBy = QStringLiteral("GYS_ID");
    q.key = QStringLiteral("GYS_ID");
    return q;
}

QList<int> widthsTwips()
{
    return {0, 1500, 1000, 1000, 1000, 800, 1000, 800, -1, -1};
}

void Totals::add(const QVariant &unpaidValue, const QVariant &purchasesValue, const QVariant &quantityValue)
{
    if (const auto m = StockSums::amount(unpaidValue))
        unpaid += *m;
    if (const auto m = StockSums::amount(purchasesValue))
        purchases += *m;
    quantity.add(quantityValue);
}

std::optional<Totals> totals(Db::Connection db, QString *error)
{
    Db::Query q(db);
    if (!db.isValid() || !q.exec({QStringLiteral("select GYS_WFJE, GYS_ZJE, GYS_ZSL from GYS"), {}})) {
        if (error)
            *error = Db::readFailure(db, DbTrouble::said(q.lastError()));
        return std::nullopt;
    }
    Totals sums;
    while (q.next())
        sums.add(q.value(0), q.value(1), q.value(2));
    return sums;
}

QString nameMissingMessage()
{
    return QStringLiteral("供应商名称不能为空");
}

QString savedMessage()
{
    return QStringLiteral("供应商资料已保存");
}

QString nameTaken()
{
    return QStringLiteral("该供应商名称已被其他供应商使用，请换一个");
}

bool hasName(const FormValues &values)
{
    return !TextFold::readsAsNothing(nameOf(values));
}

QString refusal(const FormValues &values, const FormValues &loaded)
{
    for (const auto &[column, box] : {std::pair{"GYS_WFJE", "期初未付款"}, std::pair{"GYS_ZJE", "累计金额"},
                                      std::pair{"GYS_ZSL", "总数量"}}) {
        if (asLoaded(values, loaded, QLatin1String(column)))
            continue;
        const NumberBox number{QString::fromUtf8(box), *NumberRange::ofColumn(table(), QLatin1String(column))};
        if (const QString refused = number.read(values.value(QLatin1String(column))).refusal; !refused.isEmpty())
            return refused;
    }
    return {};
}

Result add(Db::Connection db, const FormValues &values)
{
    // Checked and added in one turn: two counters adding one name at once
    // make one supplier.
    if (!hasName(values))
        return Result::failed(nameMissingMessage());
    const QString name = nameOf(values);
    return Db::retried(db, [&] {
        return Db::insertChecked(db, HeldNames::readingAsSql(db, list(), name), &allowed, rowOf(values).insertSql());
    });
}

std::optional<QSqlRecord> read(Db::Connection db, qint64 id, QString *error)
{
    Db::Query q(db);
    if (!q.exec({QStringLiteral("select * from GYS where GYS_ID = ?"), {id}})) {
        if (error)
            *error = Db::readFailed(db).error;
        return std::nullopt;
    }
    if (!q.next())
        return std::nullopt;
    return q.record();
}

Written update(Db::Connection db, qint64 id, const FormValues &values, const FormValues &loaded, Result *why)
{
    if (!hasName(values)) {
        if (why)
            *why = Result::failed(nameMissingMessage());
        return Written::Failed;
    }
    return Db::retried(db, [&] {
        return onSupplier(db, id, why, rowOf(values, loaded).updateSql({QStringLiteral("GYS_ID = ?"), {id}}), nameOf(values));
    });
}

Written remove(Db::Connection db, qint64 id, Result *why)
{
    return onSupplier(db, id, why, {QStringLiteral("delete from GYS where GYS_ID = ?"), {id}});
}

std::optional<Named> named(Db::Connection db, const HeldNames::Picked &supplier)
{
    Db::Query q(db);
    if (!q.exec(BoundSql{QStringLiteral("select GYS_ID, GYS_MC, GYS_FKFS from GYS where "), {}}
                + NamedEntry::pickedRowIs(db, list(), supplier) + QStringLiteral(" order by GYS_ID")))
        return std::nullopt;
    Named found;
    while (q.next()) {
        if (found.twins == 0) {
            found.id = q.value(0).toLongLong();
            found.name = q.value(1).toString();
            found.paymentMode = q.value(2).toString();
        }
        ++found.twins;
    }
    if (found.twins > 1)
        found.id = 0;
    return found;
}

QString twinsRefusal(const QString &name, qint64 count)
{
    return QStringLiteral("有 %1 个供应商的名称都读作“%2”（只差大小写、全角半角、空格或看不见的字符），"
                          "不知道该记入哪一个；请先在供应商管理中给它们改成不同的名称")
        .arg(count)
        .arg(name);
}

} // namespace Suppliers
