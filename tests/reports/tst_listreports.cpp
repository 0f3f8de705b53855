/*
 * Exercises the list reports end to end. Each test fills a local or server database through the
 * fixture helpers, runs a report definition with its bound query over a date range, and compares
 * the resulting text rows, whose last row is always the totals row. runReport wraps
 * ListReports::run so that a failure logs its error and gives an empty table, and the failing test
 * then shows up as a row-count mismatch. column collects one cell from every row, and addSale ties
 * a sale to a member. The tests cover numbering and totals, how totals parse numbers, the member
 * filter on both engines, agreement with a plain join built through ListReports::build, and the
 * error text of a failed read.
 */
#include "reports/listreports.h"

#include "reportfixture.h"

#include "support/testenvironment.h"
#include "support/testserver.h"

#include <QTest>

namespace {

using ReportFixture::addMember;
using ReportFixture::insert;

// The whole month with both ends included: a recharge at 18:00 on the last day is listed, and one
// on the following day is not.
const DateRange april2026{QDate(2026, 4, 1), QDate(2026, 4, 30)};

// Runs a definition and always returns a Table, so assertions can index rows without testing an
// optional first.
ListReports::Table runReport(Db::Connection db, const ListReports::Definition &definition, const BoundSql &sql)
{
    QString error;
    // On failure run returns an empty optional and writes the reason into error.
    const auto table = ListReports::run(db, definition, sql, {}, &error);
    if (!table)
        qWarning("%s", qPrintable(error));
    // An empty Table has no rows, so a failed run fails the first row-count comparison instead of
    // dereferencing an empty optional.
    return table.value_or(ListReports::Table{});
}

// A row shorter than the index gives an empty string through QStringList::value, rather than going
// out of bounds.
QStringList column(const ListReports::Table &table, int column)
{
    QStringList out;
    for (const QStringList &row : table.rows)
        out << row.value(column);
    return out;
}

// companyid is always overwritten with member, even if the caller passed one. A date inside the
// test month is added only when the caller gave none, so tests that set their own Sal_date keep
// it.
qint64 addSale(Db::Connection db, qint64 member, const QVariantMap &columns)
{
    QVariantMap row = columns;
    row.insert(QStringLiteral("companyid"), member);
    if (!row.contains(QStringLiteral("Sal_date")))
        row.insert(QStringLiteral("Sal_date"), QStringLiteral("2026-04-10"));
    return insert(db, QStringLiteral("sales"), row);
}

} // namespace

class TestListReports : public QObject
{
    Q_OBJECT
private slots:
    // Rows come in descending id order and not by recharge time. The second recharge is dated the
    // last day, yet the third, inserted later with an earlier date, is listed first.
    void rechargesAreNumberedNewestFirstWithTotals()
    {
        TestEnvironment env;
        Db::Connection db = env.useLocalDatabase();
        const qint64 zhang = addMember(db, {{"HY_XM", "张三"}, {"HY_KLX", "计次卡"}});
        // Chr_Stimes is fixed at 1, so its total equals the number of listed recharges.
        auto recharge = [&](qint64 member, const char *date, double amount, double bonus, int times, const char *mode) {
            return insert(db, QStringLiteral("charge"),
                          {{"companyid", member}, {"chr_time", date}, {"chr_JE", amount}, {"chr_SJE", bonus},
                           {"Chr_times", times}, {"Chr_Stimes", 1}, {"HY_KLX", mode}, {"description", "备注"},
                           {"DQtime", "2028-04-01"}, {"Chr_CZZ", "bob"}});
        };
        const qint64 first = recharge(zhang, "2026-04-01", 100, 10, 0, "储值卡");
        const qint64 second = recharge(zhang, "2026-04-30 18:00:00", 50.5, 0, 5, "计次卡");
        // No member row has this id, so the join with the member table drops the row and its 1000
        // never reaches the totals.
        recharge(zhang + 99, "2026-04-15", 1000, 0, 0, "储值卡"); // no such member: not listed
        const qint64 third = recharge(zhang, "2026-04-20", 0.25, 0.75, 0, "储值卡");
        recharge(zhang, "2026-05-01", 7777, 0, 0, "储值卡"); // the day after the range

        const ListReports::Definition &def = ListReports::recharges();
        const ListReports::Table table = runReport(db, def, ListReports::rechargeQuery(april2026));
        // Three recharges in range plus the totals row.
        QCOMPARE(table.rows.size(), 4);
        QCOMPARE(column(table, 0), (QStringList{"1", "2", "3", "4"}));
        // The last cell holds the charge id, and it is empty on the totals row.
        QCOMPARE(column(table, 11), (QStringList{QString::number(third), QString::number(second), QString::number(first), ""}));
        // Cells are number, time, name, mode, amount, bonus, times, Chr_Stimes, description,
        // expiry, operator and id. Dates print without leading zeros, and the expiry prints
        // without a time.
        QCOMPARE(table.rows.at(1),
                 (QStringList{"2", "2026/4/30 18:00:00", "张三", "计次卡", "50.5", "0", "5", "1", "备注", "2028/4/1", "bob",
                              QString::number(second)}));
        // The mode chosen at the recharge, whatever card the member holds now.
        QCOMPARE(column(table, 3).mid(0, 3), (QStringList{"储值卡", "计次卡", "储值卡"}));
        // Totals: amount 100+50.5+0.25 = 150.75, bonus 10+0+0.75 = 10.75, times 0+5+0 = 5,
        // Chr_Stimes 1+1+1 = 3. The number cell counts on to 4.
        QCOMPARE(table.rows.last(), (QStringList{"4", "", "", "  总计:", "150.75", "10.75", "5", "3", "", "", "", ""}));
    }

