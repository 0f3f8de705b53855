/*
 * Runs the main window's list statements and layout helpers against a real database, once for each
 * engine that initTestCase_data adds as a global data row. init makes a TestEnvironment, opens its
 * database and loads the Fixture rows. cleanup drops the connection before the environment. Most
 * tests read a statement's rows twice and compare them: once directly through the rows helper and
 * once through a SnapshotModel. The other tests check column lists, index use in query plans,
 * currency text, the navigation tree and layout arithmetic.
 */
#include "fixture.h"
#include "listlabels.h"

#include "mainwindow/listmodel.h"
#include "mainwindow/listmodes.h"
#include "mainwindow/listqueries.h"
#include "shared/data/sessions/rowreader.h"
#include "shared/data/schema/schema.h"
#include "shared/data/aside/snapshotmodel.h"
#include "mainwindow/mainlayout.h"
#include "mainwindow/navigationtree.h"

#include "support/testengines.h"
#include "support/testenvironment.h"

#include <QSqlRecord>
#include <QTest>

// Lets ListMode serve as a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(ListMode)

// The statements of the five lists, run on a real database file.
class TestMainLists : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    // Opened in init and reset in cleanup, so each test function starts from freshly loaded
    // fixture data.
    Db::Connection db;

    // "label/member" of every row, in the list's order; "<failed>" when the
    // statement does not run.
    QStringList rows(ListMode mode, const ListQuery &query)
    {
        // The label comes from labelColumn(mode). Every list except Members also appends its
        // column 2 after a slash, giving rows such as "r6/anna-own".
        Db::Query q(db);
        // Several data rows expect an empty list. A failed statement therefore returns the single
        // marker rather than nothing, so it can never pass as an empty result.
        if (!q.exec(query.sql()))
            return {QStringLiteral("<failed>")};
        QStringList out;
        while (q.next()) {
            QString row = q.value(labelColumn(mode)).toString();
            if (mode != ListMode::Members)
                row += QLatin1Char('/') + q.value(2).toString();
            out << row;
        }
        return out;
    }

