// The gateway-account windows against the loopback mock gateway, with the
// real libVelsms.so loaded by name from beside the program, as the program
// does; and without it. The windows call the gateway in the background: the
// tests wait for what the window shows.
#include "smsqueue/gatewayaccount.h"
#include "smsqueue/gatewaylibrary.h"
#include "smsqueue/gatewaytext.h"
#include "smsqueue/smscz.h"
#include "smsqueue/smseditpas.h"
#include "smsqueue/smsfiles.h"
#include "smsqueue/smsset.h"

#include "shared/data/state/appstate.h"
#include "shared/data/sessions/database.h"
#include "shared/data/schema/drivesettings.h"
#include "shared/data/files/folders.h"
#include "shared/ui/openers.h"
#include "shared/ui/windowregistry.h"

#include "support/formdriver.h"
#include "support/messagerecorder.h"
#include "support/testenvironment.h"

#include "mockgateway.h"
#include "requestview.h"
#include "silentgateway.h"
#include "soapanswers.h"

#include <QCheckBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QSemaphore>
#include <QTcpServer>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>

namespace {

const QString storedPassword = QStringLiteral("s3cret");

// Puts a library file beside the program under the name the program loads.
void installLibrary(const QString &file)
{
    QFile::remove(GatewayLibrary::file());
    QVERIFY(QFile::link(file, GatewayLibrary::file()));
}

void storeAccount(const GatewayAccount::Account &account)
{
    QVERIFY(GatewayAccount::write(SmsFiles::account(), account).ok());
}

GatewayAccount::Account storedAccount()
{
    return GatewayAccount::read(SmsFiles::account()).value_or(GatewayAccount::Account{"<none>", "<none>", "<none>"});
}

QString startSwitch()
{
    return DriveInfo::text(Db::local(), QStringLiteral("StarSMS"));
}

// The text of one request element, as the gateway received it.
QString sent(const ReceivedRequest &request, const QString &element)
{
    for (const RequestChild &child : viewRequest(request.body).children) {
        if (child.name == element)
            return child.text;
    }
    return QStringLiteral("<absent>");
}

// Holds the gateway's thread busy until let go, so that a window's call
// waits behind it for as long as a test needs.
class GatewayThreadHold
{
public:
    GatewayThreadHold()
    {
        GatewayLibrary::runInBackground([gate = m_gate] { gate->acquire(); });
    }
    ~GatewayThreadHold() { letGo(); }
    void letGo()
    {
        if (!m_released)
            m_gate->release();
        m_released = true;
    }

private:
    std::shared_ptr<QSemaphore> m_gate = std::make_shared<QSemaphore>();
    bool m_released = false;
};

// Until every gateway call started has ended and its outcome reached the window.
void waitForTheGateway()
{
    QVERIFY(GatewayLibrary::waitForBackground(20000));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

const QString unreachable = QStringLiteral("无法连接短讯网关：网关无法访问，或在限定时间内没有应答（-121）");

// A password change whose answer was lost: the reason, that the outcome is
// unknown, and where to find out.
void saysOutcomeUnknown(const QString &text, const QString &reason)
{
    QVERIFY2(text.startsWith(QStringLiteral("不能确定网关是否已更改密码：") + reason), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("网关可能已启用新密码")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("请在“短讯端口设置”中输入新密码并保存")), qPrintable(text));
    QVERIFY(!text.contains(storedPassword));
}

// The gateway's answer to a password change: "1", "0", the answer cut off
// ("cut"), a fault ("fault"), an HTTP status from a server in front of it
// ("http 502"), or none in time ("silent").
void scriptPasswordAnswer(MockGateway &gateway, const QString &answer)
{
    if (answer.startsWith(QLatin1String("http "))) {
        gateway.answer(answers::http(answer.mid(5).toInt(), "<html><body>Bad Gateway</body></html>", {}, "text/html"));
    } else if (answer == QLatin1String("cut")) {
        const std::string whole = answers::success("modifyPassword", "1");
        gateway.answer(whole.substr(0, whole.size() - 30));
    } else if (answer == QLatin1String("fault")) {
        gateway.answer(answers::fault11("soapenv:Server"));
    } else {
        gateway.answer(answers::success("modifyPassword", answer.toStdString()));
    }
    if (answer == QLatin1String("silent")) {
        // Held past the library's time-out.
        qputenv("VELSMS_CALL_TIMEOUT", "2");
        gateway.holdAnswers();
    }
}

} // namespace

class TestGatewayAccount : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<MockGateway> gateway;

    QString url() const { return QString::fromStdString(gateway->url()); }

    void useAccount(const QString &regNo = QStringLiteral("shop01"))
    {
        storeAccount({regNo, storedPassword, url()});
    }

    SMSSet *openSetup()
    {
        Openers::run(QStringLiteral("mnusmsset"));
        return WindowRegistry::find<SMSSet>();
    }

