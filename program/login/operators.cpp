#include "operators.h"

#include "shared/data/database.h"
#include "shared/data/dbtrouble.h"
#include "shared/data/exchange.h"
#include "shared/data/heldnames.h"
#include "shared/data/passwords.h"
#include "shared/data/rights.h"
#include "shared/data/rowvalues.h"
#include "shared/data/textfold.h"

#include <QSqlRecord>

namespace Operators {
namespace {

const TableDef &table()
{
    return *Schema::mainTable(QStringLiteral("sys_user"));
}

bool isScope(const QString &value)
{
    return value == QLatin1String("1") || value == QLatin1String("2") || value == QLatin1String("3");
}

// The columns an add or modify writes, the password left to the caller.
RowValues columnsOf(const Input &input)
{
    RowValues row(table());
    row.setValue(QStringLiteral("user_name"), input.name.trimmed());
    row.setValue(QStringLiteral("Uright"), input.scope);
    for (const QString &key : Rights::flagKeys())
        row.setValue(key, input.flags.value(key) ? QStringLiteral("1") : QStringLiteral("0"));
    return row;
}

Result setPassword(RowValues &row, const QString &typed)
{
    const QString hash = Passwords::hash(typed.trimmed());
    if (hash.isEmpty())
        return Result::failed(QStringLiteral("密码加密失败"));
    row.setValue(QStringLiteral("user_pwd"), hash);
    return Result::done();
}

// The first value of the first row of `sql`; nothing when there is no row,
// and when the read fails, with why in `error`.
std::optional<QVariant> firstValue(Db::Connection db, const BoundSql &sql, QString *error)
{
    Db::Query q(db);
    if (!q.exec(sql)) {
        *error = Db::whyReadFailed(db, DbTrouble::said(q.lastError()));
        return std::nullopt;
    }
    if (!q.next())
        return std::nullopt;
    return q.value(0);
}

} // namespace

ListQuery listQuery()
{
    return {QStringLiteral("User_id,User_name"), QStringLiteral("sys_user"), {}, QStringLiteral("User_id"),
            QStringLiteral("User_id")};
}

std::optional<Shown> byId(Db::Connection db, qint64 id)
{
    Db::Query q(db);
    if (!db.isValid() || !q.exec({QStringLiteral("select * from sys_user where User_id = ?"), {id}}) || !q.next())
        return std::nullopt;
    const QSqlRecord row = q.record();
    Shown shown;
    shown.name = row.value(QStringLiteral("user_name")).toString();
    const QString scope = row.value(QStringLiteral("Uright")).toString().trimmed();
    if (isScope(scope))
        shown.scope = scope;
    for (const QString &key : Rights::flagKeys()) {
        const QString flag = row.value(key).toString().trimmed();
        if (flag == QLatin1String("1") || flag == QLatin1String("0"))
            shown.flags.insert(key, flag == QLatin1String("1"));
    }
    return shown;
}

QString nameTaken()
{
    return QStringLiteral("该用户名已被其他操作员使用，请换一个");
}

BoundSql namesSql(Db::Connection db, qint64 exceptId)
{
    return HeldNames::textsSql(db, QStringLiteral("sys_user"), QStringLiteral("user_name"), QStringLiteral("User_id"),
                               exceptId);
}

Result nameFreeAmong(const QList<QVariantList> &names, const QString &name)
{
    return HeldNames::readingAs(names, name).isEmpty() ? Result::done() : Result::failed(nameTaken());
}

Result nameFree(Db::Connection db, const QString &name, qint64 exceptId)
{
    if (!db.isValid())
        return Result::failed(Reason::noDatabase());
    Db::Exchange read(db);
    const auto names = read.read(namesSql(db, exceptId));
    if (read.send())
        return Result::failed(Reason::readFailed(), DbTrouble::said(db.lastError()));
    return nameFreeAmong(read.rows(names), name);
}

std::optional<QList<QSqlRecord>> named(Db::Connection db, const QString &name)
{
    Db::Query q(db);
    if (!db.isValid() || !q.exec({QStringLiteral("select * from sys_user order by User_id"), {}}))
        return std::nullopt;
    const QString typed = name.trimmed();
    const QString key = TextFold::nameKey(typed);
    QList<QSqlRecord> rows;
    qsizetype exact = 0;
    while (q.next()) {
        const QString held = q.value(QStringLiteral("user_name")).toString();
        if (TextFold::nameKey(held) != key)
            continue;
        if (held.trimmed() == typed)
            rows.insert(exact++, q.record());
        else
            rows.append(q.record());
    }
    return rows;
}

const QSqlRecord *withPassword(const QList<QSqlRecord> &rows, const QString &password)
{
    for (const QSqlRecord &row : rows) {
        if (Passwords::matches(row.value(QStringLiteral("user_pwd")), password.trimmed()))
            return &row;
    }
    return nullptr;
}

std::optional<QList<QStringList>> sameNames(Db::Connection db)
{
    for (const IndexDef &index : table().indexes) {
        if (index.uniqueName)
            return Schema::sameNames(db, table().name, index);
    }
    return QList<QStringList>();
}

QString sameNamesNotice(const QList<QStringList> &groups)
{
    QStringList lines;
    for (const QStringList &group : groups)
        lines << QStringLiteral("“%1”").arg(group.join(QStringLiteral("”与“")));
    return QStringLiteral("以下操作员的名称只差大小写、全角半角或空格，记录无法区分：\n%1\n"
                          "请用“更改操作员密码”给其中一个改名。")
        .arg(lines.join(QLatin1Char('\n')));
}

Result add(Db::Connection db, const Input &input)
{
    RowValues row = columnsOf(input);
    if (const Result hashed = setPassword(row, input.password); !hashed)
        return hashed;
    if (!db.isValid())
        return Result::failed(Reason::noDatabase());
    return Db::retried(db, [&] {
        return Db::insertChecked(
            db, namesSql(db), [&](const QList<QVariantList> &names) { return nameFreeAmong(names, input.name); },
            row.insertSql());
    });
}

Result modify(Db::Connection db, const QString &lookupName, const Input &input)
{
    if (!db.isValid())
        return Result::failed(Reason::noDatabase());
    QString why;
    const auto id = firstValue(db, {QStringLiteral("select User_id from sys_user where user_name = ? order by User_id limit 1"),
                                    {lookupName}}, &why);
    if (!id)
        return Result::failed(why.isEmpty() ? noSuchOperator() : why);
    RowValues row = columnsOf(input);
    // An empty password box keeps the stored password.
    if (!input.password.trimmed().isEmpty()) {
        if (const Result hashed = setPassword(row, input.password); !hashed)
            return hashed;
    }
    return Db::run(db, row.updateSql({QStringLiteral("User_id = ?"), {*id}}));
}

RemoveOutcome remove(Db::Connection db, qint64 id)
{
    if (!db.isValid())
        return {Removal::Failed, Reason::noDatabase()};
    QString why;
    const auto permission = firstValue(db, {QStringLiteral("select permission from sys_user where User_id = ?"), {id}}, &why);
    if (!permission)
        return why.isEmpty() ? RemoveOutcome{Removal::NotFound, {}} : RemoveOutcome{Removal::Failed, why};
    if (permission->toString() == QLatin1String("1"))
        return {Removal::Administrator, {}};
    const Result deleted = Db::run(db, {QStringLiteral("delete from sys_user where User_id = ?"), {id}});
    return deleted ? RemoveOutcome{} : RemoveOutcome{Removal::Failed, deleted.error};
}

QString noSuchOperator()
{
    return QStringLiteral("系统无此用户");
}

} // namespace Operators
