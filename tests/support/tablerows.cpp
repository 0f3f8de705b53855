/*
 * Test helpers that write and read rows through Db directly, past the program's dialogs, and that
 * make writes to a table fail by installing a trigger suited to the engine. The SQL text is built
 * from the table and column names as given, with only values bound, and failures surface through
 * qWarning or QVERIFY.
 */
#include "tablerows.h"

#include "shared/data/sessions/database.h"
#include "shared/data/sessions/dialect.h"

#include <QStringList>
#include <QTest>

namespace TableRows {

qint64 insert(Db::Connection db, const QString &table, const QVariantMap &columns)
{
    QStringList names, marks;
    QVariantList values;
    // QVariantMap iterates in key order, so names, marks and values stay aligned: {HY_XM: "a",
    // HY_NO: "7"} gives "insert into company (HY_NO,HY_XM) values (?,?)" bound to 7, a.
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

qint64 addMember(Db::Connection db, const QVariantMap &columns)
{
    return insert(db, QStringLiteral("company"), columns);
}

bool addNumberedMembers(Db::Connection db, int count)
{
    Db::Transaction t(db);
    for (int i = 1; i <= count; ++i) {
        // A failing insert returns before commit, leaving the transaction uncommitted.
        if (!Db::run(db, {QStringLiteral("insert into company (HY_NO, HY_XM) values (?, ?)"),
                          {QString::number(i), QStringLiteral("m%1").arg(i)}}))
            return false;
    }
    return bool(t.commit());
}

QSqlRecord row(Db::Connection db, const QString &table, qint64 id, const QString &key)
{
    Db::Query q(db);
    if (!q.exec({QStringLiteral("select * from %1 where %2 = ?").arg(table, key), {id}}) || !q.next())
        return {};
    return q.record();
}

QStringList column(Db::Connection db, const BoundSql &sql, int column)
{
    Db::Query q(db);
    if (!q.exec(sql)) {
        qWarning("%s: %s", qPrintable(sql.sql), qPrintable(q.lastError().text()));
        // A lone "<failed>" entry makes a comparison with the expected values fail rather than
        // match an empty list.
        return {QStringLiteral("<failed>")};
    }
    QStringList out;
    while (q.next())
        out << q.value(column).toString();
    return out;
}

int count(Db::Connection db, const QString &table, const QString &condition, const QVariantList &values)
{
    QString sql = QStringLiteral("select count(*) from %1").arg(table);
    if (!condition.isEmpty())
        sql += QStringLiteral(" where ") + condition;
    const auto n = Db::scalar(db, {sql, values});
    // -1 tells a failed query apart from a count of 0.
    return n ? n->toInt() : -1;
}

void refuse(Db::Connection db, const QString &table, const QString &what, const QString &reason)
{
    if (db.engine() == Dialect::Engine::Postgres) {
        // refuse(db, "company") names both the function and the trigger refuse_insert_company;
        // allow builds the same name to drop it.
        const QString name = QStringLiteral("refuse_%1_%2").arg(what, table).toLower();
        QVERIFY(Db::run(db, {QStringLiteral("create function %1() returns trigger language plpgsql"
                                            " as $$ begin raise exception '%2'; end $$")
                                 .arg(name, reason),
                             {}}));
        QVERIFY(Db::run(db, {QStringLiteral("create trigger %1 before %2 on %3 for each row execute function %1()")
                                 .arg(name, what, table),
                             {}}));
        return;
    }
    // SQLite has no trigger functions, so raise(abort) in the trigger body fails the statement
    // with the reason as its message; the name comes out as refuse_<what>_<table>, as on
    // PostgreSQL.
    QVERIFY(Db::run(db, {QStringLiteral("create trigger refuse_%2_%1 before %2 on %1 "
                                        "begin select raise(abort, '%3'); end")
                             .arg(table, what, reason),
                         {}}));
}

void allow(Db::Connection db, const QString &table, const QString &what)
{
    const QString name = QStringLiteral("refuse_%1_%2").arg(what, table);
    // A PostgreSQL trigger belongs to its table, so its drop names the table; a SQLite trigger is
    // dropped by name alone.
    if (db.engine() == Dialect::Engine::Postgres)
        QVERIFY(Db::run(db, {QStringLiteral("drop trigger %1 on %2").arg(name, table), {}}));
    else
        QVERIFY(Db::run(db, {QStringLiteral("drop trigger %1").arg(name), {}}));
}

} // namespace TableRows
