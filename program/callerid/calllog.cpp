/*
 * Reads and writes the call log table CL_Cidlist. Reads share one column list and fromQuery, and
 * go through calls. byId narrows that to a single row through one. Writes that name a row by ID go
 * through changeOne, which tells a vanished row from a failed statement. AddCallRecords wraps
 * append in one transaction for a burst of modem calls and hands back their new IDs only once the
 * commit succeeds.
 */
#include "calllog.h"

#include "shared/data/values/conversions.h"
#include "shared/data/sessions/database.h"
#include "shared/data/sessions/dbtrouble.h"

#include <QSqlError>
#include <QSqlRecord>

namespace CallLog {
namespace {

// The column order here fixes the indexes fromQuery reads: 0 is ID through 6 is WavFile.
const QString columns = QStringLiteral("ID, DateTime, CallerID, UserNO, CidName, Contant, WavFile");

Call fromQuery(const Db::Query &q)
{
    Call c;
    c.id = q.value(0).toLongLong();
    // A time text that cannot be converted gives an invalid QDateTime rather than failing the row;
    // callers test isValid before showing it.
    c.time = Convert::toDateTime(q.value(1).toString()).value_or(QDateTime());
    c.callerId = q.value(2).toString();
    c.userNo = q.value(3).toString();
    c.cidName = q.value(4).toString();
    c.note = q.value(5).toString();
    c.wavFile = q.value(6).toString();
    return c;
}

// The list is empty both on failure and when no row matches. Only `error`, set on failure alone,
// tells the two apart.
QList<Call> calls(Db::Connection db, const BoundSql &sql, QString *error = nullptr)
{
    QList<Call> out;
    Db::Query q(db);
    // An invalid connection is reported through the same read-failure text as a failed statement.
    if (!db.isValid() || !q.exec(sql)) {
        if (error)
            *error = Db::readFailure(db, DbTrouble::said(q.lastError()));
        return out;
    }
    while (q.next())
        out.append(fromQuery(q));
    return out;
}

std::optional<Call> one(Db::Connection db, const BoundSql &sql)
{
    // No error text is asked for, so a failed read and a missing row both give nullopt.
    const QList<Call> found = calls(db, sql);
    if (found.isEmpty())
        return std::nullopt;
    return found.first();
}

// A write that must touch exactly one row: none touched means the call is gone.
Result changeOne(Db::Connection db, const BoundSql &sql)
{
    if (!db.isValid())
        return Result::failed(Reason::noDatabase());
    Db::Query q(db);
    if (!q.exec(sql))
        return Db::writeFailure(q);
    // A statement that ran but touched no row means the ID no longer exists, and that becomes
    // Reason::recordGone rather than success.
    return q.numRowsAffected() > 0 ? Result::done() : Result::failed(Reason::recordGone());
}

} // namespace

Result append(Db::Connection db, const Call &call)
{
    return Db::insert(db, {QStringLiteral("insert into CL_Cidlist (DateTime, CallerID, UserNO, CidName, Contant, WavFile)"
                                          " values (?, ?, ?, ?, ?, ?)"),
                           {Convert::isoDateTime(call.time), call.callerId, call.userNo, call.cidName, call.note,
                            call.wavFile}});
}

Result AddCallRecords(Db::Connection db, const QList<ModemCall> &calls, QList<qint64> *ids)
{
    // Cleared first so that `ids` stays empty on every failure path, including the early returns
    // below.
    ids->clear();
    if (!db.isValid())
        return Result::failed(Reason::noDatabase());
    Db::Transaction transaction(db);
    if (!transaction.isActive())
        return transaction.failure();
    QList<qint64> added;
    for (const ModemCall &call : calls) {
        // A withheld number is written, as an empty text.
        const Result logged
            = append(db, {0, call.time, call.number.isNull() ? QStringLiteral("") : call.number, {}, {}, {}, {}});
        // The first failed insert ends the loop without committing, so none of the burst is kept.
        if (!logged)
            return logged;
        added << logged.newId;
    }
    const Result committed = transaction.commit();
    // IDs are handed out only after the commit succeeds, in the same order as `calls`.
    if (committed)
        *ids = added;
    return committed;
}

QList<Call> dayCalls(Db::Connection db, const QDate &day, QString *error)
{
    // An invalid day returns no calls and leaves `error` untouched.
    if (!day.isValid())
        return {};
    // The range is half-open, so a call at exactly the next midnight belongs to the next day. ID
    // descending orders calls that share the same second.
    return calls(db, {QStringLiteral("select ") + columns
                          + QStringLiteral(" from CL_Cidlist where DateTime >= ? and DateTime < ? order by DateTime desc, ID desc"),
                      {Convert::isoDateTime(QDateTime(day, QTime(0, 0))),
                       Convert::isoDateTime(QDateTime(day.addDays(1), QTime(0, 0)))}},
                 error);
}

std::optional<Call> byId(Db::Connection db, qint64 id)
{
    return one(db, {QStringLiteral("select ") + columns + QStringLiteral(" from CL_Cidlist where ID = ?"), {id}});
}

Result nameRecording(Db::Connection db, const QString &callerId, const QString &fileName)
{
    // An empty number matches no call, so it is treated as done without touching the database.
    if (callerId.isEmpty())
        return Result::done();
    // max(ID) picks the newest row of that number, because IDs grow with each append.
    return Db::run(db, {QStringLiteral("update CL_Cidlist set WavFile = ? where ID ="
                                       " (select max(ID) from CL_Cidlist where CallerID = ?)"),
                        {fileName, callerId}});
}

Result saveNote(Db::Connection db, qint64 id, const QString &note)
{
    return changeOne(db, {QStringLiteral("update CL_Cidlist set Contant = ? where ID = ?"), {note, id}});
}

Result remove(Db::Connection db, qint64 id)
{
    return changeOne(db, {QStringLiteral("delete from CL_Cidlist where ID = ?"), {id}});
}

} // namespace CallLog
