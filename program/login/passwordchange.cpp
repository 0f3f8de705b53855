#include "passwordchange.h"

#include "operators.h"

#include "shared/data/sessions/database.h"
#include "shared/data/saves/exchange.h"
#include "shared/data/state/passwords.h"
#include "shared/data/names/shownname.h"
#include "shared/data/names/textfold.h"

#include <QSqlRecord>

namespace PasswordChange {

static Outcome stopped(Status status, const QString &reason = {})
{
    Outcome outcome;
    outcome.status = status;
    outcome.reason = reason;
    return outcome;
}

// Changes once more (up to saveAttempts in all) when the operator found
// before the turn was renamed, given another password or deleted meanwhile.
static Outcome applyOnce(Db::Connection db, const Request &request, int attempt = 1)
{
    Outcome outcome;
    const QString name = request.name.trimmed();
    if (name.isEmpty())
        return stopped(Status::EmptyName);
    const QString newPassword = request.newPassword.trimmed();
    if (newPassword != request.repeated.trimmed())
        return stopped(Status::Mismatch);
    // A new name typed must read as one; it is stored as the eye reads it.
    if (!request.newName.trimmed().isEmpty() && TextFold::readsAsNothing(request.newName))
        return stopped(Status::EmptyName);
    outcome.newName = ShownName::of(request.newName);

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
    const qint64 id = match->value(QStringLiteral("User_id")).toLongLong();
    outcome.storedName = match->value(QStringLiteral("user_name")).toString();
    const QString storedPassword = match->value(QStringLiteral("user_pwd")).toString();

    const QString hash = Passwords::hash(newPassword);
    if (hash.isEmpty())
        return stopped(Status::Failed, QStringLiteral("密码加密失败"));
    outcome.renamed = !outcome.newName.isEmpty() && outcome.newName != outcome.storedName;

    Db::Transaction transaction(db, Db::Lock::Late);
    if (!transaction.isActive())
        return stopped(Status::Failed, transaction.failure().error);
    // In one exchange, under the shop's turn: his row as it stands, his
    // rename, with the check that no other operator holds the new name, and
    // his password.
    Db::Exchange writes(db);
    const auto standing =
        writes.read({QStringLiteral("select user_name, user_pwd from sys_user where User_id = ?"), {id}});
    const std::optional<Operators::Rename> moved =
        outcome.renamed ? std::optional(Operators::rename(writes, db, id, outcome.newName))
                        : std::nullopt;
    writes.write({QStringLiteral("update sys_user set user_pwd = ? where User_id = ?"), {hash, id}});
    const auto why = writes.send();
    if (moved) {
        if (const Result allowed = Operators::renameAllowed(writes, *moved); !allowed)
            return stopped(Status::NameTaken, allowed.error);
    }
    if (why)
        return stopped(Status::Failed, why->error);
    // What was read before the turn must stand: his records were carried
    // from the name read, and the old password was checked against the
    // password read.
    const auto now = writes.firstRow(standing);
    if (!now || now->value(0).toString() != outcome.storedName || now->value(1).toString() != storedPassword) {
        transaction.rollback();
        if (attempt >= Db::saveAttempts)
            return stopped(Status::Failed, Reason::busy());
        return applyOnce(db, request, attempt + 1);
    }
    if (const Result committed = transaction.commit(); !committed)
        return stopped(Status::Failed, committed.error);
    return outcome;
}

Outcome apply(Db::Connection db, const Request &request)
{
    return Db::retried(db, [&] { return applyOnce(db, request); });
}

} // namespace PasswordChange
