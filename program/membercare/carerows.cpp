#include "carerows.h"

#include "sales/membercard.h"
#include "sales/salerecord.h"

#include "shared/data/sessions/database.h"
#include "shared/data/sessions/dbtrouble.h"
#include "shared/data/saves/exchange.h"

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
        Db::Transaction transaction(db, Db::Lock::Late);
        if (!transaction.isActive())
            return {Inserted::Outcome::Failed, transaction.failure()};
        // The member's check goes with the insert, under the shop's turn.
        Db::Exchange writes(db);
        const auto members = writes.read(SaleRecord::memberCountSql(*key));
        const auto inserted = writes.insert(row.insertSql());
        if (const auto why = writes.send())
            return {Inserted::Outcome::Failed, *why};
        if (writes.count(members) <= 0)
            return {Inserted::Outcome::NoMember, {}};
        if (const Result committed = transaction.commit(); !committed)
            return {Inserted::Outcome::Failed, committed};
        return {Inserted::Outcome::Saved, Result::done(writes.newKey(inserted))};
    });
}

} // namespace CareRows
