/*
 * Qt Test suite that drives the member-care dialogs: adding and showing interactions, adding point
 * exchanges, adding and editing feedback, reminder settings and the reminder list. Each test
 * builds a Session, which prepares a local database, pins the clock, logs in with chosen rights,
 * seeds lookup tables and one member, and installs openers that only record the windows of other
 * subsystems. A test opens a dialog through WindowRegistry, fills it with Kit::type, presses
 * buttons with Kit::click, and emits notifier().memberPicked through pick() to stand in for the
 * member picker. It then checks the recorded messages, the stored rows, the notifier signals
 * caught by QSignalSpy, and which recorded openers ran with which record handed over.
 */
#include "membercare/actionadd.h"
#include "membercare/actiondetal.h"
#include "membercare/addchance.h"
#include "membercare/serviceadd.h"
#include "membercare/servicedetal.h"
#include "membercare/sysalert.h"
#include "membercare/systx.h"

#include "mainwindow/frmmain.h"
#include "openers.h"
#include "shared/data/state/appstate.h"
#include "shared/data/values/clock.h"
#include "shared/data/sessions/database.h"
#include "shared/data/schema/drivesettings.h"
#include "shared/data/state/notifier.h"
#include "shared/ui/twips.h"
#include "shared/ui/windowregistry.h"

#include "support/tablerows.h"
#include "support/formdriver.h"
#include "support/messagerecorder.h"
#include "support/testenvironment.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// Every Session pins the clock to this moment, so all expected default times and dates in the
// tests derive from it; changing it means changing those expected strings, in both the slash
// display form and the dash storage form.
const QDateTime pinnedMoment(QDate(2026, 5, 31), QTime(9, 7, 2));

// The windows of other subsystems that these dialogs open, recorded instead.
struct Opened
{
    // Names of the recorded openers, appended in the order they ran, so a test can compare the
    // exact sequence, such as two picker clicks giving two entries.
    QStringList commands;
    // Runs parallel to commands: the appState().CurrentRecordId at the moment each recorded opener
    // ran, which is how a test learns which record a dialog handed to the member detail window.
    QList<RecordHandoff> handoffs;
};

// Function-local static, so the opener lambdas, which capture only their command name, all append
// to one record; it outlives every test, so installRecordingOpeners resets it for each Session.
Opened &opened()
{
    static Opened o;
    return o;
}

void installRecordingOpeners()
{
    // Clearing here means a test sees only the commands run since its own Session was built.
    opened() = {};
    QList<Opener> fakes;
    // Only these two commands are recorded; every other name is left to the program's own openers,
    // which is how the dialog names still open real windows.
    for (const char *name : {"frmSelectKH", "frmCustDetail"}) {
        const QString command = QLatin1String(name);
        fakes.append({command, [command] {
                          opened().commands << command;
                          opened().handoffs << appState().CurrentRecordId;
                      }});
    }
    // The recording entries are listed ahead of the program's openers in the list handed to
    // Openers::install.
    Openers::install(fakes + ProgramOpeners::all());
}

// Stands in for the member detail dialog: its boxes text1, HY_NO, HY_XM.
class MemberDetailStandIn : public QWidget
{
public:
    MemberDetailStandIn(const QString &id, const QString &number, const QString &name)
    {
        for (const auto &[box, text] : {std::pair{"text1", id}, std::pair{"HY_NO", number}, std::pair{"HY_XM", name}}) {
            auto *edit = new QLineEdit(text, this);
            edit->setObjectName(QLatin1String(box));
        }
        appState().MemberDetailWindow = this;
    }
};

// Per-test fixture. Members are built in declaration order: the environment first, then the pinned
// clock held for the Session's lifetime, then the database connection filled in by the
// constructor.
struct Session
{
    TestEnvironment env;
    Clock::Pinned pinned{pinnedMoment};
    Db::Connection db;
    // Id returned by TableRows::addMember for the seeded member; stays 0 only until the
    // constructor body runs.
    qint64 member = 0;

    // Defaults to rights holding both e_acti and e_serv; the detail-save tests pass rights lacking
    // one of them to reach the refusal.
    explicit Session(const QString &rights = TestEnvironment::rights("1", {"e_acti", "e_serv"}))
    {
        // The database is set up before login and seeding, because both write through it.
        db = env.useLocalDatabase();
        env.loginAs(QStringLiteral("anna"), rights);
        installRecordingOpeners();
        // Interaction types, inserted in this order; ActionAdd and ActionDetal are expected to
        // list them in the same order.
        for (const char *type : {"电话", "上门"})
            TableRows::insert(db, "regarding", {{"regarding", QString::fromUtf8(type)}});
        // Feedback types for ServiceAdd's service_type box, again expected in insertion order.
        for (const char *type : {"投诉", "建议"})
            TableRows::insert(db, "servertype", {{"servertype", QString::fromUtf8(type)}});
        // Products for service_product, expected in insertion order.
        for (const char *product : {"洗发水", "毛巾"})
            TableRows::insert(db, "product", {{"product", QString::fromUtf8(product)}});
        // The member holds 50 points: addChanceSaves spends exactly 50 and expects 0 left, while
        // addChanceRefusesMorePointsThanHeld asks for 51 and is refused.
        member = TableRows::addMember(db, {{"HY_NO", "A001"}, {"HY_XM", "张三"}, {"HY_JF", 50}});
    }
    // Gives tests the recorder of message boxes shown during the Session, read through texts(),
    // shown() and last().
    MessageRecorder &messages() { return env.messages(); }
};

// Opens the window through WindowRegistry and waits until it is exposed, since several dialogs
// react only when shown. On a timeout it only warns and still returns the window, so the test's
// own checks report the failure.
template<typename W>
W *openShown()
{
    W *w = WindowRegistry::open<W>();
    if (!QTest::qWaitForWindowExposed(w))
        qWarning("window not shown");
    return w;
}

// Reads a child's text by object name through Kit::textOf; the tests use it alike for line edits,
// combo boxes, date boxes and buttons.
QString text(QWidget *w, const char *name)
{
    return Kit::textOf(w, QLatin1String(name));
}

// Returns false both when the child is missing and when it is hidden, so a negative check passes
// either way.
bool shown(QWidget *w, const char *name)
{
    QWidget *c = w->findChild<QWidget *>(QLatin1String(name));
    return c && c->isVisible();
}

