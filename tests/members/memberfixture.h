#pragma once

#include "shared/data/database.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariantMap>

// Rows written straight into the tables, as other dialogs and other
// workstations leave them.
namespace MemberFixture {

// Appends a row of `table` with the given columns; its key.
inline qint64 addRow(QSqlDatabase db, const QString &table, const QVariantMap &columns)
{
    QStringList names, marks;
    QVariantList values;
    for (auto it = columns.begin(); it != columns.end(); ++it) {
        names << it.key();
        marks << QStringLiteral("?");
        values << it.value();
    }
    const Result r = Db::insert(db, {QStringLiteral("insert into %1 (%2) values (%3)")
                                         .arg(table, names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                                     values});
    if (!r)
        qWarning("insert into %s: %s", qPrintable(table), qPrintable(r.error));
    return r.newId;
}

inline qint64 addMember(QSqlDatabase db, const QVariantMap &columns)
{
    return addRow(db, QStringLiteral("company"), columns);
}

inline QSqlRecord member(QSqlDatabase db, qint64 id)
{
    QSqlQuery q(db);
    if (!Db::exec(q, {QStringLiteral("select * from company where HY_ID = ?"), {id}}) || !q.next())
        return {};
    return q.record();
}

} // namespace MemberFixture
