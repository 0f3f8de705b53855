/*
 * Tests the Alt key filter that EngineRegistry keeps while any IAltKeyTarget is registered: a key
 * press sent to a shown window's native handle is offered, through ForwardAltKey, to the first
 * registered engine whose WindowActive is true. FakeEngine records each key it is offered and
 * returns a fixed answer, and KeyWindow records the presses that reach the widget, so each test
 * sees both sides. The tests expect only Alt presses of letters and digits, with or without Shift,
 * to be offered, a nonzero answer to swallow the key and zero to pass it on, and the filter to
 * exist only while the registry holds an engine.
 */
#include "chrome/engineregistry.h"

#include <QTest>
#include <QWidget>
#include <QWindow>

namespace {

class FakeEngine : public IAltKeyTarget
{
public:
    // answer is what ForwardAltKey returns: 1 by default, which the tests treat as a used key, or
    // 0 to let the key go on to the window.
    explicit FakeEngine(bool active, qint32 answer = 1)
        : active(active)
        , answer(answer)
    {
    }
    bool WindowActive() const override { return active; }
    qint32 ForwardAltKey(int vKey) override
    {
        // The tests compare these values with Qt key codes such as Qt::Key_F.
        keys << vKey;
        return answer;
    }
    bool active;
    qint32 answer;
    QList<int> keys;
};

// A window that notes the key presses that reach it.
class KeyWindow : public QWidget
{
public:
    QList<int> pressed;

protected:
    void keyPressEvent(QKeyEvent *e) override { pressed << e->key(); }
};

} // namespace

class TestAltKeyFilter : public QObject
{
    Q_OBJECT
private slots:
    void onlyAltKeyPressesReachTheEngine_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<bool>("release");
        QTest::addColumn<bool>("reaches");
        // Only the first three rows reach the engine: Alt with a letter or digit, Shift allowed;
        // Ctrl+Alt, function keys, Esc, Delete, Alt on its own, no Alt and any release stay away
        // from it.
        QTest::newRow("Alt+F") << int(Qt::Key_F) << Qt::KeyboardModifiers(Qt::AltModifier) << false << true;
        QTest::newRow("Alt+Shift+F") << int(Qt::Key_F) << Qt::KeyboardModifiers(Qt::AltModifier | Qt::ShiftModifier) << false << true;
        QTest::newRow("Alt+1") << int(Qt::Key_1) << Qt::KeyboardModifiers(Qt::AltModifier) << false << true;
        QTest::newRow("Ctrl+Alt+F") << int(Qt::Key_F) << Qt::KeyboardModifiers(Qt::AltModifier | Qt::ControlModifier) << false << false;
        QTest::newRow("Alt+F4") << int(Qt::Key_F4) << Qt::KeyboardModifiers(Qt::AltModifier) << false << false;
        QTest::newRow("Alt+F12") << int(Qt::Key_F12) << Qt::KeyboardModifiers(Qt::AltModifier) << false << false;
        QTest::newRow("Alt+Esc") << int(Qt::Key_Escape) << Qt::KeyboardModifiers(Qt::AltModifier) << false << false;
        QTest::newRow("Alt+Del") << int(Qt::Key_Delete) << Qt::KeyboardModifiers(Qt::AltModifier) << false << false;
        QTest::newRow("Alt alone") << int(Qt::Key_Alt) << Qt::KeyboardModifiers(Qt::AltModifier) << false << false;
        QTest::newRow("F without Alt") << int(Qt::Key_F) << Qt::KeyboardModifiers() << false << false;
        QTest::newRow("release of Alt+F") << int(Qt::Key_F) << Qt::KeyboardModifiers(Qt::AltModifier) << true << false;
    }
    void onlyAltKeyPressesReachTheEngine()
    {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(bool, release);
        QFETCH(bool, reaches);
        KeyWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The engine is active, so whether a row reaches it depends only on the key, the modifiers
        // and press or release.
        FakeEngine engine(true);
        EngineRegistry::EngineRegistryAdd(&engine);
        if (release)
            QTest::keyRelease(window.windowHandle(), Qt::Key(key), modifiers);
        else
            QTest::keyPress(window.windowHandle(), Qt::Key(key), modifiers);
        QCOMPARE(engine.keys, reaches ? QList<int>{key} : QList<int>{});
        if (!release && key != Qt::Key_Alt)
            QCOMPARE(window.pressed.contains(key), !reaches); // a used key is swallowed
        // Removed before the engine leaves scope, so the next data row starts with an empty
        // registry and no filter.
        EngineRegistry::EngineRegistryRemove(&engine);
    }

    void anUnusedKeyGoesOnToTheWindow()
    {
        KeyWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Answer 0 means the engine did not use the key, so the press is expected both in the
        // engine's list and at the window.
        FakeEngine engine(true, 0);
        EngineRegistry::EngineRegistryAdd(&engine);
        QTest::keyPress(window.windowHandle(), Qt::Key_Q, Qt::AltModifier);
        QCOMPARE(engine.keys, QList<int>{Qt::Key_Q});
        QVERIFY(window.pressed.contains(Qt::Key_Q));
    }

    void theFirstActiveEngineGetsTheKey_data()
    {
        QTest::addColumn<bool>("firstActive");
        QTest::addColumn<bool>("secondActive");
        // The key should go to the first registered engine that reports an active window, and to
        // none when neither does.
        QTest::addColumn<int>("receiver"); // 0 none, 1 first, 2 second
        QTest::newRow("both active: first") << true << true << 1;
        QTest::newRow("second active") << false << true << 2;
        QTest::newRow("none active") << false << false << 0;
    }
    void theFirstActiveEngineGetsTheKey()
    {
        QFETCH(bool, firstActive);
        QFETCH(bool, secondActive);
        QFETCH(int, receiver);
        KeyWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        FakeEngine first(firstActive);
        FakeEngine second(secondActive);
        EngineRegistry::EngineRegistryAdd(&first);
        EngineRegistry::EngineRegistryAdd(&second);
        EngineRegistry::EngineRegistryAdd(&first); // once only
        // The repeated add kept one entry, and Find numbers entries from 1, so second is still at
        // 2.
        QCOMPARE(EngineRegistry::EngineRegistryFind(&second), 2);
        QTest::keyPress(window.windowHandle(), Qt::Key_E, Qt::AltModifier);
        QCOMPARE(first.keys.size(), receiver == 1 ? 1 : 0);
        QCOMPARE(second.keys.size(), receiver == 2 ? 1 : 0);
    }

    void theFilterStaysWhileAnyEngineIsRegistered()
    {
        // Assumes the earlier tests left nothing registered; after a is removed, b moves up to
        // position 1 and keeps the filter, and once both engines leave scope the registry is empty
        // and the filter is gone.
        QVERIFY(!EngineRegistry::keyFilterInstalled());
        {
            FakeEngine a(true);
            FakeEngine b(true);
            EngineRegistry::EngineRegistryAdd(&a);
            EngineRegistry::EngineRegistryAdd(&b);
            EngineRegistry::EngineRegistryRemove(&a);
            QVERIFY(EngineRegistry::keyFilterInstalled());
            QCOMPARE(EngineRegistry::EngineRegistryFind(&b), 1);
        } // an engine that goes leaves the registry
        QVERIFY(!EngineRegistry::keyFilterInstalled());
    }
};

QTEST_MAIN(TestAltKeyFilter)
#include "tst_altkeyfilter.moc"
