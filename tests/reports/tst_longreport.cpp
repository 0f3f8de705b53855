// A report over a shop large enough to take seconds, on both engines, the
// program on two cores as a shop's counter runs it: the window answers while
// it works, a second click starts nothing, and its box's 停止 (or closing the
// window) ends the work with its statement, and no rows come after. A report
// held by another counter's lock says so in the shop's words.
#include "longshop.h"

#include "shared/data/state/appstate.h"
#include "shared/data/values/clock.h"
#include "shared/data/sessions/dbtrouble.h"
#include "support/messagerecorder.h"
#include "support/othercounter.h"
#include "support/testenvironment.h"
#include "support/twocores.h"

#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>

#include <sqlite3.h>

using namespace LongShop;

class TestLongReport : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { TestEngines::addRows(); }
    void initTestCase() { QVERIFY(TwoCores::pin()); }
    void init() { TestEngines::skipUnavailable(); }

    void theWindowAnswersAndTheStopEndsTheReport()
    {
        TestEnvironment env;
        const Db::Connection db = env.useDatabase(TestEngines::current());
        fill(db);
        Clock::Pinned pinned(QDateTime(QDate(2026, 4, 30), QTime(10, 0)));
        TestEnvironment::loginAsAdministrator();
        QVERIFY(Openers::run(QStringLiteral("mnuhyxf")));
        auto *w = WindowRegistry::find<RepHYSal>();
        QVERIFY(w);
        Kit::type(w, {{"text1", QDate(2026, 4, 1)}});

        // The window's thread ticks while the report works.
        int ticks = 0;
        QTimer tick;
        connect(&tick, &QTimer::timeout, [&] { ++ticks; });
        tick.start(1);

        Kit::click(w, QStringLiteral("command3"));
        const std::shared_ptr<AsideWork> work = w->work()->last();
        QVERIFY(work && w->work()->isRunning());
        // Rows are being read, away from the window's thread.
        QTRY_VERIFY_WITH_TIMEOUT(work->done() > 0, 60000);
        const int ticksWhileReading = ticks;
        QVERIFY2(ticksWhileReading > 5, qPrintable(QString::number(ticksWhileReading)));
        // A second click while it works starts nothing.
        Kit::click(w, QStringLiteral("command3"));
        QCOMPARE(w->work()->last(), work);

        // The box says how far it got, and stops it.
        QProgressDialog *box = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((box = w->findChild<QProgressDialog *>(QStringLiteral("busyBox"))) && box->isVisible(),
                                 60000);
        QVERIFY(!work->hasEnded());
        auto *stop = box->findChild<QPushButton *>();
        QVERIFY(stop);
        QCOMPARE(stop->text(), QStringLiteral("停止"));
        stop->click();
        QVERIFY(!w->work()->isRunning());

        // Its statement ends: the work's thread is done with it short of the
        // last row, and nothing comes to the window after.
        QTRY_VERIFY_WITH_TIMEOUT(work->hasEnded(), 60000);
        // Short of the last row on the file; a server hands its rows over
        // once its statement is done.
        if (!TestEngines::onServer())
            QVERIFY2(work->done() < sales - 5000, qPrintable(QString::number(work->done())));
        settle();
        QCOMPARE(w->list()->rowCount(), 0);
        QVERIFY(env.messages().shown().isEmpty());
        QTRY_VERIFY(!w->findChild<QProgressDialog *>(QStringLiteral("busyBox")));

        // Run again and left to finish, it shows every row and the totals row.
        Kit::click(w, QStringLiteral("command3"));
        QVERIFY(Kit::waitForWork(w));
        QCOMPARE(w->list()->rowCount(), sales + 1);
        QCOMPARE(w->list()->text(sales, 4), QStringLiteral("  总计:"));
        QCOMPARE(w->list()->text(sales, 5), QString::number(10 * sales));

        // Closing the window ends the report under way as well.
        Kit::click(w, QStringLiteral("command3"));
        const std::shared_ptr<AsideWork> again = w->work()->last();
        QVERIFY(again != work);
        QTRY_VERIFY_WITH_TIMEOUT(again->done() > 0, 60000);
        w->close();
        QTRY_VERIFY_WITH_TIMEOUT(again->hasEnded(), 60000);
        QVERIFY(again->isStopped());
        if (!TestEngines::onServer())
            QVERIFY2(again->done() < sales - 5000, qPrintable(QString::number(again->done())));
        QVERIFY(env.messages().shown().isEmpty());
    }

    // Another counter holds the consumptions: the report waits for them,
    // then says so as a shop reads it, the database's words after.
    void aReportHeldByAnotherCounterSaysSo()
    {
        TestEnvironment env;
        const Db::Connection db = env.useDatabase(TestEngines::current());
        std::unique_ptr<OtherCounter> counter;
        sqlite3 *file = nullptr;
        const auto closed = qScopeGuard([&] {
            if (file)
                sqlite3_close(file); // its transaction rolled back
        });
        if (TestEngines::onServer()) {
            counter = std::make_unique<OtherCounter>(appState().ConnectionString);
            QVERIFY(counter->run("begin") && counter->run("lock table sales in access exclusive mode"));
        } else {
            QCOMPARE(sqlite3_open_v2(db.databaseName().toUtf8().constData(), &file, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
            QCOMPARE(sqlite3_exec(file, "begin exclusive", nullptr, nullptr, nullptr), SQLITE_OK);
        }
        TestEnvironment::loginAsAdministrator();
        const Window w = open(Kind::Report);
        w.run();
        QVERIFY(Kit::waitForWork(w.widget));
        QCOMPARE(env.messages().shown().size(), 1);
        const Messages::Box said = env.messages().last();
        QCOMPARE(said.icon, Messages::Icon::Critical);
        QCOMPARE(said.title, QStringLiteral("会员消费统计表"));
        const QString words = QStringLiteral("读取数据失败：") + DbTrouble::reason(DbTrouble::Kind::Busy) + QStringLiteral("（");
        QVERIFY2(said.text.startsWith(words), qPrintable(said.text));
        QVERIFY2(said.text.contains(TestEngines::onServer() ? QLatin1String("lock timeout") : QLatin1String("locked")),
                 qPrintable(said.text));
        QCOMPARE(w.shown(), Window::Shown());
    }
};

QTEST_MAIN(TestLongReport)
#include "tst_longreport.moc"
