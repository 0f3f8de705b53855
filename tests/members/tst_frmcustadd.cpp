/*
 * Drives the new-member dialog frmCustAdd through its named controls and checks what it shows,
 * what it asks, and what it stores in the company table. Each slot builds its own TestEnvironment
 * and database, opens the dialog through WindowRegistry, types into controls and clicks buttons
 * through the Kit helpers, then reads back the newest company row, the recorded message boxes and
 * the files copied under the clcrm folders. Clock::Pinned fixes the current moment, so default
 * dates, creation dates and generated file names can be compared exactly. ScriptedPicker hands out
 * file-picker answers in the order they are queued. Each data-driven slot pairs with a _data table
 * of the same name.
 */
#include "members/frmcustadd.h"

#include "mainwindow/frmmain.h"
#include "members/lookuplistedit.h"
#include "sales/membercard.h"
#include "shared/data/state/appstate.h"
#include "shared/data/values/clock.h"
#include "shared/data/sessions/database.h"
#include "shared/data/state/notifier.h"
#include "shared/ui/filepicker.h"
#include "shared/ui/imagebutton.h"
#include "shared/ui/twips.h"
#include "shared/ui/unsuresave.h"
#include "shared/ui/windowregistry.h"

#include "support/fixturefiles.h"
#include "support/formdriver.h"
#include "support/messagerecorder.h"
#include "support/scriptedpicker.h"
#include "support/tablerows.h"
#include "support/testenvironment.h"
#include "support/testserver.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSqlRecord>
#include <QTableView>
#include <QSignalSpy>
#include <QTest>

namespace {

// Shared pinned moment, 2026-05-31 09:07:02. The expected default opening date 2026/5/31, the
// creation date 2026-05-31 and the copied-file name prefix 2026531972 in the slots below all come
// from it.
const QDateTime pinnedMoment(QDate(2026, 5, 31), QTime(9, 7, 2));

// Creates the dialog, or returns the one already open, through the registry.
// openingAgainKeepsTheInputAndCloseWritesNothing relies on the second case.
frmCustAdd *openDialog()
{
    return WindowRegistry::open<frmCustAdd>();
}

// Looks up the dialog without opening one. It is used after a menu command or a save-and-new,
// where the dialog may have been replaced or closed, so the result can be null.
frmCustAdd *openDialogNow()
{
    return WindowRegistry::find<frmCustAdd>();
}

void type(QWidget *dialog, const QVariantMap &edits)
{
    Kit::type(dialog, edits);
}

QString textOf(QWidget *dialog, const char *name)
{
    return Kit::textOf(dialog, QLatin1String(name));
}

void click(QWidget *dialog, const char *name)
{
    Kit::click(dialog, QLatin1String(name));
}

// Reads the row count through the connection currently in use. Slots that switch connections
// therefore see the same database the dialog wrote to.
int memberCount()
{
    return Db::scalar(Db::inUse(), {QStringLiteral("select count(*) from company"), {}})->toInt();
}

// The row with the highest HY_ID, taken as the one the dialog inserted last. Returns an empty
// record when the table is empty or the query fails.
QSqlRecord newestMember()
{
    Db::Query q(Db::inUse());
    if (!q.exec(QStringLiteral("select * from company order by HY_ID desc")) || !q.next())
        return {};
    return q.record();
}

// Makes inserts into company fail. failedWriteKeepsTheDialogAndLeavesNoFile expects the resulting
// error text to contain "disk is full".
void refuseInserts(Db::Connection db)
{
    TableRows::refuse(db, QStringLiteral("company"));
}

// A member the checks let through.
QVariantMap validMember()
{
    // A name alone is enough to pass every input check, so slots add only the fields they test on
    // top of it.
    return {{QStringLiteral("HY_XM"), QStringLiteral("张三")}};
}

// Also notes whether the new-member dialog was open at each message.
class OpenAtMessage : public MessageRecorder
{
public:
    // Records whether the dialog is still open at the moment the box is shown, then shows it as
    // the plain recorder would. Checking this after the fact could not tell closed-before apart
    // from closed-after.
    Messages::Answer show(QWidget *parent, const Messages::Box &box) override
    {
        dialogOpen << WindowRegistry::isOpen<frmCustAdd>();
        return MessageRecorder::show(parent, box);
    }
    // One entry per message shown, in order, parallel to the recorder's own list.
    QList<bool> dialogOpen;
};

} // namespace

