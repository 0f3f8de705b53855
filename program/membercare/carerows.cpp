#include "carerows.h"

#include "sales/membercard.h"
#include "sales/salerecord.h"

#include "shared/data/database.h"
#include "shared/data/dbtrouble.h"

#include <QSqlError>

namespace CareRows {

std::optional<QSqlRecord> byId(Db::Connection db, const QString &table, qint64 id, QString *error)
{
    Db::Query q(db);
    // The table name is one of ours, never typed.
    if (!db.isValid() || !q.exec({QStringLiteral("select * from %1 where id = ?").arg(table), {id}})) {
        if (error)
            *error = Db::readFailure(db, DbTrouble::said(q.lastError()));
        return std::nullopt;
    }
    if (!q.next()) {
        if (error)
            *error = Reason::recordGone();
        return std::nullopt;
    }
    return q.record();
}

Result update(Db::Connection db, const RowValues &row, qint64 id)
{
    if (!db.isValid())
        return Result::failed(Reason::noDatabase());
    Db::Query q(db);
    if (!q.exec(row.updateSql({QStringLiteral("id = ?"), {id}})))
        return Db::writeFailure(q);
    if (q.numRowsAffected() < 1)
        return Result::failed(Reason::recordGone());
    return Result::done(id);
}

Inserted insertForMember(Db::Connection db, const RowValues &row, const QString &member)
{
    const auto key = memberKey(member);
    if (!key)
        return {Inserted::Outcome::NoMember, {}};
    if (!db.isValid())
        return {Inserted::Outcome::Failed, Result::failed(Reason::noDatabase())};
    return Db::retried(db, [&]() -> Inserted {
        Db::Transaction transaction(db, Db::Lock::Immediate);
        if (!transaction.isActive())
            return {Inserted::Outcome::Failed, transaction.failure()};
        const auto exists = SaleRecord::memberExists(db, *key);
        if (!exists)
            return {Inserted::Outcome::Failed, Db::readFailed(db)};
        if (!*exists)
            return {Inserted::Outcome::NoMember, {}};
        const Result written = Db::insert(db, row.insertSql());
        if (!written)
            return {Inserted::Outcome::Failed, written};
        if (const Result committed = transaction.commit(); !committed)
            return {Inserted::Outcome::Failed, committed};
        return {Inserted::Outcome::Saved, written};
    });
}

} // namespace CareRows
