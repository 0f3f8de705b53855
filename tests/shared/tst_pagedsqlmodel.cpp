/*
 * Checks PagedSqlModel against a SQLite file with a numbers table of 600 rows, rebuilt in init and
 * dropped in cleanup around every test. The tests read rows out of order through index().data()
 * and compare rowCount() and headers. They let a second connection commit while a model shows
 * rows, delete rows after the count is taken, and pass statements that cannot run. The last test
 * checks countOf, which wraps a statement in select count(*) after removing its outer order by.
 */
#include "shared/database.h"
#include "shared/pagedsqlmodel.h"

#include "support/testenvironment.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

static const TableDef numbers{QStringLiteral("numbers"),
                              {{QStringLiteral("id"), ColumnKind::AutoKey}, {QStringLiteral("n"), ColumnKind::Integer}}};

class TestPagedSqlModel : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    QSqlDatabase db;
    // Number of rows init inserts; n is bound from the loop counter, so in an ascending list row i
    // holds n = i.
    const int total = 600;

private slots:
    void init()
    {
        env = std::make_unique<TestEnvironment>();
        db = Db::open(env->path(QStringLiteral("n.db")), {numbers}, Db::Create::IfMissing);
        // All 600 inserts share one transaction and must commit before any test runs.
        Db::Transaction t(db);
        QSqlQuery q(db);
        QVERIFY(q.prepare(QStringLiteral("insert into numbers (n) values (?)")));
        for (int i = 0; i < total; ++i) {
            q.addBindValue(i);
            QVERIFY(q.exec());
        }
        QVERIFY(t.commit());
    }
    void cleanup()
    {
        // Drops this handle before the environment is reset, so the connection is no longer held
        // when the environment goes.
        db = QSqlDatabase();
        env.reset();
    }

    void rowsAcrossPagesInTheStatementsOrder()
    {
        PagedSqlModel model;
        QVERIFY(model.setSql(db, {QStringLiteral("select id, n from numbers where n >= ? order by n desc"), {0}}));
        // With order by n desc, row r holds n = 599 - r: row 0 reads 599, row 256 reads 343 and
        // row 599 reads 0.
        QCOMPARE(model.rowCount(), total);
        QCOMPARE(model.columnCount(), 2);
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("n"));
        // Out of order, across page boundaries, and back again.
        for (int row : {599, 0, 255, 256, 257, 511, 512, 3, 599})
            QCOMPARE(model.index(row, 1).data().toInt(), total - 1 - row);
        // Row 600 is one past the last row, so its data is an invalid QVariant.
        QVERIFY(!model.index(total, 1).data().isValid());
    }

    void anotherWorkstationCanWriteWhileTheListIsShown()
    {
        PagedSqlModel model;
        QVERIFY(model.setSql(db, {QStringLiteral("select id, n from numbers order by id"), {}}));
        // Reading row 300 makes the model fetch rows before the other connection writes; with
        // order by id that row holds n = 300.
        QCOMPARE(model.index(300, 1).data().toInt(), 300);

        // A second connection stands in for another workstation; it does not
        // wait for locks, so a list holding the file open would make it fail.
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        other.setDatabaseName(db.databaseName());
        QVERIFY(other.open());
        {
            QSqlQuery q(other);
            QVERIFY(q.exec(QStringLiteral("begin immediate")));
            QVERIFY(q.exec(QStringLiteral("insert into numbers (n) values (1000)")));
            QVERIFY2(q.exec(QStringLiteral("commit")), qPrintable(q.lastError().text()));
        }
        other.close();
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
    }

    void rowsGoneSinceTheCountReadEmpty()
    {
        PagedSqlModel model;
        QVERIFY(model.setSql(db, {QStringLiteral("select n from numbers order by n"), {}}));
        // Rows with n from 590 to 599 are deleted after setSql. The model still reports 600 rows
        // and row 589 still reads 589, while row 599 now reads as invalid.
        QVERIFY(Db::run(db, {QStringLiteral("delete from numbers where n >= 590"), {}}));
        QCOMPARE(model.rowCount(), total);
        QCOMPARE(model.index(589, 0).data().toInt(), 589);
        QVERIFY(!model.index(599, 0).data().isValid());
    }

    void statementThatCannotRunShowsNothing()
    {
        PagedSqlModel model;
        QVERIFY(model.setSql(db, {QStringLiteral("select n from numbers order by n"), {}}));
        // A failing setSql returns false and keeps no rows or columns from the earlier statement.
        QVERIFY(!model.setSql(db, {QStringLiteral("select nothing from nowhere"), {}}));
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(model.columnCount(), 0);
        // An invalid, default-constructed database is refused as well.
        QVERIFY(!model.setSql(QSqlDatabase(), {QStringLiteral("select n from numbers"), {}}));
    }

    void countIgnoresTheOrderOnly()
    {
        // The outer order by is cut, and the rest, placeholder included, becomes the subquery of
        // count(*).
        QCOMPARE(countOf({QStringLiteral("select a from t where x=? order by a desc"), {1}}).sql,
                 QStringLiteral("select count(*) from (select a from t where x=?)"));
        // An order inside a sub-statement stays.
        QCOMPARE(countOf({QStringLiteral("select a from (select a from t order by a) q"), {}}).sql,
                 QStringLiteral("select count(*) from (select a from (select a from t order by a) q)"));
    }
};

QTEST_GUILESS_MAIN(TestPagedSqlModel)
#include "tst_pagedsqlmodel.moc"