// Each slot leaves its environment scope at the end, so dialogs, databases and pinned clocks do
// not carry over into the next slot.
class TestFrmCustAdd : public QObject
{
    Q_OBJECT
private slots:
    // Opening on 2024-02-29 checks the leap-day edge of the default expiry date. The expected
    // value is two years on, and because 2026 has no 29 February, it falls back to 2026/2/28.
    void opensWithItsFramesListsAndDefaults()
    {
        TestEnvironment env;
        Clock::Pinned pinned(QDateTime(QDate(2024, 2, 29), QTime(10, 0)));
        Db::Connection db = env.useLocalDatabase();
        // Member types come from client_type in insertion order. The HY_LB list is expected to
        // show exactly these two, with nothing preselected (index -1).
        for (const char *type : {"银卡", "金卡"})
            QVERIFY(Db::run(db, {QStringLiteral("insert into client_type (client_type) values (?)"), {QString::fromUtf8(type)}}));

        frmCustAdd *dialog = openDialog();

        QCOMPARE(dialog->windowTitle(), QStringLiteral("新增客户资料"));
        QCOMPARE(dialog->size(), Twips::innerSize(7065, 6885));
        const QMap<QString, QStringList> frames = {
            {QStringLiteral("会员基本信息"),
             {"HY_NO", "HY_XM", "HY_XB", "HY_DH", "HY_Mobil", "HY_LB", "HY_KLX", "HY_YHFS", "HY_BKRQ", "HY_DQRQ", "HY_KZT",
              "HY_DQTX", "HY_SJ", "HY_BZ", "Image2"}},
            {QStringLiteral("会员财务信息"), {"HY_YE", "HY_JF", "HY_ZJE", "HY_CS"}},
            {QStringLiteral("客户其它可选项"),
             {"HY_SR", "HY_ZY", "HY_Email", "HY_YB", "HY_ZJ", "HY_ZJH", "HY_DZ", "HY_TJR", "HY_GK"}},
        };
        QStringList titles;
        // Each group box is matched by its title to the controls it must hold. Every listed
        // control must be a visible descendant of that frame, not merely of the dialog.
        for (const QGroupBox *frame : dialog->findChildren<QGroupBox *>()) {
            titles << frame->title();
            for (const QString &name : frames.value(frame->title())) {
                QWidget *control = frame->findChild<QWidget *>(name);
                QVERIFY2(control && control->isVisible(), qPrintable(name));
            }
        }
        // This also checks that there are exactly three frames, in this child order.
        QCOMPARE(titles, (QStringList{"会员基本信息", "会员财务信息", "客户其它可选项"}));

        auto list = [dialog](const char *name) { return dialog->findChild<QComboBox *>(QLatin1String(name)); };
        auto items = [](const QComboBox *box) {
            QStringList out;
            for (int i = 0; i < box->count(); ++i)
                out << box->itemText(i);
            return out;
        };
        QCOMPARE(items(list("HY_LB")), (QStringList{"银卡", "金卡"}));
        QCOMPARE(list("HY_LB")->currentIndex(), -1);
        // The card-kind list is not filled from client_type. emptyCardKindListStoresAnEmptyKind
        // shows it empties when the industry table has no rows.
        QCOMPARE(items(list("HY_KLX")), (QStringList{"储值卡", "计次卡"}));
        QCOMPARE(list("HY_KLX")->currentText(), QStringLiteral("储值卡"));
        QCOMPARE(items(list("HY_XB")), (QStringList{"男", "女"}));
        QCOMPARE(list("HY_XB")->currentText(), QStringLiteral("男"));
        QCOMPARE(items(list("HY_KZT")), (QStringList{"可用", "不可用"}));
        QCOMPARE(list("HY_KZT")->currentText(), QStringLiteral("可用"));
        QCOMPARE(items(list("HY_ZJ")), (QStringList{"身份证", "护照", "港澳通行证", "军官证", "学生证", "驾驶证", "其它"}));
        QCOMPARE(list("HY_ZJ")->currentText(), QStringLiteral("身份证"));
        // Sex, card state and ID type accept typed text. Member type and card kind allow only a
        // choice from the list.
        for (const char *typedToo : {"HY_XB", "HY_KZT", "HY_ZJ"})
            QVERIFY2(list(typedToo)->isEditable(), typedToo);
        for (const char *listOnly : {"HY_LB", "HY_KLX"})
            QVERIFY2(!list(listOnly)->isEditable(), listOnly);

        QCOMPARE(textOf(dialog, "HY_BKRQ"), QStringLiteral("2024/2/29"));
        QCOMPARE(textOf(dialog, "HY_DQRQ"), QStringLiteral("2026/2/28"));
        // The four money and count boxes start at "0" and are right-aligned.
        for (const char *amount : {"HY_YE", "HY_JF", "HY_ZJE", "HY_CS"}) {
            auto *box = dialog->findChild<QLineEdit *>(QLatin1String(amount));
            QCOMPARE(box->text(), QStringLiteral("0"));
            QVERIFY(box->alignment() & Qt::AlignRight);
        }
        for (const char *empty : {"HY_NO", "HY_XM", "HY_DH", "HY_Mobil", "HY_YHFS", "HY_BZ", "HY_SR", "HY_ZY", "HY_Email",
                                  "HY_YB", "HY_ZJH", "HY_DZ", "HY_TJR"})
            QVERIFY2(textOf(dialog, empty).isEmpty(), empty);
        const QMap<QString, QString> checks = {{"HY_DQTX", "到期提醒"}, {"HY_SJ", "按消费自动升级"}, {"HY_GK", "公开"}};
        for (auto it = checks.begin(); it != checks.end(); ++it) {
            auto *box = dialog->findChild<QCheckBox *>(it.key());
            QCOMPARE(box->text(), it.value());
            QVERIFY(!box->isChecked());
        }
        // Phone and remarks are multi-line plain-text editors, which is why the phone can carry a
        // newline in everyClumnIsWritten's input.
        for (const char *lines : {"HY_DH", "HY_BZ"})
            QVERIFY2(dialog->findChild<QPlainTextEdit *>(QLatin1String(lines)), lines);

        const QMap<QString, QString> buttons = {{"Command4", "选择照片"}, {"command2", "保存并新建"}, {"command1", "保存"},
                                                {"command3", "关闭"},     {"Image2", "附件"}};
        for (auto it = buttons.begin(); it != buttons.end(); ++it)
            QCOMPARE(dialog->findChild<ImageButton *>(it.key())->text(), it.value());
        // The two path boxes hold the chosen photo and attachment paths. They stay hidden and
        // empty until a picker choice fills them.
        for (const char *hidden : {"picpath", "picpath2"}) {
            auto *box = dialog->findChild<QLineEdit *>(QLatin1String(hidden));
            QVERIFY(box && !box->isVisible() && box->text().isEmpty());
        }
        auto *photo = dialog->findChild<QLabel *>(QStringLiteral("Image1"));
        // A placeholder picture is expected in Image1 before any photo is chosen.
        QVERIFY(photo && photo->isVisible() && !photo->pixmap().isNull());
    }

