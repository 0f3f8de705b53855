/*
 * Checks the composition report. Composition::byMember and Composition::byProduct are fed
 * in-memory sales or lines, and their Outcome's table text, chart points and totals are compared
 * with expected strings. Composition::run is tested on a local database that each test builds
 * through TestEnvironment and ReportFixture. Helpers flatten an Outcome's points into label=value
 * strings and split its table into CRLF lines. The database tests cover product name order, the
 * inclusive date range, and members labelled by name or id.
 */
#include "reports/compositionanalysis.h"

#include "reportfixture.h"

#include "support/testenvironment.h"

#include <QLocale>
#include <QTest>

namespace {

// Formats each point as label=value with QString::number's default formatting, so 35.0 reads "35"
// and 0.9490 reads "0.949"; the expectations below rely on that trailing-zero trimming.
QStringList pointsOf(const Analysis::Outcome &outcome)
{
    QStringList out;
    for (const Analysis::Point &p : outcome.points)
        out << p.label + QLatin1Char('=') + QString::number(p.value);
    return out;
}

// Each header starts with CRLF, so the first element is always empty: a header plus three rows
// gives five entries.
QStringList tableLines(const Analysis::Outcome &outcome)
{
    return outcome.table.split(QStringLiteral("\r\n"));
}

// Whole month used by the database tests; the range test shows both ends count, through the last
// second of 31 March.
const DateRange march2006{QDate(2006, 3, 1), QDate(2006, 3, 31)};

// Headers are expected verbatim, and each begins with CRLF, so every data row in a table also
// begins with one.
const QString memberHeader = QStringLiteral("\r\n      客户名称                                    销售金额            未付金额");
const QString productHeader = QStringLiteral("\r\n  产品名称              销售金额            销售数量");

} // namespace

