// Reports and analyses over a shop large enough to take seconds, on both
// engines, the program on two cores as a shop's counter runs it: stopped and
// run again, they never show rows of another range than their boxes say,
// nor while the new run works, and a run whose range changes while it works
// shows nothing; an analysis's lines go into its table a slice at a time,
// the window's event loop running between.
#include "longshop.h"

#include "shared/data/values/clock.h"
#include "support/messagerecorder.h"
#include "support/testenvironment.h"
#include "support/twocores.h"

#include <QSet>
#include <QTimer>

using namespace LongShop;

class TestReportRanges : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { TestEngines::addRows(); }
    void initTestCase() { QVERIFY(TwoCores::pin()); }
    void init() { TestEngines::skipUnavailable(); }

    void aStoppedRerunShowsNothingOfAnotherRange_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::newRow("会员消费统计表") << Kind::Report;
        QTest::newRow("消费构成分析 按客户") << Kind::Analysis;
    }
    void aStoppedRerunShowsNothingOfAnotherRange()
    {
        QFETCH(Kind, kind);
        TestEnvironment env;
        fill(env.useDatabase(TestEngines::current()));
        Clock::Pinned pinned(QDateTime(QDate(2026, 4, 30), QTime(10, 0)));
        TestEnvironment::loginAsAdministrator();
        const Window w = open(kind);
        QVERIFY(w.widget);
        const Window::Shown nothing;

        // 31 March, run to its end.
        w.setRange(march31, march31);
        w.run();
        QVERIFY(Kit::waitForWork(w.widget));
        QCOMPARE(w.shown(), march(kind));

        // March and April: what shows of 31 March goes with the range.
        w.setRange(QDate(2026, 3, 1), QDate(2026, 4, 30));
        QCOMPARE(w.shown(), nothing);
        // From now on, at every turn of the window's event loop, it shows
        // nothing or what March and April give.
        QList<Window::Shown> others;
        QTimer watch;
        watch.setInterval(0);
        connect(&watch, &QTimer::timeout, [&] {
            const Window::Shown now = w.shown();
            if (now != nothing && now != marchAndApril(kind) && !others.contains(now))
                others << now;
        });
        watch.start();

        // Run, stopped while it reads: nothing shows, under March and April.
        w.run();
        const std::shared_ptr<AsideWork> work = w.work()->last();
        QVERIFY(work && w.work()->isRunning());
        QVERIFY(reading(work));
        w.work()->stop();
        QVERIFY(!w.work()->isRunning());
        QTRY_VERIFY_WITH_TIMEOUT(work->hasEnded(), 60000);
        settle();
        QCOMPARE(w.shown(), nothing);
        QCOMPARE(w.first(), QDate(2026, 3, 1));
        QCOMPARE(w.last(), QDate(2026, 4, 30));

        // Run again and left to finish: March and April, whole.
        w.run();
        QVERIFY(w.work()->isRunning());
        QVERIFY(Kit::waitForWork(w.widget));
        QTRY_VERIFY_WITH_TIMEOUT(w.complete(), 60000);
        QCOMPARE(w.shown(), marchAndApril(kind));

        // A run whose range is changed while it works is stopped, and shows
        // nothing: neither what it was started for nor what showed before.
        w.run();
        const std::shared_ptr<AsideWork> changed = w.work()->last();
        QVERIFY(changed != work && w.work()->isRunning());
        QVERIFY(reading(changed));
        w.setRange(QDate(2026, 3, 1), QDate(2026, 4, 29));
        QVERIFY(!w.work()->isRunning());
        QTRY_VERIFY_WITH_TIMEOUT(changed->hasEnded(), 60000);
        QVERIFY(changed->isStopped());
        settle();
        QCOMPARE(w.shown(), nothing);

        watch.stop();
        const QString other = others.isEmpty() ? QString()
                                               : QStringLiteral("%1 rows, total %2").arg(others.first().rows).arg(others.first().total);
        QVERIFY2(others.isEmpty(), qPrintable(other));
        QVERIFY(env.messages().shown().isEmpty());
    }

    // An analysis by member at a large shop: its tens of thousands of lines
    // go into the text table while the window's event loop goes on, at some
    // of its turns partly in.
    void linesGoInWithTheWindowTicking()
    {
        TestEnvironment env;
        fill(env.useDatabase(TestEngines::current()));
        Clock::Pinned pinned(QDateTime(QDate(2026, 4, 30), QTime(10, 0)));
        TestEnvironment::loginAsAdministrator();
        const Window w = open(Kind::Analysis);
        QVERIFY(w.widget);
        w.setRange(QDate(2026, 4, 1), QDate(2026, 4, 30));
        // An empty line, the captions, a line a member.
        const qsizetype whole = members + 2;

        QSet<qsizetype> partway; // how far they were at turns of the loop before all were in
        QTimer tick;
        tick.setInterval(0);
        connect(&tick, &QTimer::timeout, [&] {
            const qsizetype in = w.handedOver();
            if (in > 1 && in < whole)
                partway.insert(in);
        });
        tick.start();
        w.run();
        QVERIFY(Kit::waitForWork(w.widget));
        QTRY_VERIFY_WITH_TIMEOUT(w.complete(), 60000);
        tick.stop();
        QCOMPARE(w.handedOver(), whole);
        // Put in over several slices, the loop turning between them.
        QVERIFY2(partway.size() >= 2, qPrintable(QString::number(partway.size())));
    }
};

QTEST_MAIN(TestReportRanges)
#include "tst_reportranges.moc"
