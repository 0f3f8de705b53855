// 包含 on members' names: found through the index of the names' folded
// substrings where the typed text is long enough for it, by the rule on every
// name otherwise, the same rows either way and on both engines: those whose
// name holds the text by the fold rule, '%', '_', quotes and backslashes
// taken as characters.
#include "listlabels.h"
#include "mainwindow/listqueries.h"
#include "mainwindow/quicksearch.h"

#include "shared/data/aside/snapshotmodel.h"
#include "shared/data/names/textmatch.h"
#include "shared/data/sessions/database.h"
#include "shared/data/sessions/dialect.h"

#include "support/readonlyshop.h"
#include "support/tablerows.h"

#include <QTest>

namespace {

// Names the typed texts tell apart, in the order they are added (the list
// shows the newest first).
const QStringList names = {
    QStringLiteral("张三丰"),    QStringLiteral("张三"),      QStringLiteral("三丰"),      QStringLiteral("ＡＢＣ公司"),
    QStringLiteral("abc公司"),   QStringLiteral("Abc"),       QStringLiteral("王%五"),     QStringLiteral("王_五"),
    QStringLiteral("王x五"),     QStringLiteral("Straße 1"),  QStringLiteral("STRASSE 2"), QStringLiteral("say \"hi\""),
    QStringLiteral("x\\y z"),    QStringLiteral("a\u200Bbcd"),
};

void fill(Db::Connection db)
{
    Db::Transaction transaction(db);
    for (const QString &name : names)
        QVERIFY(TableRows::addMember(db, {{"HY_XM", name}, {"HY_CZZ", "anna"}, {"HY_GK", "0"}}) > 0);
    // A member without a name is found by no search.
    QVERIFY(TableRows::addMember(db, {{"HY_NO", "no name"}, {"HY_CZZ", "anna"}, {"HY_GK", "0"}}) > 0);
    QVERIFY(transaction.commit());
}

QString rights()
{
    return TestEnvironment::rights(QStringLiteral("1"));
}

QuickSearch::Outcome nameContains(const QString &typed)
{
    return QuickSearch::search(ListMode::Members, QStringLiteral("会员姓名"), QStringLiteral("包含"), typed, rights(),
                               QStringLiteral("anna"));
}

// The names a list shows as a search shows it: read whole, then its rows by
// their keys.
QStringList shown(const Db::Connection &db, const ListQuery &query)
{
    SnapshotModel model;
    if (!model.setRead(db, query, SnapshotModel::readWhole(db, query)))
        return {QStringLiteral("failed: ") + model.lastError()};
    QStringList out;
    for (int row = 0; row < model.rowCount(); ++row)
        out << model.value(row, labelColumn(ListMode::Members)).toString();
    return out;
}

} // namespace

class TestSubstringSearch : public QObject
{
    Q_OBJECT

    ReadOnlyShop shop;

private slots:
    void initTestCase_data() { TestEngines::addRows(); }
    void init() { shop.open(fill); }
    void cleanupTestCase() { shop.close(); }

    void sameRowsThroughTheIndexOrNot_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("indexed"); // long enough for the index
        QTest::addColumn<QStringList>("found");
        QTest::newRow("one character") << "张" << false << QStringList{"张三", "张三丰"};
        QTest::newRow("two characters") << "三丰" << false << QStringList{"三丰", "张三丰"};
        QTest::newRow("three characters") << "张三丰" << true << QStringList{"张三丰"};
        QTest::newRow("full-width typed, every spelling found")
            << "ａｂｃ" << true << QStringList{"a\u200Bbcd", "Abc", "abc公司", "ＡＢＣ公司"};
        QTest::newRow("capitals typed") << "ABC公司" << true << QStringList{"abc公司", "ＡＢＣ公司"};
        QTest::newRow("ß folds to ss") << "straße" << true << QStringList{"STRASSE 2", "Straße 1"};
        QTest::newRow("ss, two characters") << "SS" << false << QStringList{"STRASSE 2", "Straße 1"};
        QTest::newRow("an invisible character reads as nothing") << "abcd" << true << QStringList{"a\u200Bbcd"};
        QTest::newRow("% is a character") << "王%五" << true << QStringList{"王%五"};
        QTest::newRow("_ is a character") << "王_五" << true << QStringList{"王_五"};
        QTest::newRow("% alone") << "%" << false << QStringList{"王%五"};
        QTest::newRow("_ and a character") << "_五" << false << QStringList{"王_五"};
        QTest::newRow("quotes") << "\"hi\"" << true << QStringList{"say \"hi\""};
        QTest::newRow("a backslash") << "x\\y" << true << QStringList{"x\\y z"};
        QTest::newRow("none holds it") << "无此人" << true << QStringList{};
        QTest::newRow("none holds it, short") << "无此" << false << QStringList{};
    }
    void sameRowsThroughTheIndexOrNot()
    {
        QFETCH(QString, typed);
        QFETCH(bool, indexed);
        QFETCH(QStringList, found);
        const QuickSearch::Outcome outcome = nameContains(typed);
        QCOMPARE(outcome.problem, QuickSearch::Problem::None);
        // Rows read by key test each alone where the index finds them.
        QCOMPARE(!outcome.query.rowTest.isEmpty(), indexed);
        QCOMPARE(shown(shop.db(), outcome.query), found);
        QCOMPARE(TableRows::column(shop.db(), outcome.query.sql(), labelColumn(ListMode::Members)), found);
        // The rule on every name finds the same.
        const ListQuery everyName = ListQueries::list(ListMode::Members, rights(), QStringLiteral("anna"))
                                        .narrowed(TextMatch::contains(Dialect::of(shop.db()), QStringLiteral("HY_XM"), typed));
        QCOMPARE(TableRows::column(shop.db(), everyName.sql(), labelColumn(ListMode::Members)), found);
    }
};

QTEST_GUILESS_MAIN(TestSubstringSearch)
#include "tst_substringsearch.moc"