private slots:
    // Each global row selects one engine, so every test below runs once per engine.
    void initTestCase_data() { TestEngines::addRows(); }
    void init()
    {
        // When this reports true, init returns before env and db are set.
        if (TestEngines::skipUnavailable())
            return;
        env = std::make_unique<TestEnvironment>();
        db = env->useDatabase(TestEngines::current());
        Fixture::fill(db);
    }
    void cleanup()
    {
        // The connection is dropped first, then the environment it was opened from.
        db = Db::Connection();
        env.reset();
    }

    // op is the operator's name and uright the rights code for TestEnvironment::rights. Going by
    // the row names, "1" is all rows, "2" own and public, "3" own only; "" and "x" are unknown and
    // must yield nothing.
    void scopes_data()
    {
        QTest::addColumn<ListMode>("mode");
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("uright");
        QTest::addColumn<QStringList>("expected");
        // quote-own belongs to O'Brien, whose apostrophe tests quoting.
        const QStringList members1 = {"quote-own", "bob-public", "bob-own", "anna-public", "anna-own"};
        QTest::newRow("members, all") << ListMode::Members << "anna" << "1" << members1;
        QTest::newRow("members, own and public") << ListMode::Members << "anna" << "2"
                                                 << QStringList{"bob-public", "anna-public", "anna-own"};
        QTest::newRow("members, own") << ListMode::Members << "anna" << "3" << QStringList{"anna-public", "anna-own"};
        QTest::newRow("members, quote, own") << ListMode::Members << "O'Brien" << "3" << QStringList{"quote-own"};
        QTest::newRow("members, unknown scope") << ListMode::Members << "anna" << "" << QStringList{};

        // The other four lists share these expectations as "label/member" rows, so the fixture
        // gives each of them matching records.
        const QStringList all = {"r6/anna-own", "r5/quote-own", "r3/anna-public", "r2/anna-own", "r1/bob-own"};
        const QStringList ownAndPublic = {"r6/anna-own", "r2/anna-own", "r1/bob-own"};
        const QStringList own = {"r6/anna-own", "r1/bob-own"};
        for (const auto &[mode, name] : {std::pair{ListMode::Interactions, "interactions"},
                                         std::pair{ListMode::PointsExchanges, "points exchanges"},
                                         std::pair{ListMode::Sales, "sales"}, std::pair{ListMode::Feedback, "feedback"}}) {
            // QByteArray turns the name into a row-name prefix, e.g. "sales, own".
            const QByteArray n(name);
            QTest::newRow(n + ", all") << mode << "anna" << "1" << all;
            QTest::newRow(n + ", own and public") << mode << "anna" << "2" << ownAndPublic;
            QTest::newRow(n + ", own") << mode << "anna" << "3" << own;
            QTest::newRow(n + ", quote, own and public") << mode << "O'Brien" << "2"
                                                         << QStringList{"r5/quote-own", "r2/anna-own"};
            QTest::newRow(n + ", unknown scope") << mode << "anna" << "x" << QStringList{};
        }
    }
    void scopes()
    {
        QFETCH(ListMode, mode);
        QFETCH(QString, op);
        QFETCH(QString, uright);
        QFETCH(QStringList, expected);
        // The statement is built from the mode, the rights text and the operator name.
        const ListQuery query = ListQueries::list(mode, TestEnvironment::rights(uright), op);
        // Since the operator name never appears in the SQL text, it must arrive as a bound value,
        // so a name like O'Brien cannot break the statement's quoting.
        QVERIFY2(!query.sql().sql.contains(op), "the operator is bound, not written in");
        QCOMPARE(rows(mode, query), expected);
        // The snapshot holds the same rows, read back by key.
        SnapshotModel model;
        // The snapshot must hold exactly as many rows as the direct read.
        QVERIFY(model.setQuery(db, query));
        QCOMPARE(model.rowCount(), expected.size());
        for (int r = 0; r < model.rowCount(); ++r) {
            // Column 0 carries each row's key, the same value keyAt reports.
            QCOMPARE(model.value(r, 0).toLongLong(), model.keyAt(r));
            // The label is the part before the slash, e.g. "r6/anna-own" gives "r6".
            QCOMPARE(model.value(r, labelColumn(mode)).toString(), expected.at(r).section(QLatin1Char('/'), 0, 0));
        }
    }

    // Names the key column that each list's select must put first.
    void selectListMatchesTheColumns_data()
    {
        QTest::addColumn<ListMode>("mode");
        QTest::addColumn<QString>("key");
        QTest::newRow("members") << ListMode::Members << "HY_ID";
        QTest::newRow("interactions") << ListMode::Interactions << "id";
        QTest::newRow("points exchanges") << ListMode::PointsExchanges << "id";
        QTest::newRow("sales") << ListMode::Sales << "Sal_ID";
        QTest::newRow("feedback") << ListMode::Feedback << "id";
    }
    void selectListMatchesTheColumns()
    {
        QFETCH(ListMode, mode);
        QFETCH(QString, key);
        Db::Query q(db);
        // Rights "1" is used so every row is visible; only the shape of the result matters here.
        QVERIFY(q.exec(ListQueries::list(mode, TestEnvironment::rights("1"), "anna").sql()));
        // The select list and ListModes::columns must have the same count, or captions and widths
        // would land on the wrong columns.
        QCOMPARE(q.record().count(), ListModes::columns(mode).size());
        // A server names the columns in lower case.
        QCOMPARE(q.record().fieldName(0).toLower(), key.toLower());
        // The first column is captioned "id" and given zero width.
        QCOMPARE(ListModes::columns(mode).first().caption, QStringLiteral("id"));
        QCOMPARE(ListModes::columns(mode).first().widthTwips, 0);
    }

    void membersOfType_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("uright");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("all") << "金卡" << "anna" << "1" << QStringList{"bob-public", "bob-own", "anna-own"};
        QTest::newRow("own and public") << "金卡" << "anna" << "2" << QStringList{"bob-public", "anna-own"};
        QTest::newRow("own") << "金卡" << "bob" << "3" << QStringList{"bob-public", "bob-own"};
        QTest::newRow("quote in the type") << "VIP's" << "O'Brien" << "3" << QStringList{"quote-own"};
        // The branch's own text selects no members, even with rights "1".
        QTest::newRow("a branch's own text") << "会员类别" << "anna" << "1" << QStringList{};
    }
    void membersOfType()
    {
        QFETCH(QString, type);
        QFETCH(QString, op);
        QFETCH(QString, uright);
        QFETCH(QStringList, expected);
        QCOMPARE(rows(ListMode::Members, ListQueries::membersOfType(type, TestEnvironment::rights(uright), op)), expected);
    }

    // name is the member column behind the list column. high and low are two values for it, with
    // high sorting first. "a1" against "B2" makes B2 higher, so case is folded rather than
    // compared byte by byte.
    void headerSortPutsEmptyCellsLast_data()
    {
        QTest::addColumn<int>("column"); // of the member list
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("high");
        QTest::addColumn<QString>("low");
        QTest::newRow("电话") << 4 << "HY_DH" << "0571-2" << "0571-1";
        QTest::newRow("手机") << 5 << "HY_Mobil" << "139" << "138";
        QTest::newRow("到期时间") << 12 << "HY_DQRQ" << "2027-01-01" << "2026-12-31";
        QTest::newRow("证件名") << 15 << "HY_ZJ" << "身份证" << "护照";
        QTest::newRow("证件号") << 16 << "HY_ZJH" << "B2" << "a1";
        QTest::newRow("email") << 18 << "HY_email" << "z@x.cn" << "a@x.cn";
        QTest::newRow("邮编") << 19 << "HY_YB" << "310000" << "100000";
        QTest::newRow("推荐人") << 20 << "HY_TJR" << "王五" << "李四";
    }
    void headerSortPutsEmptyCellsLast()
    {
        QFETCH(int, column);
        QFETCH(QString, name);
        QFETCH(QString, high);
        QFETCH(QString, low);
        // An older member holds the higher value; bob-own an empty text,
        // bob-public and anna-public none at all.
        QVERIFY(Db::run(db, {QStringLiteral("update company set %1 = null").arg(name), {}}));
        // Rows are picked by the member name in HY_XM.
        const auto set = [&](const char *member, const QString &value) {
            QVERIFY(Db::run(db, {QStringLiteral("update company set %1 = ? where HY_XM = ?").arg(name),
                                 {value, QString::fromUtf8(member)}}));
        };
        set("anna-own", high);
        set("quote-own", low);
        set("bob-own", QStringLiteral(""));
        // Descending: anna-own (high), then quote-own (low), then bob-own with its empty text,
        // then the two members without a value.
        const QStringList sorted = {"anna-own", "quote-own", "bob-own", "bob-public", "anna-public"};
        QCOMPARE(rows(ListMode::Members, ListQueries::membersSortedBy(column, TestEnvironment::rights("1"), "anna")),
                 sorted);
        SnapshotModel model;
        // The same statement loaded into a snapshot must show the high value in its first row and
        // the sorted column.
        QVERIFY(model.setQuery(db, ListQueries::membersSortedBy(column, TestEnvironment::rights("1"), "anna")));
        QCOMPARE(model.value(0, column).toString(), high);
    }

    // Texts sort by the one fold rule the searches follow, alike on both
    // engines: letter case of every script and full-width forms mixed, equal
    // texts newest member first; the list by pages as read at once.
    void headerSortFoldsTexts_data()
    {
        // values are written to members in HY_ID order, oldest first.
        QTest::addColumn<int>("column"); // of the member list
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("values"); // the members' from the oldest
        QTest::addColumn<QStringList>("sorted"); // their labels
        // Worked example for the first row: σοφία and Σοφία fold equal, so σοφία, written fourth
        // of five oldest first, beats the older Σοφία. Abd comes before abc. abc and ＡＢＣ fold
        // equal, so the newer abc comes first.
        QTest::newRow("会员姓名, Greek and full-width") << 2 << "HY_XM"
                                                 << QStringList{"Σοφία", "ＡＢＣ", "σοφία", "abc", "Abd"}
                                                 << QStringList{"σοφία", "Σοφία", "Abd", "abc", "ＡＢＣ"};
        QTest::newRow("会员姓名, accents and Cyrillic") << 2 << "HY_XM"
                                                  << QStringList{"Éclair", "дом", "éclair", "Дом", "eclair"}
                                                  << QStringList{"Дом", "дом", "éclair", "Éclair", "eclair"};
        QTest::newRow("备注") << 17 << "HY_BZ" << QStringList{"Ábc", "ＶＩＰ", "ábc", "vip", "Vip"}
                            << QStringList{"bob-own", "anna-own", "quote-own", "bob-public", "anna-public"};
    }
    void headerSortFoldsTexts()
    {
        QFETCH(int, column);
        QFETCH(QString, name);
        QFETCH(QStringList, values);
        QFETCH(QStringList, sorted);
        // Reads the member keys oldest first; there must be exactly one per value.
        const auto keys = RowReader::keys(db, {QStringLiteral("select HY_ID from company order by HY_ID"), {}});
        QVERIFY(keys && keys->size() == size_t(values.size()));
        // Writes the i-th value onto the i-th oldest member.
        for (int i = 0; i < values.size(); ++i)
            QVERIFY(Db::run(db, {QStringLiteral("update company set %1 = ? where HY_ID = ?").arg(name),
                                 {values.at(i), (*keys)[size_t(i)]}}));
        const ListQuery query = ListQueries::membersSortedBy(column, TestEnvironment::rights("1"), "anna");
        QCOMPARE(rows(ListMode::Members, query), sorted);
        SnapshotModel model;
        // setQueryByPages followed by completeNow loads every page at once. The shown labels must
        // then match the order of the plain statement.
        QVERIFY(model.setQueryByPages(db, query));
        QVERIFY(model.completeNow());
        QStringList shown;
        for (int r = 0; r < model.rowCount(); ++r)
            shown << model.value(r, labelColumn(ListMode::Members)).toString();
        QCOMPARE(shown, sorted);
    }

    // A header click reads its first screen, and a jump to the end its last,
    // straight along an index of the column, sorting nothing, even where a
    // few values fill the column (a third of the members hold an empty text
    // or no value at all). Every column a header sorts, as the list has them.
    void headerSortReadsAlongItsIndex_data()
    {
        QTest::addColumn<int>("column"); // of the member list
        // One data row for each column that sortableMemberColumns lists, named by its caption.
        for (int column : ListQueries::sortableMemberColumns())
            QTest::newRow(qPrintable(ListModes::columns(ListMode::Members).at(column).caption)) << column;
    }
    void headerSortReadsAlongItsIndex()
    {
        QFETCH(int, column);
        // The two engines explain plans differently, so the statement prefix, the plan column read
        // and the sort marker all depend on this flag.
        const bool server = TestEngines::onServer();
        const QString name = ListQueries::memberColumn(column);
        const TableDef *company = Schema::mainTable(QStringLiteral("company"));
        const ColumnDef *def = company->column(name);
        QVERIFY(def);
        QString index;
        // Looks for a folded or descending index that leads with the sorted column. If several
        // match, the last one is kept.
        for (const IndexDef &made : company->indexes) {
            if ((made.folded || made.descending) && made.columns.first().compare(name, Qt::CaseInsensitive) == 0)
                index = made.name;
        }
        QVERIFY2(!index.isEmpty(), qPrintable(QStringLiteral("no index sorts the members by ") + name));
        // Seven values; a third of the rows an empty text, or none at all.
        const QString value = def->kind == ColumnKind::Text ? QStringLiteral("case when i % 3 = 0 then '' else 'r' || (i % 7) end")
                              : def->kind == ColumnKind::Date
                                  ? QStringLiteral("case when i % 3 = 0 then null else '2026-01-1' || (i % 7) end")
                                  : QStringLiteral("case when i % 3 = 0 then null else i % 7 end");
        // The recursive select counts 1 to 3000 and inserts one member per number, with HY_GK '0'.
        QVERIFY(Db::run(db, {QStringLiteral("insert into company (HY_GK, %1)"
                                            " with recursive n(i) as (select 1 union all select i + 1 from n where i < 3000)"
                                            " select '0', %2 from n")
                                 .arg(name, value),
                             {}}));
        // Refreshes the planner's statistics so it sees the new, skewed rows.
        QVERIFY(Db::run(db, {QStringLiteral("analyze"), {}}));
        const ListQuery query = ListQueries::membersSortedBy(column, TestEnvironment::rights("1"), "anna");
        // Both the first page and the last page must follow the index.
        for (const BoundSql &sql : {query.rowsAfter(std::nullopt, SnapshotModel::pageSize),
                                    query.lastRows(SnapshotModel::pageSize)}) {
            Db::Query q(db);
            // The server is given "explain" and the file engine "explain query plan". A failure
            // reports the engine's error text.
            QVERIFY2(q.exec(BoundSql{(server ? QStringLiteral("explain ") : QStringLiteral("explain query plan ")) + sql.sql,
                                     sql.values}),
                     qPrintable(q.lastError().text()));
            QStringList steps;
            while (q.next())
                steps << q.value(server ? 0 : 3).toString();
            const QString plan = steps.join(QLatin1String(" / "));
            QVERIFY2(plan.contains(index, Qt::CaseInsensitive), qPrintable(plan));
            // A Sort or TEMP B-TREE step would mean the rows were sorted rather than read along
            // the index.
            QVERIFY2(!plan.contains(server ? QLatin1String("Sort") : QLatin1String("TEMP B-TREE")), qPrintable(plan));
        }
    }

    void amountsShowAsCurrency_data()
    {
        // stored is written into every amount column; shown is the text the list must display for
        // it.
        QTest::addColumn<double>("stored");
        QTest::addColumn<QString>("shown");
        // As a shop imported from elsewhere keeps them: doubles a hair off.
        QTest::newRow("a hair above four places") << 547.4000000000001 << "547.4";
        // In double arithmetic this sum is 0.30000000000000004, yet it must show as "0.3".
        QTest::newRow("a sum of doubles") << 0.1 + 0.2 << "0.3";
        QTest::newRow("four places kept") << 12.3456 << "12.3456";
        QTest::newRow("negative") << -2.675 << "-2.675";
    }
    void amountsShowAsCurrency()
    {
        QFETCH(double, stored);
        QFETCH(QString, shown);
        // Sets all three sales amounts, then both member amounts, so every checked column holds
        // the same stored value.
        QVERIFY(Db::run(db, {QStringLiteral("update sales set Sal_ZJE = ?, Sal_ZHJE = ?, Sal_SKJE = ?"), {stored, stored, stored}}));
        QVERIFY(Db::run(db, {QStringLiteral("update company set HY_YE = ?, HY_ZJE = ?"), {stored, stored}}));
        const QString rights = TestEnvironment::rights("1");
        // Columns 4, 5 and 6 of the sales list and 8 and 10 of the member list show these amounts.
        for (const auto &[mode, columns] : {std::pair{ListMode::Sales, QList<int>{4, 5, 6}},
                                            std::pair{ListMode::Members, QList<int>{8, 10}}}) {
            ListModel model;
            // ListModel::show must succeed and yield at least one row before the first row's cells
            // are read.
            QVERIFY(model.show(mode, ListQueries::list(mode, rights, QStringLiteral("anna"))));
            QVERIFY(model.rowCount() > 0);
            for (int c : columns)
                QCOMPARE(model.index(0, c).data().toString(), shown);
        }
    }

    void treeNodes()
    {
        using NavigationTree::Node;
        // The names passed in include 金卡 twice, 全部会员 (already a fixed node), 会员充值 and an empty
        // text. The empty text produces no node under 会员类别. Reports are off.
        const auto nodes = NavigationTree::nodes({"金卡", "银卡", "金卡", "全部会员", "会员充值", ""}, false);
        QStringList types;
        QStringList sales;
        for (const Node &n : nodes) {
            if (n.parent == QStringLiteral("会员类别"))
                types << n.text;
            if (n.parent == QStringLiteral("消费管理"))
                sales << n.text;
        }
        // A name given twice makes one node; one taken earlier makes none; one
        // taken later pushes the fixed node out.
        QCOMPARE(types, (QStringList{"金卡", "银卡", "会员充值"}));
        QCOMPARE(sales, (QStringList{"新建消费记录", "消费列表", "充值列表", "兑换积分", "积分兑换记录"}));
        // The root node comes first.
        QCOMPARE(nodes.first().text, QStringLiteral("澄岚会员管理系统"));
        // Without reports, no node is titled 销售分析.
        for (const Node &n : nodes)
            QVERIFY(n.text != QStringLiteral("销售分析"));

        // With reports and no member types, the tree holds 21 nodes, ending with 销售构成分析 under
        // 销售分析.
        const auto withReports = NavigationTree::nodes({}, true);
        QCOMPARE(withReports.size(), 21);
        QCOMPARE(withReports.last().text, QStringLiteral("销售构成分析"));
        QCOMPARE(withReports.last().parent, QStringLiteral("销售分析"));
    }

    void treeActions()
    {
        using A = NavigationTree::Action;
        // Both a type name (金卡) and its branch text (会员类别) map to MemberType.
        QCOMPARE(NavigationTree::actionOf("全部会员"), A::AllMembers);
        QCOMPARE(NavigationTree::actionOf("消费列表"), A::SalesList);
        QCOMPARE(NavigationTree::actionOf("销售趋势分析"), A::TrendAnalysis);
        QCOMPARE(NavigationTree::actionOf("金卡"), A::MemberType);
        QCOMPARE(NavigationTree::actionOf("会员类别"), A::MemberType);
    }

    void treeWidth_data()
    {
        QTest::addColumn<int>("wanted");
        QTest::addColumn<int>("width");
        // Outer width 18000.
        QTest::newRow("dropped at 500") << 500 << 2600;
        QTest::newRow("just under 1500") << 1499 << 2600;
        QTest::newRow("1500 stays") << 1500 << 1500;
        QTest::newRow("in the middle") << 4000 << 4000;
        QTest::newRow("at the right edge") << 17500 << 16300;
    }
    void treeWidth()
    {
        QFETCH(int, wanted);
        QFETCH(int, width);
        QCOMPARE(MainLayout::treeWidth(wanted, 18000), width);
    }

    void placesAndDragLimits()
    {
        // With the drag bar at its design top, the tree starts at 1320 and is 1600 shorter than
        // the window. The grid starts 40 after the tree's right edge, at 2640.
        const MainLayout::Places before = MainLayout::place(2600, QSize(18000, 9000), MainLayout::dragBarDesignTop);
        QCOMPARE(before.tree, QRect(0, 1320, 2600, 9000 - 1600));
        QCOMPARE(before.grid, QRect(2640, 1320, 18000 - 2740, 9000 - 1600));
        QCOMPARE(before.splitter.left(), 2600);
        // After the first drag the bar's top is the splitter's: 120 less height.
        QCOMPARE(MainLayout::place(2600, QSize(18000, 9000), MainLayout::treeTop).tree.height(), 9000 - 1720);
        // For an outer width of 18000, the bar's left edge is kept between 500 and 17500: 100
        // becomes 500, 17900 becomes 17500, and 6000 is unchanged.
        QCOMPARE(MainLayout::dragBarLeft(100, 18000), 500);
        QCOMPARE(MainLayout::dragBarLeft(17900, 18000), 17500);
        QCOMPARE(MainLayout::dragBarLeft(6000, 18000), 6000);
    }
};

// Runs the tests without a GUI application. The moc output is included because the Q_OBJECT class
// is defined in this file.
QTEST_GUILESS_MAIN(TestMainLists)
#include "tst_mainlists.moc"
