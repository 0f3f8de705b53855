/*
 * Checks the report windows as the program opens them. Each test makes a TestEnvironment with a
 * local database, pins the clock to `now`, logs in as administrator, runs an opener by its command
 * name and finds the window through WindowRegistry. runReport clicks the run control and waits for
 * the background work, and only then do the helpers read captions, pixel widths and cell texts
 * back from the ReportListView. The tests cover the recharge report reached from two menu items,
 * sorting by clicks on a header, opening a clicked sale, the name filter, a long table put in over
 * several slices, and the message a failed query gives.
 */
#include "reports/reportlistview.h"
#include "reports/reportwindows.h"

#include "openers.h"
#include "reportfixture.h"

#include "shared/data/state/appstate.h"
#include "shared/data/values/clock.h"
#include "shared/ui/openers.h"
#include "shared/ui/twips.h"
#include "shared/ui/windowregistry.h"
#include "support/formdriver.h"
#include "support/messagerecorder.h"
#include "support/testenvironment.h"

#include <QDateEdit>
#include <QHeaderView>
#include <QSet>
#include <QTest>
#include <QTimer>

namespace {

using ReportFixture::addMember;
using ReportFixture::insert;

// Both date boxes start on this date, so every record the tests insert is dated 2026-04-30 to fall
// inside the default range.
const QDateTime now(QDate(2026, 4, 30), QTime(10, 0));

// Records the sales the detail window would open.
QList<RecordHandoff> opened;

// Swaps the "SalesDetail" opener for a probe that records appState().CurrentRecordId, so a
// double-click leaves a handoff to check instead of opening a detail window; the program's other
// openers stay installed beside it.
void installSalesDetailProbe()
{
    // opened is a global shared by all tests, so it is emptied here or handoffs from an earlier
    // test would still be counted.
    opened.clear();
    QList<Opener> openers{{QStringLiteral("SalesDetail"), [] { opened << appState().CurrentRecordId; }}};
    Openers::install(openers + ProgramOpeners::all());
}

// One caption for each model column, read through the view's own caption() rather than the model's
// header data.
QStringList headers(const ReportListView *list)
{
    QStringList out;
    for (int i = 0; i < list->model()->columnCount(); ++i)
        out << list->caption(i);
    return out;
}

// Widths in pixels, to be compared against px() of the twip widths.
QList<int> widths(const ReportListView *list)
{
    QList<int> out;
    for (int i = 0; i < list->model()->columnCount(); ++i)
        out << list->columnWidth(i);
    return out;
}

// Reads texts for every row of the view, the totals row last, so the expected lists have one entry
// more than there are records.
QStringList column(const ReportListView *list, int c)
{
    QStringList out;
    for (int i = 0; i < list->rowCount(); ++i)
        out << list->text(i, c);
    return out;
}

// Expected widths are written in twips; each is converted with Twips::px so the comparison is made
// in pixels.
QList<int> px(const QList<int> &twips)
{
    QList<int> out;
    for (int t : twips)
        out << Twips::px(t);
    return out;
}

// The centre of the row's first cell, in viewport coordinates, which is where the mouse events
// below are sent.
QPoint rowCentre(const ReportListView *list, int row)
{
    return list->visualRect(list->model()->index(row, 0)).center();
}

// A single click selects the row; with twice set, a double-click follows at the same point, as a
// user's double-click would.
void clickRow(ReportListView *list, int row, bool twice = false)
{
    const QPoint at = rowCentre(list, row);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    if (twice)
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
}

void clickHeader(ReportListView *list, int column)
{
    QHeaderView *h = list->horizontalHeader();
    // Clicks halfway across the section at half the header's height, so the click lands inside the
    // column whatever its width.
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(column) + h->sectionSize(column) / 2, h->height() / 2));
    // The rows are sorted away from the window's thread.
    QVERIFY(Kit::waitForWork(list));
}

// Runs the report and waits for its rows.
void runReport(QWidget *window)
{
    // The run control is found by its object name, command3.
    Kit::click(window, QStringLiteral("command3"));
    QVERIFY(Kit::waitForWork(window));
}

// One member with three stored-value recharges dated today, of 100, 20 and 3, so the totals row of
// the report reads 100 + 20 + 3 = 123.
void addRecharges(Db::Connection db)
{
    const qint64 zhang = addMember(db, {{"HY_XM", "张三"}});
    for (double amount : {100.0, 20.0, 3.0})
        insert(db, QStringLiteral("charge"), {{"companyid", zhang}, {"chr_time", "2026-04-30"}, {"chr_JE", amount},
                                              {"chr_SJE", 1}, {"Chr_times", 0}, {"Chr_Stimes", 0}, {"HY_KLX", "储值卡"}});
}

} // namespace

