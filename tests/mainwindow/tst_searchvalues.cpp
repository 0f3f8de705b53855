#include "listlabels.h"
#include "mainwindow/quicksearch.h"

#include "shared/data/sessions/database.h"

#include "support/readonlyshop.h"
#include "support/tablerows.h"

#include <QTest>

Q_DECLARE_METATYPE(ListMode)

namespace {

// A small shop whose values the typed values tell apart: numbers that round
// to the same whole number, a half, 2.675, negatives, numbers stored as text,
// full-width digits, '%' and '_' in texts, and letters beyond ASCII in both
// cases. Everything belongs to anna.
void fill(Db::Connection db)
{
    Db::Transaction transaction(db);
    const char *members[][2] = {
        {"A_1", "José"}, {"AB1", "JOSÉ"}, {"1２", "王%"}, {"12", "李四"}, {"-1", "é"}, {"12.5", "É"},
    };
    QList<qint64> keys;
    for (const auto &m : members) {
        keys << TableRows::addMember(db, {{"HY_NO", QString::fromUtf8(m[0])}, {"HY_XM", QString::fromUtf8(m[1])},
                                          {"HY_CZZ", "anna"}, {"HY_GK", "0"}});
    }
    // Number, every amount and the count, points used.
    const struct
    {
        const char *number;
        double amount;
        double points;
    } sales[] = {{"S%1", 12, 100}, {"S_2", 12.5, 12}, {"S3", 13, 5}, {"S4", 2.675, -5}, {"S5", -1, 0}, {"S6", 100, 2.675}};
    for (const auto &s : sales) {
        QVERIFY(TableRows::insert(db, "sales",
                                  {{"companyid", keys.first()}, {"Sal_NO", s.number}, {"Sal_ZJE", s.amount},
                                   {"Sal_ZHJE", s.amount}, {"Sal_SKJE", s.amount}, {"Sal_CS", s.amount},
                                   {"field1", s.points}, {"sal_CZZ", "anna"}, {"sal_gk", "0"}}));
    }
    // Points spent are stored as typed.
    const char *exchanges[][2] = {{"c1", "12"}, {"c2", "12.5"}, {"c3", "2.675"}, {"c4", "-1"}, {"c5", "abc"}, {"c6", "１２"}};
    for (const auto &c : exchanges) {
        QVERIFY(TableRows::insert(db, "chance",
                                  {{"companyid", keys.first()}, {"chance_title", c[0]},
                                   {"Chance_No", QString::fromUtf8(c[1])}, {"chance_CZZ", "anna"}, {"chance_GK", "0"}}));
    }
    QVERIFY(transaction.commit());
}

} // namespace

// Typed values searched on both engines against the same shop: each engine
// must give the rows listed, in the list's order (newest first). Each case
// is one where an engine once gave other rows, or failed.
class TestSearchValues : public QObject
{
    Q_OBJECT

    ReadOnlyShop shop;

private slots:
    void initTestCase_data() { TestEngines::addRows(); }
    void init() { shop.open(fill); }
    void cleanupTestCase() { shop.close(); }

