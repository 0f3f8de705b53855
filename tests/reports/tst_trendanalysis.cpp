/*
 * Checks the trend analysis, which groups sales and their lines by year, month or day into a text
 * table, two totals, a chart title and chart points. Trend::compute is fed rows written as
 * '|'-separated strings: salesOf and linesOf split them into Trend::Sale and Trend::Line and pass
 * each number through ReportFixture::valueOf. Trend::run is then checked against a real database
 * on each engine: initTestCase_data makes every test run once per engine row, init skips the
 * engines that are unavailable, and the default locale is set to Chinese (China) once before any
 * test. The run tests cover which sales fall inside a date range, how one product is chosen by
 * name, the error text of a failed query, and progress on long reads.
 */
#include "reports/trendanalysis.h"

#include "reportfixture.h"

#include "support/testengines.h"
#include "support/testenvironment.h"

#include <QLocale>
#include <QTest>

using Trend::Grouping;
using Trend::Scope;

namespace {

// Kept as a single place through which every field string becomes a QVariant, the same way the
// fixture parses them.
QVariant valueOf(const QString &text)
{
    return ReportFixture::valueOf(text);
}

// "date|Sal_ZHJE|Sal_SKJE|indexflag"
QList<Trend::Sale> salesOf(const QStringList &rows)
{
    // Fields are the date, Sal_ZHJE, Sal_SKJE and indexflag; QStringList::value returns an empty
    // string for any field left off the end.
    QList<Trend::Sale> out;
    for (const QString &row : rows) {
        const QStringList f = row.split(QLatin1Char('|'));
        out.append({f.value(0), valueOf(f.value(1)), valueOf(f.value(2)), f.value(3)});
    }
    return out;
}

// "date|price|num|zk|indexflag"
QList<Trend::Line> linesOf(const QStringList &rows)
{
    // Fields are the date, price, num, zk and indexflag; a line counts toward a sale through a
    // matching indexflag.
    QList<Trend::Line> out;
    for (const QString &row : rows) {
        const QStringList f = row.split(QLatin1Char('|'));
        out.append({f.value(0), valueOf(f.value(1)), valueOf(f.value(2)), valueOf(f.value(3)), f.value(4)});
    }
    return out;
}

QStringList pointsOf(const Analysis::Outcome &outcome)
{
    // Each point becomes label=value, in the outcome's own order, so the expected lists also check
    // that order.
    QStringList out;
    for (const Analysis::Point &p : outcome.points)
        out << p.label + QLatin1Char('=') + QString::number(p.value);
    return out;
}

// Three records of 2006 and their lines.
const QStringList threeSales = {"2006-03-05|100|80|k1", "2006-03-20|50|50|k2", "2006-12-01|30|0|k3"};
// Quantities 2, 1.5 and 1 for k1, k2 and k3; with 1.5 rounded half to even to 2, March counts 2 +
// 2 = 4 and the year counts 5.
const QStringList theirLines = {"2006-03-05|50|2|100|k1", "2006-03-20|50|1.5|100|k2", "2006-12-01|30|1|100|k3"};

// Lines of one product: one at midnight, one later that day, one in December.
const QStringList productLines = {"2006-03-05|10|2|90|", "2006-03-05 10:30:00|10|1.5|100|", "2006-12-01|5|2.5|100|"};

// Each header begins with a line break, so a table with no rows is just the header and an empty
// table is never an empty string.
const QString monthHeader = QStringLiteral("\r\n  月 份       销售金额      未付金额      销售数量");
const QString yearHeader = QStringLiteral("\r\n年份      销售金额      未付金额      销售数量");
const QString dayHeader = QStringLiteral("\r\n   日 期        销售金额      未付金额      销售数量");

} // namespace

