/*
 * Carries out the editors' writes against the table each ListDef names. Names are trimmed by
 * ShownName and refused when they read as nothing, break a line or are held already; numbers are
 * read through a NumberBox fitted to their column. An add is one checked insert, a number change
 * one update, and a rename one transaction that also rewrites the holders' columns. The add and
 * the rename go through Db::retried with the whole attempt inside, and a removal counts the row
 * first so that a missing key is told apart from a failed delete.
 */
#include "lookuplistedit.h"

#include "shared/data/sessions/database.h"
#include "shared/data/sessions/dbtrouble.h"
#include "shared/data/sessions/dialect.h"
#include "shared/data/saves/exchange.h"
#include "shared/data/names/heldnames.h"
#include "shared/data/saves/numberrange.h"
#include "shared/data/saves/rowvalues.h"
#include "shared/data/names/shownname.h"
#include "shared/data/names/textfold.h"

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

// How a number box of the list reads what was typed: the add's boxes by
// their names, a grid cell likewise.
NumberBox numberBox(const TableDef &table, const ListDef &list, int column)
{
    // The box name falls back to the column's own name when boxNames has no entry for it; for
    // memberTypes, column 1 becomes 折扣率 with the range of zkrate, and a column with no known range
    // gets a default NumberRange.
    return {list.boxNames.value(column, list.columns.at(column)),
            NumberRange::ofColumn(table, list.columns.at(column)).value_or(NumberRange())};
}

// The list's names, by their key.
HeldNames::List namesOf(const ListDef &list)
{
    // The names are read from the list's first column and keyed by id.
    return {list.table, list.columns.at(0), QStringLiteral("id")};
}

// The statement that reads the names of the rows other than `exceptId`
// that `name` reads as: there may be none (HeldNames::freeAmong).
BoundSql namesSql(Db::Connection db, const ListDef &list, const QString &name, qint64 exceptId)
{
    return HeldNames::readingAsSql(db, namesOf(list), name, exceptId);
}

Result allowed(const QList<QVariantList> &names)
{
    return HeldNames::freeAmong(names, nameTaken());
}

Result addOnce(Db::Connection db, const ListDef &list, const RowValues &row, const QString &name)
{
    // A new row has no key yet, so 0 is passed as the row to leave out of the name check.
    return Db::insertChecked(db, namesSql(db, list, name, 0), &allowed, row.insertSql());
}

// A rename and the records that hold the old name, in one transaction.
Result renameOnce(Db::Connection db, const ListDef &list, qint64 id, const QString &name)
{
    // Each call opens its own transaction, so every attempt made through Db::retried in update
    // starts afresh.
    Db::Transaction transaction(db, Db::Lock::Late);
    if (!transaction.isActive())
        return transaction.failure();
    // Under the turn, in one exchange: the row still there, the check that
    // no other row holds the name (two rows of one name would merge: their
    // records could not be told apart), the records that hold the old name
    // taking the new one, and the rename.
    Db::Exchange writes(db);
    const auto standing = writes.read({QStringLiteral("select count(*) from %1 where id = ?").arg(quoted(list.table)), {id}});
    const auto names = writes.read(namesSql(db, list, name, id));
    // The holders' writes are queued before the rename itself; a list without holders, such as
    // consumptionModes, only renames.
    for (const Holder &holder : list.holders)
        writes.write(HeldNames::carrySql(db, namesOf(list), id, holder, name));
    RowValues row(*tableOf(list));
    row.setValue(list.columns.at(0), name);
    writes.write(row.updateSql({QStringLiteral("id = ?"), {id}}));
    // A refusal from the name check is reported before a vanished row, and the row's count is read
    // only after the exchange is sent; in both cases the transaction is left without a commit.
    if (const auto why = writes.send(names, &allowed))
        return *why;
    if (writes.count(standing) <= 0)
        return Result::failed(Reason::recordGone());
    return transaction.commit();
}

} // namespace

QString nameTaken()
{
    return QStringLiteral("该名称已存在");
}

QString nameBreaksLine()
{
    return TextFold::breaksLineRefusal(QStringLiteral("名称"));
}

const ListDef &memberTypes()
{
    // Renaming a member type carries into company.HY_LB; the three number columns follow the name
    // in the order the editor's boxes are typed.
    static const ListDef list{QStringLiteral("client_type"),
                              {QStringLiteral("client_type"), QStringLiteral("zkrate"), QStringLiteral("jfxx"),
                               QStringLiteral("jfsx")},
                              QStringLiteral("会员类别不能为空"),
                              {QString(), QStringLiteral("折扣率"), QStringLiteral("消费下限"), QStringLiteral("消费上限")},
                              {{QStringLiteral("company"), QStringLiteral("HY_LB")}}};
    return list;
}