    void sameRows_data()
    {
        QTest::addColumn<ListMode>("mode");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("found");
        const auto M = ListMode::Members, S = ListMode::Sales, C = ListMode::PointsExchanges;

        // Amounts and counts as whole numbers, the typed number with its decimals.
        QTest::newRow("total equal to 12.5: no whole number is") << S << "总金额" << "等于" << "12.5" << QStringList{};
        QTest::newRow("total contains 12.5: as equal") << S << "总金额" << "包含" << "12.5" << QStringList{};
        QTest::newRow("total from 12.5") << S << "总金额" << "从...开始" << "12.5" << QStringList{"S6", "S3"};
        QTest::newRow("total up to 2.675: 2.675 rounds to 3") << S << "总金额" << "以...结束" << "2.675" << QStringList{"S5"};
        QTest::newRow("discounted from 2.675") << S << "折后金额" << "从...开始" << "2.675"
                                               << QStringList{"S6", "S4", "S3", "S_2", "S%1"};
        QTest::newRow("count up to 12.5: 12.5 rounds to 12") << S << "消费次数" << "以...结束" << "12.5"
                                                              << QStringList{"S5", "S4", "S_2", "S%1"};
        QTest::newRow("points spent, stored as text, from 2.675") << C << "消耗积分" << "从...开始" << "2.675"
                                                                  << QStringList{"c3", "c2", "c1"};
        QTest::newRow("points spent up to 12.5") << C << "消耗积分" << "以...结束" << "12.5"
                                                 << QStringList{"c4", "c3", "c2", "c1"};

        // Points used as the numbers stored, not as their texts.
        QTest::newRow("points used from 12: 100 too") << S << "使用积分" << "从...开始" << "12" << QStringList{"S_2", "S%1"};
        QTest::newRow("points used from 12.5") << S << "使用积分" << "从...开始" << "12.5" << QStringList{"S%1"};
        QTest::newRow("points used from 2.675") << S << "使用积分" << "从...开始" << "2.675"
                                                << QStringList{"S6", "S3", "S_2", "S%1"};
        QTest::newRow("points used up to -1: -5 too") << S << "使用积分" << "以...结束" << "-1" << QStringList{"S4"};

        // Texts by the one rule: full-width as plain, letter case folded beyond ASCII too.
        QTest::newRow("number equal to 12: full-width too") << M << "会员编号" << "等于" << "12" << QStringList{"李四", "王%"};
        QTest::newRow("number from 12.5: full-width 12 is 12") << M << "会员编号" << "从...开始" << "12.5"
                                                                << QStringList{"É", "JOSÉ", "José"};
        QTest::newRow("name equal to josé: JOSÉ too") << M << "会员姓名" << "等于" << "josé" << QStringList{"JOSÉ", "José"};
        QTest::newRow("name equal to é: É too") << M << "会员姓名" << "等于" << "é" << QStringList{"É", "é"};
        QTest::newRow("name contains é: É too") << M << "会员姓名" << "包含" << "é" << QStringList{"É", "é", "JOSÉ", "José"};
        QTest::newRow("name from é: É is é") << M << "会员姓名" << "从...开始" << "é" << QStringList{"É", "é", "李四", "王%"};
        QTest::newRow("name differs from é") << M << "会员姓名" << "不等于" << "é" << QStringList{"李四", "王%", "JOSÉ", "José"};

        // '%' and '_' are the characters typed.
        QTest::newRow("number contains _") << M << "会员编号" << "包含" << "_" << QStringList{"José"};
        QTest::newRow("number lacks _") << M << "会员编号" << "不包含" << "_" << QStringList{"É", "é", "李四", "王%", "JOSÉ"};
        QTest::newRow("name contains %") << M << "会员姓名" << "包含" << "%" << QStringList{"王%"};
        QTest::newRow("sale number contains %") << S << "消费单号" << "包含" << "%" << QStringList{"S%1"};
        QTest::newRow("sale number contains _") << S << "消费单号" << "包含" << "_" << QStringList{"S_2"};
    }
    void sameRows()
    {
        QFETCH(ListMode, mode);
        QFETCH(QString, field);
        QFETCH(QString, op);
        QFETCH(QString, value);
        QFETCH(QStringList, found);
        const QuickSearch::Outcome outcome =
            QuickSearch::search(mode, field, op, value, TestEnvironment::rights("1"), QStringLiteral("anna"));
        QCOMPARE(outcome.problem, QuickSearch::Problem::None);
        QCOMPARE(TableRows::column(shop.db(), outcome.query.sql(), labelColumn(mode)), found);
    }
};

QTEST_GUILESS_MAIN(TestSearchValues)
#include "tst_searchvalues.moc"
