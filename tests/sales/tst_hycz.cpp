// The recharge dialog as an operator uses it: how it opens, takes its member,
// switches its boxes with the card kind, saves (one row per outcome) and
// where the main window opens it.

#include "salefixture.h"

#include "mainwindow/frmmain.h"
#include "openers.h"
#include "sales/hycz.h"

#include "shared/data/state/appstate.h"
#include "shared/data/values/clock.h"
#include "shared/data/state/notifier.h"
#include "shared/ui/twips.h"
#include "shared/ui/windowregistry.h"

#include "support/formdriver.h"
#include "support/messagerecorder.h"
#include "support/testenvironment.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

using namespace SaleFixture;

namespace {

// A leap day: the expiry two years on falls on 28 February.
const QDateTime moment(QDate(2028, 2, 29), QTime(10, 0));

// The member detail dialog as the add dialogs see it: its boxes text1,
// HY_NO and HY_XM.
class DetailDialog : public QWidget
{
public:
    // The boxes are children of the widget, so they go with it; registering it as
    // MemberDetailWindow is what lets the recharge dialog find the member when it opens.
    explicit DetailDialog(qint64 id)
    {
        for (const auto &[name, text] : {std::pair{"text1", QString::number(id)}, std::pair{"HY_NO", QStringLiteral("A001")},
                                         std::pair{"HY_XM", QStringLiteral("张三")}}) {
            auto *box = new QLineEdit(text, this);
            box->setObjectName(QLatin1String(name));
        }
        // The save test clears this pointer after construction to stand for no member chosen.
        appState().MemberDetailWindow = this;
    }
};

// The named child must exist. Qt's isVisible() is false while any ancestor is hidden, so this only
// tells something about a shown dialog.
bool shown(QWidget *dialog, const char *name)
{
    return dialog->findChild<QWidget *>(QLatin1String(name))->isVisible();
}

} // namespace

// Qt Test runs init() before and cleanup() after each private slot, so every test function and
// data row gets a fresh environment, clock, database and member.
class TestHYCZ : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    // Pinned to the leap-day moment, so the dialog's dates are fixed.
    std::unique_ptr<Clock::Pinned> pinned;
    Db::Connection db;
    qint64 member = 0;
    // Cleared in init() so one test's openers don't show up in the next.
    QStringList opened; // openers of other windows, recorded instead of run

    // Stand-ins ahead of the real windows: the first opener of a name serves.
    void recordOpenersOf(const QStringList &commands)
    {
        QList<Opener> openers;
        for (const QString &command : commands)
            openers.append({command, [this, command] { opened << command; }});
        Openers::install(openers + ProgramOpeners::all());
    }