    // Tab order must visit the controls in the same order as the frames read, from top-left down
    // to the buttons.
    void tabOrderFollowsReadingOrder()
    {
        TestEnvironment env;
        env.useLocalDatabase();
        frmCustAdd *dialog = openDialog();
        const QStringList reading = {"HY_NO",   "HY_XM",  "HY_XB",  "HY_DH",    "HY_Mobil", "HY_LB",   "HY_KLX",
                                     "HY_YHFS", "HY_BKRQ", "HY_DQRQ", "HY_KZT", "HY_DQTX", "HY_SJ",   "HY_BZ",
                                     "Image2",  "HY_YE",  "HY_JF",  "HY_ZJE",   "HY_CS",    "HY_SR",   "HY_ZY",
                                     "HY_Email", "HY_YB", "HY_ZJ",  "HY_ZJH",   "HY_DZ",    "HY_TJR",  "HY_GK",
                                     "Command4", "command2", "command1", "command3"};
        QStringList chain;
        // Starts at HY_NO and follows nextInFocusChain until the chain comes back to HY_NO. This
        // assumes the chain is a cycle that contains HY_NO.
        QWidget *w = dialog->findChild<QWidget *>(QStringLiteral("HY_NO"));
        do {
            // An editable combo box's own line edit stands for its box.
            QWidget *named = w->objectName().isEmpty() ? w->parentWidget() : w;
            // Unlisted widgets, such as labels, are skipped. Duplicates are dropped, so a combo
            // box reached once through its inner line edit and once itself counts only once.
            if (reading.contains(named->objectName()) && !chain.contains(named->objectName()))
                chain << named->objectName();
            w = w->nextInFocusChain();
        } while (w->objectName() != QLatin1String("HY_NO"));
        QCOMPARE(chain, reading);
    }

    void takesTheNumberOfTheLastCall_data()
    {
        QTest::addColumn<QString>("phoneId");
        // Code 2 sets the new-number window but hides it, so it exists without being visible.
        QTest::addColumn<int>("newNumberWindow"); // 0 none, 1 shown, 2 loaded hidden
        QTest::addColumn<QString>("address");
        QTest::newRow("no call yet") << "" << 0 << "";
        QTest::newRow("a call was handled") << "13800001111" << 0 << "";
        QTest::newRow("from the new-number window") << "13800001111" << 1 << "13800001111";
        QTest::newRow("new-number window hidden") << "13800001111" << 2 << "";
    }
    // The phone id of the last call fills both phone and name. The address box is filled with it
    // only when the new-number window is set and visible. A hidden window (row 3) leaves the
    // address empty.
    void takesTheNumberOfTheLastCall()
    {
        QFETCH(QString, phoneId);
        QFETCH(int, newNumberWindow);
        QFETCH(QString, address);
        TestEnvironment env;
        env.useLocalDatabase();
        appState().PhoneID = phoneId;
        QWidget newNumber;
        // With code 0, NewNumberWindow is left unset, so the dialog sees no such window at all.
        if (newNumberWindow) {
            appState().NewNumberWindow = &newNumber;
            newNumber.setVisible(newNumberWindow == 1);
        }
        frmCustAdd *dialog = openDialog();
        QCOMPARE(textOf(dialog, "HY_DH"), phoneId);
        QCOMPARE(textOf(dialog, "HY_XM"), phoneId);
        QCOMPARE(textOf(dialog, "HY_DZ"), address);
    }

