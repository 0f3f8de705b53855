// Every window's read that grows with the shop waits away from the window,
// on both engines: held by another counter, the window answers all the while
// (a timer on its thread goes on ticking), a stop shows nothing of the read
// (nor of the list before), and once let go the same read shows its rows. A
// read that fails says so, never an empty list. The reminder timer's check
// waits so too, and a window that goes takes its check with it.
#include "openers.h"

#include "callerid/kvmain.h"
#include "mainwindow/frmmain.h"
#include "membercare/sysalert.h"
#include "members/frmcustdetail.h"
#include "smsqueue/smssend.h"
#include "stock/frmgys.h"

#include "shared/data/state/appstate.h"
#include "shared/data/values/clock.h"
#include "shared/data/sessions/database.h"
#include "shared/data/schema/drivesettings.h"
#include "shared/ui/openers.h"
#include "shared/ui/windowregistry.h"
#include "shared/ui/windowwork.h"

#include "support/formdriver.h"
#include "support/heldtable.h"
#include "support/messagerecorder.h"
#include "support/readfailure.h"
#include "support/tablerows.h"
#include "support/testengines.h"
#include "support/testenvironment.h"

#include <QAction>
#include <QDeadlineTimer>
#include <QHeaderView>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <functional>

namespace {

const QDate today(2026, 5, 31);

// The shop the windows read: three members (two of type 金卡, one due for a
// low balance), two consumptions of 张三, two suppliers, two calls today.
struct Shop
{
    qint64 zhang = 0;
};

Shop fill(const Db::Connection &db)
{
    Shop shop;
    shop.zhang = TableRows::addMember(db, {{"HY_NO", "A1"}, {"HY_XM", "张三"}, {"HY_Mobil", "13800000001"}, {"HY_KZT", "可用"},
                                           {"HY_KLX", "储值卡"}, {"HY_YE", 3}, {"HY_LB", "金卡"}});
    TableRows::addMember(db, {{"HY_NO", "A2"}, {"HY_XM", "李四"}, {"HY_Mobil", "13800000002"}, {"HY_KZT", "可用"},
                              {"HY_KLX", "储值卡"}, {"HY_YE", 100}, {"HY_LB", "金卡"}});
    TableRows::addMember(db, {{"HY_NO", "A3"}, {"HY_XM", "王五"}});
    TableRows::insert(db, QStringLiteral("client_type"), {{"client_type", "金卡"}});
    for (const char *number : {"S1", "S2"})
        TableRows::insert(db, QStringLiteral("sales"), {{"companyid", shop.zhang}, {"Sal_NO", number}, {"sal_gk", "1"}});
    for (const char *name : {"甲", "乙"})
        TableRows::insert(db, QStringLiteral("GYS"), {{"GYS_MC", name}, {"GYS_ZJE", 10}});
    TableRows::insert(db, QStringLiteral("CL_Cidlist"), {{"DateTime", "2026-05-31 09:00:00"}, {"CallerID", "13800000001"}});
    TableRows::insert(db, QStringLiteral("CL_Cidlist"), {{"DateTime", "2026-05-31 10:00:00"}, {"CallerID", "02000000000"}});
    DriveInfo::write(db, {{"HYTX", "1"}, {"HYJE", "10"}});
    return shop;
}

QStringList gridColumn(QWidget *window, int column)
{
    const QAbstractItemModel *m = window->findChild<QTableView *>(QStringLiteral("DataGrid1"))->model();
    QStringList out;
    for (int r = 0; r < m->rowCount(); ++r)
        out << m->index(r, column).data().toString();
    return out;
}

QStringList treeColumn(QWidget *window, const QString &list, int column)
{
    const auto *tree = window->findChild<QTreeWidget *>(list);
    QStringList out;
    for (int r = 0; r < tree->topLevelItemCount(); ++r)
        out << tree->topLevelItem(r)->text(column);
    return out;
}

// A read of one window: the table it waits for, the window it is read in
// (its own reads at opening done), how it is started (on the window open,
// or a window opened anew: returned), what shows of it, and what shows once
// it is let go.
struct Read
{
    QString table;
    std::function<QWidget *()> open;
    std::function<QWidget *(QWidget *)> start;
    std::function<QStringList(QWidget *)> shown;
    QStringList whole;
};

// The main window on the list of `from`, its first list read.
QWidget *mainWindowOn(const QString &from)
{
    auto *w = WindowRegistry::load<frmMain>();
    if (!Kit::waitForWork(w))
        return nullptr;
    if (!from.isEmpty()) {
        Kit::click(w, from);
        if (!Kit::waitForWork(w))
            return nullptr;
    }
    return w;
}

// A window opened on screen, its reads at opening done and its rows painted
// (a grid reads the rows it shows as it paints them).
QWidget *shownAndPainted(QWidget *w)
{
    if (!Kit::waitForWork(w) || !QTest::qWaitForWindowExposed(w))
        return nullptr;
    w->repaint();
    return w;
}

QTreeWidgetItem *node(QWidget *main, const QString &text)
{
    const auto found = main->findChild<QTreeWidget *>(QStringLiteral("tvTreeView"))
                           ->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

Read readOf(const QString &name, const Shop &shop)
{
    const auto clicked = [](const QString &control) {
        return [control](QWidget *w) {
            Kit::click(w, control);
            return w;
        };
    };
    const auto names = [](QWidget *w) { return gridColumn(w, 2); };
    if (name == QStringLiteral("会员列表"))
        return {QStringLiteral("company"), [] { return mainWindowOn(QStringLiteral("mnuSalesList")); },
                clicked(QStringLiteral("mnuCustList")), names, {"王五", "李四", "张三"}};
    if (name == QStringLiteral("消费列表"))
        return {QStringLiteral("sales"), [] { return mainWindowOn({}); }, clicked(QStringLiteral("mnuSalesList")),
                [](QWidget *w) { return gridColumn(w, 3); }, {"S2", "S1"}};
    if (name == QStringLiteral("会员列表 by 姓名"))
        return {QStringLiteral("company"), [] { return mainWindowOn({}); },
                [](QWidget *w) {
                    emit w->findChild<QTableView *>(QStringLiteral("DataGrid1"))->horizontalHeader()->sectionClicked(2);
                    return w;
                },
                names, {"王五", "李四", "张三"}};
    if (name == QStringLiteral("会员类别 金卡"))
        return {QStringLiteral("company"), [] { return mainWindowOn({}); },
                [](QWidget *w) {
                    emit w->findChild<QTreeWidget *>(QStringLiteral("tvTreeView"))->itemClicked(node(w, QStringLiteral("金卡")), 0);
                    return w;
                },
                names, {"李四", "张三"}};
    if (name == QStringLiteral("全选"))
        return {QStringLiteral("company"),
                [] {
                    return shownAndPainted(WindowRegistry::open<SMSsend>());
                },
                clicked(QStringLiteral("Command6")),
                [](QWidget *w) { return Kit::textOf(w, QStringLiteral("Text1")).split(QLatin1Char(';'), Qt::SkipEmptyParts); },
                {"13800000002", "13800000001"}};
    if (name == QStringLiteral("供应商管理"))
        return {QStringLiteral("GYS"),
                [] {
                    return shownAndPainted(WindowRegistry::open<frmGYS>());
                },
                [](QWidget *w) {
                    static_cast<frmGYS *>(w)->DataGridFresh();
                    return w;
                },
                [](QWidget *w) {
                    QStringList shown = gridColumn(w, 1);
                    if (!Kit::textOf(w, QStringLiteral("Label4")).isEmpty())
                        shown << Kit::textOf(w, QStringLiteral("Label4"));
                    return shown;
                },
                {"甲", "乙", "20"}};
    if (name == QStringLiteral("系统提醒"))
        return {QStringLiteral("company"),
                [] {
                    return shownAndPainted(WindowRegistry::open<sysalert>());
                },
                [](QWidget *) -> QWidget * {
                    WindowRegistry::close<sysalert>();
                    return WindowRegistry::open<sysalert>();
                },
                [](QWidget *w) { return treeColumn(w, QStringLiteral("ListView1"), 3); }, {"张三"}};
    if (name == QStringLiteral("会员消费记录"))
        return {QStringLiteral("sales"),
                [zhang = shop.zhang] {
                    appState().CurrentRecordId = {RecordKind::Member, qint32(zhang)};
                    return shownAndPainted(WindowRegistry::open<frmCustDetail>());
                },
                [](QWidget *w) {
                    QTabBar *bar = w->findChild<QTabWidget *>(QStringLiteral("SSTab1"))->tabBar();
                    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
                    return w;
                },
                [](QWidget *w) { return treeColumn(w, QStringLiteral("ListView2"), 2); }, {"S2", "S1"}};
    if (name != QStringLiteral("来电记录"))
        return {};
    // Today's calls.
    return {QStringLiteral("CL_Cidlist"), [] { return shownAndPainted(WindowRegistry::open<KvMain>()); },
            clicked(QStringLiteral("image12")), [](QWidget *w) { return treeColumn(w, QStringLiteral("ListView3"), 1); },
            {"02000000000", "13800000001"}};
}

WindowWork *running(QWidget *window)
{
    for (WindowWork *work : window->findChildren<WindowWork *>()) {
        if (work->isRunning())
            return work;
    }
    return nullptr;
}

// Whether the window's thread goes on turning: a timer on it ticks again
// and again.
bool ticking()
{
    int ticks = 0;
    QTimer tick;
    tick.setInterval(0);
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start();
    QDeadlineTimer patience(60000);
    while (ticks < 50 && !patience.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    return ticks >= 50;
}

// Lets what the window was sent run: nothing is on its way after.
void settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

} // namespace

class TestHeldReads : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<Clock::Pinned> pinned;
    Db::Connection db;
    Shop shop;
    QStringList ran; // the openers run, by name

private slots:
    void initTestCase_data() { TestEngines::addRows(); }
    void init()
    {
        if (TestEngines::skipUnavailable())
            return;
        env = std::make_unique<TestEnvironment>();
        db = env->useDatabase(TestEngines::current());
        pinned = std::make_unique<Clock::Pinned>(QDateTime(today, QTime(12, 0)));
        shop = fill(db);
        env->loginAs(QStringLiteral("anna"), TestEnvironment::rights("1", {}, true));
        ran.clear();
    }
    // The window of the read, open, nothing said yet.
    QWidget *opened(const Read &r)
    {
        QWidget *window = r.open ? r.open() : nullptr;
        env->messages().clear();
        return window;
    }

    void cleanup()
    {
        Kit::closeAllWindows();
        pinned.reset();
        db = Db::Connection();
        env.reset();
    }

    void aHeldReadLeavesTheWindowAnsweringAndAStopShowsNothing_data()
    {
        QTest::addColumn<QString>("read");
        for (const char *name : {"会员列表", "消费列表", "会员列表 by 姓名", "会员类别 金卡", "全选", "供应商管理", "系统提醒",
                                 "会员消费记录", "来电记录"})
            QTest::newRow(name) << QString::fromUtf8(name);
    }
    void aHeldReadLeavesTheWindowAnsweringAndAStopShowsNothing()
    {
        QFETCH(QString, read);
        const Read r = readOf(read, shop);
        QWidget *window = opened(r);
        QVERIFY(window);
        HeldTable held(db, appState().ConnectionString, r.table);
        QVERIFY(held.held());

        // Started while another counter holds the table: the window's
        // thread goes on turning, the read waits, nothing shows meanwhile.
        window = r.start(window);
        QVERIFY(window);
        WindowWork *work = running(window);
        QVERIFY(work);
        QVERIFY(ticking());
        QVERIFY(work->isRunning());
        QCOMPARE(r.shown(window), QStringList{});

        // Stopped (its box's 停止), then let go: nothing of it ever shows.
        const std::shared_ptr<AsideWork> stopped = work->last();
        work->stop();
        QVERIFY(!work->isRunning());
        held.release();
        QTRY_VERIFY_WITH_TIMEOUT(stopped->hasEnded(), 60000);
        settle();
        QCOMPARE(r.shown(window), QStringList{});
        QVERIFY(env->messages().shown().isEmpty());

        // The same read left to its end shows its rows.
        window = r.start(window);
        QVERIFY(Kit::waitForWork(window));
        QCOMPARE(r.shown(window), r.whole);
        QVERIFY(env->messages().shown().isEmpty());
    }

    void aReadThatFailsSaysSo_data() { aHeldReadLeavesTheWindowAnsweringAndAStopShowsNothing_data(); }
    void aReadThatFailsSaysSo()
    {
        QFETCH(QString, read);
        const Read r = readOf(read, shop);
        QWidget *window = opened(r);
        QVERIFY(window);
        QVERIFY(Db::run(db, {QStringLiteral("alter table %1 rename to %1_gone").arg(r.table), {}}));
        window = r.start(window);
        QVERIFY(Kit::waitForWork(window));
        QCOMPARE(r.shown(window), QStringList{});
        QCOMPARE(env->messages().shown().size(), 1);
        const Messages::Box said = env->messages().last();
        QVERIFY2(saysWhyNot(said.text), qPrintable(said.text));
        QCOMPARE(said.icon, Messages::Icon::Critical);
        QCOMPARE(said.title, window->windowTitle());
    }

    // The reminder timer's check looks at every member away from the
    // window: held, the window answers; the window gone, its check opens
    // nothing; let go, a due reminder opens the reminder window.
    void theReminderCheckWaitsAwayFromTheWindow()
    {
        QList<Opener> fakes{{QStringLiteral("sysalert"), [this] { ran << QStringLiteral("sysalert"); }}};
        Openers::install(fakes + ProgramOpeners::all());
        QVERIFY(DriveInfo::write(db, {{"Sys_alert", "1"}}));
        const auto check = [](frmMain *w) {
            QVERIFY(QMetaObject::invokeMethod(w->findChild<QTimer *>(QStringLiteral("Timer1")), "timeout",
                                              Qt::DirectConnection));
        };
        auto w = std::make_unique<frmMain>();
        QVERIFY(Kit::waitForWork(w.get()));
        {
            HeldTable held(db, appState().ConnectionString, QStringLiteral("company"));
            QVERIFY(held.held());
            check(w.get());
            QVERIFY(ticking());
            QVERIFY(!AsideWork::waitForAll(0)); // the check waits still
            w.reset();
        }
        QVERIFY(AsideWork::waitForAll(60000));
        settle();
        QVERIFY(ran.isEmpty());

        w = std::make_unique<frmMain>();
        check(w.get());
        QVERIFY(AsideWork::waitForAll(60000));
        settle();
        QCOMPARE(ran, QStringList{"sysalert"});
    }
};

QTEST_MAIN(TestHeldReads)
#include "tst_heldreads.moc"
