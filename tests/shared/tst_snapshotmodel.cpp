#include "shared/data/database.h"
#include "shared/data/snapshotmodel.h"

#include "support/testengines.h"
#include "support/testenvironment.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

static const TableDef numbers{QStringLiteral("numbers"), {col("id", ColumnKind::AutoKey), col("n", ColumnKind::Integer)}};
static const TableDef kinds{QStringLiteral("kinds"),
                            {col("id", ColumnKind::AutoKey), col("i", ColumnKind::Integer), col("r", ColumnKind::Real),
                             col("t", ColumnKind::Text), col("b", ColumnKind::Text), col("e", ColumnKind::Text)}};

// Counts what it is asked to show.
class CountingModel : public SnapshotModel
{
public:
    mutable int shown = 0;

protected:
    QVariant display(int, const QVariant &stored) const override
    {
        ++shown;
        return stored.toString() + QStringLiteral("!");
    }
};

class TestSnapshotModel : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    QSqlDatabase db;
    const int total = 600;

    static ListQuery query(const BoundSql &where = {}, const QString &order = QStringLiteral("n desc"))
    {
        return {QStringLiteral("id, n"), QStringLiteral("numbers"), where, order, QStringLiteral("id")};
    }

    // A second connection stands in for another workstation; it does not
    // wait for locks, so a list holding the file open would make it fail.
    void writeFromAnotherWorkstation(const QString &sql)
    {
        {
            QSqlDatabase other = QSqlDatabase::cloneDatabase(db, QStringLiteral("other"));
            QVERIFY(other.open());
            QSqlQuery q(other);
            QVERIFY(q.exec(TestEngines::onServer() ? QStringLiteral("begin") : QStringLiteral("begin immediate")));
            QVERIFY2(q.exec(sql), qPrintable(q.lastError().text()));
            QVERIFY2(q.exec(QStringLiteral("commit")), qPrintable(q.lastError().text()));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
    }

private slots:
    void initTestCase_data() { TestEngines::addRows(); }
    void init()
    {
        if (TestEngines::skipUnavailable())
            return;
        env = std::make_unique<TestEnvironment>();
        db = env->scratchDatabase(TestEngines::current(), {numbers, kinds});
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
        db = QSqlDatabase();
        env.reset();
    }

    void rowsAcrossPagesInTheListsOrder()
    {
        SnapshotModel model;
        QVERIFY(model.setQuery(db, query({QStringLiteral("n >= ?"), {0}})));
        QCOMPARE(model.rowCount(), total);
        QCOMPARE(model.columnCount(), 2);
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("n"));
        // Out of order, across page boundaries, and back again.
        for (int row : {599, 0, 63, 64, 65, 255, 256, 257, 511, 512, 3, 599}) {
            QCOMPARE(model.index(row, 1).data().toInt(), total - 1 - row);
            QCOMPARE(model.keyAt(row), qint64(total - row));
        }
        QVERIFY(!model.index(total, 1).data().isValid());
        QCOMPARE(model.keyAt(total), 0);
    }

    void anotherWorkstationCanWriteWhileTheListIsShown()
    {
        SnapshotModel model;
        QVERIFY(model.setQuery(db, query({}, QStringLiteral("id"))));
        QCOMPARE(model.index(300, 1).data().toInt(), 300);
        writeFromAnotherWorkstation(QStringLiteral("insert into numbers (n) values (1000)"));
    }

    void theListKeepsItsRowsWhateverOthersWrite()
    {
        SnapshotModel model;
        QVERIFY(model.setQuery(db, query()));
        QCOMPARE(model.index(0, 1).data().toInt(), total - 1);
        writeFromAnotherWorkstation(QStringLiteral("insert into numbers (n) values (5000)"));
        writeFromAnotherWorkstation(QStringLiteral("update numbers set n = n + 10000 where n < 10"));
        writeFromAnotherWorkstation(QStringLiteral("delete from numbers where n between 100 and 109"));

        // Every row of the snapshot once, in its place; a new row stays out,
        // a changed row shows its new values, a deleted row shows empty.
        QCOMPARE(model.rowCount(), total);
        QSet<qint64> keys;
        for (int r = 0; r < model.rowCount(); ++r)
            keys.insert(model.keyAt(r));
        QCOMPARE(keys.size(), total);
        QCOMPARE(model.index(total - 1, 1).data().toInt(), 10000);
        QVERIFY(!model.index(total - 1 - 105, 1).data().isValid());
        QCOMPARE(model.keyAt(total - 1 - 105), qint64(106));
        QCOMPARE(model.index(total - 1 - 110, 1).data().toInt(), 110);
    }

    // A view asks for a cell on every paint; what it shows is made once.
    void eachCellIsShownAsMadeOnce()
    {
        CountingModel model;
        QVERIFY(model.setQuery(db, query()));
        for (int paint = 0; paint < 3; ++paint) {
            QCOMPARE(model.index(5, 1).data().toString(), QStringLiteral("%1!").arg(total - 1 - 5));
            QCOMPARE(model.index(6, 1).data().toString(), QStringLiteral("%1!").arg(total - 1 - 6));
        }
        QCOMPARE(model.shown, 2);
        // The stored value itself is never shown text.
        QCOMPARE(model.index(5, 1).data(Qt::EditRole).toInt(), total - 1 - 5);
        QCOMPARE(model.shown, 2);
        // A page read again is shown anew.
        QVERIFY(model.setQuery(db, query()));
        model.index(5, 1).data();
        QCOMPARE(model.shown, 3);
    }

    // Values come as the SQL driver gives them: a whole number, a number,
    // a text, a blob, null.
    void valuesAsTheDriverGivesThem()
    {
        if (TestEngines::onServer())
            QSKIP("a server's rows come through its own driver");
        QSqlQuery insert(db);
        QVERIFY(insert.exec(QStringLiteral("insert into kinds (i, r, t, b, e) values (7, 2.5, '张三', x'00ff', null)")));
        QSqlQuery read(db);
        QVERIFY(read.exec(QStringLiteral("select id, i, r, t, b, e from kinds")) && read.next());
        SnapshotModel model;
        QVERIFY(model.setQuery(db, {QStringLiteral("id, i, r, t, b, e"), QStringLiteral("kinds"), {}, QStringLiteral("id"),
                                    QStringLiteral("id")}));
        for (int c = 0; c < 6; ++c) {
            const QVariant value = model.index(0, c).data(Qt::EditRole);
            QCOMPARE(value.typeId(), read.value(c).typeId());
            QCOMPARE(value.isNull(), read.value(c).isNull());
            QCOMPARE(value, read.value(c));
        }
    }

    void statementThatCannotRunShowsNothing()
    {
        SnapshotModel model;
        QVERIFY(model.setQuery(db, query()));
        QVERIFY(!model.setQuery(db, {QStringLiteral("nothing"), QStringLiteral("nowhere"), {}, {}, QStringLiteral("nothing")}));
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(model.columnCount(), 0);
        QVERIFY(!model.setQuery(QSqlDatabase(), query()));
    }

    void statementsOfTheParts()
    {
        const ListQuery q{QStringLiteral("b.id,a.x"), QStringLiteral("t b cross join m a"), {QStringLiteral("b.o=?"), {QStringLiteral("anna")}},
                          QStringLiteral("b.id desc"), QStringLiteral("b.id")};
        QCOMPARE(q.sql().sql, QStringLiteral("select b.id,a.x from t b cross join m a where b.o=? order by b.id desc"));
        QCOMPARE(q.keysSql().sql, QStringLiteral("select b.id from t b cross join m a where b.o=? order by b.id desc"));
        const BoundSql rows = q.rowsSql(3);
        QCOMPARE(rows.sql, QStringLiteral("select b.id,a.x from t b cross join m a where b.o=? and b.id in (?,?,?)"));
        QCOMPARE(rows.values, QVariantList{QStringLiteral("anna")});
        QCOMPARE(q.narrowed({QStringLiteral("a.x like ?"), {QStringLiteral("%1%")}}).where.values.size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestSnapshotModel)
#include "tst_snapshotmodel.moc"