    void everyColumnIsWritten_data()
    {
        QTest::addColumn<bool>("autoUpgrade");
        QTest::addColumn<bool>("expiryAlert");
        QTest::addColumn<bool>("isPublic");
        QTest::newRow("upgrade and public") << true << false << true;
        QTest::newRow("expiry alert only") << false << true << false;
    }
    // Every control is typed with deliberately untidy input, and each stored column is then
    // compared as text. The input shows how the save normalises values.
    void everyColumnIsWritten()
    {
        QFETCH(bool, autoUpgrade);
        QFETCH(bool, expiryAlert);
        QFETCH(bool, isPublic);
        TestEnvironment env;
        Clock::Pinned pinned(pinnedMoment);
        Db::Connection db = env.useLocalDatabase();
        QVERIFY(Db::run(db, {QStringLiteral("insert into client_type (client_type) values ('金卡')"), {}}));
        // The apostrophe in the operator name checks that HY_CZZ is written without breaking the
        // statement.
        env.loginAs(QStringLiteral("O'Neil"), TestEnvironment::rights(QStringLiteral("1")));
        frmCustAdd *dialog = openDialog();
        // Leading and trailing spaces are expected to be trimmed, while inner spaces and inner
        // newlines are kept. A trailing newline in the phone is dropped. Dates typed as 2026/5/1
        // or 2028-5-1 are stored as 2026-05-01 and 2028-05-01. The full-width digits １０００.２５ must
        // read as 1000.25.
        type(dialog, {{"HY_NO", " 1001 "},        {"HY_XM", " 王 五 "},     {"HY_XB", "女"},
                      {"HY_DH", "0571-1/0571-2\n"}, {"HY_Mobil", "13900002222"}, {"HY_LB", "金卡"},
                      {"HY_KLX", "计次卡"},        {"HY_YHFS", "九折"},      {"HY_BKRQ", "2026/5/1"},
                      {"HY_DQRQ", "2028-5-1"},     {"HY_KZT", "不可用"},     {"HY_BZ", "第一行\n第二行"},
                      {"HY_YE", "12.5"},           {"HY_JF", "100"},         {"HY_ZJE", "１０００.２５"},
                      {"HY_CS", " 3 "},            {"HY_SR", "1990/12/31"},  {"HY_ZY", "教师"},
                      {"HY_Email", "w@x.cn"},      {"HY_YB", "310000"},      {"HY_ZJ", "护照"},
                      {"HY_ZJH", "E123"},          {"HY_DZ", "杭州"},        {"HY_TJR", "李四"},
                      {"HY_SJ", autoUpgrade},      {"HY_DQTX", expiryAlert}, {"HY_GK", isPublic}});
        click(dialog, "command1");

        QCOMPARE(memberCount(), 1);
        const QSqlRecord row = newestMember();
        // HY_CJSJ is the pinned date, not the opening date typed. HY_pic and HY_Attfile are empty
        // because no file was chosen. The check boxes are stored as "1" or "0".
        const QMap<QString, QString> texts = {
            {"HY_NO", "1001"},         {"HY_XM", "王 五"},        {"HY_XB", "女"},          {"HY_DH", "0571-1/0571-2"},
            {"HY_Mobil", "13900002222"}, {"HY_LB", "金卡"},       {"HY_KLX", "计次卡"},     {"HY_YHFS", "九折"},
            {"HY_BKRQ", "2026-05-01"}, {"HY_DQRQ", "2028-05-01"}, {"HY_KZT", "不可用"},     {"HY_BZ", "第一行\n第二行"},
            {"HY_SR", "1990-12-31"},   {"HY_ZY", "教师"},         {"HY_email", "w@x.cn"},   {"HY_YB", "310000"},
            {"HY_ZJ", "护照"},         {"HY_ZJH", "E123"},        {"HY_DZ", "杭州"},        {"HY_TJR", "李四"},
            {"HY_CZZ", "O'Neil"},      {"HY_CJSJ", "2026-05-31"}, {"HY_pic", ""},           {"HY_Attfile", ""},
            {"HY_SJ", autoUpgrade ? "1" : "0"}, {"HY_DQTX", expiryAlert ? "1" : "0"}, {"HY_GK", isPublic ? "1" : "0"},
        };
        for (auto it = texts.begin(); it != texts.end(); ++it)
            QCOMPARE(row.value(it.key()).toString(), it.value());
        // Amounts must be stored as numbers, not text. " 3 " must become 3 after trimming.
        const QMap<QString, double> amounts = {{"HY_YE", 12.5}, {"HY_JF", 100}, {"HY_ZJE", 1000.25}, {"HY_CS", 3}};
        for (auto it = amounts.begin(); it != amounts.end(); ++it) {
            QCOMPARE(row.value(it.key()).typeId() == QMetaType::QString, false);
            QCOMPARE(row.value(it.key()).toDouble(), it.value());
        }
    }

    // Follows the operator's path from the main window, with the sales list selected beforehand.
    // Saving must switch the main list to CustList and put the new member above the one inserted
    // here.
    void savedMemberComesFirstInTheMainList()
    {
        TestEnvironment env;
        Db::Connection db = env.useLocalDatabase();
        env.loginAs(QStringLiteral("system"), TestEnvironment::rights(QStringLiteral("1"), {}, true));
        QVERIFY(Db::run(db, {QStringLiteral("insert into company (HY_XM) values ('老会员')"), {}}));
        // The recorder is installed for this slot only. `kept` holds whatever restores the
        // previous one when the scope ends, while `messages` stays usable because ownership moved
        // into the install.
        auto recorder = std::make_unique<OpenAtMessage>();
        OpenAtMessage *messages = recorder.get();
        const auto kept = Messages::install(std::move(recorder));
        auto *main = WindowRegistry::load<frmMain>();
        // Starting from SalesList makes the later switch to CustList observable.
        main->setSelectFun(QStringLiteral("SalesList"));

        // The operator's road: the menu command "新建会员".
        auto *newMember = main->findChild<QAction *>(QStringLiteral("mnuAddCust"));
        QVERIFY(newMember);
        newMember->trigger();
        frmCustAdd *dialog = openDialogNow();
        QVERIFY(dialog && dialog->isVisible());
        type(dialog, {{"HY_XM", "新会员"}});
        click(dialog, "command1");

        QCOMPARE(messages->texts(), QStringList{QStringLiteral("会员资料输入成功！")});
        QCOMPARE(messages->last().title, QStringLiteral("澄岚会员管理系统"));
        QCOMPARE(messages->last().icon, Messages::Icon::None);
        QCOMPARE(messages->last().buttons, Messages::Buttons::Ok);
        // The single success box must appear after the dialog has closed.
        QCOMPARE(messages->dialogOpen, QList<bool>{false}); // closed before the message
        QVERIFY(!WindowRegistry::isOpen<frmCustAdd>());
        QCOMPARE(main->SelectFun(), QStringLiteral("CustList"));
        auto *grid = main->findChild<QTableView *>(QStringLiteral("DataGrid1"));
        QVERIFY(grid && grid->model());
        // The grid may fill in the background, so the row count is read only after the main
        // window's pending work is done.
        QVERIFY(Kit::waitForWork(main));
        QCOMPARE(grid->model()->rowCount(), 2);
        // Column 2 is taken to hold the name. Row 0 must be the member just saved.
        QCOMPARE(grid->model()->index(0, 2).data().toString(), QStringLiteral("新会员"));
    }

