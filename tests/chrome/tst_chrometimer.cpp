/*
 * Checks CTimer against the shared TimerTable. A positive interval starts a system timer that
 * emits ThatTime, and zero or a negative value stops it. Setting the same interval again keeps the
 * system timer id. A full table, or a start from another thread, raises a ChromeError and leaves
 * the timer stopped. The cleanup slot runs after each test and requires the table's running count
 * to be back at zero, so every test must stop or destroy each timer it starts.
 */
#include "chrome/chromeerror.h"
#include "chrome/ctimer.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <optional>
#include <thread>
#include <vector>

class TestChromeTimer : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { QCOMPARE(TimerTable::runningCount(), 0); }

    void aRunningTimerFiresAndStopsAtZero()
    {
        CTimer timer;
        QSignalSpy ticks(&timer, &CTimer::ThatTime);
        timer.setInterval(5);
        QVERIFY(ticks.wait(1000));
        // Zero stops the timer and clears its system id. The 30 ms wait then shows that no further
        // tick arrives after the stop.
        timer.setInterval(0);
        QCOMPARE(timer.Interval(), 0);
        QCOMPARE(timer.SystemTimerId(), 0u);
        const qsizetype count = ticks.count();
        QTest::qWait(30);
        QCOMPARE(ticks.count(), count);
    }

    void theSameIntervalTwiceKeepsOneSystemTimer()
    {
        CTimer timer;
        timer.setInterval(100);
        const quint32 first = timer.SystemTimerId();
        QVERIFY(first != 0);
        // A repeat of the running interval must not restart anything: the id still matches the
        // first one and the table still counts one.
        timer.setInterval(100);
        QCOMPARE(timer.SystemTimerId(), first);
        QCOMPARE(TimerTable::runningCount(), 1);
    }

    void anotherIntervalRestartsTheSystemTimer()
    {
        CTimer timer;
        timer.setInterval(100);
        const quint32 first = timer.SystemTimerId();
        timer.setInterval(200);
        QVERIFY(timer.SystemTimerId() != 0);
        QVERIFY(timer.SystemTimerId() != first);
        QCOMPARE(timer.Interval(), 200);
        QCOMPARE(TimerTable::runningCount(), 1);
    }

    void zeroOnAStoppedTimerDoesNothing()
    {
        CTimer timer;
        timer.setInterval(0);
        // A negative value acts like zero here. Interval stays 0 and no slot is taken.
        timer.setInterval(-5);
        QCOMPARE(timer.Interval(), 0);
        QCOMPARE(TimerTable::runningCount(), 0);
    }

    void theHundredAndFirstTimerRaises13651AndNeverFires()
    {
        std::vector<std::unique_ptr<CTimer>> running;
        // Fills every slot. The check after the loop shows that a full table holds 100 running
        // timers.
        for (int i = 0; i < TimerTable::slotCount; ++i) {
            running.push_back(std::make_unique<CTimer>());
            running.back()->setInterval(1000);
        }
        QCOMPARE(TimerTable::runningCount(), 100);

        CTimer extra;
        QSignalSpy ticks(&extra, &CTimer::ThatTime);
        std::optional<ChromeError> error;
        try {
            extra.setInterval(1);
        } catch (const ChromeError &e) {
            error = e;
        }
        QVERIFY(error);
        QCOMPARE(error->number(), qint32(0x80043553));
        QCOMPARE(error->description(), QStringLiteral("No more than 10 timers allowed per class"));
        // The failed start leaves no trace. The interval is 0 and the id is 0, and 20 ms of
        // waiting brings no tick.
        QCOMPARE(extra.Interval(), 0);
        QCOMPARE(extra.SystemTimerId(), 0u);
        QTest::qWait(20);
        QCOMPARE(ticks.count(), 0);

        // A slot freed by a timer that goes can be taken again.
        running.pop_back();
        extra.setInterval(1);
        QVERIFY(ticks.wait(1000));
        extra.setInterval(0);
    }

    void aTimerThatCannotStartRaises13652()
    {
        // Qt starts no timer from outside the timer's own thread.
        CTimer timer;
        std::optional<qint32> number;
        std::thread worker([&] {
            try {
                timer.setInterval(10);
            } catch (const ChromeError &e) {
                number = e.number();
            }
        });
        // The join comes before the checks, so the worker's write to number is finished and
        // visible here.
        worker.join();
        QCOMPARE(number, std::optional<qint32>(qint32(0x80043554)));
        QCOMPARE(timer.Interval(), 0);
        QCOMPARE(timer.SystemTimerId(), 0u);
    }
};

QTEST_MAIN(TestChromeTimer)
#include "tst_chrometimer.moc"
