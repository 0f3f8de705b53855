/*
 * Runs the quick search and the member lookup against a shop that fill stocks with four members
 * and records for each list, for every engine row. Each search_data row gives a list mode, field
 * caption, operator, typed value, operator name and scope, the labels expected, and the problem
 * expected. search builds the query with QuickSearch::search, compares the label column of the
 * rows it returns, then checks that the query keeps the mode's list columns, order and key. lookup
 * checks the member id that MemberLookup::find gives for typed numbers. The shop is opened with
 * fill in init, and the one test that adds a row removes it again.
 */
#include "listlabels.h"
#include "mainwindow/listqueries.h"
#include "mainwindow/memberlookup.h"
#include "mainwindow/quicksearch.h"

#include "shared/data/sessions/database.h"

#include "support/readonlyshop.h"
#include "support/tablerows.h"

#include <QTest>

// These registrations let ListMode and QuickSearch::Problem be used as QTest data columns.
Q_DECLARE_METATYPE(ListMode)
Q_DECLARE_METATYPE(QuickSearch::Problem)

namespace {

// A failed statement fails the test with its SQL, but QVERIFY2 returns only from this helper.
void run(Db::Connection db, const QString &sql, const QVariantList &values = {})
{
    QVERIFY2(Db::run(db, {sql, values}), qPrintable(sql));
}

// Four members of three operators and a few records of each list, with the
// dates, times and amounts the search tells apart:
//   m1 张三 1001 anna own      m2 李四 1002 bob public
//   m3 张小明 A001 bob own     m4 王五 1003 O'Brien own
void fill(Db::Connection db)
{
    // Every insert is in one transaction committed at the end. The lookup cases expect the members
    // to hold ids 1 to 4 in this order.
    Db::Transaction transaction(db);
    // The columns are number, name, type, card kind, expiry, remarks, owner and public flag. Only
    // 1002 is public, and 1003 has no expiry and a quote in both its type and its owner.
    const char *members[][8] = {
        {"1001", "张三", "金卡", "储值卡", "2026-06-30", "老客户", "anna", "0"},
        {"1002", "李四", "银卡", "计次卡", "2026-07-15", "", "bob", "1"},
        {"A001", "张小明", "金卡", "储值卡", "2026-06-30", "传真 0571", "bob", "0"},
        {"1003", "王五", "VIP's", "储值卡", "", "", "O'Brien", "0"},
    };
    for (const auto &m : members) {
        QVariantList values;
        for (const char *v : m)
            values << QString::fromUtf8(v);
        run(db, QStringLiteral("insert into company (HY_NO, HY_XM, HY_LB, HY_KLX, HY_DQRQ, HY_BZ, HY_CZZ, HY_GK)"
                               " values (?, ?, ?, ?, ?, ?, ?, ?)"),
            values);
    }
    // Consumption: number, day, total, owner, public. Totals as whole numbers,
    // a half to the even neighbour: 100, 99.5 -> 100, 100.5 -> 100, 101.5 -> 102.
    run(db, QStringLiteral("insert into sales (companyid, Sal_NO, Sal_date, Sal_ZJE, Sal_BZ, sal_CZZ, sal_gk) values"
                           " (1, 's1', '2026-05-31', 100, '首次', 'anna', '0'),"
                           " (2, 's2', '2026-05-31 18:30:00', 99.5, '', 'anna', '1'),"
                           " (3, 's3', '2026-06-01', 100.5, '', 'bob', '0'),"
                           " (1, 's4', '2026-05-30', 101.5, '', 'bob', '1')"));
    // a2 starts exactly at midnight and must still count as 2026-05-31.
    run(db, QStringLiteral("insert into KH_ACT (companyid, Action_Discription, BeginTime, Action_Connect, ActionType,"
                           " Action_CZZ, public) values"
                           " (1, 'a1', '2026-05-31 10:00:00', '张三', '电话', 'anna', '0'),"
                           " (2, 'a2', '2026-05-31 00:00:00', '李四', '拜访', 'bob', '1'),"
                           " (3, 'a3', '2026-06-02 09:00:00', '张小明', '电话', 'anna', '0')"));
    // Chance_No holds the points as text. '250.5' becomes 250 after half-to-even rounding, and
    // 'abc' is no number, so no numeric condition matches it.
    run(db, QStringLiteral("insert into chance (companyid, chance_title, createtime, Chance_No, chance_CZZ, chance_GK)"
                           " values (1, 'c1', '2026-05-01', '100', 'anna', '0'),"
                           " (2, 'c2', '2026-05-02', '250.5', 'bob', '1'),"
                           " (3, 'c3', '2026-05-03', 'abc', 'anna', '0')"));
    // v2 has no end time, so a search on its finishing date can never match it.
    run(db, QStringLiteral("insert into service (companyid, description, service_Begintime, service_endtime,"
                           " service_type, service_end, service_CZZ, service_gk) values"
                           " (1, 'v1', '2026-05-31 09:00:00', '2026-06-01 12:00:00', '投诉', '已完成', 'anna', '0'),"
                           " (2, 'v2', '2026-06-01 09:00:00', null, '建议', '未完成', 'bob', '1')"));
    QVERIFY(transaction.commit());
}

} // namespace