// Emits the notifier's memberPicked as the member picker would. onePickFillsEveryShownDialog shows
// that each shown dialog takes it, while a loaded but hidden one keeps its boxes empty.
void pick(qint64 id, const QString &number, const QString &name)
{
    emit notifier().memberPicked(id, number, name);
}

} // namespace

// Each private slot is one test; a slot with a _data twin runs once per row of that table,
// fetching its columns with QFETCH.
class TestMemberCareWindows : public QObject
{
    Q_OBJECT
private slots:
    // The main window's menu and pop-up items reach the dialogs by name.
    void mainWindowItemsOpenTheDialogs_data()
    {
        // Each row names a main-window action, the object name of the window it must open, and
        // that window's expected title.
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("caption");
        QTest::newRow("新建会员交往") << "mnujiaowan" << "ActionAdd" << "增加交往记录";
        QTest::newRow("新建交往记录") << "mnuaction" << "ActionAdd" << "增加交往记录";
        QTest::newRow("新建会员反馈") << "mnufankui" << "ServiceAdd" << "增加投诉建议";
        QTest::newRow("pop-up 新建会员反馈") << "mnuhyfk" << "ServiceAdd" << "增加投诉建议";
        QTest::newRow("新建积分兑换记录") << "mnuAddSales" << "AddChance" << "新建兑换记录";
        QTest::newRow("提醒设置") << "mnuTX" << "systx" << "系统提醒设置";
    }
    // Builds the main window with this session's rights, triggers the action, then scans every
    // top-level widget for a visible one with the expected object name; if several match, the last
    // one found is compared.
    void mainWindowItemsOpenTheDialogs()
    {
        QFETCH(QString, item);
        QFETCH(QString, window);
        QFETCH(QString, caption);
        Session s(TestEnvironment::rights("1", {}, true));
        auto *main = WindowRegistry::load<frmMain>();
        auto *action = main->findChild<QAction *>(item);
        QVERIFY(action);
        action->trigger();
        QWidget *opened = nullptr;
        // Scans all top-level widgets rather than asking WindowRegistry, so the check holds
        // however the action reached the dialog.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == window && w->isVisible())
                opened = w;
        QVERIFY(opened);
        QCOMPARE(opened->windowTitle(), caption);
    }

    // Every dialog name must have an opener that reports success and leaves a visible top-level
    // window with that object name. Windows from earlier names stay open, which is harmless
    // because each check looks for its own name.
    void windowsOthersOpenHaveOpeners()
    {
        Session s;
        const QStringList names = {"ActionAdd", "ActionDetal", "AddChance", "ServiceAdd", "ServiceDetal", "systx", "sysalert"};
        for (const QString &name : names) {
            QVERIFY2(Openers::run(name), qPrintable(name));
            bool found = false;
            for (QWidget *w : QApplication::topLevelWidgets())
                found = found || (w->objectName() == name && w->isVisible());
            QVERIFY2(found, qPrintable(name));
        }
    }

    // Each member picker is the magnifier picture beside its box, never a
    // button of dots; in ActionAdd it stands level with its box, below the
    // header band.
    void memberPickersShowTheMagnifier_data()
    {
        // levelWithBox is true only for ActionAdd, the one dialog whose picker must share its
        // box's y position.
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("picker");
        QTest::addColumn<QString>("box");
        QTest::addColumn<bool>("levelWithBox");
        QTest::newRow("ActionAdd") << "ActionAdd" << "command2" << "CustName" << true;
        QTest::newRow("ActionDetal") << "ActionDetal" << "command2" << "CustName" << false;
        QTest::newRow("AddChance") << "AddChance" << "command3" << "CustName" << false;
        QTest::newRow("ServiceAdd") << "ServiceAdd" << "command2" << "CustName" << false;
        QTest::newRow("ServiceDetal") << "ServiceDetal" << "command2" << "CustName" << false;
    }
    // Checks the picker is an icon button (empty text, icon that renders at 16 by 16) with the
    // expected tooltip. It then clicks it, which must run only the recorded member-selection
    // opener, exactly once.
    void memberPickersShowTheMagnifier()
    {
        QFETCH(QString, window);
        QFETCH(QString, picker);
        QFETCH(QString, box);
        QFETCH(bool, levelWithBox);
        Session s;
        QWidget *dialog = nullptr;
        // Maps the row's object name to its dialog type; any name not matched above falls to
        // ServiceDetal.
        if (window == QLatin1String("ActionAdd"))
            dialog = openShown<ActionAdd>();
        else if (window == QLatin1String("ActionDetal"))
            dialog = openShown<ActionDetal>();
        else if (window == QLatin1String("AddChance"))
            dialog = openShown<AddChance>();
        else if (window == QLatin1String("ServiceAdd"))
            dialog = openShown<ServiceAdd>();
        else
            dialog = openShown<ServiceDetal>();
        auto *button = dialog->findChild<QToolButton *>(picker);
        QVERIFY(button);
        QVERIFY(button->text().isEmpty());
        // A null pixmap at 16 by 16 would mean no icon is set, so this asserts a picture rather
        // than text.
        QVERIFY(!button->icon().pixmap(16, 16).isNull());
        QCOMPARE(button->toolTip(), QStringLiteral("选择会员"));
        // Only the vertical positions are compared, since the picker sits beside the box, not
        // under it.
        if (levelWithBox)
            QCOMPARE(button->y(), dialog->findChild<QWidget *>(box)->y());
        Kit::click(dialog, picker);
        // Exact equality works because the Session reset the recorded commands just before this
        // test.
        QCOMPARE(opened().commands, QStringList{QStringLiteral("frmSelectKH")});
    }