    void inputChecks_data()
    {
        QTest::addColumn<QVariantMap>("edits");
        QTest::addColumn<QString>("message"); // empty: the silent stop; "saved": passes
        QTest::newRow("stopped with a message") << QVariantMap{{"HY_YE", "12a"}} << QStringLiteral("余额并非数字");
        // An empty message marks a stop with no box at all. Here the expiry alert is checked while
        // the opening date is blank.
        QTest::newRow("stopped silently") << QVariantMap{{"HY_DQTX", true}, {"HY_BKRQ", " "}} << QString();
        // 10^15 lies outside ±99999999999.9999. The save must refuse it with a range message
        // rather than store a converted value.
        QTest::newRow("a balance of 10^15 is refused, not stored as 0")
            << QVariantMap{{"HY_YE", "1000000000000000"}} << QStringLiteral("余额超出范围（-99999999999.9999 至 99999999999.9999）");
        QTest::newRow("passes") << QVariantMap{{"HY_DQTX", true}} << QStringLiteral("saved");
    }
    void inputChecks()
    {
        QFETCH(QVariantMap, edits);
        QFETCH(QString, message);
        TestEnvironment env;
        env.useLocalDatabase();
        frmCustAdd *dialog = openDialog();
        // The valid name goes in first so that only the row's own edits decide the outcome.
        type(dialog, validMember());
        type(dialog, edits);
        click(dialog, "command1");

        // "saved" marks the one row expected to pass, with exactly one success message.
        if (message == QLatin1String("saved")) {
            QCOMPARE(memberCount(), 1);
            QCOMPARE(env.messages().texts(), QStringList{QStringLiteral("会员资料输入成功！")});
            return;
        }
        QCOMPARE(memberCount(), 0);
        QVERIFY(WindowRegistry::isShown<frmCustAdd>());
        // A refused save must leave every typed text exactly as entered, untrimmed. Check-box
        // values are skipped because they are not strings.
        for (auto it = edits.begin(); it != edits.end(); ++it) {
            if (it.value().typeId() == QMetaType::QString)
                QCOMPARE(textOf(dialog, qPrintable(it.key())), it.value().toString());
        }
        if (message.isEmpty()) {
            QCOMPARE(env.messages().shown().size(), 0);
            return;
        }
        QCOMPARE(env.messages().shown().size(), 1);
        const Messages::Box box = env.messages().last();
        QCOMPARE(box.text, message);
        QCOMPARE(box.title, QStringLiteral("输入错误"));
        QCOMPARE(box.icon, Messages::Icon::Critical);
        QCOMPARE(box.buttons, Messages::Buttons::Ok);
    }

    void numberThatExistsIsQuestioned_data()
    {
        QTest::addColumn<Messages::Answer>("answer");
        QTest::addColumn<int>("members");
        QTest::newRow("OK stores a second one") << Messages::Answer::Ok << 2;
        QTest::newRow("Cancel stores nothing") << Messages::Answer::Cancel << 1;
    }
    // An existing member number triggers an OK/Cancel question. OK stores a second member with the
    // same number and closes the dialog. Cancel stores nothing and leaves the input untouched.
    void numberThatExistsIsQuestioned()
    {
        QFETCH(Messages::Answer, answer);
        QFETCH(int, members);
        TestEnvironment env;
        // The stored number contains a quote, written 'A''01' in SQL, so the duplicate check must
        // bind values, not paste text.
        QVERIFY(Db::run(env.useLocalDatabase(), {QStringLiteral("insert into company (HY_NO, HY_XM) values ('A''01', 'x')"), {}}));
        QPointer<frmCustAdd> dialog = openDialog();
        // The surrounding spaces must be trimmed before the comparison, or " A'01 " would not
        // match the stored A'01.
        type(dialog, {{"HY_NO", " A'01 "}, {"HY_XM", "O'Brien \"Bob\""}});
        env.messages().answerNext(answer);
        click(dialog, "command1");

        const Messages::Box box = env.messages().shown().value(0);
        QCOMPARE(box.text, QStringLiteral("该客户已存在，您要重复输入吗？"));
        QCOMPARE(box.title, QStringLiteral("输入确认"));
        QCOMPARE(box.buttons, Messages::Buttons::OkCancel);
        QCOMPARE(memberCount(), members);
        if (answer == Messages::Answer::Ok) {
            QCOMPARE(newestMember().value(QStringLiteral("HY_NO")).toString(), QStringLiteral("A'01"));
            QCOMPARE(newestMember().value(QStringLiteral("HY_XM")).toString(), QStringLiteral("O'Brien \"Bob\""));
            QVERIFY(!WindowRegistry::isOpen<frmCustAdd>());
        } else {
            QCOMPARE(env.messages().shown().size(), 1);
            QVERIFY(WindowRegistry::isShown<frmCustAdd>());
            // On Cancel, the spaces typed are still in the box; only the compared and stored
            // values are trimmed.
            QCOMPARE(textOf(dialog, "HY_NO"), QStringLiteral(" A'01 "));
            QCOMPARE(textOf(dialog, "HY_XM"), QStringLiteral("O'Brien \"Bob\""));
        }
    }

    // a001 against a stored A001 must still be treated as the same number.
    void numberInOtherLetterCaseIsQuestioned()
    {
        TestEnvironment env;
        QVERIFY(Db::run(env.useLocalDatabase(), {QStringLiteral("insert into company (HY_NO, HY_XM) values ('A001', 'x')"), {}}));
        frmCustAdd *dialog = openDialog();
        type(dialog, {{"HY_NO", "a001"}, {"HY_XM", "y"}});
        env.messages().answerNext(Messages::Answer::Cancel);
        click(dialog, "command1");
        QCOMPARE(env.messages().texts(), QStringList{QStringLiteral("该客户已存在，您要重复输入吗？")});
        QCOMPARE(memberCount(), 1);
    }