// The statements of the quick search, run on a real database of each engine.
class TestQuickSearch : public QObject
{
    Q_OBJECT

    ReadOnlyShop shop;

    // Runs the query's SQL and takes the mode's label column from each row, in the order the query
    // returns them.
    QStringList labels(ListMode mode, const ListQuery &query)
    {
        return TableRows::column(shop.db(), query.sql(), labelColumn(mode));
    }

private slots:
    void initTestCase_data() { TestEngines::addRows(); }
    // The search only reads: one database of each engine serves every case.
    void init() { shop.open(fill); }
    void cleanupTestCase() { shop.close(); }

    // Expected labels are listed newest first, as the list orders them. Scope 1 sees everything,
    // scope 2 sees the operator's own rows plus public ones, and scope 3 sees only the operator's
    // own.
    void search_data()
    {
        QTest::addColumn<ListMode>("mode");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("who"); // operator and scope, "anna/1"
        QTest::addColumn<QStringList>("found");
        QTest::addColumn<QuickSearch::Problem>("problem");
        using P = QuickSearch::Problem;
        const auto M = ListMode::Members, A = ListMode::Interactions, C = ListMode::PointsExchanges,
                   S = ListMode::Sales, F = ListMode::Feedback;

        // Members: text operators, letter case, the remarks fallback, dates, scope.
        QTest::newRow("name contains") << M << "会员姓名" << "包含" << "张" << "anna/1" << QStringList{"张小明", "张三"} << P::None;
        // The value is trimmed, so " 张 " excludes both names containing 张.
        QTest::newRow("name does not contain") << M << "会员姓名" << "不包含" << " 张 " << "anna/1" << QStringList{"王五", "李四"} << P::None;
        QTest::newRow("number equals") << M << "会员编号" << "等于" << "1001" << "anna/1" << QStringList{"张三"} << P::None;
        QTest::newRow("number differs") << M << "会员编号" << "不等于" << "1001" << "anna/1" << QStringList{"王五", "张小明", "李四"} << P::None;
        // Numbers compare without letter case, so "a001" finds A001.
        QTest::newRow("number in other letter case") << M << "会员编号" << "等于" << "a001" << "anna/1" << QStringList{"张小明"} << P::None;
        // Numbers compare as text: A001 sorts after 1002 and so counts as from 1002.
        QTest::newRow("number from") << M << "会员编号" << "从...开始" << "1002" << "anna/1" << QStringList{"王五", "张小明", "李四"} << P::None;
        QTest::newRow("number up to") << M << "会员编号" << "以...结束" << "1002" << "anna/1" << QStringList{"李四", "张三"} << P::None;
        QTest::newRow("type with a quote") << M << "会员类别" << "等于" << "VIP's" << "anna/1" << QStringList{"王五"} << P::None;
        // A caption the members list does not know searches the remarks instead. The value "0571"
        // is found in m3's remark "传真 0571".
        QTest::newRow("unlisted caption searches remarks") << M << "传真" << "包含" << "0571" << "anna/1" << QStringList{"张小明"} << P::None;
        QTest::newRow("capital Email searches remarks") << M << "Email" << "包含" << "老" << "anna/1" << QStringList{"张三"} << P::None;
        QTest::newRow("expiry day") << M << "到期日期" << "等于" << "2026-06-30" << "anna/1" << QStringList{"张小明", "张三"} << P::None;
        QTest::newRow("expiry in short format") << M << "到期日期" << "从...开始" << "2026/7/1" << "anna/1" << QStringList{"李四"} << P::None;
        // m4 stores no expiry and is left out even though its empty text would sort first.
        QTest::newRow("expiry up to, none stored") << M << "到期日期" << "以...结束" << "2026-06-30" << "anna/1" << QStringList{"张小明", "张三"} << P::None;
        // An unreadable date reports BadDate and drops the condition, leaving only the scope. For
        // anna at scope 3 that is 张三 alone.
        QTest::newRow("expiry not a date") << M << "到期日期" << "等于" << "abc" << "anna/3" << QStringList{"张三"} << P::BadDate;
        QTest::newRow("scope 2 name") << M << "会员姓名" << "不包含" << "张" << "anna/2" << QStringList{"李四"} << P::None;
        QTest::newRow("scope 3 name") << M << "会员姓名" << "包含" << "张" << "anna/3" << QStringList{"张三"} << P::None;
        QTest::newRow("scope 3 quote in the operator") << M << "会员类别" << "等于" << "VIP's" << "O'Brien/3" << QStringList{"王五"} << P::None;

        // What was typed never widens the scope.
        QTest::newRow("injected like") << M << "会员姓名" << "包含" << "%' or 'a'<>'" << "anna/3" << QStringList{} << P::None;
        QTest::newRow("injected equals") << M << "会员编号" << "等于" << "0' or '1'='1" << "anna/3" << QStringList{} << P::None;
        // None of anna's remarks equals this text, so 张三 is the one member shown.
        QTest::newRow("injected in remarks") << M << "传真" << "不等于" << "0 or 1=1" << "anna/3" << QStringList{"张三"} << P::None;
        // "0 or 1=1" is no number, so the amount condition matches nothing.
        QTest::newRow("injected number") << S << "总金额" << "等于" << "0 or 1=1" << "anna/3" << QStringList{} << P::None;
        QTest::newRow("injected record text") << S << "消费单号" << "包含" << "%' or 'a'<>'" << "anna/3" << QStringList{} << P::None;
        QTest::newRow("injected record date") << A << "开始时间" << "等于" << "2026-05-31# or 1=1" << "anna/3" << QStringList{"a3", "a1"} << P::BadDate;

        // Consumption: whole days, amounts as whole numbers.
        QTest::newRow("sale day whatever the time") << S << "消费日期" << "等于" << "2026-05-31" << "anna/1" << QStringList{"s2", "s1"} << P::None;
        QTest::newRow("sales from a day") << S << "消费日期" << "从...开始" << "2026-05-31" << "anna/1" << QStringList{"s3", "s2", "s1"} << P::None;
        QTest::newRow("sales up to a whole day") << S << "消费日期" << "以...结束" << "2026/5/31" << "anna/1" << QStringList{"s4", "s2", "s1"} << P::None;
        QTest::newRow("sales on other days") << S << "消费日期" << "不等于" << "2026-05-31" << "anna/1" << QStringList{"s4", "s3"} << P::None;
        // 99.5 rounds to 100, so all four sales are from 100.
        QTest::newRow("total 100 and more") << S << "总金额" << "从...开始" << "100" << "anna/1" << QStringList{"s4", "s3", "s2", "s1"} << P::None;
        // Totals round to 100, 100, 100 and 102, so only s4 is left out.
        QTest::newRow("total rounds half to even") << S << "总金额" << "等于" << "100" << "anna/1" << QStringList{"s3", "s2", "s1"} << P::None;
        QTest::newRow("total up to 101") << S << "总金额" << "以...结束" << "101" << "anna/1" << QStringList{"s3", "s2", "s1"} << P::None;
        // A total that is no number matches nothing, and unlike a bad date it reports no problem.
        QTest::newRow("total not a number") << S << "总金额" << "从...开始" << "abc" << "anna/1" << QStringList{} << P::None;
        QTest::newRow("sale remark") << S << "备注" << "包含" << "首" << "anna/1" << QStringList{"s1"} << P::None;
        QTest::newRow("sales scope 2") << S << "总金额" << "从...开始" << "0" << "anna/2" << QStringList{"s4", "s2", "s1"} << P::None;
        QTest::newRow("sales scope 3") << S << "总金额" << "从...开始" << "0" << "anna/3" << QStringList{"s2", "s1"} << P::None;

        // Interactions.
        QTest::newRow("contact contains") << A << "联系人" << "包含" << "张" << "anna/1" << QStringList{"a3", "a1"} << P::None;
        QTest::newRow("interaction day") << A << "开始时间" << "等于" << "2026-05-31" << "anna/1" << QStringList{"a2", "a1"} << P::None;
        QTest::newRow("member name") << A << "会员姓名" << "等于" << "李四" << "anna/1" << QStringList{"a2"} << P::None;
        QTest::newRow("interactions scope 2") << A << "交往类型" << "不等于" << "电话" << "anna/2" << QStringList{"a2"} << P::None;
        // A caption belonging to another list matches nothing here.
        QTest::newRow("caption of another list") << A << "消费日期" << "等于" << "2026-05-31" << "anna/1" << QStringList{} << P::None;

        // Points exchanges: points spent as a whole number; text that is no number matches nothing.
        QTest::newRow("points equal") << C << "消耗积分" << "等于" << "250" << "anna/1" << QStringList{"c2"} << P::None;
        QTest::newRow("points from 0") << C << "消耗积分" << "从...开始" << "0" << "anna/1" << QStringList{"c2", "c1"} << P::None;
        // c3's 'abc' is no number, so even "differs from 100" leaves it out.
        QTest::newRow("points differ") << C << "消耗积分" << "不等于" << "100" << "anna/1" << QStringList{"c2"} << P::None;
        // A number is read as every typed number: full-width digits are the
        // digits they are, grouping is no number.
        QTest::newRow("points in full-width digits") << C << "消耗积分" << "等于" << "\uFF12\uFF15\uFF10" << "anna/1"
                                                     << QStringList{"c2"} << P::None;
        // A grouping comma makes the value no number, so nothing matches.
        QTest::newRow("a grouped total is no number") << S << "总金额" << "以...结束" << "1,000" << "anna/1" << QStringList{}
                                                      << P::None;
        QTest::newRow("exchange day") << C << "兑换时间" << "以...结束" << "2026-05-02" << "anna/1" << QStringList{"c2", "c1"} << P::None;
        QTest::newRow("points scope 3") << C << "兑换奖品" << "包含" << "c" << "anna/3" << QStringList{"c3", "c1"} << P::None;

        // Feedback.
        QTest::newRow("finished from") << F << "完成日期" << "从...开始" << "2026-06-01" << "anna/1" << QStringList{"v1"} << P::None;
        QTest::newRow("not finished") << F << "是否完成" << "等于" << "未完成" << "anna/1" << QStringList{"v2"} << P::None;
        QTest::newRow("feedback day") << F << "反馈日期" << "不等于" << "2026-05-31" << "anna/1" << QStringList{"v2"} << P::None;
        // The only feedback of type 建议 is bob's, so anna at scope 3 sees none.
        QTest::newRow("feedback scope 3") << F << "反馈类型" << "包含" << "建" << "anna/3" << QStringList{} << P::None;

        // Nothing to search with.
        QTest::newRow("blank value") << M << "会员姓名" << "包含" << "   " << "anna/1" << QStringList{} << P::Incomplete;
        QTest::newRow("no operator") << M << "会员姓名" << "" << "张" << "anna/1" << QStringList{} << P::Incomplete;
        QTest::newRow("no field") << S << "" << "等于" << "1" << "anna/1" << QStringList{} << P::Incomplete;
    }
    void search()
    {
        QFETCH(ListMode, mode);
        QFETCH(QString, field);
        QFETCH(QString, op);
        QFETCH(QString, value);
        QFETCH(QString, who);
        QFETCH(QStringList, found);
        QFETCH(QuickSearch::Problem, problem);
        // "anna/1" splits into the operator name "anna" and the scope digit "1" given to
        // TestEnvironment::rights.
        const QString name = who.section(QLatin1Char('/'), 0, 0);
        const QString rights = TestEnvironment::rights(who.section(QLatin1Char('/'), 1));
        const QuickSearch::Outcome outcome = QuickSearch::search(mode, field, op, value, rights, name);
        QCOMPARE(outcome.problem, problem);
        if (problem == QuickSearch::Problem::Incomplete) {
            QVERIFY(outcome.query.isEmpty());
            return;
        }
        // For values with a quote or " or ", the trimmed text must not appear in the SQL.
        if (value.contains(QLatin1Char('\'')) || value.contains(QLatin1String(" or ")))
            QVERIFY2(!outcome.query.sql().sql.contains(value.trimmed()), "the value is bound, not written in");
        QCOMPARE(labels(mode, outcome.query), found);
        // The search narrows the list of the mode: same columns, order and key.
        const ListQuery list = ListQueries::list(mode, rights, name);
        QCOMPARE(outcome.query.columns, list.columns);
        QCOMPARE(outcome.query.orderBy, list.orderBy);
        QCOMPARE(outcome.query.key, list.key);
    }

