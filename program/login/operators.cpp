/*
 * Reads and writes the sys_user table for the operators dialog and the login: an operator looked
 * up by key or by a name folded with TextFold::nameKey, passwords hashed and matched, and
 * operators added, modified, renamed and removed. Saves that can change a name send the name check
 * in the same Db::Exchange as their writes and read its verdict after send(). modifyOnce reads the
 * operator before its writes and reads him again inside the exchange. If he changed in between, it
 * rolls back and starts over, up to Db::saveAttempts times.
 */
#include "operators.h"

#include "shared/data/state/appstate.h"
#include "shared/data/sessions/database.h"
#include "shared/data/sessions/dbtrouble.h"
#include "shared/data/sessions/dialect.h"
#include "shared/data/saves/exchange.h"
#include "shared/data/names/heldnames.h"
#include "shared/data/names/namedentry.h"
#include "shared/data/names/shownname.h"
#include "shared/data/state/passwords.h"
#include "shared/data/state/rights.h"
#include "shared/data/saves/rowvalues.h"
#include "shared/data/names/textfold.h"

#include <QSqlRecord>

namespace Operators {
namespace {

const TableDef &table()
{
    // Requires the schema to define sys_user; the returned pointer is dereferenced unchecked.
    return *Schema::mainTable(QStringLiteral("sys_user"));
}

bool isScope(const QString &value)
{
    // Only these exact strings pass, so callers trim first: " 2" must become "2".
    return value == QLatin1String("1") || value == QLatin1String("2") || value == QLatin1String("3");
}

// The columns an add or modify writes, the password left to the caller; the
// name too when `withName`.
RowValues columnsOf(const Input &input, bool withName = true)
{
    // modify() passes withName false because rename() writes the name only when it differs from
    // the stored one.
    RowValues row(table());
    if (withName)
        row.setValue(QStringLiteral("user_name"), ShownName::of(input.name));
    row.setValue(QStringLiteral("Uright"), input.scope);
    for (const QString &key : Rights::flagKeys())
        row.setValue(key, input.flags.value(key) ? QStringLiteral("1") : QStringLiteral("0"));
    return row;
}

Result setPassword(RowValues &row, const QString &typed)
{
    // The password is trimmed here as in withPassword(), so " abc " and "abc" are the same
    // password; an empty hash is the only failure sign checked.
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
    // Any of the three failures gives nothing; the caller cannot tell no database from no such
    // key.
    if (!db.isValid() || !q.exec({QStringLiteral("select * from sys_user where User_id = ?"), {id}}) || !q.next())
        return std::nullopt;
    const QSqlRecord row = q.record();
    Shown shown;
    shown.name = row.value(QStringLiteral("user_name")).toString();
    const QString scope = row.value(QStringLiteral("Uright")).toString().trimmed();
    // For example, a stored " 2" is trimmed and kept, while "4" or empty leaves scope empty.
    if (isScope(scope))
        shown.scope = scope;
    for (const QString &key : Rights::flagKeys()) {
        const QString flag = row.value(key).toString().trimmed();
        // A flag that is neither "1" nor "0" after trimming is left out of the map rather than
        // taken as false.
        if (flag == QLatin1String("1") || flag == QLatin1String("0"))
            shown.flags.insert(key, flag == QLatin1String("1"));
    }
    return shown;
}

QString nameTaken()
{
    return QStringLiteral("该用户名已被其他操作员使用，请换一个");
}

QString nameEmpty()
{
    return QStringLiteral("用户名称不能为空");
}

BoundSql namesSql(Db::Connection db, const QString &name, qint64 exceptId)
{
    return HeldNames::readingAsSql(db, NamedEntry::operators(), name, exceptId);
}

Result nameFreeAmong(const QList<QVariantList> &names)
{
    return HeldNames::freeAmong(names, nameTaken());
}

std::optional<QList<QSqlRecord>> named(Db::Connection db, const QString &name)
{
    Db::Query q(db);
    // The whole table is read and filtered here, since the folding of nameKey is done in C++, not
    // in SQL.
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
        // The first match in list order wins, so an exact spelling beats a folded twin with the
        // same password; the pointer refers into `rows` and lives only as long as it.
        if (Passwords::matches(row.value(QStringLiteral("user_pwd")), password.trimmed()))
            return &row;
    }
    return nullptr;
}

std::optional<QList<QStringList>> sameNames(Db::Connection db)
{
    // Only the first index marked uniqueName is consulted; with none, no groups are reported.
    for (const IndexDef &index : table().indexes) {
        if (index.uniqueName)
            return Schema::sameNames(db, table().name, index);
    }
    return QList<QStringList>();
}

QString sameNamesNotice(const QList<QStringList> &groups)
{
    QStringList lines;
    // Each group becomes one line of its names, each in quotes.
    for (const QStringList &group : groups)
        lines << QStringLiteral("“%1”").arg(group.join(QStringLiteral("”与“")));
    return QStringLiteral("以下操作员的名称只差大小写、全角半角、空格或看不见的字符，记录无法区分：\n%1\n"
                          "请用“更改操作员密码”给其中一个改名。")
        .arg(lines.join(QLatin1Char('\n')));
}

Result add(Db::Connection db, const Input &input)
{
    // The name is checked before hashing and before the database, so an empty name is refused even
    // with no connection.
    if (TextFold::readsAsNothing(input.name))
        return Result::failed(nameEmpty());
    RowValues row = columnsOf(input);
    if (const Result hashed = setPassword(row, input.password); !hashed)
        return hashed;
    if (!db.isValid())
        return Result::failed(Reason::noDatabase());
    return Db::retried(db, [&] {
        // The name check runs with the insert, and any row it returns becomes the nameTaken()
        // refusal.
        return Db::insertChecked(
            db, namesSql(db, input.name), [](const QList<QVariantList> &names) { return nameFreeAmong(names); },
            row.insertSql());
    });
}

// Saves once more (up to saveAttempts in all) when the operator found before
// the turn was renamed or deleted meanwhile.
static Result modifyOnce(Db::Connection db, const QString &lookupName, const RowValues &row, const QString &newName,
                         Renamed *renamed, int attempt = 1)
{
    // The transaction opens before named(), so the lookup and the writes share it.
    Db::Transaction transaction(db, Db::Lock::Late);
    if (!transaction.isActive())
        return transaction.failure();
    // The operator the typed name reads as, the one stored exactly so first.
    const auto rows = named(db, lookupName);
    if (!rows)
        return Db::readFailed(db);
    if (rows->isEmpty())
        return Result::failed(noSuchOperator());
    // The first row is the exact spelling when one exists, else the first folded match in table
    // order.
    const qint64 id = rows->first().value(QStringLiteral("User_id")).toLongLong();
    const QString stored = rows->first().value(QStringLiteral("user_name")).toString();

    // Under the turn, in one exchange: the operator still so named, his
    // rename when the name differs, and his row.
    Db::Exchange writes(db);
    const auto standing = writes.read({QStringLiteral("select user_name from sys_user where User_id = ?"), {id}});
    // newName is compared exactly with the stored name, so a change of letter case alone still
    // renames.
    const std::optional<Rename> moved = newName != stored ? std::optional(rename(writes, db, id, newName)) : std::nullopt;
    writes.write(row.updateSql({QStringLiteral("User_id = ?"), {id}}));
    const auto why = writes.send();
    if (moved) {
        // The name verdict is checked before `why`, so when the check found a holder, nameTaken()
        // is returned rather than the send error.
        if (const Result allowed = renameAllowed(writes, *moved); !allowed)
            return allowed;
    }
    if (why)
        return *why;
    const auto now = writes.firstRow(standing);
    // A row gone or renamed since named() means the carried names and update used stale data: roll
    // back, and refuse with busy only after Db::saveAttempts tries.
    if (!now || now->value(0).toString() != stored) {
        transaction.rollback();
        if (attempt >= Db::saveAttempts)
            return Result::failed(Reason::busy());
        return modifyOnce(db, lookupName, row, newName, renamed, attempt + 1);
    }
    const Result committed = transaction.commit();
    // `renamed` is filled only after a successful commit that included a rename; otherwise the
    // caller's value is left as it was.
    if (committed && renamed && moved)
        *renamed = {stored, newName};
    return committed;
}

Result modify(Db::Connection db, const QString &lookupName, const Input &input, Renamed *renamed)
{
    if (!db.isValid())
        return Result::failed(Reason::noDatabase());
    if (TextFold::readsAsNothing(input.name))
        return Result::failed(nameEmpty());
    RowValues row = columnsOf(input, false);
    // An empty password box keeps the stored password.
    if (!input.password.trimmed().isEmpty()) {
        if (const Result hashed = setPassword(row, input.password); !hashed)
            return hashed;
    }
    // The name goes through ShownName::of here so that modifyOnce compares it in the form rename()
    // stores.
    return Db::retried(db, [&] { return modifyOnce(db, lookupName, row, ShownName::of(input.name), renamed); });
}

QList<QPair<QString, QString>> ownerColumns()
{
    QList<QPair<QString, QString>> columns;
    for (const TableDef &t : Schema::mainTables()) {
        for (const ColumnDef &column : t.columns) {
            // The suffix test ignores case; for example KH_LXR's LXR_CZZ matches.
            if (column.name.endsWith(QLatin1String("_CZZ"), Qt::CaseInsensitive))
                columns.append({t.name, column.name});
        }
    }
    return columns;
}

Rename rename(Db::Exchange &writes, Db::Connection db, qint64 id, const QString &newName)
{
    const QString name = ShownName::of(newName);
    // The check excludes `id`, so a new spelling of his own name is not refused by his own row.
    Rename out{writes.read(namesSql(db, name, id)), name};
    // His records: those whose owner names him (every spelling of his name;
    // while a twin from before names were kept apart reads as it too, his
    // own spelling alone), carried before his row takes the new name.
    for (const auto &[t, column] : ownerColumns())
        writes.write(HeldNames::carrySql(db, NamedEntry::operators(), id, {t, column}, name));
    writes.write({QStringLiteral("update sys_user set user_name = ? where User_id = ?"), {name, id}});
    return out;
}

Result renameAllowed(const Db::Exchange &writes, const Rename &rename)
{
    // What the check found is the reason, also when the index of names
    // refused the rename after it.
    if (!writes.ran(rename.names))
        return Result::done();
    return nameFreeAmong(writes.rows(rename.names));
}

void followRename(const Renamed &renamed)
{
    // An empty `to` means no rename; the logged-in name must equal the old one exactly.
    if (!renamed.to.isEmpty() && renamed.from == appState().OperatorName)
        appState().OperatorName = renamed.to;
}

RemoveOutcome remove(Db::Connection db, qint64 id)
{
    if (!db.isValid())
        return {Removal::Failed, Reason::noDatabase()};
    QString why;
    const auto permission = firstValue(db, {QStringLiteral("select permission from sys_user where User_id = ?"), {id}}, &why);
    if (!permission)
        return why.isEmpty() ? RemoveOutcome{Removal::NotFound, {}} : RemoveOutcome{Removal::Failed, why};
    // Only an exact "1" marks the administrator, as the shipped system operator gets.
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