    // Renaming the table makes the duplicate query itself fail. The save must stop with a critical
    // box explaining why, rather than treating the failure as "no duplicate".
    void numberThatCannotBeCheckedFailsTheSave()
    {
        TestEnvironment env;
        Db::Connection db = env.useLocalDatabase();
        frmCustAdd *dialog = openDialog();
        // The member table goes away between the load and the save.
        QVERIFY(Db::run(db, {QStringLiteral("alter table company rename to gone"), {}}));
        type(dialog, {{"HY_NO", "1001"}, {"HY_XM", "y"}});
        click(dialog, "command1");
        QCOMPARE(env.messages().shown().size(), 1);
        // With why: the database could not run the check.
        QVERIFY2(env.messages().last().text.startsWith(QStringLiteral("保存失败：读取数据失败：数据库无法执行查询（")),
                 qPrintable(env.messages().last().text));
        QCOMPARE(env.messages().last().icon, Messages::Icon::Critical);
        QVERIFY(WindowRegistry::isShown<frmCustAdd>());
    }

    // After a save whose outcome was open, the next 保存 finds out first,
    // before the number question and before the chosen photo is copied:
    // stored, it asks nothing, copies nothing and stores nothing more; not
    // stored, it saves as always.
    void theEarlierSaveIsFoundOutBeforeTheQuestion_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::newRow("stored") << true;
        QTest::newRow("not stored") << false;
    }
    // Needs a reachable Postgres server, so it is skipped with the reason otherwise.
    void theEarlierSaveIsFoundOutBeforeTheQuestion()
    {
        QFETCH(bool, stored);
        if (!TestServer::available())
            QSKIP(qPrintable(TestServer::missing()));
        TestEnvironment env;
        Clock::Pinned pinned(pinnedMoment);
        // Postgres, not the local database, is used here because the commitkeys check runs against
        // it.
        Db::Connection db = env.useDatabase(Dialect::Engine::Postgres);
        ScriptedPicker picker;
        const QString photo = env.path(QStringLiteral("pics/anna.jpg"));
        FixtureFiles::writePicture(photo, Qt::red);
        picker.answers() = {photo};
        QPointer<frmCustAdd> dialog = openDialog();
        click(dialog, "Command4");
        type(dialog, {{"HY_NO", "1001"}, {"HY_XM", "张三"}});
        const QString photos = env.path(QStringLiteral("clcrm/Photo"));
        if (stored) {
            // What the earlier save stored, with its photo and its key.
            FixtureFiles::writePicture(photos + QStringLiteral("/earlier.jpg"), Qt::red);
            QVERIFY(Db::run(db, {QStringLiteral("insert into company (HY_NO, HY_XM, HY_pic) values ('1001', '张三', 'earlier.jpg')"), {}}));
            QVERIFY(Db::run(db, {QStringLiteral("insert into commitkeys (commitkey) values ('k1')"), {}}));
        }
        // Registers an earlier save on this dialog whose outcome was left open, with commit key k1
        // and, when stored, the id of the row inserted above (0 otherwise). In the stored case,
        // commitkeys holds k1, so the click must find the earlier save and finish without the
        // duplicate question. 1001 already exists, so asking would have added a second box.
        UnsureSave::Pending::keep(dialog, {{db.location(), QStringLiteral("k1"), QStringLiteral("lost")}},
                                  Result::done(stored ? newestMember().value(QStringLiteral("HY_ID")).toLongLong() : 0));
        click(dialog, "command1");

        QCOMPARE(env.messages().texts(), QStringList{QStringLiteral("会员资料输入成功！")});
        QCOMPARE(memberCount(), 1);
        // In both cases exactly one photo file remains, and it is the one the stored row names.
        // With "stored", that is earlier.jpg, so the photo chosen in the dialog was never copied.
        QCOMPARE(FixtureFiles::filesIn(photos), QStringList{newestMember().value(QStringLiteral("HY_pic")).toString()});
        QVERIFY(!dialog || !dialog->isVisible());
    }

    // The type picked, then renamed at another counter before the save: the
    // member takes its name now, and with it its discount; deleted, the save
    // says so and stores nothing.
    void theTypePickedIsFoundAgainByItsKey_data()
    {
        QTest::addColumn<bool>("deleted");
        QTest::newRow("renamed") << false;
        QTest::newRow("deleted") << true;
    }
    // Picks a member type, then renames or deletes it on a second connection before saving. The
    // save must look the type up again by its id.
    void theTypePickedIsFoundAgainByItsKey()
    {
        QFETCH(bool, deleted);
        TestEnvironment env;
        Db::Connection db = env.useLocalDatabase();
        // The four values are the type row's fields; the 90 reappears below as the discount rate
        // the saved member gets.
        QVERIFY(LookupListEdit::add(db, LookupListEdit::memberTypes(), {"金卡", "90", "0", "0"}));
        const qint64 gold = Db::scalar(db, {QStringLiteral("select id from client_type"), {}})->toLongLong();
        frmCustAdd *dialog = openDialog();
        type(dialog, {{"HY_XM", "张三"}, {"HY_LB", "金卡"}});
        // A second connection stands for another workstation. It is released before the click so
        // that its changes are the only ones the dialog can see.
        Db::Connection other = db.another();
        if (deleted)
            QCOMPARE(LookupListEdit::remove(other, LookupListEdit::memberTypes(), gold).status, LookupListEdit::Removal::Deleted);
        else
            QVERIFY(LookupListEdit::update(other, LookupListEdit::memberTypes(), gold, 0, QStringLiteral("白金卡")));
        other = Db::Connection();
        click(dialog, "command1");
        if (deleted) {
            QCOMPARE(memberCount(), 0);
            QCOMPARE(env.messages().last().text,
                     QStringLiteral("保存失败：会员类别“金卡”已在其他工作站删除，没有保存；请重新选择"));
            QVERIFY(openDialogNow() && openDialogNow()->isVisible());
            return;
        }
        QCOMPARE(env.messages().last().text, QStringLiteral("会员资料输入成功！"));
        const QSqlRecord stored = newestMember();
        QCOMPARE(stored.value(QStringLiteral("HY_LB")).toString(), QStringLiteral("白金卡"));
        // The rename keeps the discount, so the card found by the new id still reports 90.
        QCOMPARE(MemberCard::find(db, stored.value(QStringLiteral("HY_ID")).toString())->discountRate, QStringLiteral("90"));
    }

    // One save sends one list request for CustList with an empty query, and one memberChanged
    // carrying the new HY_ID.
    void savedMemberIsAnnouncedToTheOtherWindows()
    {
        TestEnvironment env;
        env.useLocalDatabase();
        QSignalSpy lists(&notifier(), &Notifier::listRequested);
        QSignalSpy members(&notifier(), &Notifier::memberChanged);
        frmCustAdd *dialog = openDialog();
        type(dialog, validMember());
        click(dialog, "command1");
        QCOMPARE(lists.size(), 1);
        QCOMPARE(lists.first().first().toString(), QStringLiteral("CustList"));
        QVERIFY(lists.first().at(1).value<ListQuery>().isEmpty());
        QCOMPARE(members.size(), 1);
        QCOMPARE(members.first().first().toLongLong(), newestMember().value(QStringLiteral("HY_ID")).toLongLong());
    }

    // A number of spaces trims to empty and is not checked for duplicates, even though a row with
    // an empty number exists. Two members result and no question is asked.
    void emptyNumberAsksNothing()
    {
        TestEnvironment env;
        QVERIFY(Db::run(env.useLocalDatabase(), {QStringLiteral("insert into company (HY_NO, HY_XM) values ('', 'x')"), {}}));
        frmCustAdd *dialog = openDialog();
        type(dialog, {{"HY_NO", "  "}, {"HY_XM", "y"}});
        click(dialog, "command1");
        QCOMPARE(env.messages().texts(), QStringList{QStringLiteral("会员资料输入成功！")});
        QCOMPARE(memberCount(), 2);
    }

    // Answers are consumed one per picker call: first photo, replacing photo, an empty answer
    // standing for Cancel, then the attachment.
    void photoAndAttachmentAreCopiedAtTheSave()
    {
        TestEnvironment env;
        Clock::Pinned pinned(pinnedMoment);
        env.useLocalDatabase();
        ScriptedPicker picker;
        const QString first = env.path(QStringLiteral("pics/first.jpg"));
        const QString photo = env.path(QStringLiteral("pics/anna.jpg"));
        const QString document = env.path(QStringLiteral("docs/report.doc"));
        FixtureFiles::writePicture(first, Qt::blue);
        FixtureFiles::writePicture(photo, Qt::red);
        FixtureFiles::write(document, "report");
        picker.answers() = {first, photo, QString(), document};

        frmCustAdd *dialog = openDialog();
        auto *image = dialog->findChild<QLabel *>(QStringLiteral("Image1"));
        click(dialog, "Command4");
        click(dialog, "Command4"); // a second choice replaces the first
        click(dialog, "Command4"); // cancelled: the choice stays
        QCOMPARE(textOf(dialog, "picpath"), photo);
        // Samples one pixel of Image1 to see the red photo, not the blue first choice, on display.
        const QColor shown = image->pixmap().toImage().pixelColor(20, 25);
        QVERIFY2(shown.red() > 200 && shown.blue() < 60, qPrintable(shown.name()));
        click(dialog, "Image2");
        QCOMPARE(textOf(dialog, "picpath2"), document);
        // The first three calls share the picture filter and the fourth uses the document filter.
        // This also shows the cancelled call still reached the picker.
        QCOMPARE(picker.filters(), (QStringList{"图片文件(*.jpg);;图片文件(*.bmp);;所有文件(*)",
                                               "图片文件(*.jpg);;图片文件(*.bmp);;所有文件(*)",
                                               "图片文件(*.jpg);;图片文件(*.bmp);;所有文件(*)",
                                               "Word文档(*.Doc);;Excel文件(*.xls);;所有文件(*)"}));
        type(dialog, validMember());
        click(dialog, "command1");

        const QSqlRecord row = newestMember();
        const QString picture = row.value(QStringLiteral("HY_pic")).toString();
        const QString attachment = row.value(QStringLiteral("HY_Attfile")).toString();
        // Both stored names start with the pinned moment written unpadded, 2026 5 31 9 7 2, giving
        // 2026531972. The extension is lower-cased, so report.doc stays .doc.
        QVERIFY(picture.startsWith(QLatin1String("2026531972")) && picture.endsWith(QLatin1String(".jpg")));
        QVERIFY(attachment.startsWith(QLatin1String("2026531972")) && attachment.endsWith(QLatin1String(".doc")));
        // Each target folder holds only the copy. The source photo is copied, not moved, as the
        // last check confirms.
        QCOMPARE(FixtureFiles::filesIn(env.path(QStringLiteral("clcrm/Photo"))), QStringList{picture});
        QCOMPARE(FixtureFiles::filesIn(env.path(QStringLiteral("clcrm/AttechFiles"))), QStringList{attachment});
        QCOMPARE(FixtureFiles::contentOf(env.path(QStringLiteral("clcrm/AttechFiles/")) + attachment), QByteArray("report"));
        QVERIFY(QFile::exists(photo));
    }

    // The chosen photo is deleted before the save, so its copy fails. A critical box naming the
    // file must come first, and then the member is still saved without a photo.
    void fileThatCannotBeCopiedIsReportedAndLeftOut()
    {
        TestEnvironment env;
        env.useLocalDatabase();
        ScriptedPicker picker;
        const QString photo = env.path(QStringLiteral("pics/gone.jpg"));
        FixtureFiles::writePicture(photo, Qt::red);
        picker.answers() = {photo};
        frmCustAdd *dialog = openDialog();
        click(dialog, "Command4");
        QVERIFY(QFile::remove(photo));
        type(dialog, validMember());
        click(dialog, "command1");

        QCOMPARE(env.messages().shown().size(), 2);
        const Messages::Box box = env.messages().shown().first();
        QVERIFY2(box.text.contains(QLatin1String("gone.jpg")), qPrintable(box.text));
        QCOMPARE(box.icon, Messages::Icon::Critical);
        QCOMPARE(env.messages().last().text, QStringLiteral("会员资料输入成功！"));
        QCOMPARE(memberCount(), 1);
        QCOMPARE(newestMember().value(QStringLiteral("HY_pic")).toString(), QString());
        QVERIFY(FixtureFiles::filesIn(env.path(QStringLiteral("clcrm/Photo"))).isEmpty());
    }

    // With inserts refused, the save must fail after any file choices. No copied photo or
    // attachment may be left behind, and every input, including the chosen path, must stay in the
    // dialog.
    void failedWriteKeepsTheDialogAndLeavesNoFile()
    {
        TestEnvironment env;
        refuseInserts(env.useLocalDatabase());
        ScriptedPicker picker;
        FixtureFiles::writePicture(env.path(QStringLiteral("pics/a.jpg")), Qt::red);
        FixtureFiles::write(env.path(QStringLiteral("docs/a.xls")), "sheet");
        picker.answers() = {env.path(QStringLiteral("pics/a.jpg")), env.path(QStringLiteral("docs/a.xls"))};
        frmCustAdd *dialog = openDialog();
        click(dialog, "Command4");
        click(dialog, "Image2");
        type(dialog, validMember());
        click(dialog, "command1");

        QCOMPARE(env.messages().shown().size(), 1);
        const Messages::Box box = env.messages().last();
        QVERIFY2(box.text.startsWith(QStringLiteral("保存失败：")) && box.text.contains(QLatin1String("disk is full")),
                 qPrintable(box.text));
        QCOMPARE(box.icon, Messages::Icon::Critical);
        QVERIFY(WindowRegistry::isShown<frmCustAdd>());
        QCOMPARE(textOf(dialog, "HY_XM"), QStringLiteral("张三"));
        QCOMPARE(textOf(dialog, "picpath"), env.path(QStringLiteral("pics/a.jpg")));
        QCOMPARE(memberCount(), 0);
        QVERIFY(FixtureFiles::filesIn(env.path(QStringLiteral("clcrm/Photo"))).isEmpty());
        QVERIFY(FixtureFiles::filesIn(env.path(QStringLiteral("clcrm/AttechFiles"))).isEmpty());
    }

    void saveAndNew_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("refuseWrite");
        QTest::addColumn<int>("members");
        QTest::addColumn<bool>("fresh");
        QTest::newRow("saved") << "张三" << false << 1 << true;
        // An empty name fails a check, yet with save-and-new the test still expects a fresh
        // dialog.
        QTest::newRow("stopped by a check") << "" << false << 0 << true;
        QTest::newRow("write failed") << "张三" << true << 0 << false;
    }
    void saveAndNew()
    {
        QFETCH(QString, name);
        QFETCH(bool, refuseWrite);
        QFETCH(int, members);
        QFETCH(bool, fresh);
        TestEnvironment env;
        Clock::Pinned pinned(pinnedMoment);
        Db::Connection db = env.useLocalDatabase();
        if (refuseWrite)
            refuseInserts(db);
        QPointer<frmCustAdd> first = openDialog();
        type(first, {{"HY_XM", name}, {"HY_Mobil", "139"}, {"HY_BKRQ", "2026/1/1"}});
        click(first, "command2");

        QCOMPARE(memberCount(), members);
        frmCustAdd *now = openDialogNow();
        QVERIFY(now && now->isVisible());
        // A fresh dialog is a different object from the first. Only a failed write keeps the same
        // one with its input.
        QCOMPARE(now == first, !fresh);
        QCOMPARE(textOf(now, "HY_Mobil"), fresh ? QString() : QStringLiteral("139"));
        // A fresh dialog's opening date defaults to the pinned day. A kept one shows the 2026/1/1
        // that was typed.
        QCOMPARE(textOf(now, "HY_BKRQ"), fresh ? QStringLiteral("2026/5/31") : QStringLiteral("2026/1/1"));
    }

    // Opening while a dialog is open returns that same dialog with its input intact. Close then
    // discards everything silently.
    void openingAgainKeepsTheInputAndCloseWritesNothing()
    {
        TestEnvironment env;
        env.useLocalDatabase();
        frmCustAdd *dialog = openDialog();
        type(dialog, validMember());
        QCOMPARE(openDialog(), dialog);
        QCOMPARE(textOf(dialog, "HY_XM"), QStringLiteral("张三"));
        click(dialog, "command3");
        QVERIFY(!WindowRegistry::isOpen<frmCustAdd>());
        QCOMPARE(memberCount(), 0);
        QVERIFY(env.messages().shown().isEmpty());
    }

    // With the industry table emptied, the card-kind list starts blank and the member is saved
    // with an empty HY_KLX instead of being refused.
    void emptyCardKindListStoresAnEmptyKind()
    {
        TestEnvironment env;
        QVERIFY(Db::run(env.useLocalDatabase(), {QStringLiteral("delete from industry"), {}}));
        frmCustAdd *dialog = openDialog();
        QCOMPARE(textOf(dialog, "HY_KLX"), QString());
        type(dialog, validMember());
        click(dialog, "command1");
        QCOMPARE(memberCount(), 1);
        QCOMPARE(newestMember().value(QStringLiteral("HY_KLX")).toString(), QString());
    }
};

// QTEST_MAIN supplies the application object the widgets need. The moc include provides the slots
// of this class, which is declared in this file.
QTEST_MAIN(TestFrmCustAdd)
#include "tst_frmcustadd.moc"
