// The stock report window: the report it opens on, its columns, rows and
// totals line, running again, sorting by a column, a failed query, the
// proportional resize, a report of another range never shown, and long
// reports going into the list with the window ticking.

#include "stockfixture.h"

#include "openers.h"
#include "stock/formresize.h"
#include "stock/repkc.h"

#include "shared/data/values/clock.h"
#include "shared/ui/windowregistry.h"

#include "support/formdriver.h"
#include "support/messagerecorder.h"
#include "support/testenvironment.h"

#include <QDateEdit>
#include <QHeaderView>
#include <QRadioButton>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

using namespace StockFixture;

namespace {

const QDateTime moment(QDate(2024, 3, 5), QTime(9, 7, 2));

QTreeWidget *listOf(repKC *window)
{
    return window->findChild<QTreeWidget *>(QStringLiteral("ListView3"));
}

QStringList headings(repKC *window)
{
    QStringList out;
    QTreeWidgetItem *header = listOf(window)->headerItem();
    for (int c = 0; c < header->columnCount(); ++c)
        out << header->text(c);
    return out;
}

QList<QStringList> rowsOf(repKC *window)
{
    QList<QStringList> out;
    QTreeWidget *list = listOf(window);
    for (int r = 0; r < list->topLevelItemCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < list->columnCount(); ++c)
            cells << list->topLevelItem(r)->text(c);
        out << cells;
    }
    return out;
}

QRadioButton *option(repKC *window, int index)
{
    return window->findChild<QRadioButton *>(QStringLiteral("Option1_%1").arg(index));
}

// The report runs away from the window's thread: its rows shown, or its
// failure said, once it is done.
repKC *shown(repKC *window)
{
    if (window && !Kit::waitForWork(window))
        return nullptr;
    return window;
}

repKC *openFrom(const char *command)
{
    Openers::run(QLatin1String(command));
    return shown(WindowRegistry::find<repKC>());
}

} // namespace

class TestRepKC : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<Clock::Pinned> pinned;
    Db::Connection db;

