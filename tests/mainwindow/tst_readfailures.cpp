// A read that fails while the program runs says "读取数据失败：" and why: the
// member-number lookup (never "此客户没找到"), the member and product pickers,
// the member's window, the record windows, the lists of other windows and the
// reports, on a file and on a server, whether a table is gone, the file is
// gone, the server ended the session or no longer answers. A save on a server
// that went away says its reason once, in Chinese first.

#include "login/frmusermanage.h"
#include "mainwindow/frmmain.h"
#include "members/frmcustadd.h"
#include "members/frmcustdetail.h"
#include "members/frmselectkh.h"
#include "reports/listreports.h"
#include "membercare/actiondetal.h"
#include "membercare/servicedetal.h"
#include "sales/productmgr.h"
#include "sales/salesdetail.h"
#include "smsqueue/smssend.h"
#include "stock/frmgys.h"

#include "shared/data/state/appstate.h"
#include "shared/data/sessions/database.h"
#include "shared/data/sessions/dbtrouble.h"
#include "shared/data/state/programinfo.h"
#include "shared/data/sessions/serveraddress.h"
#include "shared/ui/windowregistry.h"

#include "support/formdriver.h"
#include "support/messagerecorder.h"
#include "support/testengines.h"
#include "support/testenvironment.h"
#include "support/testserver.h"

#include <QFile>
#include <QLineEdit>
#include <QTest>

namespace {

void lookUp(frmMain &w, const QString &number)
{
    auto *box = w.findChild<QLineEdit *>(QStringLiteral("Text2"));
    Kit::type(&w, {{QStringLiteral("Text2"), number}});
    QTest::keyClick(box, Qt::Key_Return);
    QVERIFY(Kit::waitForWork(&w));
}

// The server in use goes away while the operator works: it no longer
// answers at its port ("port"), it ended the program's sessions and takes no
// new one for now ("refused"), or it ended them and takes new ones, as
// after a restart ("session").
bool serverGoesAway(const QString &how)
{
    auto address = ServerAddress::parse(appState().ConnectionString);
    if (how == QLatin1String("session"))
        return TestServer::endSessions(address->database);
    if (how == QLatin1String("refused"))
        return TestServer::closeToSessions(address->database);
    address->port = 1;
    appState().ConnectionString = address->text();
    return true;
}

// The server takes new sessions again.
bool serverIsBack()
{
    return TestServer::openToSessions(ServerAddress::parse(appState().ConnectionString)->database);
}

} // namespace

