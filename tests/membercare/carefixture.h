#pragma once

#include "shared/data/database.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QVariantMap>

// Rows for the member-care tests.
namespace CareFixture {

// Inserts a row of `table` with the given columns; returns its key.
inline qint64 insert(QSqlDatabase db, const QString &table, const QVariantMap &columns)
{
    QStringList names, marks;
    QVariantList values;
    for (auto it = columns.cbegin(); it != columns.cend(); ++it) {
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
    return insert(db, QStringLiteral("company"), columns);
}

// The row of `table` with key `id`; empty when there is none.
inline QSqlRecord row(QSqlDatabase db, const QString &table, qint64 id, const QString &key = QStringLiteral("id"))
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("select * from %1 where %2 = ?").arg(table, key));
    q.addBindValue(id);
    if (!q.exec() || !q.next())
        return {};
    return q.record();
}

inline int count(QSqlDatabase db, const QString &table)
{
    return Db::scalar(db, {QStringLiteral("select count(*) from %1").arg(table), {}})->toInt();
}

// Makes every insert into (or update of) `table` fail, as a full disk would.
inline void refuse(QSqlDatabase db, const QString &table, const QString &what = QStringLiteral("insert"))
{
    QVERIFY(Db::run(db, {QStringLiteral("create trigger refuse_%2_%1 before %2 on %1 "
                                        "begin select raise(abort, 'disk is full'); end")
                             .arg(table, what),
                         {}}));
}

} // namespace CareFixture
