/*
 * Reads one member-care row by id and writes rows through saveRow. Each write is one exchange
 * whose judge decides afterwards whether it stands. update rewrites the row with the matching id
 * and fails when no row changed. insertForMember parses the member key, adds a count of that
 * member to the same exchange, and reports a zero count as NoMember rather than as a write
 * failure.
 */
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
    // No row gives recordGone, which callers compare against to tell a deleted row from a failed
    // read.
    if (!q.next()) {
        if (error)
            *error = Reason::recordGone();
        return std::nullopt;
    }
    return q.record();
}

Result update(Db::Connection db, const RowValues &row, qint64 id, const QList<PickedColumn> &columns, const Picks &picks)
{
    const Result written = saveRow(db, row,
                                   {.where = BoundSql{QStringLiteral("id = ?"), {id}},
                                    .columns = columns,
                                    .picks = picks,
                                    .judge = [](const Db::Exchange &writes, Db::Exchange::Step row) -> std::optional<Result> {
                                        // A row deleted meanwhile matches no id, so fewer than one
                                        // change fails the whole write.
                                        if (writes.outcome(row).changes < 1)
                                            return Result::failed(Reason::recordGone());
                                        return std::nullopt;
                                    }});
    // On success the result carries the id that was rewritten.
    return written ? Result::done(id) : written;
}

Inserted insertForMember(Db::Connection db, const RowValues &row, const QString &member,
                         const QList<PickedColumn> &columns, const Picks &picks)
{
    const auto key = memberKey(member);
    // Without a key from memberKey, nothing is written at all.
    if (!key)
        return {Inserted::Outcome::NoMember, {}};
    // The member's check goes with the insert, under the shop's turn.
    Db::Exchange::Step members;
    bool noMember = false;
    const Result written = saveRow(db, row,
                                   {.where = std::nullopt,
                                    .columns = columns,
                                    .picks = picks,
                                    .reads = [&](Db::Exchange &writes) { members = writes.read(SaleRecord::memberCountSql(*key)); },
                                    .judge = [&](const Db::Exchange &writes, Db::Exchange::Step) -> std::optional<Result> {
                                        // The flag is kept outside the judge because the judge's
                                        // failure, recordGone, alone would not tell a missing
                                        // member from other failures.
                                        noMember = writes.count(members) <= 0;
                                        if (noMember)
                                            return Result::failed(Reason::recordGone());
                                        return std::nullopt;
                                    }});
    if (noMember)
        return {Inserted::Outcome::NoMember, {}};
    return {written ? Inserted::Outcome::Saved : Inserted::Outcome::Failed, written};
}

} // namespace CareRows
