#include "shared/data/database.h"
#include "shared/data/rowreader.h"
#include "shared/data/serverrows.h"

#include "support/testenvironment.h"
#include "support/testserver.h"

#include <QSqlQuery>
#include <QTest>

// A server's rows read through libpq on the connection Qt's driver holds:
// the cells as Qt's driver gives them, the values bound where the
// placeholders are, and Qt's driver left what it reads its own way.
class TestServerRows : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    QSqlDatabase db;

    // Every cell of the rows of `sql`, as RowReader reads them.
    QList<QVariant> cells(const BoundSql &sql)
    {
        QList<QVariant> out;
        QString error;
        const bool ok = RowReader::eachRow(
            db, sql,
            [&](const QList<RowReader::Cell> &row) {
                for (const RowReader::Cell &cell : row)
                    out << cell.toVariant();
            },
            &error);
        if (!ok)
            qWarning("%s", qPrintable(error));
        return out;
    }

private slots:
    void placeholdersNumbered_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("numbered");
        QTest::newRow("in order") << "a = ? and b in (?, ?)" << "a = $1 and b in ($2, $3)";
        QTest::newRow("none") << "select 1" << "select 1";
        QTest::newRow("in a text") << "a = '?' and b = ?" << "a = '?' and b = $1";
        QTest::newRow("in a name") << "\"we?rd\" = ?" << "\"we?rd\" = $1";
        QTest::newRow("doubled quote") << "a = 'it''s ?' and b = ?" << "a = 'it''s ?' and b = $1";
        QTest::newRow("quote in a name") << "\"a'b\" = ? and c = '?'" << "\"a'b\" = $1 and c = '?'";
    }
    void placeholdersNumbered()
    {
        QFETCH(QString, sql);
        QFETCH(QString, numbered);
        QCOMPARE(ServerRows::numbered(sql), numbered);
    }

    void init()
    {
        if (!QByteArray(QTest::currentTestFunction()).startsWith("server"))
            return;
        if (!TestServer::available())
            QSKIP(qPrintable(TestServer::missing()));
        env = std::make_unique<TestEnvironment>();
        db = env->scratchDatabase(Dialect::Engine::Postgres, {});
        QVERIFY(db.isOpen());
        QVERIFY(ServerRows::handle(db));
    }
    void cleanup()
    {
        db = QSqlDatabase();
        env.reset();
    }

    void serverCellsAsQtsDriverGivesThem_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("bigint") << "cast(7 as bigint)" << QVariantList() << QVariant(qlonglong(7));
        QTest::newRow("integer") << "cast(-3 as integer)" << QVariantList() << QVariant(qlonglong(-3));
        QTest::newRow("oid") << "cast(5 as oid)" << QVariantList() << QVariant(QStringLiteral("5"));
        QTest::newRow("double") << "cast(2.5 as double precision)" << QVariantList() << QVariant(2.5);
        QTest::newRow("numeric") << "cast(3.25 as numeric(19,4))" << QVariantList() << QVariant(3.25);
        QTest::newRow("text") << "cast('张三' as varchar(8))" << QVariantList() << QVariant(QStringLiteral("张三"));
        QTest::newRow("truth") << "1 = 1" << QVariantList() << QVariant(qlonglong(1));
        QTest::newRow("bytes") << "cast('\\x00ff' as bytea)" << QVariantList() << QVariant(QByteArray("\x00\xff", 2));
        QTest::newRow("null") << "cast(null as text)" << QVariantList() << QVariant(QMetaType::fromType<QString>());
        QTest::newRow("bound text") << "cast(? as text)" << QVariantList{QStringLiteral("x'y?")}
                                    << QVariant(QStringLiteral("x'y?"));
        QTest::newRow("bound number") << "cast(? as bigint) + 1" << QVariantList{41} << QVariant(qlonglong(42));
        QTest::newRow("bound real") << "cast(? as double precision)" << QVariantList{0.1} << QVariant(0.1);
        QTest::newRow("bound null") << "coalesce(cast(? as text), 'none')" << QVariantList{QVariant()}
                                    << QVariant(QStringLiteral("none"));
        QTest::newRow("after a ? in a text") << "'?' || cast(? as text)" << QVariantList{QStringLiteral("a")}
                                             << QVariant(QStringLiteral("?a"));
    }
    void serverCellsAsQtsDriverGivesThem()
    {
        QFETCH(QString, expression);
        QFETCH(QVariantList, values);
        QFETCH(QVariant, expected);
        const QList<QVariant> read = cells({QStringLiteral("select ") + expression, values});
        QCOMPARE(read.size(), 1);
        QCOMPARE(read.first().typeId(), expected.typeId());
        QCOMPARE(read.first(), expected);
    }

    // A single value (Db::scalar) of the type Qt's driver gives, null ones too.
    void serverScalarsOfQtsTypes()
    {
        const QString sql = QStringLiteral(
            "select %1 from (select cast(? as bigint) as big, cast(-2 as bigint) as negative, cast(3 as integer) as small,"
            " cast(1.5 as numeric(19,4)) as amount, 1 = 1 as truth, cast(null as bigint) as nothing,"
            " cast('2026-05-31' as date) as day) t");
        for (const QString column : {"big", "negative", "small", "amount", "truth", "nothing", "day"}) {
            const BoundSql one{sql.arg(column), {7}};
            QSqlQuery qt(db);
            QVERIFY(qt.prepare(one.sql));
            qt.addBindValue(7);
            QVERIFY(qt.exec() && qt.next());
            const auto value = Db::scalar(db, one);
            QVERIFY(value);
            QCOMPARE(value->typeId(), qt.value(0).typeId());
            QCOMPARE(value->isNull(), qt.value(0).isNull());
            QCOMPARE(*value, qt.value(0));
        }
    }

    // Qt's driver makes dates and times into its own values: a statement
    // that gives one is read as it reads it.
    void serverDatesAndTimesAsQtsDriverReadsThem()
    {
        const QString sql = QStringLiteral("select cast('2026-05-31 12:34:56' as timestamp), cast(? as text)");
        QSqlQuery qt(db);
        QVERIFY(qt.prepare(sql));
        qt.addBindValue(QStringLiteral("x"));
        QVERIFY(qt.exec() && qt.next());
        const QList<QVariant> read = cells({sql, {QStringLiteral("x")}});
        QCOMPARE(read.size(), 2);
        QCOMPARE(read.at(0).toString(), qt.value(0).toString());
        QCOMPARE(read.at(1).toString(), QStringLiteral("x"));
    }

    // A statement of Qt's still being read holds the connection: a read
    // meanwhile still gives its rows.
    void serverReadsWhileAQueryOfQtsIsBeingRead()
    {
        QSqlQuery open(db);
        open.setForwardOnly(true);
        QVERIFY(open.exec(QStringLiteral("select generate_series(1, 100000)")) && open.next());
        const auto keys = RowReader::keys(db, {QStringLiteral("select generate_series(1, ?)"), {3}});
        QVERIFY(keys);
        QCOMPARE(*keys, (std::vector<qint64>{1, 2, 3}));
    }

    void serverFailureSaysWhyAndTheConnectionGoesOn()
    {
        QString error;
        QVERIFY(!RowReader::keys(db, {QStringLiteral("select id from nowhere"), {}}, &error));
        QVERIFY2(error.contains(QLatin1String("nowhere")), qPrintable(error));
        const auto names = RowReader::columnNames(db, {QStringLiteral("select 1 as one, 'b' as \"Two\""), {}});
        QVERIFY(names);
        QCOMPARE(*names, (QStringList{QStringLiteral("one"), QStringLiteral("Two")}));
    }
};

QTEST_MAIN(TestServerRows)
#include "tst_serverrows.moc"
