/*
 * Tests a dispatcher that lets ISubclass clients handle chosen event types of a QObject ahead of,
 * after or instead of its own event(). Window logs "old" whenever its own handling of the two
 * registered types runs, and each Client logs its name, records Subclass::CurrentMessage, runs an
 * optional hook and returns a fixed result. The tests check call order and the returned value for
 * each combination of MsgResponse answers, both through a direct SubclassDispatchProc call and
 * through sendEvent, together with attach errors, detaching, nested dispatch and clients or
 * windows that are deleted.
 */
#include "chrome/chromeerror.h"
#include "chrome/subclass.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTest>
#include <QThread>
#include <QWidget>

#include <memory>

namespace {

// Two event types registered at start-up, so no other code uses their numbers; Probe carries the
// attachments, Inner a second message or a nested one.
const auto Probe = static_cast<QEvent::Type>(QEvent::registerEventType());
const auto Inner = static_cast<QEvent::Type>(QEvent::registerEventType());

// A window whose own handling of the probe events is logged as "old".
class Window : public QWidget
{
public:
    explicit Window(QStringList *log)
        : m_log(log)
    {
    }

protected:
    // Both probe types count as handled (true), which the rows below take as the window answering
    // 1; anything else goes to QWidget.
    bool event(QEvent *e) override
    {
        if (e->type() == Probe || e->type() == Inner) {
            *m_log << QStringLiteral("old");
            return true;
        }
        return QWidget::event(e);
    }

private:
    QStringList *m_log;
};

class Client : public ISubclass
{
public:
    Client(QString name, MessageResponse response, qint32 result, QStringList *log)
        : name(std::move(name))
        , response(response)
        , result(result)
        , log(log)
    {
    }
    MessageResponse MsgResponse() override { return response; }
    // The log line shows when the dispatcher reached this client; seen keeps the message the
    // dispatcher reports during the call.
    qint32 WindowProc(QObject *, QEvent *event) override
    {
        *log << name;
        seen = Subclass::CurrentMessage();
        if (onCall)
            onCall(event);
        return result;
    }

    QString name;
    MessageResponse response;
    qint32 result;
    QStringList *log;
    // Stays 0 until WindowProc runs.
    int seen = 0;
    // Optional hook run in the middle of the call, for tests that dispatch or call the old
    // procedure from inside a client.
    std::function<void(QEvent *)> onCall;
};

} // namespace

// Needed for QList<MessageResponse> to serve as a test data column.
Q_DECLARE_METATYPE(MessageResponse)

class TestSubclass : public QObject
{
    Q_OBJECT
private slots:
    // The rows show the rule: the window's own handling runs before all clients only when the
    // first says CallPreviousBefore, after all only when the last says CallPreviousAfter and it
    // has not already run, and at most once. Every client is called even when it consumes. The
    // result is the value of the last one called, for example 9 for B or 1 when "old" runs last.
    void dispatcherCallsClientsAndTheWindowInOrder_data()
    {
        using R = MessageResponse;
        QTest::addColumn<QList<MessageResponse>>("responses");
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<int>("result");
        // Client A answers 7, B answers 9; the window's own handling answers 1.
        QTest::newRow("one, consume") << QList<R>{R::ConsumeMessage} << QStringList{"A"} << 7;
        QTest::newRow("one, before") << QList<R>{R::CallPreviousBefore} << QStringList{"old", "A"} << 7;
        QTest::newRow("one, after") << QList<R>{R::CallPreviousAfter} << QStringList{"A", "old"} << 1;
        QTest::newRow("two, consume consume") << QList<R>{R::ConsumeMessage, R::ConsumeMessage} << QStringList{"A", "B"} << 9;
        QTest::newRow("two, before consume") << QList<R>{R::CallPreviousBefore, R::ConsumeMessage} << QStringList{"old", "A", "B"} << 9;
        QTest::newRow("two, before before") << QList<R>{R::CallPreviousBefore, R::CallPreviousBefore} << QStringList{"old", "A", "B"} << 9;
        QTest::newRow("two, before after: once") << QList<R>{R::CallPreviousBefore, R::CallPreviousAfter} << QStringList{"old", "A", "B"} << 9;
        QTest::newRow("two, consume after") << QList<R>{R::ConsumeMessage, R::CallPreviousAfter} << QStringList{"A", "B", "old"} << 1;
        QTest::newRow("two, after after") << QList<R>{R::CallPreviousAfter, R::CallPreviousAfter} << QStringList{"A", "B", "old"} << 1;
        QTest::newRow("two, after first only: ignored") << QList<R>{R::CallPreviousAfter, R::ConsumeMessage} << QStringList{"A", "B"} << 9;
        QTest::newRow("two, before last only: ignored") << QList<R>{R::ConsumeMessage, R::CallPreviousBefore} << QStringList{"A", "B"} << 9;
        QTest::newRow("two, after then before: neither") << QList<R>{R::CallPreviousAfter, R::CallPreviousBefore} << QStringList{"A", "B"} << 9;
    }
    // Clients are attached in row order (A, then B) to the same Probe message of one window.
    void dispatcherCallsClientsAndTheWindowInOrder()
    {
        QFETCH(QList<MessageResponse>, responses);
        QFETCH(QStringList, order);
        QFETCH(int, result);
        QStringList log;
        Window window(&log);
        std::vector<std::unique_ptr<Client>> clients;
        const QStringList names{"A", "B"};
        const QList<qint32> results{7, 9};
        for (int i = 0; i < responses.size(); ++i) {
            clients.push_back(std::make_unique<Client>(names[i], responses[i], results[i], &log));
            Subclass::AttachMessage(clients.back().get(), &window, Probe);
        }

        QEvent direct(Probe);
        QCOMPARE(Subclass::SubclassDispatchProc(&window, &direct), result);
        QCOMPARE(log, order);

        // The same through Qt's own delivery.
        log.clear();
        QEvent sent(Probe);
        // sendEvent reports the event as handled, and Qt's own delivery gives the same order as
        // the direct call.
        QVERIFY(QCoreApplication::sendEvent(&window, &sent));
        QCOMPARE(log, order);
    }