    // Each row gives three sales' Sal_CS and Sal_ZHJE values along with the totals expected as
    // printed text.
    void memberSalesTotals_data()
    {
        QTest::addColumn<QVariantList>("counts");
        QTest::addColumn<QVariantList>("discounted");
        QTest::addColumn<QString>("countTotal");
        QTest::addColumn<QString>("discountedTotal");

        // "2" + "" + "3" gives 5, so a numeric text counts as its number and an empty text as
        // zero.
        QTest::newRow("texts that are numbers count, an empty text adds nothing")
            << QVariantList{"2", "", "3"} << QVariantList{10, 20, 30} << "5" << "60";
        QTest::newRow("an empty value adds nothing and keeps the total")
            << QVariantList{1, 1, 1} << QVariantList{10, QVariant(), 0.5} << "3" << "10.5";
        QTest::newRow("a text that is no number adds nothing")
            << QVariantList{"x", 2, 2} << QVariantList{"abc", 1.25, 1.25} << "4" << "2.5";
        // Plain double addition of 0.1 and 0.2 would print 0.30000000000000004. The total must
        // print as 0.3.
        QTest::newRow("sums are exact") << QVariantList{0.1, 0.2, 0} << QVariantList{0.1, 0.2, 0} << "0.3" << "0.3";
    }

    // Every sale has Sal_ZJE and Sal_SKJE of 1, so those two total columns (5 and 7) are always 3,
    // whatever the data row.
    void memberSalesTotals()
    {
        QFETCH(QVariantList, counts);
        QFETCH(QVariantList, discounted);
        TestEnvironment env;
        Db::Connection db = env.useLocalDatabase();
        const qint64 member = addMember(db, {{"HY_XM", "张三"}, {"HY_NO", "A1"}});
        for (int i = 0; i < counts.size(); ++i)
            addSale(db, member, {{"Sal_CS", counts.at(i)}, {"Sal_ZHJE", discounted.at(i)}, {"Sal_ZJE", 1}, {"Sal_SKJE", 1}});

        const ListReports::Definition &def = ListReports::memberSales();
        const ListReports::Table table = runReport(db, def, ListReports::memberSalesQuery(april2026, {}));
        // Three sales plus the totals row.
        QCOMPARE(table.rows.size(), 4);
        const QStringList totals = table.rows.last();
        QCOMPARE(totals.at(0), QStringLiteral("4"));
        QCOMPARE(totals.at(4), QStringLiteral("  总计:"));
        QCOMPARE(totals.at(5), QStringLiteral("3"));
        QTEST(totals.at(6), "discountedTotal");
        QCOMPARE(totals.at(7), QStringLiteral("3"));
        QTEST(totals.at(8), "countTotal");
    }

    // Every case runs once per engine, and the engine name leads both the tag and the first
    // column.
    void memberSalesFilter_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("names");