    void lookup_data()
    {
        QTest::addColumn<QString>("typed");
        // 0 stands for no member found, matching value_or(0) in lookup.
        QTest::addColumn<int>("member"); // 0: none
        QTest::newRow("number") << "1002" << 2;
        // Blanks, ';' and '?' are dropped, so " 10;0?2 " is looked up as 1002.
        QTest::newRow("blanks, ; and ? dropped") << " 10;0?2 " << 2;
        QTest::newRow("letter case") << "a001" << 3;
        QTest::newRow("unknown") << "9999" << 0;
        QTest::newRow("empty") << "" << 0;
        // The whole typed text is matched against the numbers, so the quote and the rest find no
        // member.
        QTest::newRow("quote") << "1001' or '1'='1" << 0;
    }
    void lookup()
    {
        QFETCH(QString, typed);
        QFETCH(int, member);
        const auto found = MemberLookup::find(shop.db(), typed);
        QCOMPARE(found.value_or(0), member);
    }

    // A second member shares 1002, and the lower id 2 must win. The row is deleted afterwards so
    // the cases that follow see the shop as fill left it.
    void lookupTakesTheOldestOfAShare()
    {
        run(shop.db(), QStringLiteral("insert into company (HY_NO, HY_XM) values ('1002', 'second')"));
        QCOMPARE(MemberLookup::find(shop.db(), QStringLiteral("1002")).value_or(0), 2);
        run(shop.db(), QStringLiteral("delete from company where HY_XM = 'second'"));
    }
};

QTEST_GUILESS_MAIN(TestQuickSearch)
#include "tst_quicksearch.moc"