    // A asks for the old handling before, then calls it again from its hook, and B asks for it
    // after: "old" still appears once, and A's call gets the answer 1.
    void theWindowHandlesAnEventOnceWhateverTheClientsCall()
    {
        QStringList log;
        Window window(&log);
        Client a("A", MessageResponse::CallPreviousBefore, 7, &log);
        Client b("B", MessageResponse::CallPreviousAfter, 9, &log);
        qint32 fromA = -1;
        a.onCall = [&](QEvent *e) { fromA = Subclass::CallOldWindowProc(&window, e); };
        Subclass::AttachMessage(&a, &window, Probe);
        Subclass::AttachMessage(&b, &window, Probe);
        QEvent e(Probe);
        QVERIFY(QCoreApplication::sendEvent(&window, &e));
        QCOMPARE(log, (QStringList{"old", "A", "B"}));
        QCOMPARE(fromA, 1);
    }

    // Only Probe has a client, so an Inner event goes straight to Window::event and A is not
    // called.
    void eventsWithoutClientsReachTheWindowUntouched()
    {
        QStringList log;
        Window window(&log);
        Client a("A", MessageResponse::ConsumeMessage, 7, &log);
        Subclass::AttachMessage(&a, &window, Probe);
        QEvent other(Inner);
        QCoreApplication::sendEvent(&window, &other);
        QCOMPARE(log, QStringList{"old"});
    }

    // 0x8004331A is 0x80040000 | 13082; a repeated attach must throw it and leave the window with
    // one attachment for Probe.
    void attachingTheSameClientTwiceRaises13082AndChangesNothing()
    {
        QStringList log;
        Window window(&log);
        Client a("A", MessageResponse::ConsumeMessage, 7, &log);
        Subclass::AttachMessage(&a, &window, Probe);
        try {
            Subclass::AttachMessage(&a, &window, Probe);
            QFAIL("no error");
        } catch (const ChromeError &e) {
            QCOMPARE(e.number(), qint32(0x8004331A));
            QCOMPARE(e.description(), QStringLiteral("Message already handled by another class"));
        }
        QCOMPARE(Subclass::attachmentCount(&window), 1);
        QCOMPARE(Subclass::clients(&window, Probe).size(), 1);
        // Another message of the same window is fine.
        Subclass::AttachMessage(&a, &window, Inner);
        // attachmentCount counts client and message pairs, so the same client on a second message
        // makes 2.
        QCOMPARE(Subclass::attachmentCount(&window), 2);
        // One detach per attach that took: then the window is left alone.
        Subclass::DetachMessage(&a, &window, Inner);
        Subclass::DetachMessage(&a, &window, Probe);
        QCOMPARE(Subclass::attachmentCount(&window), 0);
        QEvent e(Probe);
        QCoreApplication::sendEvent(&window, &e);
        QCOMPARE(log, QStringList{"old"});
    }