private slots:
    void init()
    {
        env = std::make_unique<TestEnvironment>();
        env->useLocalDatabase();
        env->loginAs(QStringLiteral("anna"), TestEnvironment::rights("1"));
        gateway = std::make_unique<MockGateway>();
        installLibrary(QStringLiteral(VELSMS_LIBRARY_FILE));
    }

    void cleanup()
    {
        waitForTheGateway();
        qunsetenv("VELSMS_CALL_TIMEOUT");
        env.reset();
        gateway.reset();
    }

    void setupLoadsTheStoredAccount()
    {
        storeAccount({QStringLiteral("shop01"), storedPassword, url()});
        QVERIFY(DriveInfo::write(Db::local(), {{"StarSMS", "1"}}).ok());
        SMSSet *setup = openSetup();
        QVERIFY(setup);
        QCOMPARE(setup->windowTitle(), QStringLiteral("短讯网关设置"));
        QCOMPARE(Kit::textOf(setup, QStringLiteral("Text1")), QStringLiteral("shop01"));
        QCOMPARE(Kit::textOf(setup, QStringLiteral("TextURL")), url());
        QVERIFY(setup->findChild<QCheckBox *>(QStringLiteral("StarSMS"))->isChecked());
        // The password never shows in clear.
        auto *password = setup->findChild<QLineEdit *>(QStringLiteral("Text2"));
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        QVERIFY(!password->displayText().contains(storedPassword));
        QCOMPARE(password->text(), QString()); // not even masked: it goes nowhere from the box
        QCOMPARE(gateway->connectionCount(), 0);
    }

    // The stored password goes only to the address it was stored for: a
    // set-up pointed elsewhere sends nothing until it is typed again.
    void storedPasswordStaysWithItsAddress_data()
    {
        QTest::addColumn<bool>("elsewhere"); // the address changed to another listener
        QTest::addColumn<QString>("typed");  // into the password box
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("sentPassword"); // empty: nothing sent anywhere
        QTest::newRow("another address, password not typed") << true << "" << "网关地址已更改，请重新输入密码" << "";
        QTest::newRow("another address, password typed again") << true << " again1 " << "网关设置成功" << "again1";
        QTest::newRow("its own address, password not typed") << false << "" << "网关设置成功" << storedPassword;
    }
    void storedPasswordStaysWithItsAddress()
    {
        QFETCH(bool, elsewhere);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QString, sentPassword);
        useAccount();
        MockGateway other;
        for (MockGateway *g : {gateway.get(), &other})
            g->answer(answers::success("validateUser", "1"));
        MockGateway &addressed = elsewhere ? other : *gateway;
        const QString address = QString::fromStdString(addressed.url());

        SMSSet *setup = openSetup();
        Kit::type(setup, {{"TextURL", address}, {"Text2", typed}});
        Kit::click(setup, QStringLiteral("command1"));
        QTRY_COMPARE(env->messages().texts(), QStringList{message});
        waitForTheGateway();

        MockGateway &untouched = elsewhere ? *gateway : other;
        QCOMPARE(untouched.connectionCount(), 0);
        if (sentPassword.isEmpty()) {
            QCOMPARE(addressed.connectionCount(), 0);
            QCOMPARE(env->messages().last().icon, Messages::Icon::Critical);
            QCOMPARE(storedAccount().serviceUrl, url());
            QCOMPARE(storedAccount().regPass, storedPassword);
            return;
        }
        QCOMPARE(addressed.connectionCount(), 1);
        ReceivedRequest request;
        QVERIFY(addressed.takeRequest(request));
        QCOMPARE(sent(request, QStringLiteral("password")), sentPassword);
        QCOMPARE(storedAccount().serviceUrl, address);
        QCOMPARE(storedAccount().regPass, sentPassword);
    }

    // One row per answer of the gateway.
    void setup_data()
    {
        QTest::addColumn<QString>("answer"); // a validateUser result, "fault" or "closed"
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("stored");
        QTest::newRow("accepted") << "1" << "网关设置成功" << true;
        QTest::newRow("refused") << "0" << "非法用户" << false;
        QTest::newRow("other result") << "-3" << "处理失败！短讯网关未能验证帐户：网关返回了无法识别的结果（-3）" << false;
        QTest::newRow("server fault") << "fault" << "处理失败！短讯网关未能验证帐户：网关报告处理出错（-102）" << false;
        QTest::newRow("connection closed") << "closed" << "处理失败！无法连接短讯网关：网关中断了连接（-99）" << false;
    }

    void setup()
    {
        QFETCH(QString, answer);
        QFETCH(QString, message);
        QFETCH(bool, stored);
        if (answer == QLatin1String("fault"))
            gateway->answer(answers::fault11("soapenv:Server"));
        else if (answer == QLatin1String("closed"))
            gateway->refuseNextRequest();
        else
            gateway->answer(answers::success("validateUser", answer.toStdString()));

        SMSSet *setup = openSetup();
        Kit::type(setup, {{"Text1", "  shop01 "}, {"Text2", " pass 1 "}, {"TextURL", url()}, {"StarSMS", true}});
        Kit::click(setup, QStringLiteral("command1"));

        QTRY_COMPARE(env->messages().texts(), QStringList{message});
        QCOMPARE(env->messages().last().title, Messages::programTitle());
        QCOMPARE(gateway->connectionCount(), 1);
        if (answer != QLatin1String("closed")) {
            ReceivedRequest request;
            QVERIFY(gateway->takeRequest(request));
            QCOMPARE(sent(request, QStringLiteral("account")), QStringLiteral("shop01"));
            QCOMPARE(sent(request, QStringLiteral("password")), QStringLiteral("pass 1"));
        }
        const GatewayAccount::Account account = storedAccount();
        QCOMPARE(account.regNo, stored ? QStringLiteral("shop01") : QString());
        QCOMPARE(account.regPass, stored ? QStringLiteral("pass 1") : QString());
        QCOMPARE(account.serviceUrl, stored ? url() : QString());
        QCOMPARE(startSwitch(), stored ? QStringLiteral("1") : QStringLiteral("0"));
        QCOMPARE(WindowRegistry::isOpen<SMSSet>(), !stored);
        // The file that holds the password is its owner's alone.
        struct stat st{};
        QCOMPARE(::stat(QFile::encodeName(SmsFiles::accountPath()).constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, mode_t(0600));
    }

    void setupSwitchOff()
    {
        QVERIFY(DriveInfo::write(Db::local(), {{"StarSMS", "1"}}).ok());
        gateway->answer(answers::success("validateUser", "1"));
        SMSSet *setup = openSetup();
        Kit::type(setup, {{"Text1", "shop01"}, {"Text2", "p"}, {"TextURL", url()}, {"StarSMS", false}});
        Kit::click(setup, QStringLiteral("command1"));
        QTRY_COMPARE(env->messages().texts(), QStringList{"网关设置成功"});
        QCOMPARE(startSwitch(), QStringLiteral("0"));
    }

    // On a workstation the switch goes into this machine's own settings row,
    // and the account into its own SMS.db, not the server's.
    void setupOnAWorkstation()
    {
        const QString share = env->path(QStringLiteral("share"));
        QVERIFY(QDir().mkpath(share));
        QVERIFY(QFile::copy(DataFolder::localDatabase(), share + QStringLiteral("/clcrm.db")));
        appState().ConnectionString = share + QStringLiteral("/clcrm.db");
        gateway->answer(answers::success("validateUser", "1"));
        SMSSet *setup = openSetup();
        Kit::type(setup, {{"Text1", "shop01"}, {"Text2", "p"}, {"TextURL", url()}, {"StarSMS", true}});
        Kit::click(setup, QStringLiteral("command1"));
        QTRY_COMPARE(env->messages().texts(), QStringList{"网关设置成功"});
        QCOMPARE(startSwitch(), QStringLiteral("1"));
        QCOMPARE(DriveInfo::text(Db::inUse(), QStringLiteral("StarSMS")), QStringLiteral("0"));
        QCOMPARE(storedAccount().regNo, QStringLiteral("shop01"));
        QVERIFY(!QFile::exists(share + QStringLiteral("/SMS.db")));
    }

    void setupChecksComeFirst_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("message");
        QTest::newRow("blank account") << "   " << "p" << "http://127.0.0.1:1/x" << "注册名不能为空";
        QTest::newRow("blank password") << "a" << "  " << "http://127.0.0.1:1/x" << "密码不能为空";
        QTest::newRow("no address") << "a" << "p" << " " << "网关地址不能为空";
        QTest::newRow("https") << "a" << "p" << "https://127.0.0.1/x"
                               << "网关地址无效，应为 http://服务器:8080/VelsmsPlatform/services/BusinessService 的形式";
        QTest::newRow("no host") << "a" << "p" << "http:///x"
                                 << "网关地址无效，应为 http://服务器:8080/VelsmsPlatform/services/BusinessService 的形式";
    }

    void setupChecksComeFirst()
    {
        QFETCH(QString, account);
        QFETCH(QString, password);
        QFETCH(QString, address);
        QFETCH(QString, message);
        SMSSet *setup = openSetup();
        Kit::type(setup, {{"Text1", account}, {"Text2", password}, {"TextURL", address}});
        Kit::click(setup, QStringLiteral("command1"));
        QCOMPARE(env->messages().texts(), QStringList{message});
        QCOMPARE(env->messages().last().icon, Messages::Icon::Critical);
        QCOMPARE(env->messages().last().title, QStringLiteral("短讯网关设置"));
        QCOMPARE(gateway->connectionCount(), 0);
        QVERIFY(WindowRegistry::isOpen<SMSSet>());
    }

    void balance_data()
    {
        QTest::addColumn<QString>("accountText"); // as it stands in the answer's XML; "closed", "fault": no text
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("message"); // empty: none
        QTest::newRow("120 messages") << "&lt;user&gt;shop01&lt;/user&gt;&lt;remainFee&gt;120&lt;/remainFee&gt;"
                                      << "帐户余额数(条)：120" << "";
        QTest::newRow("no balance in the text") << "&lt;user&gt;shop01&lt;/user&gt;" << "帐户余额数(条)：" << "";
        QTest::newRow("markup shown as text") << "&lt;remainFee&gt;&lt;b&gt;9&lt;/b&gt;&lt;/remainFee&gt;"
                                              << "帐户余额数(条)：<b>9</b>" << "";
        QTest::newRow("connection closed") << "closed" << "帐户余额数(条)："
                                           << "无法连接短讯网关：网关中断了连接（-99）";
        QTest::newRow("server fault") << "fault" << "帐户余额数(条)："
                                      << "短讯网关未能给出余额：网关报告处理出错（-102）";
    }

    void balance()
    {
        QFETCH(QString, accountText);
        QFETCH(QString, label);
        QFETCH(QString, message);
        useAccount();
        if (accountText == QLatin1String("closed"))
            gateway->refuseNextRequest();
        else if (accountText == QLatin1String("fault"))
            gateway->answer(answers::fault11("soapenv:Server"));
        else
            gateway->answer(answers::success("getUserInfo", accountText.toStdString()));
        Openers::run(QStringLiteral("mnusmsCZ"));
        SMSCZ *window = WindowRegistry::find<SMSCZ>();
        QVERIFY(window);
        QTRY_VERIFY(!window->waiting());
        QCOMPARE(Kit::textOf(window, QStringLiteral("Label1")), label);
        QCOMPARE(window->findChild<QLabel *>(QStringLiteral("Label1"))->textFormat(), Qt::PlainText);
        QCOMPARE(env->messages().texts(), message.isEmpty() ? QStringList{} : QStringList{message});
        if (!message.isEmpty()) {
            QCOMPARE(env->messages().last().icon, Messages::Icon::Critical);
            QCOMPARE(env->messages().last().title, QStringLiteral("短讯帐户充值"));
        }
        QCOMPARE(gateway->connectionCount(), 1);
    }

    // A gateway that takes the request and never answers: the window opens at
    // once and stays live while it waits, and says so when the library gives up.
    void balanceFromAGatewayThatNeverAnswers()
    {
        qputenv("VELSMS_CALL_TIMEOUT", "1");
        const SilentGateway silent;
        storeAccount({QStringLiteral("shop01"), storedPassword, QString::fromStdString(silent.url())});
        Openers::run(QStringLiteral("mnusmsCZ"));
        SMSCZ *window = WindowRegistry::find<SMSCZ>();
        QVERIFY(window && window->isVisible());
        QVERIFY(window->waiting());

        // The program goes on: its timers run, the window takes typing.
        bool ticked = false;
        QTimer::singleShot(50, [&] { ticked = true; });
        QTRY_VERIFY(ticked);
        QTRY_COMPARE(silent.acceptedCount(), 1);
        Kit::type(window, {{"Text1", "card 1"}});
        QCOMPARE(Kit::textOf(window, QStringLiteral("Text1")), QStringLiteral("card 1"));
        QVERIFY(window->waiting());
        QVERIFY(env->messages().shown().isEmpty());

        QTRY_COMPARE_WITH_TIMEOUT(env->messages().texts(), QStringList{unreachable}, 15000);
        QCOMPARE(env->messages().last().icon, Messages::Icon::Critical);
        QCOMPARE(env->messages().last().title, QStringLiteral("短讯帐户充值"));
        QVERIFY(!window->waiting());
        QCOMPARE(Kit::textOf(window, QStringLiteral("Label1")), QStringLiteral("帐户余额数(条)："));
    }

    // Closed while its call waits for its turn, the window goes, and its
    // call with it: the gateway is never asked.
    void balanceWindowClosedWhileItWaits()
    {
        useAccount();
        gateway->answer(answers::success("getUserInfo", "&lt;remainFee&gt;5&lt;/remainFee&gt;"));
        GatewayThreadHold hold;
        Openers::run(QStringLiteral("mnusmsCZ"));
        QPointer<SMSCZ> window = WindowRegistry::find<SMSCZ>();
        QVERIFY(window->waiting());
        window->close();
        QTRY_VERIFY(!window);
        hold.letGo();
        waitForTheGateway();
        QCOMPARE(gateway->connectionCount(), 0);
        QVERIFY(env->messages().shown().isEmpty());
    }

    // Closed while the gateway keeps its call waiting, the window goes, and
    // the answer that comes later with it.
    void balanceWindowClosedWhileItsCallRuns()
    {
        qputenv("VELSMS_CALL_TIMEOUT", "1");
        const SilentGateway silent;
        storeAccount({QStringLiteral("shop01"), storedPassword, QString::fromStdString(silent.url())});
        Openers::run(QStringLiteral("mnusmsCZ"));
        QTRY_COMPARE(silent.acceptedCount(), 1);
        WindowRegistry::find<SMSCZ>()->close();
        QTRY_VERIFY(!WindowRegistry::isOpen<SMSCZ>());
        waitForTheGateway();
        QVERIFY(env->messages().shown().isEmpty());
    }

    // Opened again after windows closed while their calls waited, the window
    // waits for its own call only: theirs never reach the gateway.
    void reopenedBalanceWaitsOnlyForItsOwnCall()
    {
        useAccount();
        gateway->answer(answers::success("getUserInfo", "&lt;remainFee&gt;5&lt;/remainFee&gt;"));
        GatewayThreadHold hold;
        for (int closed = 0; closed < 2; ++closed) {
            Openers::run(QStringLiteral("mnusmsCZ"));
            QPointer<SMSCZ> window = WindowRegistry::find<SMSCZ>();
            QVERIFY(window->waiting());
            window->close();
            QTRY_VERIFY(!window);
        }
        Openers::run(QStringLiteral("mnusmsCZ"));
        SMSCZ *window = WindowRegistry::find<SMSCZ>();
        hold.letGo();
        QTRY_VERIFY(!window->waiting());
        QCOMPARE(Kit::textOf(window, QStringLiteral("Label1")), QStringLiteral("帐户余额数(条)：5"));
        waitForTheGateway();
        QCOMPARE(gateway->connectionCount(), 1);
        QVERIFY(env->messages().shown().isEmpty());
    }

    void rechargeIsNotOffered()
    {
        storeAccount({QStringLiteral("shop01"), storedPassword, QString()});
        Openers::run(QStringLiteral("mnusmsCZ"));
        auto *save = WindowRegistry::find<SMSCZ>()->findChild<QWidget *>(QStringLiteral("command1"));
        QVERIFY(!save->isEnabled());
        QCOMPARE(save->toolTip(), QStringLiteral("暂不支持在线充值"));
    }

    // A second click while the gateway checks the account makes no second call.
    void setupClickedTwiceCallsOnce()
    {
        gateway->answer(answers::success("validateUser", "1"));
        GatewayThreadHold hold;
        SMSSet *setup = openSetup();
        Kit::type(setup, {{"Text1", "shop01"}, {"Text2", "p"}, {"TextURL", url()}, {"StarSMS", true}});
        Kit::click(setup, QStringLiteral("command1"));
        QVERIFY(setup->waiting());
        QVERIFY(!setup->findChild<QWidget *>(QStringLiteral("command1"))->isEnabled());
        setup->save();
        hold.letGo();
        QTRY_COMPARE(env->messages().texts(), QStringList{"网关设置成功"});
        waitForTheGateway();
        QCOMPARE(gateway->connectionCount(), 1);
    }

    // The set-up closed while its check waits for its turn stores nothing,
    // and the gateway is never asked.
    void setupClosedWhileItWaits()
    {
        gateway->answer(answers::success("validateUser", "1"));
        GatewayThreadHold hold;
        QPointer<SMSSet> setup = openSetup();
        Kit::type(setup, {{"Text1", "shop01"}, {"Text2", "p"}, {"TextURL", url()}, {"StarSMS", true}});
        Kit::click(setup, QStringLiteral("command1"));
        QVERIFY(setup->waiting());
        setup->close();
        QTRY_VERIFY(!setup);
        hold.letGo();
        waitForTheGateway();
        QCOMPARE(gateway->connectionCount(), 0);
        QVERIFY(env->messages().shown().isEmpty());
        QCOMPARE(storedAccount().regNo, QString());
        QCOMPARE(startSwitch(), QStringLiteral("0"));
    }

    // The gateway takes only the new password once it accepted it: it is
    // stored, and said, also when the window was closed meanwhile.
    void passwordChangedAfterTheWindowClosed()
    {
        useAccount();
        gateway->answer(answers::success("modifyPassword", "1"));
        GatewayThreadHold hold;
        Openers::run(QStringLiteral("mnuggwg"));
        SMSeditpas *window = WindowRegistry::find<SMSeditpas>();
        Kit::type(window, {{"Text3", storedPassword}, {"Text1", "new1"}, {"Text2", "new1"}});
        Kit::click(window, QStringLiteral("command1"));
        QVERIFY(window->waiting());
        window->close();
        QTRY_VERIFY(!WindowRegistry::isOpen<SMSeditpas>());
        hold.letGo();
        waitForTheGateway();
        QCOMPARE(env->messages().texts(), QStringList{"更改成功！"});
        QCOMPARE(storedAccount().regPass, QStringLiteral("new1"));
    }

    // A change the gateway answered without a clear yes or no: the reason,
    // and when the answer was lost, that the gateway may hold the new
    // password; the stored one stays.
    void passwordChangeWithoutAnAnswer_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("reason"); // empty: the outcome is known
        QTest::addColumn<QString>("message");
        QTest::newRow("answer cut off") << "cut" << "网关中断了连接（-99）" << "";
        QTest::newRow("no answer in time") << "silent" << "网关无法访问，或在限定时间内没有应答（-121）" << "";
        QTest::newRow("server fault") << "fault" << "" << "更改失败！短讯网关未能更改密码：网关报告处理出错（-102）";
        // A proxy or front server: the service behind it failed or timed
        // out, perhaps after the change was made.
        QTest::newRow("HTTP 502") << "http 502" << "网关回应 HTTP 状态 502（-602）" << "";
        QTest::newRow("HTTP 503") << "http 503" << "网关回应 HTTP 状态 503（-603）" << "";
        QTest::newRow("HTTP 504") << "http 504" << "网关回应 HTTP 状态 504（-604）" << "";
        // The gateway's own refusal of the request: known not made.
        QTest::newRow("HTTP 404") << "http 404" << "" << "更改失败！短讯网关未能更改密码：网关回应 HTTP 状态 404（-504）";
        // Nothing was sent: the change is known not to have been made.
        QTest::newRow("connection refused")
            << "refused" << ""
            << "密码没有更改：连接不上短讯网关，更改没有送出（网关无法访问，或在限定时间内没有应答（-121））。网关和本机都仍用旧密码。";
    }

    void passwordChangeWithoutAnAnswer()
    {
        QFETCH(QString, answer);
        QFETCH(QString, reason);
        QFETCH(QString, message);
        const bool refused = answer == QLatin1String("refused");
        if (refused) {
            // A port nothing listens on any more.
            QTcpServer closed;
            QVERIFY(closed.listen(QHostAddress::LocalHost));
            const quint16 port = closed.serverPort();
            closed.close();
            storeAccount({QStringLiteral("shop01"), storedPassword,
                          QStringLiteral("http://127.0.0.1:%1/VelsmsPlatform/services/BusinessService").arg(port)});
        } else {
            useAccount();
            scriptPasswordAnswer(*gateway, answer);
        }
        Openers::run(QStringLiteral("mnuggwg"));
        SMSeditpas *window = WindowRegistry::find<SMSeditpas>();
        Kit::type(window, {{"Text3", storedPassword}, {"Text1", "new1"}, {"Text2", "new1"}});
        Kit::click(window, QStringLiteral("command1"));
        QTRY_VERIFY_WITH_TIMEOUT(!window->waiting(), 15000);
        gateway->letGo();
        QCOMPARE(env->messages().texts().size(), 1);
        if (reason.isEmpty()) {
            QCOMPARE(env->messages().last().text, message);
        } else {
            saysOutcomeUnknown(env->messages().last().text, reason);
            QCOMPARE(env->messages().last().icon, Messages::Icon::Critical);
            QCOMPARE(env->messages().last().title, QStringLiteral("修改短讯网关密码"));
        }
        QCOMPARE(storedAccount().regPass, storedPassword);
        QCOMPARE(gateway->connectionCount(), refused ? 0 : 1);
    }

    // Leaving the program while a password change waits for the gateway: the
    // program says it waits, and ends only once the answer is stored and
    // said; an answer that never comes is said as lost.
    void leavingDuringAPasswordChange_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("message"); // empty: the outcome is unknown, for `reason`
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("storedAfter");
        QTest::newRow("accepted") << "1" << "更改成功！" << "" << "new1";
        QTest::newRow("refused") << "0" << "更改失败！" << "" << storedPassword;
        QTest::newRow("answer cut off") << "cut" << "" << "网关中断了连接（-99）" << storedPassword;
        QTest::newRow("no answer in time") << "silent" << "" << "网关无法访问，或在限定时间内没有应答（-121）"
                                           << storedPassword;
    }

    void leavingDuringAPasswordChange()
    {
        QFETCH(QString, answer);
        QFETCH(QString, message);
        QFETCH(QString, reason);
        QFETCH(QString, storedAfter);
        useAccount();
        Db::close(SmsFiles::accountPath());
        scriptPasswordAnswer(*gateway, answer);
        gateway->holdAnswers();

        QProcess probe;
        probe.start(QStringLiteral(GATEWAY_QUIT_PROBE),
                    {QStringLiteral("password"), ProgramFiles::path(), storedPassword, QStringLiteral("new1")});
        QVERIFY(probe.waitForStarted());
        // The program has left its windows and says that it waits.
        QByteArray said;
        const QDeadlineTimer bound(20000);
        while (!said.contains("waiting=") && probe.state() == QProcess::Running && !bound.hasExpired()) {
            probe.waitForReadyRead(100);
            said += probe.readAllStandardOutput();
        }
        QVERIFY2(said.contains("waiting=正在等待短讯网关对密码更改的答复"), said.constData());
        ReceivedRequest request;
        QVERIFY(gateway->takeRequest(request));
        QCOMPARE(sent(request, QStringLiteral("newPassword")), QStringLiteral("new1"));
        if (answer != QLatin1String("silent")) {
            // Still there for the answer it waits for.
            QCOMPARE(probe.state(), QProcess::Running);
            gateway->letGo();
        }

        QVERIFY(probe.waitForFinished(30000));
        QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
        QCOMPARE(probe.exitCode(), 7);
        said += probe.readAllStandardOutput();
        QStringList messages;
        for (const QString &line : QString::fromUtf8(said).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            if (line.startsWith(QLatin1String("said=")))
                messages << line.mid(5).replace(QLatin1String("\\n"), QLatin1String("\n"));
        }
        QCOMPARE(messages.size(), 1);
        if (message.isEmpty())
            saysOutcomeUnknown(messages.first(), reason);
        else
            QCOMPARE(messages.first(), message);
        QCOMPARE(storedAccount().regPass, storedAfter);
        QCOMPARE(gateway->connectionCount(), 1);
    }

    void balanceWithoutAGateway()
    {
        storeAccount({QStringLiteral("shop01"), storedPassword, QString()});
        Openers::run(QStringLiteral("mnusmsCZ"));
        SMSCZ *window = WindowRegistry::find<SMSCZ>();
        QCOMPARE(Kit::textOf(window, QStringLiteral("Label1")), QStringLiteral("帐户余额数(条)："));
        QCOMPARE(env->messages().texts().size(), 1);
        QVERIFY(env->messages().last().text.contains(QStringLiteral("短讯端口设置")));
        QCOMPARE(gateway->connectionCount(), 0);
    }

    void passwordChange_data()
    {
        QTest::addColumn<QString>("oldPassword");
        QTest::addColumn<QString>("newPassword");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QString>("answer"); // modifyPassword result; empty: no call expected
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("storedAfter");
        QTest::newRow("confirmation differs") << storedPassword << "new1" << "new2" << "" << "新密码和确认密码不一致！"
                                              << storedPassword;
        QTest::newRow("wrong old password") << "S3CRET" << "new1" << "new1" << "" << "旧密码不正确" << storedPassword;
        QTest::newRow("refused") << storedPassword << "new1" << "new1" << "0" << "更改失败！" << storedPassword;
        QTest::newRow("accepted, blanks dropped") << " s3cret " << " new1" << "new1  " << "1" << "更改成功！" << "new1";
    }

    void passwordChange()
    {
        QFETCH(QString, oldPassword);
        QFETCH(QString, newPassword);
        QFETCH(QString, confirmation);
        QFETCH(QString, answer);
        QFETCH(QString, message);
        QFETCH(QString, storedAfter);
        useAccount();
        if (!answer.isEmpty())
            gateway->answer(answers::success("modifyPassword", answer.toStdString()));
        Openers::run(QStringLiteral("mnuggwg"));
        SMSeditpas *window = WindowRegistry::find<SMSeditpas>();
        QVERIFY(window);
        Kit::type(window, {{"Text3", oldPassword}, {"Text1", newPassword}, {"Text2", confirmation}});
        Kit::click(window, QStringLiteral("command1"));
        QTRY_COMPARE(env->messages().texts(), QStringList{message});
        QVERIFY(!window->waiting());
        QCOMPARE(storedAccount().regPass, storedAfter);
        QCOMPARE(gateway->connectionCount(), answer.isEmpty() ? 0 : 1);
        if (!answer.isEmpty()) {
            ReceivedRequest request;
            QVERIFY(gateway->takeRequest(request));
            QCOMPARE(sent(request, QStringLiteral("account")), QStringLiteral("shop01"));
            QCOMPARE(sent(request, QStringLiteral("oldPassword")), storedPassword);
            QCOMPARE(sent(request, QStringLiteral("newPassword")), QStringLiteral("new1"));
        }
        QVERIFY(WindowRegistry::isOpen<SMSeditpas>());
    }

    // Without the library each window says so, instead of "非法用户" or
    // "更改失败！", and stores nothing.
    void missingLibrary_data()
    {
        QTest::addColumn<QString>("library"); // empty: none beside the program
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("says");
        QTest::newRow("set-up, no file") << "" << "mnusmsset" << "找不到短讯网关程序库 %1，短讯网关功能不能使用";
        QTest::newRow("set-up, old version") << INCOMPLETE_LIBRARY_FILE << "mnusmsset"
                                             << "短讯网关程序库 libVelsms.so 中没有函数 validateUser";
        QTest::newRow("set-up, not a library") << "junk" << "mnusmsset" << "无法载入短讯网关程序库 libVelsms.so";
        QTest::newRow("balance, no file") << "" << "mnusmsCZ" << "找不到短讯网关程序库 %1，短讯网关功能不能使用";
        QTest::newRow("password, old version") << INCOMPLETE_LIBRARY_FILE << "mnuggwg"
                                               << "短讯网关程序库 libVelsms.so 中没有函数 modifyPassword";
    }

    void missingLibrary()
    {
        QFETCH(QString, library);
        QFETCH(QString, window);
        QFETCH(QString, says);
        useAccount();
        QFile::remove(GatewayLibrary::file());
        if (library == QLatin1String("junk")) {
            const QString junk = env->path(QStringLiteral("junk.so"));
            QFile file(junk);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("not a library");
            file.close();
            installLibrary(junk);
        } else if (!library.isEmpty()) {
            installLibrary(library);
        }

        Openers::run(window);
        if (window == QLatin1String("mnusmsset")) {
            SMSSet *setup = WindowRegistry::find<SMSSet>();
            Kit::type(setup, {{"Text1", "other"}, {"Text2", "p"}});
            Kit::click(setup, QStringLiteral("command1"));
        } else if (window == QLatin1String("mnuggwg")) {
            SMSeditpas *change = WindowRegistry::find<SMSeditpas>();
            Kit::type(change, {{"Text3", storedPassword}, {"Text1", "n"}, {"Text2", "n"}});
            Kit::click(change, QStringLiteral("command1"));
        } else {
            QCOMPARE(Kit::textOf(WindowRegistry::find<SMSCZ>(), QStringLiteral("Label1")), QStringLiteral("帐户余额数(条)："));
        }
        QTRY_COMPARE(env->messages().texts().size(), 1);
        const QString text = env->messages().last().text;
        if (says.contains(QLatin1String("%1"))) {
            // Names the file beside the program, and no other place the loader tried.
            QCOMPARE(text, says.arg(GatewayLibrary::file()));
        } else {
            QVERIFY2(text.startsWith(says), qPrintable(text));
        }
        QCOMPARE(env->messages().last().icon, Messages::Icon::Critical);
        QCOMPARE(storedAccount().regNo, QStringLiteral("shop01"));
        QCOMPARE(storedAccount().regPass, storedPassword);
        QCOMPARE(gateway->connectionCount(), 0);
    }

    // A library put in place after a failed call is loaded at the next call.
    void libraryInstalledLater()
    {
        QFile::remove(GatewayLibrary::file());
        QVERIFY(!GatewayLibrary::validateUser(QStringLiteral("a"), QStringLiteral("p")).ran());
        installLibrary(QStringLiteral(VELSMS_LIBRARY_FILE));
        QCOMPARE(GatewayLibrary::setWebService(url()).unavailable, QString());
        gateway->answer(answers::success("validateUser", "1"));
        const GatewayLibrary::Call call = GatewayLibrary::validateUser(QStringLiteral("a"), QStringLiteral("p"));
        QVERIFY(call.ran());
        QCOMPARE(call.result, 1);
    }

    // Received messages come one byte per character; none is lost.
    void receivedMessages_data()
    {
        QTest::addColumn<QString>("sent"); // the characters in the answer's XML
        QTest::addColumn<QString>("shown");
        QTest::newRow("ASCII") << "hello" << "hello";
        QTest::newRow("Latin-1 letters") << "caf&#233; &#252;ber" << QStringLiteral("café über");
        QTest::newRow("UTF-8 bytes sent as characters") << "&#228;&#189;&#160;&#229;&#165;&#189;" << QStringLiteral("你好");
        QTest::newRow("a lone lead byte") << "&#228;&#189;x" << QStringLiteral("ä½x");
    }

    void receivedMessages()
    {
        QFETCH(QString, sent);
        QFETCH(QString, shown);
        QVERIFY(GatewayLibrary::setWebService(url()).ran());
        gateway->answer(answers::success("getReceivedMsg", sent.toStdString()));
        QString text = QStringLiteral("<untouched>");
        const GatewayLibrary::Call call = GatewayLibrary::getReceivedMsg(QStringLiteral("a"), QStringLiteral("p"), 0, &text);
        QVERIFY(call.ran());
        QCOMPARE(call.result, 0);
        QCOMPARE(text, shown);
    }

    void decode_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QByteArray() << QString();
        QTest::newRow("UTF-8") << QByteArray("\xE4\xBD\xA0\xE5\xA5\xBD") << QStringLiteral("你好");
        QTest::newRow("GBK bytes are no UTF-8") << QByteArray("\xC4\xE3\xBA\xC3") << QStringLiteral("ÄãºÃ");
        QTest::newRow("cut inside a character") << QByteArray("ab\xE4\xBD") << QStringLiteral("abä½");
        QTest::newRow("every byte value") << QByteArray("\x01\x7F\x80\xFF") << QStringLiteral("\x01\x7F\u0080ÿ");
    }

    void decode()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        const QString decoded = GatewayText::decode(bytes);
        QCOMPARE(decoded, text);
        // What is not UTF-8 goes back to the very bytes it came from.
        if (decoded.toUtf8() != bytes)
            QCOMPARE(decoded.toLatin1(), bytes);
    }

    // Leaving the program while a gateway call waits for its answer: the
    // process ends at once, not when the gateway answers or gives up.
    void quittingDoesNotWaitForAGatewayCall()
    {
        QProcess probe;
        probe.start(QStringLiteral(GATEWAY_QUIT_PROBE), {});
        QVERIFY(probe.waitForStarted());
        QVERIFY2(probe.waitForFinished(5000), "the process waited for the gateway call");
        QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
        QCOMPARE(probe.exitCode(), 7);
    }
};

QTEST_MAIN(TestGatewayAccount)
#include "tst_gatewayaccount.moc"
