#pragma once

#include "shared/data/sessions/boundsql.h"
#include "shared/data/sessions/connection.h"

#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

// Rows written straight into the tables, as other dialogs and other
// workstations leave them, and the writes a full disk would refuse.
namespace TableRows {

// Appends a row of `table` with the given columns; its key (0 when refused).
qint64 insert(Db::Connection db, const QString &table, const QVariantMap &columns);

// Appends a member (table company); its HY_ID.
qint64 addMember(Db::Connection db, const QVariantMap &columns);

// Appends `count` members in one transaction, numbered "1" to the count and
// named "m1" onwards, the highest number newest; false when refused.
bool addNumberedMembers(Db::Connection db, int count);

// The row of `table` whose `key` column is `id`; empty when there is none.
QSqlRecord row(Db::Connection db, const QString &table, qint64 id, const QString &key = QStringLiteral("id"));

// The values of `column` in the rows `sql` lists, in its order; {"<failed>"}
// when it does not run.
QStringList column(Db::Connection db, const BoundSql &sql, int column = 0);

// The rows of `table`, or those meeting `condition` (with its bound values).
int count(Db::Connection db, const QString &table, const QString &condition = {}, const QVariantList &values = {});

// Makes every `what` ("insert", "update", "delete") on `table` fail with
// `reason`, as a full disk or a lock would.
void refuse(Db::Connection db, const QString &table, const QString &what = QStringLiteral("insert"),
            const QString &reason = QStringLiteral("disk is full"));
// Lets such writes through again.
void allow(Db::Connection db, const QString &table, const QString &what = QStringLiteral("insert"));

} // namespace TableRows