    // Checks a fresh ActionAdd: both combo boxes list their items but select none (index -1), both
    // times show the pinned moment, member boxes are empty, and the alert time is hidden and
    // blank. Ticking Tixin shows it filled with the pinned moment; unticking hides and blanks it
    // again.
    void actionAddStartsOnANewInteraction()
    {
        Session s;
        // A detail dialog that is open but not shown gives no member.
        MemberDetailStandIn hidden(QString::number(s.member), "A001", "张三");
        auto *dialog = openShown<ActionAdd>();
        QCOMPARE(dialog->size(), Twips::innerSize(6765, 6075));
        QCOMPARE(Kit::items(dialog, "ActionType"), (QStringList{"电话", "上门"}));
        QCOMPARE(dialog->findChild<QComboBox *>("ActionType")->currentIndex(), -1);
        // Unlike ActionType, the priority list is not seeded by the Session, so these three items
        // come from the dialog itself.
        QCOMPARE(Kit::items(dialog, "action_Class"), (QStringList{"高", "中", "低"}));
        QCOMPARE(dialog->findChild<QComboBox *>("action_Class")->currentIndex(), -1);
        QCOMPARE(text(dialog, "BeginTime"), QStringLiteral("2026/5/31 09:07:02"));
        QCOMPARE(text(dialog, "EndTime"), QStringLiteral("2026/5/31 09:07:02"));
        for (const char *empty : {"CustName", "Action_Connect", "KH_ID", "alerttime"})
            QVERIFY2(text(dialog, empty).isEmpty(), empty);
        QVERIFY(!shown(dialog, "alerttime"));
        QVERIFY(!dialog->findChild<QCheckBox *>("GK")->isChecked());
        QCOMPARE(dialog->findChild<QLineEdit *>("CustName")->toolTip(), QStringLiteral("双击客户名称调出客户资料"));

        // Passing a bool through Kit::type sets a check box, which is how Tixin is toggled here.
        Kit::type(dialog, {{"Tixin", true}});
        QVERIFY(shown(dialog, "alerttime"));
        QCOMPARE(text(dialog, "alerttime"), QStringLiteral("2026/5/31 09:07:02"));
        Kit::type(dialog, {{"Tixin", false}});
        QVERIFY(!shown(dialog, "alerttime"));
        QVERIFY(text(dialog, "alerttime").isEmpty());
    }

    void addDialogsTakeTheShownDetailMember()
    {
        Session s;
        MemberDetailStandIn detail(QString::number(s.member), "A001", "张三");
        detail.show();
        auto *action = openShown<ActionAdd>();
        QCOMPARE((QStringList{text(action, "CustName"), text(action, "Action_Connect"), text(action, "KH_ID")}),
                 (QStringList{"A001", "张三", QString::number(s.member)}));
        auto *exchange = openShown<AddChance>();
        QCOMPARE((QStringList{text(exchange, "CustName"), text(exchange, "KH_ID")}),
                 (QStringList{"张三", QString::number(s.member)}));
        auto *feedback = openShown<ServiceAdd>();
        QCOMPARE((QStringList{text(feedback, "CustName"), text(feedback, "service_connect"), text(feedback, "KH_ID")}),
                 (QStringList{"A001", "张三", QString::number(s.member)}));
    }

    // A pop-up item opens the add dialog on the detail dialog's member; the
    // window that popped up the menu closes the detail dialog, not the item.
    void popUpItemsTakeTheDetailDialogsMember()
    {
        Session s;
        MemberDetailStandIn detail(QString::number(s.member), "A001", "张三");
        int closes = 0;
        connect(&notifier(), &Notifier::memberDetailCloseRequested, &detail, [&] {
            ++closes;
            detail.hide();
        });
        const QString id = QString::number(s.member);
        detail.show();
        QVERIFY(Openers::run("mnuaction"));
        QCOMPARE(closes, 0);
        QCOMPARE(text(WindowRegistry::find<ActionAdd>(), "KH_ID"), id);
        detail.show();
        QVERIFY(Openers::run("mnuhyfk"));
        QCOMPARE(closes, 0);
        QCOMPARE(text(WindowRegistry::find<ServiceAdd>(), "KH_ID"), id);
        // After all windows are closed, opening through this item must still not request a detail
        // close.
        Kit::closeAllWindows();
        QVERIFY(Openers::run("mnujiaowan"));
        QCOMPARE(closes, 0);
    }

    // An add dialog opened from a member's detail window whose member was
    // deleted meanwhile (by this counter or another) stores nothing for
    // nobody: refused as a consumption for no member is.
    void addDialogsOfAMemberDeletedMeanwhileStoreNothing_data()
    {
        // Rows pair each add dialog with the table it writes, so the test can check that table
        // stays empty.
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("table");
        QTest::newRow("新建会员交往") << "ActionAdd" << "KH_ACT";
        QTest::newRow("新建会员反馈") << "ServiceAdd" << "service";
    }
    // The member's row is deleted after the dialog has copied it; saving must then show a plain
    // message with no icon, keep the dialog open, write no row and request no list refresh.
    void addDialogsOfAMemberDeletedMeanwhileStoreNothing()
    {
        QFETCH(QString, window);
        QFETCH(QString, table);
        Session s;
        // Records listRequested emissions, which a successful save would send to refresh a list.
        QSignalSpy lists(&notifier(), &Notifier::listRequested);
        MemberDetailStandIn detail(QString::number(s.member), "A001", "张三");
        detail.show();
        QWidget *dialog = nullptr;
        if (window == QLatin1String("ActionAdd"))
            dialog = openShown<ActionAdd>();
        else
            dialog = openShown<ServiceAdd>();
        QCOMPARE(text(dialog, "KH_ID"), QString::number(s.member));
        // Fills one field per dialog. For ServiceAdd this supplies the feedback type, whose empty
        // value would otherwise be refused first (see serviceAddCheckStops), so the missing member
        // is what stops the save.
        Kit::type(dialog, {{window == QLatin1String("ActionAdd") ? "field1" : "service_type",
                            window == QLatin1String("ActionAdd") ? "店内" : "投诉"}});
        QVERIFY(Db::run(s.db, {QStringLiteral("delete from company where HY_ID = ?"), {s.member}}));
        // The save buttons differ only in case: Command1 in ActionAdd, command1 in ServiceAdd.
        Kit::click(dialog, window == QLatin1String("ActionAdd") ? "Command1" : "command1");
        QCOMPARE(s.messages().texts(), QStringList{"客户还没选选定"});
        QCOMPARE(s.messages().last().icon, Messages::Icon::None);
        QVERIFY(dialog->isVisible());
        // With the table empty at the start, a count of 0 proves nothing was written.
        QCOMPARE(TableRows::count(s.db, table), 0);
        QCOMPARE(lists.count(), 0);
    }