const ListDef &consumptionModes()
{
    // No record takes its text: the members' 消费模式 is a card kind.
    static const ListDef list{QStringLiteral("clientsource"), {QStringLiteral("clientsource")},
                              QStringLiteral("消费模式不能为空")};
    return list;
}

const ListDef &interactionTypes()
{
    static const ListDef list{QStringLiteral("regarding"),
                              {QStringLiteral("regarding")},
                              QStringLiteral("交往类型不能为空"),
                              {},
                              {{QStringLiteral("KH_ACT"), QStringLiteral("ActionType")}}};
    return list;
}

const ListDef &feedbackTypes()
{
    static const ListDef list{QStringLiteral("servertype"),
                              {QStringLiteral("servertype")},
                              QStringLiteral("反馈类型不能为空"),
                              {},
                              {{QStringLiteral("service"), QStringLiteral("service_type")}}};
    return list;
}

std::optional<QList<QVariantList>> rows(Db::Connection db, const ListDef &list)
{
    // The key comes first, so each row holds one value more than list.columns, with the name at
    // index 1.
    QStringList columns{QStringLiteral("id")};
    for (const QString &c : list.columns)
        columns << quoted(c);
    Db::Query q(db);
    // An invalid connection and a failed read both give nullopt, which callers take as a list that
    // cannot be read rather than an empty one.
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
    // typed.value(0) gives an empty string for an empty list, which is then refused with
    // list.emptyName.
    const QString name = ShownName::of(typed.value(0));
    if (TextFold::readsAsNothing(name))
        return Result::failed(list.emptyName);
    if (TextFold::breaksLine(name))
        return Result::failed(nameBreaksLine());
    RowValues row(*table);
    row.setValue(list.columns.at(0), name);
    // Only as many numbers are read as both the columns and the texts allow: for memberTypes,
    // typed {"金卡", "95", "0"} sets zkrate 95 and jfxx 0 and leaves jfsx unset, and extra texts are
    // ignored. The first refused number ends the add before anything is written.
    for (int i = 1; i < list.columns.size() && i < typed.size(); ++i) {
        const NumberBox::Read read = numberBox(*table, list, i).read(typed.at(i));
        if (!read.refusal.isEmpty())
            return Result::failed(read.refusal);
        row.setValue(list.columns.at(i), *read.number);
    }
    return Db::retried(db, [&] { return addOnce(db, list, row, name); });
}

Result update(Db::Connection db, const ListDef &list, qint64 id, int column, const QString &typed)
{
    const TableDef *table = tableOf(list);
    if (!db.isValid() || !table)
        return Result::failed(Reason::noDatabase());
    // column indexes list.columns, so the grid's column 1 arrives here as 0, the name.
    if (column < 0 || column >= list.columns.size())
        return Result::failed(Reason::writeFailed());
    if (column == 0) {
        const QString name = ShownName::of(typed);
        if (TextFold::readsAsNothing(name))
            return Result::failed(list.emptyName);
        if (TextFold::breaksLine(name))
            return Result::failed(nameBreaksLine());
        return Db::retried(db, [&] { return renameOnce(db, list, id, name); });
    }
    const NumberBox::Read read = numberBox(*table, list, column).read(typed);
    if (!read.refusal.isEmpty())
        return Result::failed(read.refusal);
    RowValues row(*table);
    row.setValue(list.columns.at(column), *read.number);
    // A number change is a single update, with no retry and no check that the row still exists.
    return Db::run(db, row.updateSql({QStringLiteral("id = ?"), {id}}));
}

RemoveOutcome remove(Db::Connection db, const ListDef &list, qint64 id)
{
    if (!db.isValid())
        return {Removal::Failed, Reason::noDatabase()};
    // The count and the delete are separate statements: a count of zero answers NotFound without
    // deleting, and a failed count is reported as a failed read.
    const auto found = Db::scalar(db, {QStringLiteral("select count(*) from %1 where id = ?").arg(quoted(list.table)), {id}});
    if (!found)
        return {Removal::Failed, Reason::readFailed()};
    if (found->toLongLong() == 0)
        return {Removal::NotFound, {}};
    const Result deleted = Db::run(db, {QStringLiteral("delete from %1 where id = ?").arg(quoted(list.table)), {id}});
    // A default RemoveOutcome means Deleted with no reason.
    return deleted ? RemoveOutcome{} : RemoveOutcome{Removal::Failed, deleted.error};
}

} // namespace LookupListEdit
