#include "lookuplistedit.h"

#include "shared/data/database.h"
#include "shared/data/dialect.h"
#include "shared/data/rowvalues.h"

#include <QSqlQuery>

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

} // namespace

const ListDef &memberTypes()
{
    static const ListDef list{QStringLiteral("client_type"),
                              {QStringLiteral("client_type"), QStringLiteral("zkrate"), QStringLiteral("jfxx"),
                               QStringLiteral("jfsx")}};
    return list;
}

const ListDef &consumptionModes()
{
    static const ListDef list{QStringLiteral("clientsource"), {QStringLiteral("clientsource")}};
    return list;
}

const ListDef &interactionTypes()
{
    static const ListDef list{QStringLiteral("regarding"), {QStringLiteral("regarding")}};
    return list;
}

const ListDef &feedbackTypes()
{
    static const ListDef list{QStringLiteral("servertype"), {QStringLiteral("servertype")}};
    return list;
}

std::optional<QList<QVariantList>> rows(QSqlDatabase db, const ListDef &list)
{
    QStringList columns{QStringLiteral("id")};
    for (const QString &c : list.columns)
        columns << quoted(c);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!db.isValid()
        || !Db::exec(q, {QStringLiteral("select %1 from %2 order by id").arg(columns.join(QLatin1Char(',')), quoted(list.table)), {}}))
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

Result add(QSqlDatabase db, const ListDef &list, const QStringList &typed)
{
    const TableDef *table = tableOf(list);
    if (!db.isValid() || !table)
        return Result::failed(Reason::noDatabase());
    RowValues row(*table);
    for (int i = 0; i < list.columns.size() && i < typed.size(); ++i) {
        if (i == 0)
            row.setValue(list.columns.at(i), typed.at(i));
        else
            row.setText(list.columns.at(i), typed.at(i));
    }
    return Db::insert(db, row.insertSql());
}

Result update(QSqlDatabase db, const ListDef &list, qint64 id, int column, const QString &typed)
{
    const TableDef *table = tableOf(list);
    if (!db.isValid() || !table)
        return Result::failed(Reason::noDatabase());
    if (column < 0 || column >= list.columns.size())
        return Result::failed(Reason::writeFailed());
    RowValues row(*table);
    if (column == 0)
        row.setValue(list.columns.at(0), typed);
    else if (!row.setText(list.columns.at(column), typed))
        return Result::failed(QStringLiteral("请输入数字"));
    return Db::run(db, row.updateSql({QStringLiteral("id = ?"), {id}}));
}

RemoveOutcome remove(QSqlDatabase db, const ListDef &list, qint64 id)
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