    // Opens three dialogs shown and one only loaded, clicks two pickers, then emits a single pick.
    // The shown dialogs all take the member; the hidden ServiceAdd keeps an empty KH_ID.
    void onePickFillsEveryShownDialog()
    {
        Session s;
        // Gives ActionDetal a stored row to load, since CurrentRecordId on the next line points at
        // id 1.
        TableRows::insert(s.db, "KH_ACT", {{"companyid", s.member}, {"Action_CZZ", "anna"}});
        appState().CurrentRecordId = {RecordKind::Interaction, 1};
        auto *action = openShown<ActionAdd>();
        auto *detail = openShown<ActionDetal>();
        auto *exchange = openShown<AddChance>();
        auto *feedback = WindowRegistry::load<ServiceAdd>(); // loaded, not shown

        Kit::click(action, "command2");
        Kit::click(exchange, "command3");
        QCOMPARE(opened().commands, (QStringList{"frmSelectKH", "frmSelectKH"}));
        pick(7, "B002", "李四");
        // The casts give the initializer list one element type, because the dialog pointers have
        // different classes.
        for (QWidget *w : {static_cast<QWidget *>(action), static_cast<QWidget *>(detail)})
            QCOMPARE((QStringList{text(w, "CustName"), text(w, "Action_Connect"), text(w, "KH_ID")}),
                     (QStringList{"B002", "李四", "7"}));
        QCOMPARE((QStringList{text(exchange, "CustName"), text(exchange, "KH_ID")}), (QStringList{"李四", "7"}));
        QVERIFY(text(feedback, "KH_ID").isEmpty());
    }

    // Double-clicking the member box opens the member's details only once a member has been
    // picked; typed text alone opens nothing.
    void memberBoxDoubleClickOpensTheMember()
    {
        Session s;
        auto *dialog = openShown<ActionAdd>();
        auto *box = dialog->findChild<QLineEdit *>("CustName");
        Kit::type(dialog, {{"CustName", "typed"}});
        QTest::mouseDClick(box, Qt::LeftButton);
        QVERIFY(opened().commands.isEmpty()); // no member chosen
        pick(s.member, "A001", "张三");
        QTest::mouseDClick(box, Qt::LeftButton);
        QCOMPARE(opened().commands, QStringList{"frmCustDetail"});
        // The handoff must carry the picked member's id; the cast gives both QCOMPARE arguments
        // one type.
        QCOMPARE(opened().handoffs.last().idOf(RecordKind::Member), qint32(s.member));
    }

    // Saving with no member picked shows a plain message under the program's title, keeps the
    // dialog shown, writes nothing and requests no refresh.
    void actionAddSaveRefusedWithoutAMember()
    {
        Session s;
        QSignalSpy lists(&notifier(), &Notifier::listRequested);
        auto *dialog = openShown<ActionAdd>();
        Kit::click(dialog, "Command1");
        QCOMPARE(s.messages().texts(), QStringList{"会员还没选定"});
        QCOMPARE(s.messages().last().icon, Messages::Icon::None);
        QCOMPARE(s.messages().last().title, QStringLiteral("澄岚会员管理系统"));
        QVERIFY(WindowRegistry::isShown<ActionAdd>());
        QCOMPARE(TableRows::count(s.db, "KH_ACT"), 0);
        QCOMPARE(lists.count(), 0);
    }

    // A successful save shows the success text, closes the dialog entirely (isOpen, not just
    // isShown, is false) and requests one refresh of ActionList with an empty ListQuery.
    void actionAddSaves()
    {
        Session s;
        QSignalSpy lists(&notifier(), &Notifier::listRequested);
        auto *dialog = openShown<ActionAdd>();
        pick(s.member, "A001", "张三");
        Kit::type(dialog, {{"ActionType", "上门"}, {"action_Class", "中"}, {"Tixin", true}, {"field1", "店内"},
                           {"Action_Discription", "送货"}, {"GK", true}});
        Kit::click(dialog, "Command1");
        QCOMPARE(s.messages().texts(), QStringList{"交往已成功加入"});
        QVERIFY(!WindowRegistry::isOpen<ActionAdd>());
        QCOMPARE(lists.count(), 1);
        QCOMPARE(lists.first().at(0).toString(), QStringLiteral("ActionList"));
        QVERIFY(lists.first().at(1).value<ListQuery>().isEmpty());
        // Row id 1 because KH_ACT starts empty in every Session.
        const QSqlRecord row = TableRows::row(s.db, "KH_ACT", 1);
        QCOMPARE(row.value("companyid").toLongLong(), s.member);
        QCOMPARE(row.value("ActionType").toString(), QStringLiteral("上门"));
        // Ticking Tixin stores alert as 1, and alerttime is the pinned moment that ticking put in
        // the box, stored in dash form.
        QCOMPARE(row.value("alert").toString(), QStringLiteral("1"));
        QCOMPARE(row.value("alerttime").toString(), QStringLiteral("2026-05-31 09:07:02"));
        // The creator column holds the login used by the Session, and public is 1 because GK was
        // ticked.
        QCOMPARE(row.value("Action_CZZ").toString(), QStringLiteral("anna"));
        QCOMPARE(row.value("public").toString(), QStringLiteral("1"));
    }

    void actionAddWriteFailureKeepsTheDialog()
    {
        Session s;
        QSignalSpy lists(&notifier(), &Notifier::listRequested);
        // Makes writes to KH_ACT fail, so the save reaches its failure path.
        TableRows::refuse(s.db, "KH_ACT");
        auto *dialog = openShown<ActionAdd>();
        pick(s.member, "A001", "张三");
        Kit::type(dialog, {{"field1", "店内"}});
        Kit::click(dialog, "Command1");
        // Exactly one message: the save-failure prefix followed by a reason, with a critical icon.
        // The dialog stays open with the typed text intact and no refresh is requested.
        QCOMPARE(s.messages().shown().size(), 1);
        QVERIFY(s.messages().last().text.startsWith(QStringLiteral("保存失败：")));
        QCOMPARE(s.messages().last().icon, Messages::Icon::Critical);
        QVERIFY(WindowRegistry::isShown<ActionAdd>());
        QCOMPARE(text(dialog, "field1"), QStringLiteral("店内"));
        QCOMPARE(lists.count(), 0);
    }

