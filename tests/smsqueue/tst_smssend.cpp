// The send dialog as an operator uses it: members in scope, numbers gathered
// into the recipient box, and one queue row per send.
#include "smsqueue/smsfiles.h"
#include "smsqueue/smssend.h"

#include "shared/data/state/appstate.h"
#include "shared/data/values/clock.h"
#include "shared/data/sessions/database.h"
#include "shared/ui/openers.h"
#include "shared/ui/windowregistry.h"

#include "support/formdriver.h"
#include "support/messagerecorder.h"
#include "support/readfailure.h"
#include "support/testenvironment.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSqlRecord>
#include <QTableView>
#include <QTest>

namespace {

// Every test runs at this pinned moment. The suggested send time is ten minutes later (09:05:07),
// and RecTime takes its date.
const QDateTime pinnedMoment(QDate(2027, 3, 3), QTime(8, 55, 7));

// Members of anna and bob, newest last: 张三 (anna, mobile), 李四 (anna, no
// mobile), 王五 (bob, private), 赵六 (bob, public).
void addMembers(Db::Connection db)
{
    // Insert order sets age, and the dialog lists members newest first. The values follow the
    // insert's columns: name, mobile, operator, public flag.
    const QList<QVariantList> members = {
        {"张三", "13800000001", "anna", "0"},
        {"李四", QVariant(QMetaType::fromType<QString>()), "anna", "0"},
        {"王五", "13900000002", "bob", "0"},
        {"赵六", "13700000003", "bob", "1"},
    };
    for (const QVariantList &m : members)
        Db::insert(db, {QStringLiteral("insert into company (HY_XM, HY_Mobil, HY_CZZ, HY_GK) values (?, ?, ?, ?)"), m});
}

SMSsend *openDialog()
{
    // Opens through the menu key; the window is then looked up in the registry, since the call
    // does not return it.
    Openers::run(QStringLiteral("mnusendsms"));
    SMSsend *dialog = WindowRegistry::find<SMSsend>();
    // Its members are read away from the window.
    if (dialog && !Kit::waitForWork(dialog))
        return nullptr;
    return dialog;
}

QTableView *grid(SMSsend *dialog)
{
    return dialog->findChild<QTableView *>(QStringLiteral("DataGrid1"));
}

QStringList gridNames(SMSsend *dialog)
{
    QStringList out;
    const QAbstractItemModel *model = grid(dialog)->model();
    for (int r = 0; r < model->rowCount(); ++r)
        out << model->index(r, 2).data().toString();
    return out;
}

void selectMember(SMSsend *dialog, const QString &name)
{
    const QAbstractItemModel *model = grid(dialog)->model();
    for (int r = 0; r < model->rowCount(); ++r) {
        if (model->index(r, 2).data().toString() == name) {
            grid(dialog)->setCurrentIndex(model->index(r, 2));
            return;
        }
    }
    // Records a failure when no row carries the name.
    QFAIL(qPrintable(QStringLiteral("no member ") + name));
}

QList<QSqlRecord> queueRows()
{
    QList<QSqlRecord> out;
    // Opens a fresh queue connection on each call and returns rows in id order, so index 0 is the
    // first send. The list is empty if the query fails.
    Db::Query q(SmsFiles::queue());
    if (!q.exec(QStringLiteral("select * from sms order by id")))
        return out;
    while (q.next())
        out << q.record();
    return out;
}

} // namespace

class TestSmsSend : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<Clock::Pinned> clock;

