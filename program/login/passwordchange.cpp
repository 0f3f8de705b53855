#include "passwordchange.h"

#include "operators.h"

#include "shared/data/database.h"
#include "shared/data/passwords.h"

#include <QSqlRecord>

namespace PasswordChange {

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
    outcome.newName = request.newName.trimmed();
    outcome.renamed = !outcome.newName.isEmpty() && outcome.newName != outcome.storedName;

    Db::Transaction transaction(db, Db::Lock::Immediate);
    if (!transaction.isActive())
        return stopped(Status::Failed, transaction.failure().error);
    if (outcome.renamed) {
        if (const Result moved = Operators::rename(db, id.toLongLong(), outcome.storedName, outcome.newName); !moved)
            return stopped(moved.error == Operators::nameTaken() ? Status::NameTaken : Status::Failed, moved.error);
    }
    if (const Result written = Db::run(db, {QStringLiteral("update sys_user set user_pwd = ? where User_id = ?"), {hash, id}});
        !written)
        return stopped(Status::Failed, written.error);
    if (const Result committed = transaction.commit(); !committed)
        return stopped(Status::Failed, committed.error);
    return outcome;
}

Outcome apply(Db::Connection db, const Request &request)
{
    return Db::retried(db, [&] { return applyOnce(db, request); });
}

} // namespace PasswordChange