private slots:
    void init()
    {
        env = std::make_unique<TestEnvironment>();
        pinned = std::make_unique<Clock::Pinned>(moment);
        db = env->useLocalDatabase();
        env->loginAs(QStringLiteral("anna"), TestEnvironment::rights(QStringLiteral("1"), {"b_rept"}));
        addProduct(db, QStringLiteral("P"), 10, 2.5);
        addProduct(db, QStringLiteral("Q"), QVariant(), 3);
        addPurchaseLine(db, QStringLiteral("P"), 10, 3, QStringLiteral("2024-03-05"));
        addPurchaseLine(db, QStringLiteral("P"), 10, 4, QStringLiteral("2024-03-05"));
        addPurchaseLine(db, QStringLiteral("Q"), 5, 1, QStringLiteral("2024-03-05"));
        addPurchaseLine(db, QStringLiteral("Q"), 5, 9, QStringLiteral("2024-03-06"));
        addSaleLine(db, QStringLiteral("P"), 12, 0.5, QStringLiteral("2024-03-05"));
        addSaleLine(db, QStringLiteral("Q"), 12, 0.5, QStringLiteral("2024-03-05"));
    }
    void cleanup()
    {
        db = Db::Connection();
        env.reset();
        pinned.reset();
    }

    void opensOnTheReportAsked_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::addColumn<QString>("totals");
        QTest::newRow("当前库存报表") << "mnukcrep" << 0 << QStringList{"序号", "产品名", "规格型号", "进货价", "库存量"}
                                      << QList<QStringList>{{"1", "P", "", "2.5", "10"}, {"2", "Q", "", "3", ""}}
                                      << "总金额:25  总数量:10";
        QTest::newRow("出库统计") << "mnuckmx" << 1 << QStringList{"序号", "产品名", "出库量"}
                                  << QList<QStringList>{{"1", "P", "0.5"}, {"2", "Q", "0.5"}} << "小计：1";
        QTest::newRow("入库统计表") << "mnulktj" << 2 << QStringList{"序号", "产品名", "进货总计", "进货量"}
                                    << QList<QStringList>{{"1", "P", "70", "7"}, {"2", "Q", "5", "1"}}
                                    << "总金额:75  总数量:8";
        QTest::newRow("入库明细表") << "mnulkmx" << 3 << QStringList{"序号", "日期", "供应商", "产品", "总金额", "进货量"}
                                    << QList<QStringList>{{"1", "2024/3/5", "甲", "Q", "5", "1"},
                                                          {"2", "2024/3/5", "甲", "P", "40", "4"},
                                                          {"3", "2024/3/5", "甲", "P", "30", "3"}}
                                    << "总金额:75  总数量:8";
    }
    void opensOnTheReportAsked()
    {
        QFETCH(QString, command);
        QFETCH(int, selected);
        QFETCH(QStringList, columns);
        QFETCH(QList<QStringList>, rows);
        QFETCH(QString, totals);
        repKC *window = openFrom(command.toLatin1().constData());
        QVERIFY(window && window->isVisible());
        QCOMPARE(window->windowTitle(), QStringLiteral("库存报表"));
        for (int i = 0; i < 4; ++i)
            QCOMPARE(option(window, i)->isChecked(), i == selected);
        for (const char *picker : {"text1", "text2"})
            QCOMPARE(window->findChild<QDateEdit *>(QLatin1String(picker))->date(), moment.date());
        QCOMPARE(headings(window), columns);
        QCOMPARE(rowsOf(window), rows);
        QCOMPARE(Kit::textOf(window, "Label3"), totals);
        QVERIFY(env->messages().shown().isEmpty());
    }

    void runsAgainAndKeepsItsReportWhenOpenedAgain()
    {
        repKC *window = openFrom("mnulktj");
        window->findChild<QDateEdit *>(QStringLiteral("text2"))->setDate(moment.date().addDays(1));
        // Clicking the option already chosen runs the report again.
        option(window, 2)->click();
        QVERIFY(shown(window));
        QCOMPARE(Kit::textOf(window, "Label3"), QStringLiteral("总金额:120  总数量:17"));
        option(window, 0)->click();
        QVERIFY(shown(window));
        QCOMPARE(headings(window).size(), 5);
        // Another report command brings the open window forward as it is.
        QCOMPARE(openFrom("mnulkmx"), window);
        QVERIFY(option(window, 0)->isChecked());
        QCOMPARE(headings(window).size(), 5);
    }

    void sortsAsTextFlippingForAllColumns()
    {
        for (int i = 0; i < 9; ++i)
            addProduct(db, QStringLiteral("R%1").arg(i), i);
        repKC *window = openFrom("mnukcrep");
        QCOMPARE(listOf(window)->topLevelItemCount(), 11);
        auto firstOf = [window](int column) { return listOf(window)->topLevelItem(0)->text(column); };
        QHeaderView *header = listOf(window)->header();
        // The first click sorts descending, by the cells' characters: "9" before "11".
        emit header->sectionClicked(0);
        QCOMPARE(firstOf(0), QStringLiteral("9"));
        QCOMPARE(listOf(window)->topLevelItem(1)->text(0), QStringLiteral("8"));
        QCOMPARE(listOf(window)->topLevelItem(2)->text(0), QStringLiteral("7"));
        // The next click, on any column, flips to ascending.
        emit header->sectionClicked(4);
        QCOMPARE(firstOf(4), QString());
        QCOMPARE(listOf(window)->topLevelItem(2)->text(4), QStringLiteral("1"));
        QCOMPARE(listOf(window)->topLevelItem(3)->text(4), QStringLiteral("10"));
        emit header->sectionClicked(1);
        QCOMPARE(firstOf(1), QStringLiteral("R8"));
    }

    void failedQueryIsReported()
    {
        QVERIFY(Db::run(db, {QStringLiteral("drop table JhMX"), {}}));
        repKC *window = openFrom("mnulkmx");
        const Messages::Box box = env->messages().last();
        QVERIFY(box.text.startsWith(QStringLiteral("读取数据失败")));
        QCOMPARE(box.icon, Messages::Icon::Critical);
        QCOMPARE(listOf(window)->topLevelItemCount(), 0);
        QCOMPARE(Kit::textOf(window, "Label3"), QString());
    }

    // A movement report is of its range: a date changed empties the list
    // and its totals; the current stock is of no range and stays.
    void aChangedRangeEmptiesAMovementReport()
    {
        repKC *window = openFrom("mnuckmx");
        QCOMPARE(listOf(window)->topLevelItemCount(), 2);
        QCOMPARE(Kit::textOf(window, "Label3"), QStringLiteral("小计：1"));
        Kit::type(window, {{"text1", moment.date().addDays(-1)}});
        QCOMPARE(listOf(window)->topLevelItemCount(), 0);
        QCOMPARE(Kit::textOf(window, "Label3"), QString());
        // Run again, it shows the new range's.
        option(window, 1)->click();
        QVERIFY(shown(window));
        QCOMPARE(rowsOf(window), (QList<QStringList>{{"1", "P", "0.5"}, {"2", "Q", "0.5"}}));

        option(window, 0)->click();
        QVERIFY(shown(window));
        QCOMPARE(listOf(window)->topLevelItemCount(), 2);
        Kit::type(window, {{"text2", moment.date().addDays(1)}});
        QCOMPARE(listOf(window)->topLevelItemCount(), 2);
        QCOMPARE(Kit::textOf(window, "Label3"), QStringLiteral("总金额:25  总数量:10"));
        QVERIFY(env->messages().shown().isEmpty());
    }

    // A long report's rows go into the list while the window's event loop
    // goes on: at some of its turns the list holds part of them; a column
    // clicked meanwhile sorts them all.
    void rowsGoInWithTheWindowTicking()
    {
        constexpr int lines = 30000;
        QVERIFY(Db::run(db, {QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < ?) "
                                            "insert into JhMX (productname, GYS_ID, price, num, unitprice, JH_DATE, indexflag) "
                                            "select 'P' || i, '甲', 1, 1, 1, '2024-03-05', 'k' from n"),
                             {lines}}));
        repKC *window = openFrom("mnukcrep");
        const int whole = lines + 3; // and the day's three
        QSet<int> partway; // the rows the list held at turns of the loop before it held all
        bool sorted = false;
        QTimer tick;
        tick.setInterval(0);
        connect(&tick, &QTimer::timeout, [&] {
            const int in = listOf(window)->topLevelItemCount();
            if (in > 0 && in < whole) {
                partway.insert(in);
                if (!sorted) {
                    sorted = true;
                    emit listOf(window)->header()->sectionClicked(3); // 产品, descending
                }
            }
        });
        tick.start();
        option(window, 3)->click();
        QVERIFY(shown(window));
        QTRY_COMPARE_WITH_TIMEOUT(listOf(window)->topLevelItemCount(), whole, 60000);
        tick.stop();
        QVERIFY2(partway.size() >= 2, qPrintable(QString::number(partway.size())));
        QVERIFY(sorted);
        // By the product's text, descending: "Q" first, every row among them.
        QTRY_COMPARE(listOf(window)->topLevelItem(0)->text(3), QStringLiteral("Q"));
        QCOMPARE(listOf(window)->topLevelItem(1)->text(3), QStringLiteral("P9999"));
        QCOMPARE(listOf(window)->topLevelItem(whole - 1)->text(3), QStringLiteral("P"));
    }

    void shrinkAndGrowRestoreTheControls()
    {
        repKC *window = openFrom("mnukcrep");
        const QSize design = window->size();
        QMap<QString, QRect> places;
        for (QWidget *control : window->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            places.insert(control->objectName(), control->geometry());
        QCOMPARE(places.value("ListView3").size(), QSize(521, 329));

        window->resize(design * 2);
        QCOMPARE(listOf(window)->geometry(), QRect(0, 118, 1042, 658));
        QCOMPARE(option(window, 3)->geometry().topLeft(), places.value("Option1_3").topLeft() * 2);
        window->resize(3, 2);
        window->resize(design);
        // Painted as when the places were taken: the skin places its pictures as it paints.
        window->repaint();
        for (QWidget *control : window->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (!control->isWindow()) // not the busy box, a window of its own
                QCOMPARE(control->geometry(), places.value(control->objectName()));
        }
    }
};

QTEST_MAIN(TestRepKC)
#include "tst_repkc.moc"