    // ActionDetal loads the row named by CurrentRecordId. A second row exists so the test can
    // prove the save writes the loaded row even after CurrentRecordId moves to the other one.
    void actionDetalShowsAndSavesTheRecordItLoaded()
    {
        Session s;
        const qint64 other = TableRows::insert(s.db, "KH_ACT", {{"companyid", s.member}, {"field1", "other"}});
        const qint64 id = TableRows::insert(
            s.db, "KH_ACT",
            {{"companyid", s.member}, {"Action_Connect", "联系人"}, {"ActionType", "电话"}, {"BeginTime", "2026-05-01 10:00:00"},
             {"EndTime", "2026-05-01"}, {"action_Class", "低"}, {"alert", "1"}, {"alerttime", "2026-05-02 08:00:00"},
             {"field1", "f1"}, {"field4", "kept"}, {"Action_Discription", "细节"}, {"public", "1"}, {"Action_CZZ", "bob"}});
        appState().CurrentRecordId = {RecordKind::Interaction, qint32(id)};
        auto *dialog = openShown<ActionDetal>();
        QCOMPARE(dialog->windowTitle(), QStringLiteral("显示交往"));
        // Stored dates come back in slash form without leading zeros; a date-only EndTime stays
        // without a time.
        QCOMPARE(dialog->size(), Twips::innerSize(6930, 5580));
        // field4 shows the row's creator, not the stored field4 value, and is disabled below.
        const QMap<QString, QString> expected = {
            {"CustName", "张三"}, {"KH_ID", QString::number(s.member)}, {"Action_Connect", "联系人"},
            {"ActionType", "电话"}, {"BeginTime", "2026/5/1 10:00:00"}, {"EndTime", "2026/5/1"},
            {"action_Class", "低"}, {"alerttime", "2026/5/2 08:00:00"}, {"field1", "f1"}, {"field4", "bob"},
            {"Action_Discription", "细节"}};
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QCOMPARE(text(dialog, qPrintable(it.key())), it.value());
        QVERIFY(shown(dialog, "alerttime"));
        QVERIFY(!dialog->findChild<QLineEdit *>("field4")->isEnabled());
        QVERIFY(dialog->findChild<QCheckBox *>("GK")->isChecked());

        // Another window hands over another record meanwhile.
        appState().CurrentRecordId = {RecordKind::Interaction, qint32(other)};
        QTest::mouseDClick(dialog->findChild<QLineEdit *>("CustName"), Qt::LeftButton);
        // Unticking Tixin must store alert 0 and a null alerttime, while the hidden stored field4
        // and the creator stay untouched.
        Kit::type(dialog, {{"Tixin", false}, {"field2", "新"}});
        Kit::click(dialog, "Command1");
        QCOMPARE(s.messages().texts(), QStringList{"活动已成功修改"});
        QVERIFY(!WindowRegistry::isOpen<ActionDetal>());
        const QSqlRecord row = TableRows::row(s.db, "KH_ACT", id);
        QCOMPARE(row.value("field2").toString(), QStringLiteral("新"));
        QCOMPARE(row.value("alert").toString(), QStringLiteral("0"));
        QVERIFY(row.value("alerttime").isNull());
        QCOMPARE(row.value("field4").toString(), QStringLiteral("kept"));
        QCOMPARE(row.value("Action_CZZ").toString(), QStringLiteral("bob"));
        // The other row's field2 stays null, proving the save did not follow the changed
        // CurrentRecordId.
        QVERIFY(TableRows::row(s.db, "KH_ACT", other).value("field2").isNull());
    }

    // A type deleted since and a priority the fixed list lacks stay shown
    // and are saved back as stored, not as empty boxes.
    void actionDetalKeepsWhatItsListsLack()
    {
        // Stores a type absent from the seeded list and a priority absent from the dialog's fixed
        // list; both must show as they are and be saved back unchanged, not blanked.
        Session s;
        const qint64 id = TableRows::insert(
            s.db, "KH_ACT", {{"companyid", s.member}, {"ActionType", "已删的类型"}, {"action_Class", "紧急"}});
        appState().CurrentRecordId = {RecordKind::Interaction, qint32(id)};
        auto *dialog = openShown<ActionDetal>();
        QCOMPARE(text(dialog, "ActionType"), QStringLiteral("已删的类型"));
        QCOMPARE(text(dialog, "action_Class"), QStringLiteral("紧急"));
        Kit::type(dialog, {{"field2", "新"}});
        Kit::click(dialog, "Command1");
        QCOMPARE(s.messages().texts(), QStringList{"活动已成功修改"});
        const QSqlRecord row = TableRows::row(s.db, "KH_ACT", id);
        QCOMPARE(row.value("field2").toString(), QStringLiteral("新"));
        QCOMPARE(row.value("ActionType").toString(), QStringLiteral("已删的类型"));
        QCOMPARE(row.value("action_Class").toString(), QStringLiteral("紧急"));
    }

    void actionDetalSaveNeedsTheRight()
    {
        // Rights lack e_acti, so saving an interaction must be refused.
        Session s(TestEnvironment::rights("1", {"e_serv"}));
        const qint64 id = TableRows::insert(s.db, "KH_ACT", {{"companyid", s.member}, {"field1", "old"}});
        appState().CurrentRecordId = {RecordKind::Interaction, qint32(id)};
        auto *dialog = openShown<ActionDetal>();
        Kit::type(dialog, {{"field1", "new"}});
        Kit::click(dialog, "Command1");
        // The refusal has its own title and a critical icon, the dialog stays shown, and the
        // stored field keeps its old value.
        QCOMPARE(s.messages().texts(), QStringList{"您无权修改活动资料"});
        QCOMPARE(s.messages().last().title, QStringLiteral("修改资料"));
        QCOMPARE(s.messages().last().icon, Messages::Icon::Critical);
        QVERIFY(WindowRegistry::isShown<ActionDetal>());
        QCOMPARE(TableRows::row(s.db, "KH_ACT", id).value("field1").toString(), QStringLiteral("old"));
    }

    void actionDetalOfAGoneRecordSavesNothing()
    {
        // No KH_ACT row exists, so id 42 names a record that is gone; the dialog still lists its
        // types and leaves KH_ID empty.
        Session s;
        appState().CurrentRecordId = {RecordKind::Interaction, 42};
        auto *dialog = openShown<ActionDetal>();
        QCOMPARE(Kit::items(dialog, "ActionType"), (QStringList{"电话", "上门"}));
        QVERIFY(text(dialog, "KH_ID").isEmpty());
        pick(s.member, "A001", "张三");
        Kit::click(dialog, "Command1");
        // Even with a member picked, the save reports Reason::recordGone() and inserts no new row
        // in place of the missing one.
        QCOMPARE(s.messages().texts(), QStringList{"保存失败：" + Reason::recordGone()});
        QVERIFY(WindowRegistry::isShown<ActionDetal>());
        QCOMPARE(TableRows::count(s.db, "KH_ACT"), 0);
    }

    void addChanceStartsEmpty()
    {
        Session s;
        auto *dialog = openShown<AddChance>();
        QCOMPARE(dialog->size(), Twips::innerSize(4830, 4140));
        QCOMPARE(dialog->findChild<QDateEdit *>("salesdate")->date(), pinnedMoment.date());
        QVERIFY(dialog->findChild<QLineEdit *>("CustName")->isReadOnly());
        for (const char *empty : {"CustName", "KH_ID", "Chance_No", "chance_title", "QtContent"})
            QVERIFY2(text(dialog, empty).isEmpty(), empty);
    }

