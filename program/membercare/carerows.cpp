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

Result update(Db::Connection db, const RowValues &row, qint64 id, const QList<PickedColumn> &columns, const Picks &picks)
{
    if (!db.isValid())
        return Result::failed(Reason::noDatabase());
    return Db::retried(db, [&]() -> Result {
        Db::Transaction transaction(db, Db::Lock::Late);
        if (!transaction.isActive())
            return transaction.failure();
        // The entries picked read with the write, under the shop's turn.
        Db::Exchange writes(db);
        RowValues written = row;
        PickedNames picked;
        picked.write(writes, written, columns, picks);
        const auto updated = writes.write(written.updateSql({QStringLiteral("id = ?"), {id}}));
        if (const auto why = writes.send())
            return *why;
        if (writes.outcome(updated).changes < 1)
            return Result::failed(Reason::recordGone());
        if (const QString gone = picked.refusal(writes); !gone.isEmpty())
            return Result::failed(gone);
        Result committed = transaction.commit();
        if (committed)
            committed.newId = id;
        return committed;
    });
}

Inserted insertForMember(Db::Connection db, const RowValues &row, const QString &member,
                         const QList<PickedColumn> &columns, const Picks &picks)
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
        RowValues written = row;
        PickedNames picked;
        picked.write(writes, written, columns, picks);
        const auto inserted = writes.insert(written.insertSql());
        if (const auto why = writes.send())
            return {Inserted::Outcome::Failed, *why};
        if (writes.count(members) <= 0)
            return {Inserted::Outcome::NoMember, {}};
        if (const QString gone = picked.refusal(writes); !gone.isEmpty())
            return {Inserted::Outcome::Failed, Result::failed(gone)};
        if (const Result committed = transaction.commit(); !committed)
            return {Inserted::Outcome::Failed, committed};
        return {Inserted::Outcome::Saved, Result::done(writes.newKey(inserted))};
    });
}

} // namespace CareRows
