// The indexes the benchmarks rely on are in every new database, and the
// statements they time go through them rather than scanning a whole table.

#include "mainwindow/listqueries.h"
#include "mainwindow/quicksearch.h"
#include "reports/daterange.h"
#include "sales/salesnumber.h"

#include "shared/data/sessions/database.h"

#include "support/testenvironment.h"

#include <QTest>

class TestBenchIndexes : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    Db::Connection db;

    // How SQLite runs a statement, one line a step.
    QStringList plan(const BoundSql &sql)
    {
        Db::Query q(db);
        BoundSql explained{QStringLiteral("explain query plan ") + sql.sql, sql.values};
        if (!q.exec(explained))
            return {QStringLiteral("failed")};
        QStringList steps;
        while (q.next())
            steps << q.value(3).toString();
        return steps;
    }

    static QString rights(int scope) { return TestEnvironment::rights(QString::number(scope)); }

private slots:
    void init()
    {
        env = std::make_unique<TestEnvironment>();
        db = env->useLocalDatabase();
    }
    void cleanup()
    {
        db = Db::Connection();
        env.reset();
    }

    void indexesOfANewDatabase_data()
    {
        QTest::addColumn<QString>("name");
        for (const char *name :
             {"company_HY_NO", "company_HY_CZZ", "company_HY_DQRQ", "company_CZZ_DQRQ", "CL_PhoneKey_digits",
              "KH_ACT_companyid", "KH_ACT_BeginTime", "KH_ACT_CZZ_BeginTime", "chance_companyid", "chance_createtime",
              "chance_CZZ_createtime", "chanceMX_companyid", "service_companyid", "service_Begintime",
              "service_CZZ_Begintime", "sales_companyid", "sales_CZZ", "sales_date", "sales_indexflag", "sales_CZZ_date",
              "SalesMX_companyid", "SalesMX_date", "SalesMX_indexflag", "charge_companyid", "sales_NO_folded"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void indexesOfANewDatabase()
    {
        QFETCH(QString, name);
        const auto found = Db::scalar(db, {QStringLiteral("select count(*) from sqlite_master where type = 'index' and name = ?"), {name}});
        QVERIFY(found);
        QCOMPARE(found->toInt(), 1);
    }

    // A quick search on a day goes to that day through its index, under every
    // operator and under one; the owner is tested on that day's rows.
    void quickSearchOnADay_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("scope");
        QTest::addColumn<QString>("index");
        QTest::newRow("members") << int(ListMode::Members) << "到期日期" << 1 << "company_HY_DQRQ";
        QTest::newRow("own members") << int(ListMode::Members) << "到期日期" << 3 << "company_HY_DQRQ";
        QTest::newRow("interactions") << int(ListMode::Interactions) << "开始时间" << 1 << "KH_ACT_BeginTime";
        QTest::newRow("own interactions") << int(ListMode::Interactions) << "开始时间" << 3 << "KH_ACT_BeginTime";
        QTest::newRow("points exchanges") << int(ListMode::PointsExchanges) << "兑换时间" << 1 << "chance_createtime";
        QTest::newRow("own points exchanges") << int(ListMode::PointsExchanges) << "兑换时间" << 3 << "chance_createtime";
        QTest::newRow("consumptions") << int(ListMode::Sales) << "消费日期" << 1 << "sales_date";
        QTest::newRow("own consumptions") << int(ListMode::Sales) << "消费日期" << 3 << "sales_date";
        QTest::newRow("feedback") << int(ListMode::Feedback) << "反馈日期" << 1 << "service_Begintime";
        QTest::newRow("own feedback") << int(ListMode::Feedback) << "反馈日期" << 3 << "service_Begintime";
    }
    void quickSearchOnADay()
    {
        QFETCH(int, mode);
        QFETCH(QString, field);
        QFETCH(int, scope);
        QFETCH(QString, index);
        const auto found = QuickSearch::search(ListMode(mode), field, QStringLiteral("等于"), QStringLiteral("2024-05-31"),
                                               rights(scope), QStringLiteral("李娜"));
        QCOMPARE(found.problem, QuickSearch::Problem::None);
        const QStringList steps = plan(found.query.keysSql());
        QVERIFY2(steps.first().contains(QStringLiteral("INDEX ") + index), qPrintable(steps.join(QLatin1String(" / "))));
    }

    // A list reads its first page along its key and tests each row's scope,
    // never sorting every row of the scope first: its first screen takes the
    // same time however long the list is.
    void firstPageAlongTheKey_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("scope");
        for (int mode = int(ListMode::Members); mode <= int(ListMode::Feedback); ++mode) {
            for (int scope = 1; scope <= 3; ++scope)
                QTest::addRow("%s, scope %d", qPrintable(ListModes::text(ListMode(mode))), scope) << mode << scope;
        }
    }
    void firstPageAlongTheKey()
    {
        QFETCH(int, mode);
        QFETCH(int, scope);
        const ListQuery list = ListQueries::list(ListMode(mode), rights(scope), QStringLiteral("李娜"));
        for (const BoundSql &sql : {list.rowsAfter(std::nullopt, 64), list.keysAfter(qint64(1000), 8192)}) {
            const QString steps = plan(sql).join(QLatin1String(" / "));
            QVERIFY2(!steps.contains(QLatin1String("TEMP B-TREE")), qPrintable(steps));
            QVERIFY2(!steps.contains(QLatin1String("failed")), qPrintable(steps));
        }
    }

    // The lookups and the deletion cascade find their rows by index.
    void lookupsByIndex_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("index");
        QTest::newRow("member number") << "select HY_ID from company where HY_NO = ? order by HY_ID limit 1" << "company_HY_NO";
        QTest::newRow("caller number") << "select c.HY_ID, c.HY_XM from CL_PhoneKey k join company c on c.HY_ID = k.HY_ID"
                                          " where k.digits >= ? and k.digits < ? order by c.HY_ID limit 1"
                                       << "CL_PhoneKey_digits";
        QTest::newRow("consumption key in use") << "select count(*) from sales where indexflag = ?" << "sales_indexflag";
        for (const char *table : {"charge", "KH_ACT", "chance", "chanceMX", "sales", "SalesMX", "service"})
            QTest::newRow(table) << QStringLiteral("delete from %1 where companyid = ?").arg(QLatin1String(table))
                                 << QStringLiteral("%1_companyid").arg(QLatin1String(table));
    }
    void lookupsByIndex()
    {
        QFETCH(QString, sql);
        QFETCH(QString, index);
        const QStringList steps = plan({sql, QVariantList(sql.count(QLatin1Char('?')), QStringLiteral("1"))});
        QVERIFY2(steps.join(QLatin1Char(' ')).contains(QStringLiteral("INDEX ") + index), qPrintable(steps.join(QLatin1String(" / "))));
    }

    // A sale's number is chosen by the database as it saves: each number the
    // counter walks through is looked up by the index of the folded numbers,
    // never by reading every consumption.
    void counterClaimLooksEachNumberUp()
    {
        const std::optional<QVariantList> counter = QVariantList{QStringLiteral("2024-05-31"), 4, QStringLiteral("XF")};
        const QStringList steps = plan(SalesNumber::claimSql(Dialect::of(db), counter, QDate(2024, 5, 31)));
        const QString all = steps.join(QLatin1String(" / "));
        QVERIFY2(all.contains(QStringLiteral("INDEX sales_NO_folded")), qPrintable(all));
        QVERIFY2(!all.contains(QStringLiteral("SCAN sales")), qPrintable(all));
    }

    // The analyses read the lines and consumptions of a range by their date.
    void analysesReadARangeByIndex()
    {
        const DateRange range{QDate(2024, 1, 1), QDate(2024, 12, 31)};
        const QStringList lines = plan(BoundSql{QStringLiteral("select indexflag, num from SalesMX where "), {}}
                                       + range.condition(QStringLiteral("salesdate")));
        QVERIFY2(lines.join(QLatin1Char(' ')).contains(QStringLiteral("INDEX SalesMX_date")), qPrintable(lines.join(QLatin1Char(' '))));
        const QStringList sales = plan(BoundSql{QStringLiteral("select Sal_date from sales where "), {}}
                                       + range.condition(QStringLiteral("Sal_date")) + QStringLiteral(" order by Sal_date"));
        QVERIFY2(sales.join(QLatin1Char(' ')).contains(QStringLiteral("INDEX sales_date")), qPrintable(sales.join(QLatin1Char(' '))));
    }
};

QTEST_GUILESS_MAIN(TestBenchIndexes)
#include "tst_benchindexes.moc"