private slots:
    void init()
    {
        // Each test gets a fresh environment and database with the four members, and anna logs in
        // with scope 2 (own and public members).
        env = std::make_unique<TestEnvironment>();
        addMembers(env->useLocalDatabase());
        env->loginAs(QStringLiteral("anna"), TestEnvironment::rights("2"));
        // The clock is pinned after the environment is made, and cleanup releases it first, the
        // reverse of creation.
        clock = std::make_unique<Clock::Pinned>(pinnedMoment);
    }

    void cleanup()
    {
        clock.reset();
        env.reset();
    }

    void opensFromTheMenuWithTheMembersInScope()
    {
        SMSsend *dialog = openDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("发送短讯"));
        // Scope 2 for anna shows her two members and bob's public 赵六, newest first; bob's private
        // 王五 is left out.
        QCOMPARE(gridNames(dialog), (QStringList{"赵六", "李四", "张三"}));
        // There are 22 columns with column 0 hidden, and column 5 carries the mobile.
        QCOMPARE(grid(dialog)->model()->columnCount(), 22);
        QVERIFY(grid(dialog)->isColumnHidden(0));
        QCOMPARE(grid(dialog)->model()->headerData(5, Qt::Horizontal).toString(), QStringLiteral("手机"));
        // The search combo offers the eleven entries and starts empty. Immediate sending (Option1)
        // is chosen, so the time box Text3 is hidden.
        QCOMPARE(Kit::items(dialog, QStringLiteral("Combo1")).size(), 11);
        QCOMPARE(Kit::textOf(dialog, QStringLiteral("Combo1")), QString());
        QVERIFY(dialog->findChild<QRadioButton *>(QStringLiteral("Option1"))->isChecked());
        QVERIFY(dialog->findChild<QLineEdit *>(QStringLiteral("Text3"))->isHidden());

        // Opened again, it is the same window with what it holds.
        Kit::type(dialog, {{"Text2", "留着"}});
        // The menu brings back the existing window rather than a new one, and the typed text
        // survives.
        QCOMPARE(openDialog(), dialog);
        QCOMPARE(Kit::textOf(dialog, QStringLiteral("Text2")), QStringLiteral("留着"));
    }

    void gathersNumbers()
    {
        SMSsend *dialog = openDialog();
        selectMember(dialog, QStringLiteral("李四")); // no mobile
        // Command4 adds the selected row's mobile; 李四 has none, so the box stays empty.
        Kit::click(dialog, QStringLiteral("Command4"));
        QCOMPARE(Kit::textOf(dialog, QStringLiteral("Text1")), QString());
        selectMember(dialog, QStringLiteral("张三"));
        Kit::click(dialog, QStringLiteral("Command4"));
        QCOMPARE(Kit::textOf(dialog, QStringLiteral("Text1")), QStringLiteral("13800000001"));
        // A double-click adds the row it lands on.
        const QAbstractItemModel *model = grid(dialog)->model();
        // Row 0 is 赵六, the newest member; ";" goes between the box's text and the number.
        emit grid(dialog)->doubleClicked(model->index(0, 2));
        QCOMPARE(Kit::textOf(dialog, QStringLiteral("Text1")), QStringLiteral("13800000001;13700000003"));
        // "全选" appends every number in scope, each followed by ";", read
        // away from the window.
        Kit::click(dialog, QStringLiteral("Command6"));
        QVERIFY(Kit::waitForWork(dialog));
        // The box held "13800000001;13700000003". Select all adds "13700000003;" and then
        // "13800000001;" right after it with no separator, skips 李四, and repeats numbers already
        // in the box.
        QCOMPARE(Kit::textOf(dialog, QStringLiteral("Text1")),
                 QStringLiteral("13800000001;1370000000313700000003;13800000001;"));
    }

    void searches()
    {
        SMSsend *dialog = openDialog();
        // A key of blanks is refused with a message and the grid keeps its rows;
        // SmsRecipients::selectAllQuery, by contrast, treats a blank key as no search.
        Kit::type(dialog, {{"Combo1", "会员姓名"}, {"Text4", "  "}});
        Kit::click(dialog, QStringLiteral("command5"));
        QVERIFY(Kit::waitForWork(dialog));
        QCOMPARE(env->messages().texts(), QStringList{"查询条件不足"});
        QCOMPARE(gridNames(dialog), (QStringList{"赵六", "李四", "张三"}));

        Kit::type(dialog, {{"Combo1", "会员姓名"}, {"Text4", "张"}});
        Kit::click(dialog, QStringLiteral("command5"));
        QVERIFY(Kit::waitForWork(dialog));
        // Scope 2 still applies: 张三 is the only in-scope name containing 张.
        QCOMPARE(gridNames(dialog), QStringList{"张三"});

        // A field that is none of the entries leaves the grid as it was.
        Kit::type(dialog, {{"Combo1", "姓名"}, {"Text4", "赵"}});
        Kit::click(dialog, QStringLiteral("command5"));
        QVERIFY(Kit::waitForWork(dialog));
        QCOMPARE(gridNames(dialog), QStringList{"张三"});
        // An unknown field adds no message either, so only the first message remains.
        QCOMPARE(env->messages().texts().size(), 1);
    }

    // Members that cannot be read are said: the grid and the recipients stay
    // as they were, never quietly cut short.
    void membersThatCannotBeReadAreSaid()
    {
        SMSsend *dialog = openDialog();
        QCOMPARE(gridNames(dialog), (QStringList{"赵六", "李四", "张三"}));
        Kit::type(dialog, {{"Text1", "13800000001;"}});
        // Messages from opening are dropped, so the counts below start at zero.
        env->messages().clear();
        // Renaming the member table makes every later read of members fail.
        QVERIFY(Db::run(Db::inUse(), {QStringLiteral("alter table company rename to company_gone"), {}}));
        Kit::type(dialog, {{"Combo1", "会员姓名"}, {"Text4", "张"}});
        Kit::click(dialog, QStringLiteral("command5"));
        QVERIFY(Kit::waitForWork(dialog));
        // The failed search shows one message explaining why, and the grid keeps the rows read
        // before.
        QCOMPARE(env->messages().shown().size(), 1);
        QVERIFY2(saysWhyNot(env->messages().last().text), qPrintable(env->messages().last().text));
        QCOMPARE(gridNames(dialog), (QStringList{"赵六", "李四", "张三"}));
        Kit::click(dialog, QStringLiteral("Command6"));
        QVERIFY(Kit::waitForWork(dialog));
        QCOMPARE(env->messages().shown().size(), 2);
        QVERIFY2(saysWhyNot(env->messages().last().text), qPrintable(env->messages().last().text));
        // The failed select all shows a second message and leaves the recipient box as typed.
        QCOMPARE(Kit::textOf(dialog, QStringLiteral("Text1")), QStringLiteral("13800000001;"));
    }

    void queuesAtOnce()
    {
        SMSsend *dialog = openDialog();
        // The numbers have a full-width comma and outer blanks, and the message has a leading
        // blank.
        Kit::type(dialog, {{"Text1", " 13800000001，13700000003 "}, {"Text2", " 周末八折"}});
        Kit::click(dialog, QStringLiteral("command1"));
        QCOMPARE(env->messages().texts(), QStringList{"信息已发送到短讯列队！"});
        const QList<QSqlRecord> rows = queueRows();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].value("LmtSend").toString(), QStringLiteral("1"));
        // Only the numbers are normalised; the message keeps its leading blank.
        QCOMPARE(rows[0].value("MobilNO").toString(), QStringLiteral("13800000001,13700000003"));
        QCOMPARE(rows[0].value("Content").toString(), QStringLiteral(" 周末八折"));
        QCOMPARE(rows[0].value("SMSCZZ").toString(), QStringLiteral("anna"));
        // RecTime is the pinned clock's date.
        QCOMPARE(rows[0].value("RecTime").toString(), QStringLiteral("2027-03-03"));
        // The boxes keep their text; the same message can go again.
        Kit::click(dialog, QStringLiteral("command1"));
        QCOMPARE(queueRows().size(), 2);
    }

    void queuesForLater()
    {
        SMSsend *dialog = openDialog();
        Kit::type(dialog, {{"Text1", "13800000001"}, {"Text2", "明天见"}});
        // Choosing Option2 shows Text3 filled with the pinned moment plus ten minutes, with the
        // hour zero-padded.
        Kit::click(dialog, QStringLiteral("Option2"));
        auto *time = dialog->findChild<QLineEdit *>(QStringLiteral("Text3"));
        QVERIFY(!time->isHidden());
        QCOMPARE(time->text(), QStringLiteral("2027/3/3 09:05:07"));
        Kit::click(dialog, QStringLiteral("command1"));
        QCOMPARE(env->messages().texts(), QStringList{"信息已发送到短讯列队！"});
        QCOMPARE(queueRows().value(0).value("LmtSend").toString(), QStringLiteral("0"));
        QCOMPARE(queueRows().value(0).value("SendTime").toString(), QStringLiteral("20270303090507"));

        // Back to immediate: the time box goes and is not looked at.
        Kit::type(dialog, {{"Text3", "2026-02-30 10:00"}});
        Kit::click(dialog, QStringLiteral("Option1"));
        QVERIFY(time->isHidden());
        QVERIFY(!dialog->findChild<QRadioButton *>(QStringLiteral("Option2"))->isChecked());
        Kit::click(dialog, QStringLiteral("command1"));
        QCOMPARE(queueRows().size(), 2);
        QVERIFY(queueRows().value(1).value("SendTime").isNull());
    }

    void refusesAnIllegalTime()
    {
        SMSsend *dialog = openDialog();
        Kit::type(dialog, {{"Text1", "13800000001"}, {"Text2", "明天见"}});
        Kit::click(dialog, QStringLiteral("Option2"));
        Kit::type(dialog, {{"Text3", "2026-02-30 10:00"}});
        Kit::click(dialog, QStringLiteral("command1"));
        QCOMPARE(env->messages().texts(), QStringList{"定时发送时间非法"});
        // The refusal is shown under the program's title.
        QCOMPARE(env->messages().last().title, Messages::programTitle());
        QCOMPARE(queueRows().size(), 0);
    }

    // No success after a failed write.
    void aQueueThatCannotBeWrittenIsReported()
    {
        SMSsend *dialog = openDialog();
        // A folder at the queue path makes the write fail.
        QVERIFY(QDir().mkpath(SmsFiles::queuePath()));
        Kit::type(dialog, {{"Text1", "13800000001"}, {"Text2", "hi"}});
        // send() reports Failed directly and shows one message starting with "保存失败：" in place of
        // the success text. The message box keeps its text.
        QCOMPARE(dialog->send(), SMSsend::SendOutcome::Failed);
        QCOMPARE(env->messages().texts().size(), 1);
        QVERIFY2(env->messages().last().text.startsWith(QStringLiteral("保存失败：")), qPrintable(env->messages().last().text));
        QCOMPARE(Kit::textOf(dialog, QStringLiteral("Text2")), QStringLiteral("hi"));
    }

    void countsAndLimitsTheMessage()
    {
        SMSsend *dialog = openDialog();
        Kit::type(dialog, {{"Text2", "你好ab "}});
        // Label3 shows the weighted length: 你好 gives 4, ab gives 2 and the trailing blank 0.
        QCOMPARE(Kit::textOf(dialog, QStringLiteral("Label3")), QStringLiteral("字数：6"));
        // 150 letters are cut to 140 characters, and the count follows the cut text.
        Kit::type(dialog, {{"Text2", QString(150, QLatin1Char('a'))}});
        QCOMPARE(Kit::textOf(dialog, QStringLiteral("Text2")).size(), 140);
        QCOMPARE(Kit::textOf(dialog, QStringLiteral("Label3")), QStringLiteral("字数：140"));
    }

    void clears()
    {
        SMSsend *dialog = openDialog();
        Kit::type(dialog, {{"Text1", "138"}, {"Text2", "hi"}, {"Combo1", "会员姓名"}, {"Text4", "张"}});
        // command3 empties the recipient and message boxes and leaves the search key alone.
        Kit::click(dialog, QStringLiteral("command3"));
        QCOMPARE(Kit::textOf(dialog, QStringLiteral("Text1")), QString());
        QCOMPARE(Kit::textOf(dialog, QStringLiteral("Text2")), QString());
        QCOMPARE(Kit::textOf(dialog, QStringLiteral("Text4")), QStringLiteral("张"));
    }
};

QTEST_MAIN(TestSmsSend)
#include "tst_smssend.moc"
