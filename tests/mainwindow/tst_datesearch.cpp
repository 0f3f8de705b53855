#include "mainwindow/quicksearch.h"

#include "shared/data/sessions/database.h"
#include "shared/data/sessions/dialect.h"

#include "support/readonlyshop.h"
#include "support/tablerows.h"

#include <QTest>

namespace {

// A member's consumptions on days with and without times, the edges of days
// and months, and texts that only look like dates.
void fill(Db::Connection db)
{
    QVERIFY(Db::run(db, {QStringLiteral("insert into company (HY_NO, HY_XM) values ('1001', '张三')"), {}}));
    const QStringList stored = {
        "2026-05-31", "2026-05-31 00:00:00", "2026-05-31 23:59:59", "2026-05-30 23:59:59", "2026-06-01",
        "2026-06-01 00:00:00", "2026-05-31x", "2026-05-3a", "2026-05-32", "2026-06-00", "2026/5/31", "31-05-2026",
        "2026-05-31中", "2025-12-31 23:59:59", "2026-01-01", "", "abc", "2026-02-29", "2026-02-28 12:00:00",
    };
    Db::Transaction t(db);
    for (int i = 0; i < stored.size(); ++i) {
        QVERIFY(Db::run(db, {QStringLiteral("insert into sales (companyid, Sal_NO, Sal_date) values (1, ?, ?)"),
                             {QStringLiteral("s%1").arg(i), stored.at(i)}}));
    }
    QVERIFY(Db::run(db, {QStringLiteral("insert into sales (companyid, Sal_NO, Sal_date) values (1, 'null', null)"), {}}));
    QVERIFY(t.commit());
}

} // namespace

// A quick search for a day finds the rows stored on that day, whatever the
// time after it, and nothing that is no date: the rows a test of each stored
// text for being a date within the day's half-open range finds, on either
// engine.
class TestDateSearch : public QObject
{
    Q_OBJECT

    ReadOnlyShop shop;

private slots:
    void initTestCase_data() { TestEngines::addRows(); }
    // The search only reads: one database of each engine serves every case.
    void init() { shop.open(fill); }
    void cleanupTestCase() { shop.close(); }

    void aDayFindsTheRowsStoredOnIt_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("day"); // as the range's first day
        for (const char *op : {"等于", "包含"}) {
            for (const char *typed : {"2026-05-31", "2026/5/31", "2026-05-30", "2026-06-01", "2025-12-31", "2026-02-28",
                                      "2026-05-03"}) {
                const QString day = QDate::fromString(QString::fromLatin1(typed).replace(QLatin1Char('/'), QLatin1Char('-')),
                                                      QStringLiteral("yyyy-M-d"))
                                        .toString(Qt::ISODate);
                QTest::addRow("%s %s", op, typed) << QString::fromUtf8(op) << QString::fromLatin1(typed) << day;
            }
        }
    }
    void aDayFindsTheRowsStoredOnIt()
    {
        QFETCH(QString, op);
        QFETCH(QString, typed);
        QFETCH(QString, day);
        const QString rights = TestEnvironment::rights(QStringLiteral("1"));
        const QuickSearch::Outcome found =
            QuickSearch::search(ListMode::Sales, QStringLiteral("消费日期"), op, typed, rights, QStringLiteral("anna"));
        QCOMPARE(found.problem, QuickSearch::Problem::None);
        ListQuery list = found.query;
        list.columns = QStringLiteral("b.Sal_NO");

        // Each stored text tested for being a date in the day's range.
        const QDate first = QDate::fromString(day, Qt::ISODate);
        const Dialect &dialect = Dialect::of(shop.db());
        const BoundSql tested{QStringLiteral("select Sal_NO from sales where ") + dialect.startsWithIsoDate(QStringLiteral("Sal_date"))
                                  + QStringLiteral(" and Sal_date >= ? and Sal_date < ? order by Sal_ID desc"),
                              {first.toString(Qt::ISODate), first.addDays(1).toString(Qt::ISODate)}};
        const QStringList expected = TableRows::column(shop.db(), tested);
        QCOMPARE(TableRows::column(shop.db(), list.sql()), expected);
        // The first page as the list reads it, as well.
        QCOMPARE(TableRows::column(shop.db(), list.rowsAfter(std::nullopt, 64)), expected);
        if (day == QLatin1String("2026-05-31")) {
            for (const char *on : {"s0", "s1", "s2"})
                QVERIFY(expected.contains(QLatin1String(on)));
            for (const char *off : {"s3", "s4", "s5", "s7", "s10", "null"})
                QVERIFY(!expected.contains(QLatin1String(off)));
        }
    }
};

QTEST_GUILESS_MAIN(TestDateSearch)
#include "tst_datesearch.moc"
