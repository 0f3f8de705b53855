#include "passwordchange.h"

#include "operators.h"

#include "shared/data/database.h"
#include "shared/data/dialect.h"
#include "shared/data/exchange.h"
#include "shared/data/passwords.h"
#include "shared/data/rowvalues.h"

#include <QSqlRecord>

namespace PasswordChange {

QList<QPair<QString, QString>> ownerColumns()
{
    QList<QPair<QString, QString>> columns;
    for (const TableDef &table : Schema::mainTables()) {
        for (const ColumnDef &column : table.columns) {
            if (column.name.endsWith(QLatin1String("_CZZ"), Qt::CaseInsensitive))
                columns.append({table.name, column.name});
        }
    }
    return columns;
}

static Outcome stopped(Status status, const QString &reason = {})
{
    Outcome outcome;
    outcome.status = status;
    outcome.reason = reason;
    return outcome;
}

static Outcome applyOnce(Db::Connection db, const Request &request)
{
    Outcome outcome;
    const QString name = request.name.trimmed();
    if (name.isEmpty())
        return stopped(Status::EmptyName);
    const QString newPassword = request.newPassword.trimmed();
    if (newPassword != request.repeated.trimmed())
        return stopped(Status::Mismatch);

    if (!db.isValid())
        return stopped(Status::Failed, Reason::noDatabase());
    const auto rows = Operators::named(db, name);
    if (!rows)
        return stopped(Status::Failed, Db::readFailed(db).error);
    if (rows->isEmpty())
        return stopped(Status::NoSuchOperator);
    const QSqlRecord *match = Operators::withPassword(*rows, request.oldPassword);
    if (!match)
        return stopped(Status::WrongOldPassword);
    const QVariant id = match->value(QStringLiteral("User_id"));
    outcome.storedName = match->value(QStringLiteral("user_name")).toString();

    const QString hash = Passwords::hash(newPassword);
    if (hash.isEmpty())
        return stopped(Status::Failed, QStringLiteral("密码加密失败"));
    RowValues row(*Schema::mainTable(QStringLiteral("sys_user")));
    outcome.newName = request.newName.trimmed();
    if (!outcome.newName.isEmpty())
        row.setValue(QStringLiteral("user_name"), outcome.newName);
    row.setValue(QStringLiteral("user_pwd"), hash);
    outcome.renamed = !outcome.newName.isEmpty() && outcome.newName != outcome.storedName;

    Db::Transaction transaction(db, Db::Lock::Late);
    if (!transaction.isActive())
        return stopped(Status::Failed, transaction.failure().error);
    // In one exchange, under the shop's turn: the check that no other
    // operator holds the new name, the operator's row, and his records.
    Db::Exchange writes(db);
    const auto names = outcome.renamed ? writes.read(Operators::namesSql(db, id.toLongLong())) : Db::Exchange::Step();
    writes.write(row.updateSql({QStringLiteral("User_id = ?"), {id}}));
    if (outcome.renamed) {
        for (const auto &[table, column] : ownerColumns()) {
            // Exactly his: a name that reads as his, held from before names
            // were kept apart, is another operator's.
            writes.write({QStringLiteral("update %1 set %2 = ? where %3 = ?")
                              .arg(Dialect::name(table), Dialect::name(column), Dialect::of(db).exact(Dialect::name(column))),
                          {outcome.newName, outcome.storedName}});
        }
    }
    // What the check found is the reason, also when the index of names
    // refused the rename after it.
    const auto why = writes.send();
    if (writes.ran(names)) {
        if (const Result free = Operators::nameFreeAmong(writes.rows(names), outcome.newName); !free)
            return stopped(Status::NameTaken, free.error);
    }
    if (why)
        return stopped(Status::Failed, why->error);
    if (const Result committed = transaction.commit(); !committed)
        return stopped(Status::Failed, committed.error);
    return outcome;
}

Outcome apply(Db::Connection db, const Request &request)
{
    return Db::retried(db, [&] { return applyOnce(db, request); });
}

} // namespace PasswordChange