class TestReportWindows : public QObject
{
    Q_OBJECT
private slots:
    void rechargeReportFromBothMenuItems_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("充值报表") << "mnuCzrep";
        QTest::newRow("充值列表") << "mnuContectList";
    }

    // Both menu commands must open the same RepCZ window, with the same title, with both dates on
    // today and an empty list until it is run.
    void rechargeReportFromBothMenuItems()
    {
        QFETCH(QString, command);
        TestEnvironment env;
        addRecharges(env.useLocalDatabase());
        Clock::Pinned pinned(now);
        TestEnvironment::loginAsAdministrator();
        QVERIFY(Openers::run(command));
        auto *w = WindowRegistry::find<RepCZ>();
        QVERIFY(w && w->isVisible());
        QCOMPARE(w->windowTitle(), QStringLiteral("充值报表"));
        QCOMPARE(w->findChild<QDateEdit *>(QStringLiteral("text1"))->date(), now.date());
        QCOMPARE(w->findChild<QDateEdit *>(QStringLiteral("text2"))->date(), now.date());
        QCOMPARE(w->list()->rowCount(), 0);

        runReport(w);
        ReportListView *list = w->list();
        QCOMPARE(headers(list), (QStringList{"序号", "充值日期", "会员姓名", "消费模式", "充值", "送值", "充次数", "送次数",
                                             "备注", "到期时间", "操作者", "id"}));
        QCOMPARE(widths(list), px({500, 1300, 1500, 1000, 800, 800, 800, 800, 2000, 1300, 1000, 10}));
        // Three recharges plus the totals row, numbered 1 to 4.
        QCOMPARE(column(list, 0), (QStringList{"1", "2", "3", "4"}));
        QCOMPARE(column(list, 3), (QStringList{"储值卡", "储值卡", "储值卡", "  总计:"}));
        // The amounts come out as 3, 20, 100, and the fourth row holds their sum, 123.
        QCOMPARE(column(list, 4), (QStringList{"3", "20", "100", "123"}));
    }

    void headerClicksSortByTextDescendingFirst()
    {
        TestEnvironment env;
        addRecharges(env.useLocalDatabase());
        Clock::Pinned pinned(now);
        TestEnvironment::loginAsAdministrator();
        Openers::run(QStringLiteral("mnuCzrep"));
        auto *w = WindowRegistry::find<RepCZ>();
        runReport(w);
        ReportListView *list = w->list();

        // The first click sorts by text and descending: "3" > "20" > "123" > "100" compared
        // character by character, and the totals row is sorted along with the others.
        clickHeader(list, 4);
        QCOMPARE(column(list, 4), (QStringList{"3", "20", "123", "100"})); // text order: the totals row among them
        // A click on another column still flips the direction, so column 0 now comes out
        // ascending.
        clickHeader(list, 0);
        QCOMPARE(column(list, 0), (QStringList{"1", "2", "3", "4"})); // the order flips whatever the column
        // Flipping again goes back to descending text order on the amounts.
        clickHeader(list, 4);
        QCOMPARE(column(list, 4), (QStringList{"3", "20", "123", "100"}));
        // A new run keeps the sort.
        runReport(w);
        // A fresh run brings in new rows yet keeps the column and the direction chosen before.
        QCOMPARE(column(list, 4), (QStringList{"3", "20", "123", "100"}));
    }

    void memberSalesOpensTheClickedSale()
    {
        TestEnvironment env;
        Db::Connection db = env.useLocalDatabase();
        installSalesDetailProbe();
        Clock::Pinned pinned(now);
        const qint64 member = addMember(db, {{"HY_XM", "张三"}, {"HY_NO", "A13"}, {"HY_KLX", "储值卡"}});
        // Sale 40000 with Sal_CS 1 and sale 7 with Sal_CS 2; the totals row then shows 1 + 2 = 3
        // in column 8 and leaves the id column empty.
        Db::run(db, {QStringLiteral("insert into sales (Sal_ID, companyid, Sal_date, Sal_ZJE, Sal_ZHJE, Sal_SKJE, Sal_CS) "
                                    "values (40000, ?, '2026-04-30', 10, 9, 9, 1)"),
                     {member}});
        Db::run(db, {QStringLiteral("insert into sales (Sal_ID, companyid, Sal_date, Sal_ZJE, Sal_ZHJE, Sal_SKJE, Sal_CS) "
                                    "values (7, ?, '2026-04-30', 5, 5, 5, 2)"),
                     {member}});

        TestEnvironment::loginAsAdministrator();
        QVERIFY(Openers::run(QStringLiteral("mnuhyxf")));
        auto *w = WindowRegistry::find<RepHYSal>();
        QCOMPARE(w->windowTitle(), QStringLiteral("会员消费统计表"));
        runReport(w);
        ReportListView *list = w->list();
        QCOMPARE(headers(list), (QStringList{"序号", "消费日期", "会员编号", "会员姓名", "卡类型", "总金额", "折后金额", "收款金额",
                                             "淌费次数", "备注", "操作者", "id"}));
        QCOMPARE(widths(list), px({500, 1300, 1200, 1200, 1000, 800, 900, 900, 900, 2000, 1000, 10}));
        QCOMPARE(column(list, 11), (QStringList{"40000", "7", ""}));
        QCOMPARE(list->text(2, 4), QStringLiteral("  总计:"));
        QCOMPARE(list->text(2, 8), QStringLiteral("3"));

        // Nothing chosen yet: a double-click on the totals row opens nothing.
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rowCentre(list, 2));
        // No sale has been chosen, and the totals row has no id, so nothing is handed over.
        QVERIFY(opened.isEmpty());

        // Clicking and then double-clicking the first row hands over sale 40000 as
        // RecordKind::Sale.
        clickRow(list, 0, true);
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.last().kind, RecordKind::Sale);
        QCOMPARE(opened.last().id, 40000);

        // The totals row keeps the sale clicked before.
        clickRow(list, 1);
        // After row 1 is clicked, a double-click on the totals row opens sale 7, the sale selected
        // last.
        clickRow(list, 2, true);
        QCOMPARE(opened.size(), 2);
        QCOMPARE(opened.last().id, 7);
    }

    void memberSalesFilterNarrowsByNumberOrName()
    {
        TestEnvironment env;
        Db::Connection db = env.useLocalDatabase();
        Clock::Pinned pinned(now);
        // All three members share number A1, so only the name can tell them apart; the apostrophe
        // in O'Brien then goes into the filter as typed text.
        for (const char *name : {"张13", "李四", "O'Brien"}) {
            const qint64 m = addMember(db, {{"HY_XM", QString::fromUtf8(name)}, {"HY_NO", "A1"}});
            insert(db, QStringLiteral("sales"), {{"companyid", m}, {"Sal_date", "2026-04-30"}});
        }
        TestEnvironment::loginAsAdministrator();
        Openers::run(QStringLiteral("mnuhyxf"));
        auto *w = WindowRegistry::find<RepHYSal>();
        // Filtering on "O'B" leaves O'Brien and the totals row, and no error message may be shown.
        Kit::type(w, {{"Text3", "O'B"}});
        runReport(w);
        QCOMPARE(column(w->list(), 3), (QStringList{"O'Brien", ""}));
        QVERIFY(env.messages().shown().isEmpty());
    }

    // A long report goes into its list while the window's event loop goes
    // on: at some of its turns the view holds part of the rows.
    void aLongReportGoesInWithTheWindowTicking()
    {
        TestEnvironment env;
        // Three million identical two-column rows handed straight to a ReportListView, with no
        // window or database involved.
        constexpr qsizetype rows = 3000000;
        ListReports::Table table;
        const QStringList row{QStringLiteral("1"), QStringLiteral("2026/4/30")};
        for (qsizetype r = 0; r < rows; ++r)
            table.rows << row;
        ReportListView list;
        list.resize(600, 400);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));

        QSet<int> partway; // the rows the view held at turns of the loop before it held all
        QTimer tick;
        tick.setInterval(0);
        connect(&tick, &QTimer::timeout, [&] {
            const int given = list.model()->rowCount();
            // Only row counts strictly between none and all are kept, so partway holds just the
            // partial states seen by a running loop.
            if (given > 0 && given < rows)
                partway.insert(given);
        });
        tick.start();
        // The table is moved in, and the rows then reach the model in slices while the timer keeps
        // firing.
        list.showReport(ListReports::memberSales(), std::move(table));
        QTRY_VERIFY_WITH_TIMEOUT(list.complete(), 60000);
        tick.stop();
        // Once complete() is true, the model and the view both report every row.
        QCOMPARE(list.model()->rowCount(), rows);
        QCOMPARE(list.rowCount(), rows);
        // Given over several slices, the loop turning between them.
        QVERIFY2(partway.size() >= 2, qPrintable(QString::number(partway.size())));
    }

    void aFailedQuerySaysWhy()
    {
        TestEnvironment env;
        Db::Connection db = env.useLocalDatabase();
        // With the sales table gone, the member sales query can only fail.
        Db::run(db, {QStringLiteral("drop table sales"), {}});
        TestEnvironment::loginAsAdministrator();
        Openers::run(QStringLiteral("mnuhyxf"));
        auto *w = WindowRegistry::find<RepHYSal>();
        runReport(w);
        // The failure shows a critical message under the window's title with text starting 读取数据失败,
        // and the list stays empty.
        QCOMPARE(env.messages().last().icon, Messages::Icon::Critical);
        QCOMPARE(env.messages().last().title, QStringLiteral("会员消费统计表"));
        QVERIFY(env.messages().last().text.startsWith(QStringLiteral("读取数据失败")));
        QCOMPARE(w->list()->rowCount(), 0);
    }
};

QTEST_MAIN(TestReportWindows)
#include "tst_reportwindows.moc"