class TestTrendAnalysis : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { TestEngines::addRows(); }
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    }
    void init() { TestEngines::skipUnavailable(); }

    void groupsRowsByPeriod_data()
    {
        QTest::addColumn<int>("grouping");
        QTest::addColumn<int>("scope");
        QTest::addColumn<QStringList>("sales");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("total1");
        QTest::addColumn<QString>("total2");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("points");

        const int all = int(Scope::AllProducts);
        const int one = int(Scope::OneProduct);
        // Unpaid is Sal_ZHJE minus Sal_SKJE: March gives (100-80)+(50-50) = 20, December gives
        // 30-0 = 30, and the total unpaid is 50.
        QTest::newRow("monthly, all products")
            << int(Grouping::Month) << all << threeSales << theirLines
            << monthHeader + QStringLiteral("\r\n2006-3      150              20               4"
                                            "\r\n2006-12      30              30               1")
            << "总金额：180" << "未付金额：50" << "按月份统计" << QStringList{"2006-3=150", "2006-12=30"};
        QTest::newRow("yearly, all products")
            << int(Grouping::Year) << all << threeSales << theirLines
            << yearHeader + QStringLiteral("\r\n2006      180              50               5") << "总金额：180"
            << "未付金额：50" << "按年份统计" << QStringList{"2006=180"};
        QTest::newRow("daily, all products")
            << int(Grouping::Day) << all << threeSales << theirLines
            << dayHeader + QStringLiteral("\r\n2006/3/5      100              20                    2"
                                          "\r\n2006/3/20      50              0                    2"
                                          "\r\n2006/12/1      30              30                    1")
            << "总金额：180" << "未付金额：50" << "按天统计" << QStringList{"2006/3/5=100", "2006/3/20=50", "2006/12/1=30"};
        // For one product the amount is price × num × zk/100: 10×2×0.9 + 10×1.5 = 33 in March and
        // 5×2.5 = 12.5 in December; the quantities 3.5 and 2.5 show as 4 and 2, and the unpaid
        // column is left blank.
        QTest::newRow("monthly, one product")
            << int(Grouping::Month) << one << QStringList{} << productLines
            << monthHeader + QStringLiteral("\r\n2006-3      33                                  4"
                                            "\r\n2006-12      12.5                                  2")
            << "总金额：45.5" << "总数量：6" << "按月份统计" << QStringList{"2006-3=33", "2006-12=12.5"};
        // The line at 10:30 lands on 2006/3/5 along with the midnight one, and the day chart title
        // for one product differs from the one for all products.
        QTest::newRow("daily, one product: a time of day belongs to its day")
            << int(Grouping::Day) << one << QStringList{} << productLines
            << dayHeader + QStringLiteral("\r\n2006/3/5      33                                   4"
                                          "\r\n2006/12/1      12.5                                   2")
            << "总金额：45.5" << "总数量：6" << "按天分析图表" << QStringList{"2006/3/5=33", "2006/12/1=12.5"};
        // The sale at 23:59:59 belongs to 31 May: 100 + 50 = 150, unpaid 20 + 0 = 20, and k2's
        // line gives the 3; 1 June has 7 unpaid and no lines.
        QTest::newRow("daily, all products: the last second of a day is that day")
            << int(Grouping::Day) << all << QStringList{"2026-05-31|100|80|k1", "2026-05-31 23:59:59|50|50|k2", "2026-06-01|7|0|k3"}
            << QStringList{"2026-05-31 23:59:59|50|3|100|k2"}
            << dayHeader + QStringLiteral("\r\n2026/5/31      150              20                    3"
                                          "\r\n2026/6/1      7              7                    0")
            << "总金额：157" << "未付金额：27" << "按天统计" << QStringList{"2026/5/31=150", "2026/6/1=7"};
        // For one product by year the unpaid column reads 未知 in place of a number.
        QTest::newRow("yearly, one product")
            << int(Grouping::Year) << one << QStringList{} << productLines
            << yearHeader + QStringLiteral("\r\n2006      45.5              未知               6") << "总金额：45.5"
            << "总数量：6" << "按年份统计" << QStringList{"2006=45.5"};
        // The year row adds 1.5 + 1.5 = 3 as stored, while the total comes to 4, as it would with
        // each 1.5 rounded half to even to 2.
        QTest::newRow("yearly, one product: groups add quantities as stored, the total rounded")
            << int(Grouping::Year) << one << QStringList{} << QStringList{"2006-01-01|1|1.5|100|", "2006-02-01|1|1.5|100|"}
            << yearHeader + QStringLiteral("\r\n2006      3              未知               3") << "总金额：3"
            << "总数量：4" << "按年份统计" << QStringList{"2006=3"};
        // 1.5 rounds to 2 and 2.5 rounds to 2; the line tagged "other" matches no sale, so its 9
        // is not counted.
        QTest::newRow("1.5 and 2.5 on one day count 2 + 2")
            << int(Grouping::Month) << all << QStringList{"2006-05-01|10|10|k"}
            << QStringList{"2006-05-01|1|1.5|100|k", "2006-05-01|1|2.5|100|k", "2006-05-01|1|9|100|other"}
            << monthHeader + QStringLiteral("\r\n2006-5      10              0               4") << "总金额：10"
            << "未付金额：0" << "按月份统计" << QStringList{"2006-5=10"};
        // The amount is 0.01 × 40000.5 + 1 × 0.5 = 400.505; 40000.5 goes to 40000 and 0.5 to 0,
        // and the count does not wrap past 65535.
        QTest::newRow("quantities beyond 16 bits still count, halves to even")
            << int(Grouping::Day) << one << QStringList{} << QStringList{"2006-05-01|0.01|40000.5|100|", "2006-05-01|1|0.5|100|"}
            << dayHeader + QStringLiteral("\r\n2006/5/1      400.505                                   40000")
            << "总金额：400.505" << "总数量：40000" << "按天分析图表" << QStringList{"2006/5/1=400.505"};
        // April's 0/0 is the last period, so it is left out of both the table and the points.
        QTest::newRow("a zero last period is dropped")
            << int(Grouping::Month) << all << QStringList{"2006-03-01|100|100|", "2006-04-01|0|0|"} << QStringList{}
            << monthHeader + QStringLiteral("\r\n2006-3      100              0               0") << "总金额：100"
            << "未付金额：0" << "按月份统计" << QStringList{"2006-3=100"};
        // A zero March stays in because April follows it; April's empty payment leaves 50 unpaid.
        QTest::newRow("a zero period followed by another is shown")
            << int(Grouping::Month) << all << QStringList{"2006-03-01|0|0|", "2006-04-01|50|0|"} << QStringList{}
            << monthHeader + QStringLiteral("\r\n2006-3      0              0               0"
                                            "\r\n2006-4      50              50               0")
            << "总金额：50" << "未付金额：50" << "按月份统计" << QStringList{"2006-3=0", "2006-4=50"};
        // With Sal_SKJE empty, each month's unpaid equals its amount, so the rows read 1, 2 and 3
        // in both columns.
        QTest::newRow("a single record between two periods keeps its label")
            << int(Grouping::Month) << all << QStringList{"2006-01-02|1||", "2006-02-02|2||", "2006-03-02|3||"}
            << QStringList{}
            << monthHeader + QStringLiteral("\r\n2006-1      1              1               0"
                                            "\r\n2006-2      2              2               0"
                                            "\r\n2006-3      3              3               0")
            << "总金额：6" << "未付金额：6" << "按月份统计" << QStringList{"2006-1=1", "2006-2=2", "2006-3=3"};
        // With no rows the totals keep their captions but carry no number.
        QTest::newRow("empty range, monthly: captions only")
            << int(Grouping::Month) << all << QStringList{} << QStringList{} << monthHeader << "总金额："
            << "未付金额：" << "按月份统计" << QStringList{};
        // The one exception is the yearly view over all products, which writes 0 for unpaid even
        // when there are no rows.
        QTest::newRow("empty range, yearly over all products: unpaid 0")
            << int(Grouping::Year) << all << QStringList{} << QStringList{} << yearHeader << "总金额："
            << "未付金额：0" << "按年份统计" << QStringList{};
        QTest::newRow("empty range, one product")
            << int(Grouping::Day) << one << QStringList{} << QStringList{} << dayHeader << "总金额：" << "总数量："
            << "按天分析图表" << QStringList{};
        // 19.99 × 3 × 0.85 = 50.9745, kept to four decimals.
        QTest::newRow("line amount: currency values, discount in percent")
            << int(Grouping::Year) << one << QStringList{} << QStringList{"2007-01-01|19.99|3|85|"}
            << yearHeader + QStringLiteral("\r\n2007      50.9745              未知               3") << "总金额：50.9745"
            << "总数量：3" << "按年份统计" << QStringList{"2007=50.9745"};
        // 0.333 × 3 × 0.95 = 0.94905, an exact half at the fifth decimal, which rounds to the even
        // 0.9490 and shows as 0.949.
        QTest::newRow("line amount: an exact half of a ten-thousandth to even")
            << int(Grouping::Year) << one << QStringList{} << QStringList{"2007-01-01|0.333|3|95|"}
            << yearHeader + QStringLiteral("\r\n2007      0.949              未知               3") << "总金额：0.949"
            << "总数量：3" << "按年份统计" << QStringList{"2007=0.949"};
    }

    void groupsRowsByPeriod()
    {
        QFETCH(int, grouping);
        QFETCH(int, scope);
        QFETCH(QStringList, sales);
        QFETCH(QStringList, lines);
        // Grouping and scope travel through the data table as ints and are cast back here.
        const Analysis::Outcome out = Trend::compute(Grouping(grouping), Scope(scope), salesOf(sales), linesOf(lines));
        QTEST(out.table, "table");
        QTEST(out.total1, "total1");
        QTEST(out.total2, "total2");
        QTEST(out.chartTitle, "title");
        QTEST(pointsOf(out), "points");
    }

    void readsTheHalfOpenRangeFromTheDatabase()
    {
        TestEnvironment env;
        Db::Connection db = env.useDatabase(TestEngines::current());
        using ReportFixture::addLine;
        using ReportFixture::addSale;
        addSale(db, "2006-02-28 23:59:59|1000|0|before");
        addSale(db, "2006-03-01|100|80|k1");
        addSale(db, "2006-03-31 23:59:59|50|0|k2");
        addSale(db, "2006-03-31|20|20|k3");
        addSale(db, "2006-04-01|7000|0|after");
        addLine(db, "2006-03-01|一|50|2|100|k1");
        addLine(db, "2006-03-31 23:59:59|二|50|1|100|k2");
        addLine(db, "2006-04-01|二|50|5|100|k2"); // outside the range: not part of k2's quantity

        QString error;
        // Trend::run takes the grouping, the scope, a product name (empty here), the first and
        // last dates, a progress callback (none here) and an error string to fill on failure.
        const auto out = Trend::run(db, Grouping::Month, Scope::AllProducts, {}, {QDate(2006, 3, 1), QDate(2006, 3, 31)},
                                    {}, &error);
        QVERIFY2(out, qPrintable(error));
        // Only sales from 1 March up to the end of 31 March count: 100 + 50 + 20 = 170, unpaid 20
        // + 50 + 0 = 70, quantity 2 + 1 = 3; the 28 February and 1 April records stay out.
        QCOMPARE(out->table, monthHeader + QStringLiteral("\r\n2006-3      170              70               3"));
        QCOMPARE(out->total1, QStringLiteral("总金额：170"));
        // By day: the sale at the day's last second and the one of the day are one day.
        const auto days = Trend::run(db, Grouping::Day, Scope::AllProducts, {}, {QDate(2006, 3, 1), QDate(2006, 3, 31)},
                                     {}, &error);
        QVERIFY2(days, qPrintable(error));
        // 31 March sums 50 + 20 = 70 with unpaid 50, and its quantity 1 comes only from k2's line
        // inside the range.
        QCOMPARE(days->table, dayHeader + QStringLiteral("\r\n2006/3/1      100              20                    2"
                                                         "\r\n2006/3/31      70              50                    1"));
    }

    void oneProductIsChosenByItsNameAsTyped()
    {
        TestEnvironment env;
        Db::Connection db = env.useDatabase(TestEngines::current());
        ReportFixture::addLine(db, "2006-03-01|O'B|10|1|100|");
        ReportFixture::addLine(db, "2006-03-02|O'B|10|2|100|");
        ReportFixture::addLine(db, "2006-03-02|OB|99|1|100|");
        QString error;
        // Only lines named exactly O'B count: 10×1 + 10×2 = 30 over 1 + 2 = 3 items; "OB" at 99 is
        // left out.
        const auto out = Trend::run(db, Grouping::Year, Scope::OneProduct, QStringLiteral("O'B"),
                                    {QDate(2006, 1, 1), QDate(2006, 12, 31)}, {}, &error);
        QVERIFY2(out, qPrintable(error));
        QCOMPARE(out->total1, QStringLiteral("总金额：30"));
        QCOMPARE(out->total2, QStringLiteral("总数量：3"));
    }

    void aQueryThatFailsSaysWhy()
    {
        TestEnvironment env;
        Db::Connection db = env.useDatabase(TestEngines::current());
        Db::Query(db).exec(QStringLiteral("drop table sales"));
        QString error;
        // A failed read returns an empty result and fills the error text.
        QVERIFY(!Trend::run(db, Grouping::Year, Scope::AllProducts, {}, {QDate(2006, 1, 1), QDate(2006, 1, 1)}, {},
                            &error));
        QVERIFY2(error.startsWith(QStringLiteral("读取数据失败")), qPrintable(error));
    }

    void reportsProgressOnLongRuns()
    {
        TestEnvironment env;
        Db::Connection db = env.useDatabase(TestEngines::current());
        Db::Query q(db);
        // 12000 sales of 1 each on one day, made by a recursive CTE in a single statement.
        QVERIFY(q.exec(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 12000) "
                                      "insert into sales (Sal_date, Sal_ZHJE, Sal_SKJE) select '2006-03-01', 1, 1 from n")));
        QList<qint64> seen;
        QString error;
        const auto out = Trend::run(db, Grouping::Year, Scope::AllProducts, {}, {QDate(2006, 1, 1), QDate(2006, 12, 31)},
                                    [&](qint64 rows) { seen << rows; }, &error);
        QVERIFY(out);
        // Progress arrives at each full 5000 rows read, so 12000 rows report 5000 and 10000 but
        // not the final count.
        QCOMPARE(seen, (QList<qint64>{5000, 10000}));
        QCOMPARE(out->total1, QStringLiteral("总金额：12000"));
    }
};

QTEST_MAIN(TestTrendAnalysis)
#include "tst_trendanalysis.moc"