private slots:
    // The environment comes first because the database, login and fixture rows are all made
    // through it.
    void init()
    {
        env = std::make_unique<TestEnvironment>();
        pinned = std::make_unique<Clock::Pinned>(moment);
        db = env->useLocalDatabase();
        env->loginAs(QStringLiteral("anna"), TestEnvironment::rights(QStringLiteral("1"), {}, true));
        shop(db);
        // This replaces the points occasion shop() sets, so the recharge rules apply to the save
        // test's points.
        setRules(db, QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("充值时积分"));
        // Stored-value card with balance 100, uses 10 and points 100: the starting values the save
        // test compares against.
        member = addMember(db, QStringLiteral("储值卡"), 100, 10, 100);
        opened.clear();
    }
    void cleanup()
    {
        // The connection is dropped before the environment that opened it is torn down, and the
        // clock is unpinned last.
        db = Db::Connection();
        env.reset();
        pinned.reset();
    }

    void opensAsDesigned()
    {
        HYCZ *dialog = WindowRegistry::open<HYCZ>();
        QCOMPARE(dialog->windowTitle(), QStringLiteral("会员充值"));
        // The size is the 6300 × 4245 twips converted to pixels.
        QCOMPARE(dialog->size(), Twips::innerSize(6300, 4245));
        QCOMPARE(Kit::items(dialog, QStringLiteral("HY_klx")), (QStringList{"储值卡", "计次卡"}));
        QCOMPARE(Kit::textOf(dialog, QStringLiteral("HY_klx")), QStringLiteral("储值卡"));
        QCOMPARE(dialog->findChild<QDateEdit *>(QStringLiteral("CZdate"))->date(), QDate(2028, 2, 29));
        // Two years on from 29 February 2028 falls on a day 2030 lacks, and QDate::addYears gives
        // 28 February 2030.
        QCOMPARE(dialog->findChild<QDateEdit *>(QStringLiteral("DQdate"))->date(), QDate(2030, 2, 28));
        for (const char *zero : {"Text1", "Text2", "Text3", "Text4", "sjf"})
            QCOMPARE(Kit::textOf(dialog, QLatin1String(zero)), QStringLiteral("0"));
        for (const char *empty : {"CustName", "KH_ID", "QtContent"})
            QVERIFY2(Kit::textOf(dialog, QLatin1String(empty)).isEmpty(), empty);
        // KH_ID holds the member id but is never shown; the member is seen by name.
        QVERIFY(!shown(dialog, "KH_ID"));
        QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("CustName"))->toolTip(), QStringLiteral("双击调出客户咨料"));
        // The mask drops the vertical bits, so only the horizontal alignment is compared.
        QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("Text1"))->alignment() & Qt::AlignHorizontal_Mask,
                 Qt::AlignRight);
        QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("Text3"))->alignment() & Qt::AlignHorizontal_Mask,
                 Qt::AlignHCenter);
        QCOMPARE(Kit::textOf(dialog, QStringLiteral("Command1")), QStringLiteral("保存"));
        QCOMPARE(Kit::textOf(dialog, QStringLiteral("Command2")), QStringLiteral("关闭"));
    }

    void countBoxesFollowTheCardKind()
    {
        HYCZ *dialog = WindowRegistry::open<HYCZ>();
        auto countRowShown = [dialog] {
            return QList<bool>{shown(dialog, "Label5"), shown(dialog, "Text2"), shown(dialog, "Label6"),
                               shown(dialog, "Text3"), shown(dialog, "Label9"), shown(dialog, "Text4"),
                               shown(dialog, "Label11")};
        };
        // For a stored-value card only Label5 and Text2 show; a count card shows the other five.
        const QList<bool> storedValue = {true, true, false, false, false, false, false};
        const QList<bool> countCard = {false, false, true, true, true, true, true};
        QCOMPARE(countRowShown(), storedValue);
        // Text2 is filled before the switch so the test below can see it survive being hidden.
        Kit::type(dialog, {{"Text2", "20"}});
        Kit::type(dialog, {{"HY_klx", "计次卡"}});
        QCOMPARE(countRowShown(), countCard);
        QVERIFY(shown(dialog, "Text1") && shown(dialog, "sjf"));
        // A hidden box keeps what it holds.
        QCOMPARE(Kit::textOf(dialog, QStringLiteral("Text2")), QStringLiteral("20"));
        Kit::type(dialog, {{"HY_klx", "储值卡"}});
        QCOMPARE(countRowShown(), storedValue);
    }

    void takesTheMemberOfTheDetailDialog_data()
    {
        // Case 2 builds the detail dialog but never shows it.
        QTest::addColumn<int>("detail"); // 0 none, 1 shown, 2 open but hidden
        QTest::newRow("no member detail dialog") << 0;
        QTest::newRow("a shown member detail dialog") << 1;
        QTest::newRow("a hidden one gives nothing") << 2;
    }
    void takesTheMemberOfTheDetailDialog()
    {
        QFETCH(int, detail);
        std::unique_ptr<DetailDialog> window;
        if (detail > 0) {
            window = std::make_unique<DetailDialog>(member);
            if (detail == 1)
                window->show();
        }
        // A current record of member 999 is set first, so a dialog that fell back on it would show
        // 999; the empty fields show it is not used.
        appState().CurrentRecordId = {RecordKind::Member, 999};
        HYCZ *dialog = WindowRegistry::open<HYCZ>();
        // Only a shown detail dialog hands over its id and name; case 2 leaves both empty like
        // case 0.
        QCOMPARE(Kit::textOf(dialog, QStringLiteral("KH_ID")), detail == 1 ? QString::number(member) : QString());
        QCOMPARE(Kit::textOf(dialog, QStringLiteral("CustName")), detail == 1 ? QStringLiteral("张三") : QString());
    }

    void pickerAndMemberName()
    {
        // Both openers are recorded, so neither the picker nor the member window really opens.
        recordOpenersOf({QStringLiteral("frmSelectKH"), QStringLiteral("frmCustDetail")});
        HYCZ *dialog = WindowRegistry::open<HYCZ>();
        // Command6 only asks for the picker; the member arrives later through the notifier.
        Kit::click(dialog, QStringLiteral("Command6"));
        QCOMPARE(opened, QStringList{QStringLiteral("frmSelectKH")});
        emit notifier().memberPicked(member, QStringLiteral("A001"), QStringLiteral("张三"));
        QCOMPARE(Kit::textOf(dialog, QStringLiteral("CustName")), QStringLiteral("张三"));
        QCOMPARE(Kit::textOf(dialog, QStringLiteral("KH_ID")), QString::number(member));

        // A double-click on the name opens the member.
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("CustName"));
        QTest::mouseDClick(name, Qt::LeftButton);
        QCOMPARE(opened.last(), QStringLiteral("frmCustDetail"));
        // The current record id is held as qint32, hence the cast of the member id.
        QCOMPARE(appState().CurrentRecordId.idOf(RecordKind::Member), qint32(member));

        // A hidden dialog takes no pick.
        dialog->hide();
        // A different id and name, so an accepted pick would change KH_ID.
        emit notifier().memberPicked(member + 1, QStringLiteral("B002"), QStringLiteral("李四"));
        QCOMPARE(Kit::textOf(dialog, QStringLiteral("KH_ID")), QString::number(member));
    }

    void aTypedNameOpensNoMember()
    {
        recordOpenersOf({QStringLiteral("frmCustDetail")});
        HYCZ *dialog = WindowRegistry::open<HYCZ>();
        // Typing a name sets no member id, so the double-click has no member to open.
        Kit::type(dialog, {{"CustName", "张三"}});
        QTest::mouseDClick(dialog->findChild<QLineEdit *>(QStringLiteral("CustName")), Qt::LeftButton);
        QVERIFY(opened.isEmpty());
    }

    void save_data()
    {
        QTest::addColumn<QString>("outcome");
        QTest::newRow("saved") << "saved";
        QTest::newRow("a fraction said first, saved") << "rounded";
        QTest::newRow("a fraction said first, stopped") << "declined";
        QTest::newRow("a box refused") << "refused";
        QTest::newRow("a bonus of 0.5 refused, what to type said") << "halfbonus";
        QTest::newRow("no member chosen") << "nomember";
        QTest::newRow("the database refuses") << "failed";
    }
    void save()
    {
        QFETCH(QString, outcome);
        // Built on the stack and shown, so the dialog opens with this member.
        DetailDialog detail(member);
        detail.show();
        if (outcome == QLatin1String("nomember"))
            appState().MemberDetailWindow = nullptr;
        if (outcome == QLatin1String("failed"))
            QVERIFY(Db::run(db, {QStringLiteral("create trigger refuse before update on company"
                                                " begin select raise(abort, 'disk is full'); end"),
                                 {}}));
        // QPointer turns null if the dialog is deleted, so the checks below do not touch a freed
        // dialog.
        QPointer<HYCZ> dialog = WindowRegistry::open<HYCZ>();
        // The base entry: count card, recharge 100, Text3 10, Text4 2, bonus points 5 and a
        // remark; the cases then change one thing.
        Kit::type(dialog, {{"HY_klx", "计次卡"}, {"Text1", "100"}, {"Text3", "10"}, {"Text4", "2"}, {"sjf", "5"},
                           {"QtContent", "开业活动"}});
        if (outcome == QLatin1String("refused"))
            Kit::type(dialog, {{"Text4", "两次"}});
        if (outcome == QLatin1String("halfbonus"))
            Kit::type(dialog, {{"HY_klx", "储值卡"}, {"Text2", "0.5"}});
        const bool rounded = outcome == QLatin1String("rounded") || outcome == QLatin1String("declined");
        if (rounded)
            Kit::type(dialog, {{"Text1", "99.5"}});
        if (outcome == QLatin1String("declined"))
            env->messages().answerNext(Messages::Answer::Cancel);
        // The spies start just before the click, so they count only signals from the save.
        QSignalSpy members(&notifier(), &Notifier::memberChanged);
        QSignalSpy lists(&notifier(), &Notifier::listRequested);
        Kit::click(dialog, QStringLiteral("Command1"));
        const int charges = value(db, QStringLiteral("select count(*) from charge")).toInt();
        const QSqlRecord m = row(db, QStringLiteral("select HY_YE, HY_CS, HY_JF, HY_KLX from company where HY_ID = ?"), {member});
        // No case asks for a list to be refreshed.
        QCOMPARE(lists.size(), 0);

        const QString question = QStringLiteral("充值金额按整元入账，99.5 元会记为 100 元\n确定要充值吗？");
        if (rounded) {
            // Said before anything is written, with the amount credited.
            const Messages::Box asked = env->messages().shown().value(0);
            QCOMPARE(asked.text, question);
            QCOMPARE(asked.title, QStringLiteral("会员充值"));
            QCOMPARE(asked.buttons, Messages::Buttons::OkCancel);
        }
        if (outcome == QLatin1String("declined")) {
            QCOMPARE(env->messages().texts(), QStringList{question});
            QCOMPARE(charges, 0);
            QCOMPARE(m.value(0).toDouble(), 100.0);
            QCOMPARE(members.size(), 0);
            QVERIFY(dialog && dialog->isVisible());
            QCOMPARE(Kit::textOf(dialog, QStringLiteral("Text1")), QStringLiteral("99.5"));
            return;
        }
        if (outcome == QLatin1String("saved") || outcome == QLatin1String("rounded")) {
            QCOMPARE(env->messages().texts(), rounded ? (QStringList{question, QStringLiteral("充值成功！")})
                                                      : QStringList{QStringLiteral("充值成功！")});
            QCOMPARE(env->messages().last().icon, Messages::Icon::None);
            QCOMPARE(env->messages().last().title, QStringLiteral("澄岚会员管理系统"));
            QCOMPARE(charges, 1);
            // Balance 100 → 200, uses 10 → 22, points 100 → 115, and the card kind is now 计次卡.
            QCOMPARE(m.value(0).toDouble(), 200.0);
            QCOMPARE(m.value(1).toDouble(), 22.0);
            QCOMPARE(m.value(2).toDouble(), 115.0);
            QCOMPARE(m.value(3).toString(), QStringLiteral("计次卡"));
            // One memberChanged, carrying this member's id.
            QCOMPARE(members.size(), 1);
            QCOMPARE(members.first().at(0).toLongLong(), member);
            // Lets the event loop run once, so a close handled through an event is done before the
            // check.
            QTest::qWait(0);
            QVERIFY(!WindowRegistry::isOpen<HYCZ>());
            return;
        }
        // Nothing written, the dialog keeps its entries, and one critical box
        // titled "会员充值".
        QCOMPARE(charges, 0);
        // The balance and the card kind 储值卡 are still the ones addMember() wrote.
        QCOMPARE(m.value(0).toDouble(), 100.0);
        QCOMPARE(m.value(3).toString(), QStringLiteral("储值卡"));
        QCOMPARE(members.size(), 0);
        QVERIFY(dialog && dialog->isVisible());
        // These cases never type 99.5, so Text1 still holds the 100 typed above.
        QCOMPARE(Kit::textOf(dialog, QStringLiteral("Text1")), QStringLiteral("100"));
        QCOMPARE(env->messages().shown().size(), 1);
        const Messages::Box box = env->messages().last();
        QCOMPARE(box.icon, Messages::Icon::Critical);
        QCOMPARE(box.title, QStringLiteral("会员充值"));
        if (outcome == QLatin1String("refused"))
            QCOMPARE(box.text, QStringLiteral("赠送次数不是数值"));
        else if (outcome == QLatin1String("halfbonus"))
            QCOMPARE(box.text, QStringLiteral("没有充值：赠送金额按整元入账，0.5 元会记为 0 元。\n请改填整元金额（如 1），或填 0。"));
        else if (outcome == QLatin1String("nomember"))
            QCOMPARE(box.text, QStringLiteral("没指定会员姓名"));
        else
            QVERIFY2(box.text.startsWith(QStringLiteral("保存失败：数据库拒绝写入")), qPrintable(box.text));
    }

    // Opened while its card kinds cannot be read, the dialog says so and
    // cannot save: the member's card kind is never rewritten with none.
    void cardKindsThatCannotBeReadAreSaidAndNothingIsSaved()
    {
        // Renaming the table makes the query the dialog runs while opening fail.
        QVERIFY(Db::run(db, {QStringLiteral("alter table industry rename to industry_gone"), {}}));
        DetailDialog detail(member);
        detail.show();
        QPointer<HYCZ> dialog = WindowRegistry::open<HYCZ>();
        // Exactly one box is shown while opening, before anything is typed.
        QCOMPARE(env->messages().shown().size(), 1);
        const Messages::Box box = env->messages().last();
        QVERIFY2(box.text.startsWith(QStringLiteral("读取数据失败：数据库无法执行查询")), qPrintable(box.text));
        QCOMPARE(box.icon, Messages::Icon::Critical);
        QCOMPARE(box.title, QStringLiteral("会员充值"));
        // Save is disabled, so the dialog never writes an empty card kind.
        QVERIFY(!dialog->findChild<QWidget *>(QStringLiteral("Command1"))->isEnabled());

        Kit::type(dialog, {{"Text1", "100"}});
        Kit::click(dialog, QStringLiteral("Command1"));
        // The click adds no second box and writes nothing.
        QCOMPARE(env->messages().shown().size(), 1);
        QCOMPARE(value(db, QStringLiteral("select count(*) from charge")).toInt(), 0);
        QCOMPARE(value(db, QStringLiteral("select HY_KLX from company where HY_ID = ?"), {member}).toString(), QStringLiteral("储值卡"));
        QVERIFY(dialog && dialog->isVisible());
    }

    void reachedFromTheMainWindow_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("menu 会员充值") << "mnuhycz";
        QTest::newRow("tree 会员充值") << "tree";
    }
    void reachedFromTheMainWindow()
    {
        QFETCH(QString, command);
        auto *main = WindowRegistry::load<frmMain>();
        if (command == QLatin1String("tree")) {
            auto *tree = main->findChild<QTreeWidget *>(QStringLiteral("tvTreeView"));
            // The exact, recursive match must find one item, so the click below reaches the single
            // 会员充值 entry.
            const auto found = tree->findItems(QStringLiteral("会员充值"), Qt::MatchExactly | Qt::MatchRecursive);
            QCOMPARE(found.size(), 1);
            // The signal is emitted directly instead of simulating a mouse click on the tree.
            emit tree->itemClicked(found.first(), 0);
        } else {
            auto *action = main->findChild<QAction *>(command);
            // The action must exist and be enabled for the rights granted in init().
            QVERIFY(action && action->isEnabled());
            action->trigger();
        }
        // find() only returns an instance that is already open, so this checks the command opened
        // it.
        HYCZ *dialog = WindowRegistry::find<HYCZ>();
        QVERIFY(dialog && dialog->isVisible());
    }

    void popUpItemOpensTheDialogOnTheDetailDialogsMember()
    {
        DetailDialog detail(member);
        detail.show();
        QSignalSpy closeDetail(&notifier(), &Notifier::memberDetailCloseRequested);
        // mnuNewCZ is run by name, as the detail dialog's pop-up menu runs it.
        QVERIFY(Openers::run(QStringLiteral("mnuNewCZ")));
        HYCZ *dialog = WindowRegistry::find<HYCZ>();
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(Kit::textOf(dialog, QStringLiteral("KH_ID")), QString::number(member));
        // Closing the detail dialog is the business of the window that popped the menu up.
        QCOMPARE(closeDetail.size(), 0);

        // Opened again, it comes forward with its entries.
        Kit::type(dialog, {{"Text1", "50"}});
        // Opening HYCZ again returns the same instance, which keeps the 50 typed in Text1.
        QVERIFY(Openers::run(QStringLiteral("HYCZ")));
        QCOMPARE(WindowRegistry::find<HYCZ>(), dialog);
        QCOMPARE(Kit::textOf(dialog, QStringLiteral("Text1")), QStringLiteral("50"));
    }
};

// Builds the application and runs each private slot, with every data row, between init() and
// cleanup().
QTEST_MAIN(TestHYCZ)
#include "tst_hycz.moc"