        // The names in the newest-first order the report uses, which is the reverse of their
        // insertion order below.
        const QStringList every = {"九折%", "JOSÉ", "O'Brien", "张13", "李四", "王五"};
        for (const char *engine : {"sqlite", "postgresql"}) {
            // Adds a tagged row and streams the engine into it. Returning the QTestData lets each
            // call append its filter and expected names.
            const auto row = [engine](const char *name) -> QTestData & {
                return QTest::addRow("%s: %s", engine, name) << QString::fromLatin1(engine);
            };
            row("empty: every record") << "" << every;
            row("blanks only count as empty") << "   " << every;
            // Matches 李四 through the number B130 and 张13 through the name.
            row("number or name containing 13") << "13" << QStringList{"张13", "李四"};
            row("a quote is a letter like any other") << "O'B" << QStringList{"O'Brien"};
            // The leading blank is kept in the pattern, and no number or name contains " 13", so
            // nothing is listed.
            row("the text as typed, blanks included") << " 13" << QStringList{};
            row("% is a percent sign") << "%" << QStringList{"九折%"};
            // Only E_1 contains a literal underscore. As a bare LIKE wildcard, _ would match every
            // row.
            row("_ is an underscore") << "_" << QStringList{"JOSÉ"};
            row("é finds É") << "é" << QStringList{"JOSÉ"};
            // Full-width o and b with a plain quote must match O'Brien.
            row("full-width letters as plain ones") << "ｏ'ｂ" << QStringList{"O'Brien"};
        }
    }

    void memberSalesFilter()
    {
        QFETCH(QString, engine);
        QFETCH(QString, filter);
        // Any tag other than postgresql runs on SQLite.
        const Dialect::Engine on = engine == QLatin1String("postgresql") ? Dialect::Engine::Postgres : Dialect::Engine::Sqlite;
        if (on == Dialect::Engine::Postgres && !TestServer::available())
            QSKIP(qPrintable(TestServer::missing()));
        TestEnvironment env;
        Db::Connection db = env.useDatabase(on);
        // One sale per member on the default date. Insertion order sets which member is newest.
        addSale(db, addMember(db, {{"HY_XM", "王五"}, {"HY_NO", "A001"}}), {});
        addSale(db, addMember(db, {{"HY_XM", "李四"}, {"HY_NO", "B130"}}), {});
        addSale(db, addMember(db, {{"HY_XM", "张13"}, {"HY_NO", "C1"}}), {});
        addSale(db, addMember(db, {{"HY_XM", "O'Brien"}, {"HY_NO", "D1"}}), {});
        addSale(db, addMember(db, {{"HY_XM", "JOSÉ"}, {"HY_NO", "E_1"}}), {});
        addSale(db, addMember(db, {{"HY_XM", "九折%"}, {"HY_NO", "F1"}}), {});

        const ListReports::Definition &def = ListReports::memberSales();
        const ListReports::Table table = runReport(db, def, ListReports::memberSalesQuery(april2026, filter));
        // Column 3 holds the member name.
        QStringList names = column(table, 3);
        names.removeLast(); // the totals row
        QTEST(names, "names");
    }

    // A day's report lists the consumptions of that day whose member is
    // there, each with its member, as the join of the two tables does; on
    // either engine.
    void memberSalesOfADayOnEitherEngine_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("filter");
        for (const char *engine : {"sqlite", "postgresql"}) {
            QTest::addRow("%s, every member", engine) << QString::fromLatin1(engine) << QString();
            QTest::addRow("%s, a name", engine) << QString::fromLatin1(engine) << QStringLiteral("李");
        }
    }
    void memberSalesOfADayOnEitherEngine()
    {
        QFETCH(QString, engine);
        QFETCH(QString, filter);
        // The server case is skipped when no PostgreSQL test server is reachable.
        const bool server = engine == QLatin1String("postgresql");
        if (server && !TestServer::available())
            QSKIP(qPrintable(TestServer::missing()));
        TestEnvironment env;
        Db::Connection db = env.useDatabase(server ? Dialect::Engine::Postgres : Dialect::Engine::Sqlite);
        const qint64 wang = addMember(db, {{"HY_XM", "王五"}, {"HY_NO", "A001"}, {"HY_KLX", "储值卡"}});
        const qint64 li = addMember(db, {{"HY_XM", "李四"}, {"HY_NO", "B130"}, {"HY_KLX", "计次卡"}});
        // Odd indexes go to li and even ones to wang. Indexes 0, 1 and 4 fall on the reported day
        // (midnight, 23:59:59, 08:00), while 2 and 3 fall on the next and previous day. That
        // leaves three rows, or one for the filter that matches li only.
        const char *days[] = {"2026-04-10", "2026-04-10 23:59:59", "2026-04-11", "2026-04-09 12:00:00", "2026-04-10 08:00:00"};
        for (int i = 0; i < 5; ++i) {
            addSale(db, i % 2 ? li : wang, {{"Sal_date", days[i]}, {"Sal_ZJE", 10 * i}, {"Sal_ZHJE", 9 * i}, {"Sal_SKJE", i},
                                             {"Sal_CS", 1}, {"Sal_BZ", QStringLiteral("第%1").arg(i)}, {"sal_CZZ", "bob"}});
        }
        // Id 999 names no member, so the join leaves this sale out.
        addSale(db, 999, {{"Sal_date", "2026-04-10"}, {"Sal_BZ", "会员已删除"}}); // no member: not listed

        // A one-day range: both ends are the same day, and times up to 23:59:59 still fall inside
        // it.
        const DateRange day{QDate(2026, 4, 10), QDate(2026, 4, 10)};
        const ListReports::Definition &def = ListReports::memberSales();
        const ListReports::Table table = runReport(db, def, ListReports::memberSalesQuery(day, filter));
        // The rows the two tables joined give.
        QStringList fields;
        // Columns with an empty field are filled by the report itself and are not selected. The
        // rest are read through the alias named in the definition.
        for (const ListReports::Column &c : def.columns) {
            if (!c.field.isEmpty())
                fields << c.alias + QLatin1Char('.') + c.field;
        }
        // BoundSql concatenation keeps each part's bound values, and day.condition adds the date
        // test on b.Sal_Date.
        BoundSql joined = BoundSql{QStringLiteral("select ") + fields.join(QStringLiteral(", "))
                                       + QStringLiteral(" from company a, sales b where a.HY_ID = b.companyid and "),
                                   {}}
                          + day.condition(QStringLiteral("b.Sal_Date"));
        // The same filter the report applies: the text wrapped in % and matched against either the
        // number or the name, both bound as parameters.
        if (!filter.isEmpty())
            joined = joined + BoundSql{QStringLiteral(" and (a.HY_NO like ? or a.HY_XM like ?)"),
                                       {QLatin1Char('%') + filter + QLatin1Char('%'), QLatin1Char('%') + filter + QLatin1Char('%')}};
        // Descending Sal_ID gives the report's newest-first order.
        joined = joined + QStringLiteral(" order by b.Sal_ID desc");
        Db::Query q(db);
        QVERIFY(q.exec(joined));
        QList<QVariantList> rows;
        while (q.next()) {
            QVariantList row;
            for (int i = 0; i < fields.size(); ++i)
                row << q.value(i);
            rows << row;
        }
        QVERIFY(!rows.isEmpty());
        // build adds the numbering and totals row to the raw join rows. The report must therefore
        // equal the builder applied to the plain join.
        const ListReports::Table expected = ListReports::build(def, rows);
        QCOMPARE(table.rows, expected.rows);
        // Three rows or one, plus the totals row.
        QCOMPARE(table.rows.size(), filter.isEmpty() ? 4 : 2); // three or one, and the totals
    }

    void aQueryThatFailsSaysWhy()
    {
        TestEnvironment env;
        Db::Connection db = env.useLocalDatabase();
        // With the charge table gone, the report's query cannot run.
        Db::run(db, {QStringLiteral("drop table charge"), {}});
        QString error;
        QVERIFY(!ListReports::run(db, ListReports::recharges(), ListReports::rechargeQuery(april2026), {}, &error));
        // The error is passed as the failure text, so a mismatch shows the actual message.
        QVERIFY2(error.startsWith(QStringLiteral("读取数据失败")), qPrintable(error));
    }
};

QTEST_MAIN(TestListReports)
#include "tst_listreports.moc"