    void addChanceSaves()
    {
        Session s;
        QSignalSpy lists(&notifier(), &Notifier::listRequested);
        auto *dialog = openShown<AddChance>();
        pick(s.member, "A001", "张三");
        // Spending exactly the member's 50 points must succeed, leaving 0 points and a chance row
        // dated from the typed sales date rather than the pinned one.
        Kit::type(dialog, {{"Chance_No", "50"}, {"chance_title", "雨伞"}, {"salesdate", QDate(2026, 5, 1)}});
        Kit::click(dialog, "Command1");
        QCOMPARE(s.messages().texts(), QStringList{"兑换积分录入操作成功！"});
        QVERIFY(!WindowRegistry::isOpen<AddChance>());
        QCOMPARE(lists.count(), 1);
        QCOMPARE(lists.first().at(0).toString(), QStringLiteral("ChanceList"));
        // The member row is looked up by its HY_ID column rather than by the default key.
        QCOMPARE(TableRows::row(s.db, "company", s.member, "HY_ID").value("HY_JF").toDouble(), 0.0);
        QCOMPARE(TableRows::row(s.db, "chance", 1).value("createtime").toString(), QStringLiteral("2026-05-01"));
    }

    void addChanceRefusesMorePointsThanHeld()
    {
        Session s;
        QSignalSpy lists(&notifier(), &Notifier::listRequested);
        auto *dialog = openShown<AddChance>();
        pick(s.member, "A001", "张三");
        // Asking 51 points against 50 held is refused with no icon; points, the chance table and
        // the refresh count stay unchanged.
        Kit::type(dialog, {{"Chance_No", "51"}, {"chance_title", "雨伞"}});
        Kit::click(dialog, "Command1");
        QCOMPARE(s.messages().texts(), QStringList{"会员积分不足，无法兑换"});
        QCOMPARE(s.messages().last().icon, Messages::Icon::None);
        QVERIFY(WindowRegistry::isShown<AddChance>());
        QCOMPARE(TableRows::row(s.db, "company", s.member, "HY_ID").value("HY_JF").toDouble(), 50.0);
        QCOMPARE(TableRows::count(s.db, "chance"), 0);
        QCOMPARE(lists.count(), 0);
    }

    void addChanceCheckStops()
    {
        Session s;
        auto *dialog = openShown<AddChance>();
        pick(s.member, "A001", "张三");
        // Zero points is refused: the amount must be greater than zero.
        Kit::type(dialog, {{"Chance_No", "0"}, {"chance_title", "雨伞"}});
        Kit::click(dialog, "Command1");
        QCOMPARE(s.messages().texts(), QStringList{"使用积分必须大于0"});
        QVERIFY(WindowRegistry::isShown<AddChance>());
    }

    // Both combo boxes list the seeded items but show empty text until chosen. The start date is
    // the pinned date without a time; ticking service_end fills the end date with the pinned date
    // and unticking blanks it.
    void serviceAddStartsOnANewFeedback()
    {
        Session s;
        auto *dialog = openShown<ServiceAdd>();
        QCOMPARE(dialog->size(), Twips::innerSize(6405, 5445));
        QCOMPARE(Kit::items(dialog, "service_type"), (QStringList{"投诉", "建议"}));
        QCOMPARE(Kit::items(dialog, "service_product"), (QStringList{"洗发水", "毛巾"}));
        QVERIFY(text(dialog, "service_type").isEmpty());
        QVERIFY(text(dialog, "service_product").isEmpty());
        QCOMPARE(text(dialog, "service_Begintime"), QStringLiteral("2026/5/31"));
        Kit::type(dialog, {{"service_end", true}});
        QCOMPARE(text(dialog, "service_endtime"), QStringLiteral("2026/5/31"));
        Kit::type(dialog, {{"service_end", false}});
        QVERIFY(text(dialog, "service_endtime").isEmpty());
    }

    // A saved feedback stores the proposed start date alone, records the logged-in user as its
    // creator, closes the dialog and requests one ServiceList refresh.
    void serviceAddSaves()
    {
        Session s;
        QSignalSpy lists(&notifier(), &Notifier::listRequested);
        auto *dialog = openShown<ServiceAdd>();
        pick(s.member, "A001", "张三");
        Kit::type(dialog, {{"service_type", "建议"}, {"service_product", "毛巾"}, {"description", "多进货"}});
        Kit::click(dialog, "command1");
        QCOMPARE(s.messages().texts(), QStringList{"反馈反馈已成功加入"});
        QVERIFY(!WindowRegistry::isOpen<ServiceAdd>());
        QCOMPARE(lists.count(), 1);
        QCOMPARE(lists.first().at(0).toString(), QStringLiteral("ServiceList"));
        const QSqlRecord row = TableRows::row(s.db, "service", 1);
        QCOMPARE(row.value("service_type").toString(), QStringLiteral("建议"));
        QCOMPARE(row.value("service_product").toString(), QStringLiteral("毛巾"));
        // The date proposed, without a time nobody typed.
        QCOMPARE(row.value("service_Begintime").toString(), QStringLiteral("2026-05-31"));
        QCOMPARE(row.value("service_CZZ").toString(), QStringLiteral("anna"));
    }

    // With nothing filled in, the empty feedback type is the refusal reached, and the dialog stays
    // shown.
    void serviceAddCheckStops()
    {
        Session s;
        auto *dialog = openShown<ServiceAdd>();
        Kit::click(dialog, "command1");
        QCOMPARE(s.messages().texts(), QStringList{"反馈类型不能为空"});
        QVERIFY(WindowRegistry::isShown<ServiceAdd>());
    }