class TestCompositionAnalysis : public QObject
{
    Q_OBJECT
private slots:
    // Sets the process-wide default QLocale before any test, so anything formatted through the
    // default locale sees Chinese (China) in every test below.
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    }

    // Each Sale is member id, amount, paid; a row shows the member's summed amount and summed
    // amount minus paid. Member 1 has 100+20=120 and (100−80)+(20−20)=20 unpaid, and total2 sums
    // unpaid 20+50+30=100.
    void byMember_data()
    {
        QTest::addColumn<QList<Composition::Sale>>("sales");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("points");
        QTest::addColumn<QString>("total2");

        QTest::newRow("a member without a row is labelled with its id, later labels stay in place")
            << QList<Composition::Sale>{{1, 100, 80}, {1, 20, 20}, {2, 50, 0}, {3, 30, 0}}
            << memberHeader + QStringLiteral("\r\n张三                120                20"
                                             "\r\n2                50                50"
                                             "\r\n李#四                30                30")
            << QStringList{"张三=120", "2=50", "李#四=30"} << "未付金额：100";
        // Member 1 nets 10−10=0 yet stays because member 3 follows; member 4's zero, as the last
        // group, is expected to vanish from both the table and the points.
        QTest::newRow("a zero member before another is shown, a zero last member dropped")
            << QList<Composition::Sale>{{1, 10, 0}, {1, -10, 0}, {3, 5, 5}, {4, 0, 0}}
            << memberHeader + QStringLiteral("\r\n张三                0                0"
                                             "\r\n李#四                5                0")
            << QStringList{"张三=0", "李#四=5"} << "未付金额：0";
        // With no records the table is the header alone, and total2 is the label with no figure
        // after it.
        QTest::newRow("no records") << QList<Composition::Sale>{} << memberHeader << QStringList{} << "未付金额：";
    }

    void byMember()
    {
        QFETCH(QList<Composition::Sale>, sales);
        // Only ids 1 and 3 have names, so member 2 is labelled with its id, "2".
        const QHash<QString, QString> names{{"1", "张三"}, {"3", "李#四"}};
        const Analysis::Outcome out = Composition::byMember(sales, names);
        QTEST(out.table, "table");
        QTEST(pointsOf(out), "points");
        QTEST(out.total2, "total2");
        QCOMPARE(out.chartTitle, QStringLiteral("按客户统计"));
    }

    void byProduct()
    {
        // Line is name, price, quantity, percent: 12.5×2×0.8=20 plus 10×1.5×1=15 gives 35, and tea
        // gives 3×2.5=7.5. Quantities 3.5 and 2.5 are expected as 4 and 2, halves to the even
        // neighbour, while the total is 6.
        const Analysis::Outcome out = Composition::byProduct({{"咖啡", 12.5, 2, 80}, {"咖啡", 10, 1.5, 100},
                                                              {"茶", 3, 2.5, 100}});
        QCOMPARE(out.table, productHeader + QStringLiteral("\r\n咖啡                35                4"
                                                           "\r\n茶                7.5                2"));
        QCOMPARE(out.total1, QStringLiteral("总金额：42.5"));
        QCOMPARE(out.total2, QStringLiteral("总数量：6"));
        QCOMPARE(out.chartTitle, QStringLiteral("按产品统计"));
        QCOMPARE(pointsOf(out), (QStringList{"咖啡=35", "茶=7.5"}));
    }

    // However the lines come, each product is one group, in the order the
    // database sorts names: ASCII letter case aside ("apple" before
    // "Banana"), names alike but for case in byte order, and otherwise the
    // byte order of the UTF-8 (a character beyond U+FFFF after U+E000, where
    // UTF-16 would put it before).
    void productsComeInTheDatabasesNameOrder_data()
    {
        QTest::addColumn<QList<Composition::Line>>("lines");
        QTest::addColumn<QStringList>("points");
        const QString high = QString::fromUtf8("\xF0\xA0\x80\x80"), privateUse = QString::fromUtf8("\xEE\x80\x80");
        QTest::newRow("letter case aside") << QList<Composition::Line>{{"Banana", 1, 1, 100}, {"apple", 2, 1, 100},
                                                                        {"cherry", 4, 1, 100}}
                                           << QStringList{"apple=2", "Banana=1", "cherry=4"};
        // B collects 4+32=36 and b collects 1+8=9; the uppercase group comes first by byte order.
        QTest::newRow("alike but for case, two products")
            << QList<Composition::Line>{{"b", 1, 1, 100}, {"B", 4, 1, 100}, {"b", 8, 1, 100}, {"B", 32, 1, 100},
                                        {"a", 64, 1, 100}}
            << QStringList{"a=64", "B=36", "b=9"};
        QTest::newRow("beyond the basic plane")
            << QList<Composition::Line>{{high, 2, 1, 100}, {"z", 1, 1, 100}, {privateUse, 16, 1, 100}}
            << QStringList{"z=1", privateUse + "=16", high + "=2"};
    }
    void productsComeInTheDatabasesNameOrder()
    {
        QFETCH(QList<Composition::Line>, lines);
        QFETCH(QStringList, points);
        QCOMPARE(pointsOf(Composition::byProduct(lines)), points);
        // Feeding the same lines reversed checks that the order comes from the names, not from
        // which line appears first.
        const QList<Composition::Line> reversed(lines.crbegin(), lines.crend());
        QCOMPARE(pointsOf(Composition::byProduct(reversed)), points);
    }

    // A product's amount is exact currency: a half of a ten-thousandth goes
    // to the even neighbour.
    void lineAmountsRoundHalfEven_data()
    {
        QTest::addColumn<QList<Composition::Line>>("lines");
        QTest::addColumn<QString>("amount");
        // 0.333×3×0.95=0.94905 rounds to 0.9490 because 0 is even, and prints as 0.949; in the
        // next row 0.31635 goes up to the even 0.3164.
        QTest::newRow("0.333 x 3 at 95%: 0.94905") << QList<Composition::Line>{{"茶", 0.333, 3, 95}} << "0.949";
        QTest::newRow("0.111 x 3 at 95%: 0.31635") << QList<Composition::Line>{{"茶", 0.111, 3, 95}} << "0.3164";
        QTest::newRow("19.99 x 3 at 85%") << QList<Composition::Line>{{"茶", 19.99, 3, 85}} << "50.9745";
    }
    void lineAmountsRoundHalfEven()
    {
        QFETCH(QList<Composition::Line>, lines);
        QFETCH(QString, amount);
        QCOMPARE(pointsOf(Composition::byProduct(lines)).value(0), QStringLiteral("茶=") + amount);
        // Also checks the table row: the name, sixteen blanks, then the same rounded amount; the
        // table is printed if this fails.
        QVERIFY2(Composition::byProduct(lines).table.contains(QStringLiteral("茶") + Analysis::blanks(16) + amount),
                 qPrintable(Composition::byProduct(lines).table));
    }

    void namesDifferingInCaseAreTwoProductsInTheDatabasesOrder()
    {
        TestEnvironment env;
        Db::Connection db = env.useLocalDatabase();
        // Each row is date|name|price|qty|percent|. abc totals 10+5=15, ABC 20 and Abd 1, and ABC
        // precedes abc because they differ only in case.
        for (const char *row : {"2006-03-01|abc|10|1|100|", "2006-03-02|ABC|20|1|100|", "2006-03-03|abc|5|1|100|",
                                "2006-03-04|Abd|1|1|100|"})
            ReportFixture::addLine(db, QString::fromUtf8(row));
        QString error;
        const auto out = Composition::run(db, Composition::Mode::ByProduct, march2006, {}, &error);
        QVERIFY2(out, qPrintable(error));
        QCOMPARE(pointsOf(*out), (QStringList{"ABC=20", "abc=15", "Abd=1"}));
    }

    void theRangeTakesTheLastDayWholeAndNotTheNext()
    {
        TestEnvironment env;
        Db::Connection db = env.useLocalDatabase();
        // Only 1 on 1 March and 10 at 23:59:59 on 31 March fall inside the range, so the total is
        // 11; the 1000 and 100 lie just outside each end.
        for (const char *row : {"2006-02-28 23:59:59|茶|1000|1|100|", "2006-03-01|茶|1|1|100|",
                                "2006-03-31 23:59:59|茶|10|1|100|", "2006-04-01|茶|100|1|100|"})
            ReportFixture::addLine(db, QString::fromUtf8(row));
        QString error;
        const auto out = Composition::run(db, Composition::Mode::ByProduct, march2006, {}, &error);
        QVERIFY2(out, qPrintable(error));
        QCOMPARE(out->total1, QStringLiteral("总金额：11"));
    }

    void membersComeInIdOrderWithTheirNames()
    {
        TestEnvironment env;
        Db::Connection db = env.useLocalDatabase();
        const qint64 zhang = ReportFixture::addMember(db, {{"HY_XM", "张三"}});
        const qint64 gone = ReportFixture::addMember(db, {{"HY_XM", "已删"}});
        const qint64 li = ReportFixture::addMember(db, {{"HY_XM", "李#四"}});
        // Deleting the middle member leaves its sales without a name, so they are expected under
        // its numeric id, between the other two members.
        Db::run(db, {QStringLiteral("delete from company where HY_ID = ?"), {gone}});
        // Sales are date|amount|paid||member; the 1 April sale lies outside the range and must not
        // count.
        ReportFixture::addSale(db, QStringLiteral("2006-03-05|30|0||%1").arg(li));
        ReportFixture::addSale(db, QStringLiteral("2006-03-06|50|10||%1").arg(gone));
        ReportFixture::addSale(db, QStringLiteral("2006-03-07|100|80||%1").arg(zhang));
        ReportFixture::addSale(db, QStringLiteral("2006-04-01|999|0||%1").arg(zhang));
        QString error;
        const auto out = Composition::run(db, Composition::Mode::ByMember, march2006, {}, &error);
        QVERIFY2(out, qPrintable(error));
        QCOMPARE(pointsOf(*out), (QStringList{"张三=100", QString::number(gone) + "=50", "李#四=30"}));
        // An empty leading entry, the header, and three member rows.
        QCOMPARE(tableLines(*out).size(), 5);
        // Amounts 30+50+100=180; unpaid 30+(50−10)+(100−80)=90.
        QCOMPARE(out->total1, QStringLiteral("总金额：180"));
        QCOMPARE(out->total2, QStringLiteral("未付金额：90"));
    }
};

QTEST_MAIN(TestCompositionAnalysis)
#include "tst_compositionanalysis.moc"
