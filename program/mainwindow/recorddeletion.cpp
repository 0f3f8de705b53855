/*
 * Deletes one list row's record and its dependent rows in one transaction, then a member's file
 * copies. tableOf maps each list mode to its table and key column. removeOnce reads the row first,
 * so it can report Gone and keep the values it needs later; it then deletes the row and its
 * dependents and commits. remove wraps that in Db::retried, so a whole attempt may run again. rule
 * gives the right and the refusal text that go with each mode.
 */
#include "recorddeletion.h"

#include "members/memberfiles.h"
#include "shared/data/sessions/database.h"
#include "shared/data/sessions/dbtrouble.h"
#include "shared/data/saves/result.h"

#include <QSqlError>
#include <QSqlRecord>

namespace RecordDeletion {
namespace {

struct Table
{
    const char *name;
    const char *key;
};

Table tableOf(ListMode mode)
{
    switch (mode) {
    case ListMode::Members: return {"company", "HY_ID"};
    case ListMode::Interactions: return {"KH_ACT", "id"};
    case ListMode::PointsExchanges: return {"chance", "id"};
    case ListMode::Sales: return {"sales", "Sal_ID"};
    case ListMode::Feedback: return {"service", "id"};
    }
    // Reached only for a value outside the enumeration, which falls back to the member table.
    return {"company", "HY_ID"};
}

// Everything a member leaves in other tables, in the order it is removed.
const char *const memberCascade[] = {"charge", "KH_ACT", "chance", "chanceMX", "sales", "SalesMX", "service"};

Outcome failed(const Result &why)
{
    return {Outcome::Failed, why.error};
}

} // namespace

Rule rule(ListMode mode)
{
    switch (mode) {
    case ListMode::Members: return {QStringLiteral("d_cust"), QStringLiteral("您无权删除会员资料")};
    case ListMode::Interactions: return {QStringLiteral("d_acti"), QStringLiteral("您无权删除交往资料")};
    case ListMode::PointsExchanges: return {QStringLiteral("d_chan"), QStringLiteral("您无权删除积分资料")};
    case ListMode::Sales: return {QStringLiteral("d_sals"), QStringLiteral("您无权删除消费资料")};
    case ListMode::Feedback: return {QStringLiteral("d_serv"), QStringLiteral("您无权删除反馈资料")};
    }
    // An empty right and refusal for a value outside the enumeration.
    return {};
}

static Outcome removeOnce(Db::Connection db, ListMode mode, qint64 key)
{
    if (!db.isValid())
        return failed(Result::failed(Reason::noDatabase()));
    Db::Transaction transaction(db);
    if (!transaction.isActive())
        return failed(transaction.failure());

    const Table t = tableOf(mode);
    const QString table = QLatin1String(t.name);
    const QString keyColumn = QLatin1String(t.key);
    // The whole row is read before anything is deleted, because the consumption's indexflag and
    // the member's photo and attachment names come only from it.
    Db::Query row(db);
    if (!row.exec({QStringLiteral("select * from %1 where %2 = ?").arg(table, keyColumn), {key}}))
        return failed(Db::readFailed(db));
    if (!row.next())
        return {Outcome::Gone, {}};
    const QSqlRecord found = row.record();
    // Ends the read on this connection before the deletes run on it.
    row.finish();

    auto run = [&db](const QString &sql, const QVariant &value) { return Db::run(db, {sql, {value}}); };
    if (Result r = run(QStringLiteral("delete from %1 where %2 = ?").arg(table, keyColumn), key); !r)
        return failed(r);

    if (mode == ListMode::Sales) {
        // An empty tie names no lines: it would take other consumptions' lines.
        const QString tie = found.value(QStringLiteral("indexflag")).toString();
        if (!tie.isEmpty()) {
            if (Result r = run(QStringLiteral("delete from SalesMX where indexflag = ?"), tie); !r)
                return failed(r);
        }
    } else if (mode == ListMode::Members) {
        // Each dependent table is cleared by companyid, in the listed order; the first failure
        // returns before the commit is reached.
        for (const char *cascade : memberCascade) {
            if (Result r = run(QStringLiteral("delete from %1 where companyid = ?").arg(QLatin1String(cascade)), key); !r)
                return failed(r);
        }
    }
    const Result committed = transaction.commit();
    if (!committed)
        return failed(committed);

    // The files go only once the rows are gone for good: a commit whose
    // outcome is unknown failed above, as nothing here takes it.
    if (mode == ListMode::Members) {
        // Runs only after a successful commit, so a failed delete never takes a member's files
        // with it.
        MemberFiles::removeCopy(found.value(QStringLiteral("HY_pic")).toString(), MemberFiles::Kind::Photo);
        MemberFiles::removeCopy(found.value(QStringLiteral("HY_Attfile")).toString(), MemberFiles::Kind::Attachment);
    }
    return {Outcome::Deleted, {}};
}

Outcome remove(Db::Connection db, ListMode mode, qint64 key)
{
    // Each retry runs removeOnce whole, with a new transaction and a fresh read of the row.
    return Db::retried(db, [&] { return removeOnce(db, mode, key); });
}

} // namespace RecordDeletion