    void serviceDetalShowsAndSavesTheRecordItLoaded()
    {
        Session s;
        // The stored row has an end time but service_end is not the value that ticks the box, so
        // the dialog must show the box unticked and the end date blank.
        const qint64 id = TableRows::insert(
            s.db, "service",
            {{"companyid", s.member}, {"service_type", "投诉"}, {"service_product", "已下架"}, {"service_connect", "王五"},
             {"service_Begintime", "2026-05-01 00:00:00"}, {"service_end", "未完成"},
             {"service_endtime", "2026-05-03 00:00:00"}, {"description", "慢"}, {"service_gk", "1"},
             {"service_CZZ", "bob"}, {"field4", "kept"}});
        appState().CurrentRecordId = {RecordKind::Feedback, qint32(id)};
        auto *dialog = openShown<ServiceDetal>();
        QCOMPARE(dialog->windowTitle(), QStringLiteral("修改服务反馈"));
        const QMap<QString, QString> expected = {
            {"CustName", "A001"}, {"service_connect", "王五"}, {"KH_ID", QString::number(s.member)},
            {"service_type", "投诉"}, {"service_product", "已下架"}, {"service_Begintime", "2026/5/1"},
            {"service_endtime", ""}, {"description", "慢"}, {"field4", "bob"}};
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QCOMPARE(text(dialog, qPrintable(it.key())), it.value());
        QVERIFY(dialog->findChild<QCheckBox *>("GK")->isChecked());
        QVERIFY(!dialog->findChild<QCheckBox *>("service_end")->isChecked());

        // Points CurrentRecordId at a missing record before saving; the save must still write the
        // row it loaded.
        appState().CurrentRecordId = {RecordKind::Feedback, 999};
        // Blanking the start date must keep the stored start time, and the blank end box must keep
        // the stored end time.
        Kit::type(dialog, {{"service_Begintime", ""}, {"description", "已处理"}});
        Kit::click(dialog, "command1");
        QCOMPARE(s.messages().texts(), QStringList{"反馈已成功修改"});
        QVERIFY(!WindowRegistry::isOpen<ServiceDetal>());
        const QSqlRecord row = TableRows::row(s.db, "service", id);
        QCOMPARE(row.value("description").toString(), QStringLiteral("已处理"));
        QCOMPARE(row.value("service_Begintime").toString(), QStringLiteral("2026-05-01 00:00:00"));
        QCOMPARE(row.value("service_endtime").toString(), QStringLiteral("2026-05-03 00:00:00"));
        // A product the catalogue no longer holds stays as stored.
        QCOMPARE(row.value("service_product").toString(), QStringLiteral("已下架"));
        QCOMPARE(row.value("field4").toString(), QStringLiteral("kept"));
        // No member bears the number as its company name.
        QCOMPARE(appState().CurrentRecordId.kind, RecordKind::Member);
        QCOMPARE(appState().CurrentRecordId.id, 0);
    }

    void serviceDetalSaveNeedsTheRight()
    {
        // Rights lack e_serv, so the feedback save is refused and the stored description keeps its
        // old value.
        Session s(TestEnvironment::rights("1", {"e_acti"}));
        const qint64 id = TableRows::insert(s.db, "service", {{"companyid", s.member}, {"description", "old"}});
        appState().CurrentRecordId = {RecordKind::Feedback, qint32(id)};
        auto *dialog = openShown<ServiceDetal>();
        Kit::type(dialog, {{"description", "new"}});
        Kit::click(dialog, "command1");
        QCOMPARE(s.messages().texts(), QStringList{"您无权修改服务资料"});
        QCOMPARE(s.messages().last().title, QStringLiteral("修改资料"));
        QCOMPARE(TableRows::row(s.db, "service", id).value("description").toString(), QStringLiteral("old"));
    }

    void systxShowsTheStoredSettings()
    {
        Session s;
        // Stored settings map to boxes whose names sometimes differ: SRtx to srtx, and SRday, HYJE
        // and DQday to Text1, Text2 and Text3.
        QVERIFY(DriveInfo::write(s.db, {{"Sys_alert", "1"}, {"SRtx", "1"}, {"HYTX", "0"}, {"DQTX", "1"},
                                        {"SRday", "3"}, {"HYJE", "10.5"}, {"DQday", "7"}}));
        auto *dialog = openShown<systx>();
        QCOMPARE(dialog->size(), Twips::innerSize(6420, 4635));
        // The window has no close button, so it can only be left through its own buttons.
        QVERIFY(!(dialog->windowFlags() & Qt::WindowCloseButtonHint));
        auto ticked = [dialog](const char *name) { return dialog->findChild<QCheckBox *>(name)->isChecked(); };
        QVERIFY(ticked("Sys_alert") && ticked("srtx") && !ticked("HYTX") && ticked("DQTX"));
        QCOMPARE((QStringList{text(dialog, "Text1"), text(dialog, "Text2"), text(dialog, "Text3")}),
                 (QStringList{"3", "10.5", "7"}));

        // All off clears each kind; on again leaves them cleared.
        Kit::click(dialog, "Sys_alert");
        QVERIFY(!ticked("srtx") && !ticked("HYTX") && !ticked("DQTX"));
        Kit::click(dialog, "Sys_alert");
        QVERIFY(ticked("Sys_alert") && !ticked("srtx") && !ticked("DQTX"));
    }

    void systxSavesThenSwitchesTheTimer_data()
    {
        // Each row gives the Sys_alert setting and the timer interval, in minutes, that saving
        // must announce.
        QTest::addColumn<bool>("on");
        QTest::addColumn<int>("minutes");
        QTest::newRow("on") << true << 1;
        QTest::newRow("off") << false << 0;
    }
    void systxSavesThenSwitchesTheTimer()
    {
        QFETCH(bool, on);
        QFETCH(int, minutes);
        Session s;
        QStringList storedAtSignal;
        // The lambda records the stored Sys_alert when the timer signal arrives, proving the
        // settings are written before the timer is switched.
        connect(&notifier(), &Notifier::reminderTimerChanged, this,
                [&](int) { storedAtSignal << DriveInfo::text(s.db, "Sys_alert"); });
        // The spy counts emissions independently of the lambda and keeps each emitted interval.
        QSignalSpy timer(&notifier(), &Notifier::reminderTimerChanged);
        auto *dialog = openShown<systx>();
        Kit::type(dialog, {{"Sys_alert", on}, {"Text1", "5"}, {"Text2", "20"}, {"Text3", "0"}});
        Kit::click(dialog, "command1");
        // The lambda's context is the test object, which outlives this slot, so it must be
        // disconnected before the captured locals are destroyed.
        disconnect(&notifier(), &Notifier::reminderTimerChanged, this, nullptr);
        QCOMPARE(s.messages().texts(), QStringList{"设置已生效"});
        QCOMPARE(timer.count(), 1);
        QCOMPARE(timer.first().at(0).toInt(), minutes);
        QCOMPARE(storedAtSignal, QStringList{on ? "1" : "0"});
        QCOMPARE(DriveInfo::text(s.db, "SRday"), QStringLiteral("5"));
        QVERIFY(!WindowRegistry::isOpen<systx>());
    }

