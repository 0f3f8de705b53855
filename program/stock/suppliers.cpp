#include "suppliers.h"

#include "shared/data/database.h"
#include "shared/data/dbtrouble.h"
#include "shared/data/exchange.h"
#include "shared/data/numberrange.h"
#include "shared/data/rowvalues.h"

#include <QSqlError>

namespace Suppliers {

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

RowValues rowOf(const FormValues &values, const FormValues &loaded = {})
{
    // The dialogs store the texts without the blanks around them.
    RowValues row(table());
    for (const QString &column : textColumns())
        row.setText(column, values.value(column).trimmed());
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

// Runs `write` on the supplier in one transaction, when the supplier is
// there: the check goes with it, under the shop's turn.
Written onSupplier(Db::Connection db, qint64 id, Result *why, const BoundSql &write)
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
    const auto suppliers = writes.read(countSql(id));
    writes.write(write);
    if (const auto failure = writes.send())
        return failed(*failure);
    if (writes.count(suppliers) <= 0)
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

QString nameMissingMessage()
{
    return QStringLiteral("供应商名称不能为空");
}

QString savedMessage()
{
    return QStringLiteral("供应商资料已保存");
}

bool hasName(const FormValues &values)
{
    return !values.value(QStringLiteral("GYS_MC")).trimmed().isEmpty();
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
    return Db::insert(db, rowOf(values).insertSql());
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
    return onSupplier(db, id, why, rowOf(values, loaded).updateSql({QStringLiteral("GYS_ID = ?"), {id}}));
}

Written remove(Db::Connection db, qint64 id, Result *why)
{
    return onSupplier(db, id, why, {QStringLiteral("delete from GYS where GYS_ID = ?"), {id}});
}

QStringList names(Db::Connection db)
{
    QStringList out;
    Db::Query q(db);
    if (!q.exec({QStringLiteral("select GYS_MC from GYS order by GYS_ID"), {}}))
        return out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

} // namespace Suppliers
