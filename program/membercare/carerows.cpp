#include "carerows.h"

#include "shared/data/database.h"
#include "shared/data/dbtrouble.h"

#include <QSqlError>
#include <QSqlQuery>

namespace CareRows {

std::optional<QSqlRecord> byId(QSqlDatabase db, const QString &table, qint64 id, QString *error)
{
    QSqlQuery q(db);
    // The table name is one of ours, never typed.
    if (!db.isValid() || !Db::exec(q, {QStringLiteral("select * from %1 where id = ?").arg(table), {id}})) {
        if (error)
            *error = DbTrouble::readFailure(db, DbTrouble::driverText(q.lastError()));
        return std::nullopt;
    }
    if (!q.next()) {
        if (error)
            *error = Reason::recordGone();
        return std::nullopt;
    }
    return q.record();
}

Result update(QSqlDatabase db, const RowValues &row, qint64 id)
{
    if (!db.isValid())
        return Result::failed(Reason::noDatabase());
    QSqlQuery q(db);
    if (!Db::exec(q, row.updateSql({QStringLiteral("id = ?"), {id}})))
        return Db::writeFailure(q);
    if (q.numRowsAffected() < 1)
        return Result::failed(Reason::recordGone());
    return Result::done(id);
}

} // namespace CareRows
