#include "lookuplistedit.h"

#include "shared/data/database.h"
#include "shared/data/dbtrouble.h"
#include "shared/data/dialect.h"
#include "shared/data/numberrange.h"
#include "shared/data/rowvalues.h"

#include <QSqlError>

namespace LookupListEdit {
namespace {

const TableDef *tableOf(const ListDef &list)
{
    return Schema::mainTable(list.table);
}

QString quoted(const QString &name)
{
    return Dialect::name(name);
}

// The refusal of a typed number beyond what its column holds; empty otherwise.
QString outOfRange(const TableDef &table, const ListDef &list, int column, const QString &typed)
{
    const auto range = NumberRange::ofColumn(table, list.columns.at(column));
    return range ? range->refusal(list.boxNames.value(column, list.columns.at(column)), typed) : QString();
}

// Whether a row other than `exceptId` holds the name, compared as the
// database compares names (letter case ignored); an empty name matches a row
// without one. A failure when it cannot be read.
Result nameFree(Db::Connection db, const ListDef &list, const QString &typed, qint64 exceptId)
{
    const QString name = quoted(list.columns.at(0));
    const auto held = Db::scalar(db, {QStringLiteral("select count(*) from %1 where (%2 = ? or (%2 is null and ? = ''))"
                                                     " and id <> ?")
                                          .arg(quoted(list.table), name),
                                      {typed, typed, exceptId}});
    if (!held)
        return Result::failed(Reason::readFailed());
    return held->toLongLong() > 0 ? Result::failed(nameTaken()) : Result::done();
}

Result addOnce(Db::Connection db, const ListDef &list, const RowValues &row, const QString &typed)
{
    Db::Transaction transaction(db, Db::Lock::Immediate);
    if (!transaction.isActive())
        return transaction.failure();
    if (const Result free = nameFree(db, list, typed, 0); !free)
        return free;
    const Result added = Db::insert(db, row.insertSql());
    if (!added)
        return added;
    const Result committed = transaction.commit();
    return committed ? added : committed;
}

Result renameOnce(Db::Connection db, const ListDef &list, qint64 id, const QString &typed)
{
    const QString name = quoted(list.columns.at(0));
    const QString table = quoted(list.table);
    Db::Transaction transaction(db, Db::Lock::Immediate);
    if (!transaction.isActive())
        return transaction.failure();
    // Two rows of one name would merge: their records could not be told apart.
    if (const Result free = nameFree(db, list, typed, id); !free)
        return free;
    Db::Query old(db);
    if (!old.exec({QStringLiteral("select %1 from %2 where id = ?").arg(name, table), {id}}))
        return Result::failed(Reason::readFailed(), DbTrouble::said(old.lastError()));
    if (!old.next())
        return Result::failed(Reason::recordGone());
    const QString oldName = old.value(0).toString();
    old.finish();
    RowValues row(*tableOf(list));
    row.setValue(list.columns.at(0), typed);
    if (const Result renamed = Db::run(db, row.updateSql({QStringLiteral("id = ?"), {id}})); !renamed)
        return renamed;
    if (!oldName.isEmpty()) {
        for (const Holder &holder : list.holders) {
            const Result carried = Db::run(db, {QStringLiteral("update %1 set %2 = ? where %2 = ?")
                                                    .arg(quoted(holder.table), quoted(holder.column)),
                                                {typed, oldName}});
            if (!carried)
                return carried;
        }
    }
    return transaction.commit();
}

} // namespace

QString nameTaken()
{
    return QStringLiteral("该名称已存在");
}

const ListDef &memberTypes()
{
    static const ListDef list{QStringLiteral("client_type"),
                              {QStringLiteral("client_type"), QStringLiteral("zkrate"), QStringLiteral("jfxx"),
                               QStringLiteral("jfsx")},
                              {QString(), QStringLiteral("折扣率"), QStringLiteral("消费下限"), QStringLiteral("消费上限")},
                              {{QStringLiteral("company"), QStringLiteral("HY_LB")}}};
    return list;
}

const ListDef &consumptionModes()
{
    // No record takes its text: the members' 消费模式 is a card kind.
    static const ListDef list{QStringLiteral("clientsource"), {QStringLiteral("clientsource")}};
    return list;
}

const ListDef &interactionTypes()
{
    static const ListDef list{QStringLiteral("regarding"),
                              {QStringLiteral("regarding")},
                              {},
                              {{QStringLiteral("KH_ACT"), QStringLiteral("ActionType")}}};
    return list;
}

const ListDef &feedbackTypes()
{
    static const ListDef list{QStringLiteral("servertype"),
                              {QStringLiteral("servertype")},
                              {},
                              {{QStringLiteral("service"), QStringLiteral("service_type")}}};
    return list;
}

std::optional<QList<QVariantList>> rows(Db::Connection db, const ListDef &list)
{
    QStringList columns{QStringLiteral("id")};
    for (const QString &c : list.columns)
        columns << quoted(c);
    Db::Query q(db);
    if (!db.isValid()
        || !q.exec({QStringLiteral("select %1 from %2 order by id").arg(columns.join(QLatin1Char(',')), quoted(list.table)), {}}))
        return std::nullopt;
    QList<QVariantList> out;
    while (q.next()) {
        QVariantList row;
        for (int i = 0; i < columns.size(); ++i)
            row << q.value(i);
        out << row;
    }
    return out;
}

Result add(Db::Connection db, const ListDef &list, const QStringList &typed)
{
    const TableDef *table = tableOf(list);
    if (!db.isValid() || !table)
        return Result::failed(Reason::noDatabase());
    RowValues row(*table);
    for (int i = 0; i < list.columns.size() && i < typed.size(); ++i) {
        if (i == 0) {
            row.setValue(list.columns.at(i), typed.at(i));
            continue;
        }
        if (const QString tooLarge = outOfRange(*table, list, i, typed.at(i)); !tooLarge.isEmpty())
            return Result::failed(tooLarge);
        row.setText(list.columns.at(i), typed.at(i));
    }
    return Db::retried(db, [&] { return addOnce(db, list, row, typed.value(0)); });
}

Result update(Db::Connection db, const ListDef &list, qint64 id, int column, const QString &typed)
{
    const TableDef *table = tableOf(list);
    if (!db.isValid() || !table)
        return Result::failed(Reason::noDatabase());
    if (column < 0 || column >= list.columns.size())
        return Result::failed(Reason::writeFailed());
    if (column == 0)
        return Db::retried(db, [&] { return renameOnce(db, list, id, typed); });
    if (const QString tooLarge = outOfRange(*table, list, column, typed); !tooLarge.isEmpty())
        return Result::failed(tooLarge);
    RowValues row(*table);
    if (!row.setText(list.columns.at(column), typed))
        return Result::failed(QStringLiteral("请输入数字"));
    return Db::run(db, row.updateSql({QStringLiteral("id = ?"), {id}}));
}

RemoveOutcome remove(Db::Connection db, const ListDef &list, qint64 id)
{
    if (!db.isValid())
        return {Removal::Failed, Reason::noDatabase()};
    const auto found = Db::scalar(db, {QStringLiteral("select count(*) from %1 where id = ?").arg(quoted(list.table)), {id}});
    if (!found)
        return {Removal::Failed, Reason::readFailed()};
    if (found->toLongLong() == 0)
        return {Removal::NotFound, {}};
    const Result deleted = Db::run(db, {QStringLiteral("delete from %1 where id = ?").arg(quoted(list.table)), {id}});
    return deleted ? RemoveOutcome{} : RemoveOutcome{Removal::Failed, deleted.error};
}

} // namespace LookupListEdit
