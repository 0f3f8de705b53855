#pragma once

#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

// Rows written straight into the tables, as other dialogs and other
// workstations leave them, and the writes a full disk would refuse.
namespace TableRows {

// Appends a row of `table` with the given columns; its key (0 when refused).
qint64 insert(QSqlDatabase db, const QString &table, const QVariantMap &columns);

// Appends a member (table company); its HY_ID.
qint64 addMember(QSqlDatabase db, const QVariantMap &columns);

// Appends `count` members in one transaction, numbered "1" to the count and
// named "m1" onwards, the highest number newest; false when refused.
bool addNumberedMembers(QSqlDatabase db, int count);

// The row of `table` whose `key` column is `id`; empty when there is none.
QSqlRecord row(QSqlDatabase db, const QString &table, qint64 id, const QString &key = QStringLiteral("id"));

// The rows of `table`, or those meeting `condition` (with its bound values).
int count(QSqlDatabase db, const QString &table, const QString &condition = {}, const QVariantList &values = {});

// Makes every `what` ("insert", "update", "delete") on `table` fail with
// `reason`, as a full disk or a lock would.
void refuse(QSqlDatabase db, const QString &table, const QString &what = QStringLiteral("insert"),
            const QString &reason = QStringLiteral("disk is full"));
// Lets such writes through again.
void allow(QSqlDatabase db, const QString &table, const QString &what = QStringLiteral("insert"));

} // namespace TableRows