class TestReadFailures : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { TestEngines::addRows(); }

    void readsThatFailSaySo_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("reason"); // what follows "读取数据失败："
        QTest::newRow("tables gone") << "tables" << "数据库无法执行查询";
        QTest::newRow("database gone") << "gone" << "数据库无法打开，";
        QTest::newRow("session ended") << "refused" << DbTrouble::reason(DbTrouble::Kind::ConnectionLost);
    }
    void readsThatFailSaySo()
    {
        QFETCH(QString, how);
        QFETCH(QString, reason);
        if (TestEngines::skipUnavailable())
            return;
        const bool server = TestEngines::onServer();
        if (how == QLatin1String("refused") && !server)
            QSKIP("a file has no session to end");
        TestEnvironment env;
        Db::Connection db = env.useDatabase(TestEngines::current());
        QVERIFY(Db::run(db, {QStringLiteral("insert into company (HY_NO, HY_XM) values ('1001', '张三')"), {}}));
        QVERIFY(Db::run(db, {QStringLiteral("insert into sales (companyid, Sal_NO, indexflag) values (1, 'XF1', 'k1')"), {}}));
        QVERIFY(Db::run(db, {QStringLiteral("insert into SalesMX (indexflag, productname, num) values ('k1', '茶', 1)"), {}}));
        QVERIFY(Db::run(db, {QStringLiteral("insert into KH_ACT (companyid, ActionType) values (1, '拜访')"), {}}));
        QVERIFY(Db::run(db, {QStringLiteral("insert into service (companyid, service_type) values (1, '投诉')"), {}}));
        env.loginAs(QStringLiteral("anna"), TestEnvironment::rights("1", {}, true));
        frmMain w;
        QVERIFY(Kit::waitForWork(&w));
        env.messages().clear();

        if (how == QLatin1String("tables")) {
            for (const char *table : {"company", "product", "sales", "sys_user", "GYS"})
                QVERIFY(Db::run(db, {QStringLiteral("alter table %1 rename to %1_gone").arg(QLatin1String(table)), {}}));
        } else if (how == QLatin1String("gone")) {
            // The file moved away; the server no longer answers at its port.
            if (server) {
                QVERIFY(serverGoesAway(QStringLiteral("port")));
            } else {
                QVERIFY(QFile::rename(db.databaseName(), db.databaseName() + QStringLiteral(".moved")));
            }
        } else {
            QVERIFY(serverGoesAway(how));
        }
        const QString expected = QStringLiteral("读取数据失败：") + reason;

        // The member-number lookup: not "not found".
        lookUp(w, QStringLiteral("1001"));
        QCOMPARE(env.messages().shown().size(), 1);
        QVERIFY2(env.messages().last().text.startsWith(expected), qPrintable(env.messages().last().text));
        QCOMPARE(env.messages().last().icon, Messages::Icon::Critical);
        QCOMPARE(env.messages().last().title, ProgramInfo::title());
        // With what the database said, once.
        QCOMPARE(env.messages().last().text.count(QStringLiteral("（")), 1);

        if (how == QLatin1String("refused")) {
            // The server is back: the next read talks to it again.
            QVERIFY(serverIsBack());
            appState().CurrentRecordId = {};
            lookUp(w, QStringLiteral("1001"));
            QCOMPARE(env.messages().shown().size(), 1);
            QCOMPARE(appState().CurrentRecordId.idOf(RecordKind::Member), 1);
            return;
        }

        // The pickers say it too, rather than show an empty list.
        env.messages().clear();
        auto *members = WindowRegistry::open<frmSelectKH>();
        QVERIFY(members);
        QVERIFY(Kit::waitForWork(members));
        QCOMPARE(env.messages().shown().size(), 1);
        QVERIFY2(env.messages().last().text.startsWith(expected), qPrintable(env.messages().last().text));
        QCOMPARE(env.messages().last().title, QStringLiteral("选取客户"));
        env.messages().clear();
        auto *products = WindowRegistry::open<productmgr>();
        QVERIFY(products);
        QCOMPARE(env.messages().shown().size(), 1);
        QVERIFY2(env.messages().last().text.startsWith(expected), qPrintable(env.messages().last().text));

        // The member's own window says it rather than show an empty form.
        env.messages().clear();
        appState().CurrentRecordId = {RecordKind::Member, 1};
        const auto *detail = WindowRegistry::open<frmCustDetail>();
        QVERIFY(detail);
        QCOMPARE(env.messages().shown().size(), 1);
        QVERIFY2(env.messages().last().text.startsWith(expected), qPrintable(env.messages().last().text));
        // And saves nothing over the member it could not read.
        QVERIFY(!detail->findChild<QWidget *>(QStringLiteral("command1"))->isEnabled());

        // A record's own window says it, and saves nothing over the record
        // it could not read. With the tables gone the interaction and the
        // feedback are still there; their member is not.
        const auto recordWindowSaysSo = [&](QWidget *window, const char *saveButton) {
            QVERIFY(window);
            QCOMPARE(env.messages().shown().size(), 1);
            QVERIFY2(env.messages().last().text.startsWith(expected), qPrintable(env.messages().last().text));
            QCOMPARE(env.messages().last().icon, Messages::Icon::Critical);
            QVERIFY(!window->findChild<QWidget *>(QLatin1String(saveButton))->isEnabled());
            env.messages().clear();
        };
        env.messages().clear();
        appState().CurrentRecordId = {RecordKind::Sale, 1};
        recordWindowSaysSo(WindowRegistry::open<SalesDetail>(), "command1");
        appState().CurrentRecordId = {RecordKind::Interaction, 1};
        recordWindowSaysSo(WindowRegistry::open<ActionDetal>(), "Command1");
        appState().CurrentRecordId = {RecordKind::Feedback, 1};
        recordWindowSaysSo(WindowRegistry::open<ServiceDetal>(), "command1");
        // The lists of other windows: the SMS window's members, the
        // operators, the suppliers.
        const auto listSaysSo = [&](QWidget *window) {
            QVERIFY(window);
            QVERIFY(Kit::waitForWork(window));
            QCOMPARE(env.messages().shown().size(), 1);
            QVERIFY2(env.messages().last().text.startsWith(expected), qPrintable(env.messages().last().text));
            QCOMPARE(env.messages().last().title, window->windowTitle());
            env.messages().clear();
        };
        listSaysSo(WindowRegistry::open<SMSsend>());
        listSaysSo(WindowRegistry::open<frmUserManage>());
        listSaysSo(WindowRegistry::open<frmGYS>());

        // A report says it rather than show nothing.
        QString error;
        const auto table = ListReports::run(Db::inUse(&error), ListReports::memberSales(),
                                            ListReports::memberSalesQuery({QDate(2026, 1, 1), QDate(2026, 12, 31)}, {}),
                                            {}, &error);
        QVERIFY(!table);
        QVERIFY2(error.startsWith(expected), qPrintable(error));
        QVERIFY(error.count(QStringLiteral("数据库无法打开")) <= 1);
    }

    void savesOnAServerThatWentAwaySayWhyOnce_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("said"); // empty: saved
        // A session the server ended is found gone before the save wrote
        // anything: the save opens another and goes through.
        QTest::newRow("session ended") << "session" << QString();
        QTest::newRow("no longer answers")
            << "port" << QStringLiteral("保存失败：数据库无法打开，") + DbTrouble::reason(DbTrouble::Kind::NoAnswer);
    }
    void savesOnAServerThatWentAwaySayWhyOnce()
    {
        QFETCH(QString, how);
        QFETCH(QString, said);
        if (TestEngines::skipUnavailable())
            return;
        if (!TestEngines::onServer())
            QSKIP("a server's trouble");
        TestEnvironment env;
        Db::Connection db = env.useDatabase(TestEngines::current());
        env.loginAs(QStringLiteral("anna"), TestEnvironment::rights("1"));
        auto *dialog = WindowRegistry::open<frmCustAdd>();
        Kit::type(dialog, {{"HY_XM", "王五"}});
        // While the operator types, the server goes away.
        QVERIFY(serverGoesAway(how));
        Kit::click(dialog, QStringLiteral("command1"));
        QCOMPARE(env.messages().shown().size(), 1);
        const QString text = env.messages().last().text;
        if (said.isEmpty()) {
            QCOMPARE(text, QStringLiteral("会员资料输入成功！"));
            QCOMPARE(Db::scalar(Db::inUse(), {QStringLiteral("select count(*) from company where HY_XM = '王五'"), {}})->toInt(), 1);
            return;
        }
        QVERIFY2(text.startsWith(said + QStringLiteral("（")), qPrintable(text));
        QCOMPARE(text.count(QStringLiteral("（")), 1);
        QVERIFY(text.count(QStringLiteral("数据库无法打开")) <= 1);
        QVERIFY2(!text.contains(QStringLiteral("()")) && !text.contains(QStringLiteral("（）")), qPrintable(text));
        QVERIFY(WindowRegistry::isOpen<frmCustAdd>());
    }

    // The operators' saves say why too, and what the database said never ends
    // in the empty brackets of a state the lost server never gave.
    void operatorSavesOnAServerThatWentAwaySayWhy_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("said"); // empty: saved
        const QString lost = QStringLiteral("保存失败：") + DbTrouble::reason(DbTrouble::Kind::ConnectionLost) + QStringLiteral("（");
        const QString gone = QStringLiteral("保存失败：数据库无法打开，") + DbTrouble::reason(DbTrouble::Kind::NoAnswer) + QStringLiteral("（");
        QTest::newRow("add, session ended") << "refused" << "command1" << lost;
        QTest::newRow("add, no longer answers") << "port" << "command1" << gone;
        QTest::newRow("modify, session ended") << "refused" << "command3" << lost;
        QTest::newRow("modify, no longer answers") << "port" << "command3" << gone;
        // A session the server ended, the server taking new ones: the save
        // goes through on a new session.
        QTest::newRow("modify, session ended, server back") << "session" << "command3" << QString();
    }
    void operatorSavesOnAServerThatWentAwaySayWhy()
    {
        QFETCH(QString, how);
        QFETCH(QString, button);
        QFETCH(QString, said);
        if (TestEngines::skipUnavailable())
            return;
        if (!TestEngines::onServer())
            QSKIP("a server's trouble");
        TestEnvironment env;
        Db::Connection db = env.useDatabase(TestEngines::current());
        env.loginAs(QStringLiteral("system"), TestEnvironment::rights("1", {}, true));
        const auto stored = [] {
            return Db::scalar(Db::inUse(), {QStringLiteral("select e_cust from sys_user where user_name = 'system'"), {}})
                .value_or(QString())
                .toString();
        };
        const QString before = stored();
        const bool changed = before != QLatin1String("1");
        auto *dialog = WindowRegistry::open<frmUserManage>();
        Kit::type(dialog, {{"User_name", "system"}, {"e_cust", changed}});
        QVERIFY(serverGoesAway(how));
        env.messages().clear();
        Kit::click(dialog, button);
        QCOMPARE(env.messages().shown().size(), 1);
        const QString text = env.messages().last().text;
        if (said.isEmpty()) {
            QCOMPARE(text, QStringLiteral("用户权限已成功修改"));
            QCOMPARE(stored(), changed ? QStringLiteral("1") : QStringLiteral("0"));
            return;
        }
        QVERIFY2(text.startsWith(said), qPrintable(text));
        QCOMPARE(text.count(QStringLiteral("（")), 1);
        QVERIFY2(!text.contains(QStringLiteral("()")) && !text.contains(QStringLiteral("（）")), qPrintable(text));
        if (how == QLatin1String("refused")) {
            // Nothing was stored.
            QVERIFY(serverIsBack());
            QCOMPARE(stored(), before);
        }
    }
};

QTEST_MAIN(TestReadFailures)
#include "tst_readfailures.moc"