    // Each kind of refused target with the code and description its ChromeError must carry.
    void refusedWindowsRaiseTheirErrors_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("description");
        QTest::newRow("destroyed widget") << "destroyed" << 13083 << "Invalid window";
        QTest::newRow("object of another thread") << "thread" << 13084 << "Can't modify external window";
        QTest::newRow("not a window") << "object" << 13081 << "Can't subclass window";
    }
    void refusedWindowsRaiseTheirErrors()
    {
        QFETCH(QString, kind);
        QFETCH(int, code);
        QFETCH(QString, description);
        QStringList log;
        Client a("A", MessageResponse::ConsumeMessage, 7, &log);
        // The thread is never started; moveToThread only changes which thread the object belongs
        // to.
        QThread thread;
        QObject object;
        // After delete the QPointer reads null, so the "destroyed" case passes a null target.
        QPointer<QObject> target;
        if (kind == "destroyed") {
            auto *widget = new QWidget;
            target = widget;
            delete widget;
        } else {
            target = &object;
            if (kind == "thread")
                object.moveToThread(&thread);
        }
        try {
            Subclass::AttachMessage(&a, target, Probe);
            QFAIL("no error");
        } catch (const ChromeError &e) {
            QCOMPARE(int(e.code()), code);
            QCOMPARE(e.number(), qint32(0x80040000u | quint32(code)));
            QCOMPARE(e.description(), description);
            QCOMPARE(e.source(), QStringLiteral("tst_subclass.WindowProc"));
        }
        // Moves the object back so it is destroyed in the thread it belongs to.
        if (kind == "thread")
            object.moveToThread(QThread::currentThread());
    }

    // All three consume, yet each is still called, so the log shows the order that is left after B
    // goes.
    void detachingTheMiddleOfThreeKeepsTheOthersInOrder()
    {
        QStringList log;
        Window window(&log);
        Client a("A", MessageResponse::ConsumeMessage, 1, &log);
        Client b("B", MessageResponse::ConsumeMessage, 2, &log);
        Client c("C", MessageResponse::ConsumeMessage, 3, &log);
        Client stranger("S", MessageResponse::ConsumeMessage, 4, &log);
        for (Client *client : {&a, &b, &c})
            Subclass::AttachMessage(client, &window, Probe);
        // The stranger is attached only to Inner, so its detach from Probe below has nothing to
        // remove.
        Subclass::AttachMessage(&stranger, &window, Inner);
        Subclass::DetachMessage(&b, &window, Probe);
        QCOMPARE(Subclass::clients(&window, Probe), (QList<ISubclass *>{&a, &c}));
        // Detaching a client from a message it never had leaves the others.
        Subclass::DetachMessage(&stranger, &window, Probe);
        QCOMPARE(Subclass::clients(&window, Probe), (QList<ISubclass *>{&a, &c}));
        QEvent e(Probe);
        QCoreApplication::sendEvent(&window, &e);
        QCOMPARE(log, (QStringList{"A", "C"}));
    }

    // The outer client sends Inner from inside its own call; CurrentMessage must show Inner during
    // the nested call, Probe again after it and 0 once no dispatch is running.
    void anInnerDispatchHandsBackTheOuterMessage()
    {
        QStringList log;
        Window window(&log);
        Client outer("outer", MessageResponse::ConsumeMessage, 1, &log);
        Client inner("inner", MessageResponse::ConsumeMessage, 2, &log);
        int afterInner = 0;
        outer.onCall = [&](QEvent *) {
            QEvent nested(Inner);
            QCoreApplication::sendEvent(&window, &nested);
            afterInner = Subclass::CurrentMessage();
        };
        Subclass::AttachMessage(&outer, &window, Probe);
        Subclass::AttachMessage(&inner, &window, Inner);
        QEvent e(Probe);
        QCoreApplication::sendEvent(&window, &e);
        QCOMPARE(inner.seen, int(Inner));
        QCOMPARE(afterInner, int(Probe));
        QCOMPARE(Subclass::CurrentMessage(), 0);
    }

    void aClientThatGoesIsNoLongerCalled()
    {
        QStringList log;
        Window window(&log);
        auto a = std::make_unique<Client>("A", MessageResponse::ConsumeMessage, 1, &log);
        Client b("B", MessageResponse::ConsumeMessage, 2, &log);
        Subclass::AttachMessage(a.get(), &window, Probe);
        Subclass::AttachMessage(&b, &window, Probe);
        // Deleting A while attached removes it: B alone is called and one attachment is left.
        a.reset();
        QEvent e(Probe);
        QCoreApplication::sendEvent(&window, &e);
        QCOMPARE(log, QStringList{"B"});
        QCOMPARE(Subclass::attachmentCount(&window), 1);
    }

    // Deleting the window leaves no clients under it, and a later detach with a null window does
    // nothing.
    void aWindowThatGoesTakesItsClientsWithIt()
    {
        QStringList log;
        Client a("A", MessageResponse::ConsumeMessage, 1, &log);
        auto *window = new Window(&log);
        Subclass::AttachMessage(&a, window, Probe);
        QPointer<QObject> watched(window);
        delete window;
        QVERIFY(watched.isNull());
        QCOMPARE(Subclass::clients(watched, Probe).size(), 0);
        // The client can still detach (nothing happens) and go.
        Subclass::DetachMessage(&a, nullptr, Probe);
    }
};

QTEST_MAIN(TestSubclass)
#include "tst_subclass.moc"