    void systxRefusalLeavesTheTimer()
    {
        Session s;
        QSignalSpy timer(&notifier(), &Notifier::reminderTimerChanged);
        auto *dialog = openShown<systx>();
        // A non-numeric amount is refused before anything is written: no timer change, the window
        // stays, and Sys_alert keeps its starting stored value.
        Kit::type(dialog, {{"Sys_alert", true}, {"Text2", "十元"}});
        Kit::click(dialog, "command1");
        QCOMPARE(s.messages().texts(), QStringList{"设置中含非法数字"});
        QCOMPARE(timer.count(), 0);
        QVERIFY(WindowRegistry::isShown<systx>());
        QCOMPARE(DriveInfo::text(s.db, "Sys_alert"), QStringLiteral("0"));
    }

    void systxFailedWriteLeavesTheTimer()
    {
        Session s;
        QSignalSpy timer(&notifier(), &Notifier::reminderTimerChanged);
        // Only updates to DriveInfo are refused, so the save fails at the write and must leave the
        // timer alone.
        TableRows::refuse(s.db, "DriveInfo", "update");
        auto *dialog = openShown<systx>();
        Kit::type(dialog, {{"Sys_alert", true}});
        Kit::click(dialog, "command1");
        QCOMPARE(s.messages().shown().size(), 1);
        QVERIFY(s.messages().last().text.startsWith(QStringLiteral("保存失败：")));
        QCOMPARE(timer.count(), 0);
        QVERIFY(WindowRegistry::isShown<systx>());
    }

    void sysalertListsAndOpensItsRows()
    {
        Session s;
        // Balance reminders are switched on with a threshold of 10, so the member below with a
        // stored-value card holding 3 qualifies.
        QVERIFY(DriveInfo::write(s.db, {{"HYTX", "1"}, {"HYJE", "10"}}));
        const qint64 poor = TableRows::addMember(s.db, {{"HY_NO", "B002"}, {"HY_XM", "李四"}, {"HY_KZT", "可用"},
                                                          {"HY_KLX", "储值卡"}, {"HY_YE", 3}});
        // An interaction with an alert due before the pinned moment, which should give the second
        // reminder row.
        const qint64 action = TableRows::insert(s.db, "KH_ACT",
                                                  {{"companyid", s.member}, {"Action_CZZ", "anna"}, {"alert", "1"},
                                                   {"alerttime", "2026-05-31 09:00:00"}, {"Action_Discription", "回访"}});
        auto *window = openShown<sysalert>();
        // Its reminders are read away from the window.
        QVERIFY(Kit::waitForWork(window));
        QCOMPARE(window->windowTitle(), QStringLiteral("系统提醒"));
        QCOMPARE(window->size(), Twips::innerSize(8430, 5445));
        auto *list = window->findChild<QTreeWidget *>("ListView1");
        QCOMPARE(list->columnCount(), 12);
        QCOMPARE(list->headerItem()->text(9), QStringLiteral("到期时间"));
        // The key column is practically hidden, 10 twips, not the style's
        // smallest section.
        QCOMPARE(list->columnWidth(11), Twips::px(10));
        QCOMPARE(list->columnWidth(1), Twips::px(1100));
        // Balance reminders come first, numbered 1, then interaction reminders, numbered 2; column
        // 11 holds the id each row opens.
        QCOMPARE(list->topLevelItemCount(), 2);
        QCOMPARE((QStringList{list->topLevelItem(0)->text(0), list->topLevelItem(0)->text(1),
                              list->topLevelItem(0)->text(2), list->topLevelItem(0)->text(11)}),
                 (QStringList{"1", "余额提醒", "B002", QString::number(poor)}));
        QCOMPARE((QStringList{list->topLevelItem(1)->text(0), list->topLevelItem(1)->text(1),
                              list->topLevelItem(1)->text(9), list->topLevelItem(1)->text(11)}),
                 (QStringList{"2", "交往提醒", "回访", QString::number(action)}));

        QWidget *area = list->viewport();
        // A point 5 pixels above the viewport's bottom, taken to lie below both rows, so
        // double-clicks there hit no item.
        const QPoint below(area->width() / 2, area->height() - 5);
        QTest::mouseDClick(area, Qt::LeftButton, {}, below);
        // With no row selected, a double-click opens nothing.
        QVERIFY(opened().commands.isEmpty()); // nothing clicked yet

        // Once a row is selected, a double-click anywhere in the list acts on the selected row:
        // here it opens the member's details with the poor member's id.
        QTest::mouseClick(area, Qt::LeftButton, {}, list->visualItemRect(list->topLevelItem(0)).center());
        QTest::mouseDClick(area, Qt::LeftButton, {}, below);
        QCOMPARE(opened().commands, QStringList{"frmCustDetail"});
        QCOMPARE(opened().handoffs.last().idOf(RecordKind::Member), qint32(poor));

        // Selecting the interaction row makes the double-click open a real ActionDetal on that
        // interaction, while the reminder window stays visible.
        QTest::mouseClick(area, Qt::LeftButton, {}, list->visualItemRect(list->topLevelItem(1)).center());
        QTest::mouseDClick(area, Qt::LeftButton, {}, below);
        auto *detail = WindowRegistry::find<ActionDetal>();
        QVERIFY(detail && detail->isVisible());
        QCOMPARE(detail->loadedId(), action);
        QVERIFY(window->isVisible()); // the reminders stay on screen
    }

    // Command2 switches the reminder timer off with interval 0 and closes the window; reopening
    // and pressing Command1 closes it without a further timer signal.
    void sysalertStopsTheReminders()
    {
        Session s;
        QSignalSpy timer(&notifier(), &Notifier::reminderTimerChanged);
        auto *window = openShown<sysalert>();
        QCOMPARE(text(window, "Command2"), QStringLiteral("我知道了,本次启动不再提醒"));
        Kit::click(window, "Command2");
        QCOMPARE(timer.count(), 1);
        QCOMPARE(timer.first().at(0).toInt(), 0);
        QVERIFY(!WindowRegistry::isOpen<sysalert>());
        openShown<sysalert>();
        Kit::click(WindowRegistry::find<sysalert>(), "Command1");
        QVERIFY(!WindowRegistry::isOpen<sysalert>());
        QCOMPARE(timer.count(), 1);
    }
};

// Creates the application object and runs every private slot; the moc include is needed because
// the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestMemberCareWindows)
#include "tst_membercarewindows.moc"
