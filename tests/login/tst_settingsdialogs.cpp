/*
 * Tests for the administrator's settings dialogs. Each test sets up a TestEnvironment with a local
 * database and logs in as administrator before Openers::run opens a window by its menu command. It
 * finds the window through WindowRegistry, drives its controls by object name with Kit, and checks
 * three things: the message boxes recorded in env.messages(), the controls' state, and the
 * DriveInfo values read back. The work-mode dialog (frmNetSet) is checked for showing, validating,
 * testing and saving the mode and the share, and for where the next login looks for its database.
 * The print dialog (CompanySet) is checked for saving its fields, showing them again and staying
 * open after a failed save.
 */
#include "login/companyset.h"
#include "login/frmnetset.h"
#include "login/loginservice.h"

#include "openers.h"
#include "shared/data/sessions/database.h"
#include "shared/data/schema/drivesettings.h"
#include "shared/ui/imagebutton.h"
#include "shared/ui/twips.h"
#include "shared/ui/windowregistry.h"

#include "support/fixturefiles.h"
#include "support/formdriver.h"
#include "support/messagerecorder.h"
#include "support/testenvironment.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>

namespace {

// Writes both columns in one DriveInfo::write. A QVERIFY in a void helper returns only from the
// helper, so a failed write is logged as a failure while the calling test goes on.
void storeWorkMode(const QString &mode, const QString &path)
{
    QVERIFY(DriveInfo::write(Db::local(), {{QStringLiteral("WorkModel"), mode}, {QStringLiteral("WorkPath"), path}}));
}

// Reads a column back from the local database, so tests check what a save wrote rather than what
// the dialog shows.
QString stored(const char *column)
{
    return DriveInfo::text(Db::local(), QLatin1String(column));
}

// Logs in as administrator right before the menu command, as each test here does before
// Openers::run, then returns the frmNetSet that WindowRegistry holds.
frmNetSet *openWorkMode()
{
    TestEnvironment::loginAsAdministrator();
    Openers::run(QStringLiteral("mnuWorkmodel"));
    return WindowRegistry::find<frmNetSet>();
}

// The option must exist under that object name, because findChild's result is used without a
// check.
bool checked(QWidget *dialog, const char *option)
{
    return dialog->findChild<QRadioButton *>(QLatin1String(option))->isChecked();
}

bool enabled(QWidget *dialog, const char *control)
{
    return dialog->findChild<QWidget *>(QLatin1String(control))->isEnabled();
}

// The share text the dialog shows unless workstation mode is stored, as the
// workModeShowsWhatIsStored rows expect.
const QString designShare = QStringLiteral("\\\\clserver\\clcrm$");

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data supplies rows to the slot of
// the same name, which reads them with QFETCH.
class TestSettingsDialogs : public QObject
{
    Q_OBJECT
private slots:
    void menuItemsOpenTheirDialogs_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QSize>("size");
        // Each row gives the command for Openers::run, the expected objectName and title, and the
        // expected widget size built by Twips::innerSize from the two given measures.
        QTest::newRow("work mode") << "mnuWorkmodel" << "frmNetSet" << "工作模式设置" << Twips::innerSize(10290, 5595);
        QTest::newRow("print") << "mnuPrint" << "CompanySet" << "打印设置" << Twips::innerSize(5535, 4830);
        QTest::newRow("operators") << "frmuser" << "frmUserManage" << "用户管理" << Twips::innerSize(7590, 6450);
        QTest::newRow("password") << "mnuddfasdfa" << "changePwd" << "更改密码" << Twips::innerSize(4395, 4035);
        QTest::newRow("import") << "mnuinpordata" << "inpordat" << "选择数据库" << Twips::innerSize(4680, 3630);
    }
    void menuItemsOpenTheirDialogs()
    {
        QFETCH(QString, command);
        QFETCH(QString, window);
        QFETCH(QString, caption);
        QFETCH(QSize, size);
        TestEnvironment env;
        env.useLocalDatabase();
        TestEnvironment::loginAsAdministrator();
        QVERIFY(Openers::run(command));
        // Logging in again and rerunning the command must not open a second window, so the loop
        // below counts visible top-level widgets with that name and expects exactly one.
        TestEnvironment::loginAsAdministrator();
        QVERIFY(Openers::run(command)); // a second time brings the same window forward
        QList<QWidget *> shown;
        // topLevelWidgets also returns hidden windows that still exist, so only visible ones are
        // counted.
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->objectName() == window && w->isVisible())
                shown << w;
        }
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first()->windowTitle(), caption);
        QCOMPARE(shown.first()->size(), size);
    }

    void workModeShowsWhatIsStored_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("share");
        QTest::addColumn<bool>("shareEnabled");
        // Mode "1" checks Option1 and shows the stored path, editable. Modes "2" and "3" show
        // designShare with the share and test button disabled. An empty mode checks no option yet
        // leaves them enabled.
        QTest::newRow("workstation") << "1" << "Option1" << "/mnt/clserver/clcrm$" << true;
        QTest::newRow("server") << "2" << "Option2" << designShare << false;
        QTest::newRow("stand-alone") << "3" << "Option3" << designShare << false;
        QTest::newRow("nothing stored") << "" << "" << designShare << true;
    }
    void workModeShowsWhatIsStored()
    {
        QFETCH(QString, mode);
        QFETCH(QString, option);
        QFETCH(QString, share);
        QFETCH(bool, shareEnabled);
        TestEnvironment env;
        env.useLocalDatabase();
        // The same path is stored in every row, but only the workstation row shows it.
        storeWorkMode(mode, QStringLiteral("/mnt/clserver/clcrm$"));
        frmNetSet *dialog = openWorkMode();
        // For the empty option no name matches, so all three options must be unchecked.
        for (const char *o : {"Option1", "Option2", "Option3"})
            QCOMPARE(checked(dialog, o), option == QLatin1String(o));
        QCOMPARE(Kit::textOf(dialog, QStringLiteral("Text1")), share);
        QCOMPARE(enabled(dialog, "Text1"), shareEnabled);
        QCOMPARE(enabled(dialog, "command1"), shareEnabled);
    }

    // Under its fixed instructions the dialog says, while the share is a
    // server address, that the server's own machine is a workstation too.
    void serverAddressAddsOneLine_data()
    {
        QTest::addColumn<QString>("storedShare");
        QTest::addColumn<QStringList>("typed"); // one after another
        QTest::addColumn<bool>("noted");
        const QString address = QStringLiteral("postgresql://counter1@server:5432/clcrm");
        QTest::newRow("a stored address") << address << QStringList{} << true;
        QTest::newRow("a stored share") << "/mnt/clserver/clcrm$" << QStringList{} << false;
        QTest::newRow("an address typed") << "/mnt/clserver/clcrm$" << QStringList{"  postgresql://"} << true;
        QTest::newRow("an address typed over") << address << QStringList{"/mnt/clserver/clcrm$"} << false;
        QTest::newRow("back and forth") << "" << QStringList{address, "x", "POSTGRES://a@b/c"} << true;
    }
    void serverAddressAddsOneLine()
    {
        QFETCH(QString, storedShare);
        QFETCH(QStringList, typed);
        QFETCH(bool, noted);
        TestEnvironment env;
        env.useLocalDatabase();
        storeWorkMode(QStringLiteral("1"), storedShare);
        frmNetSet *dialog = openWorkMode();
        for (const QString &text : typed)
            Kit::type(dialog, {{"Text1", text}});
        // The text ends with a line break, so the split gives a trailing empty entry. That makes
        // 18 lines plus one empty entry, 19; the two note lines make 21.
        const QStringList lines = Kit::textOf(dialog, QStringLiteral("Text2")).split(QLatin1Char('\n'));
        // The heading is indented by 26 spaces.
        QCOMPARE(lines.first(), QString(26, QLatin1Char(' ')) + QStringLiteral("联网操作说明"));
        QCOMPARE(lines.size(), noted ? 21 : 19); // each line ends with a line break
        // Entry 17 is the last fixed instruction line in both cases, so the note is appended after
        // it.
        QCOMPARE(lines.at(17), QStringLiteral("  可参考相关的资料或咨询相关技术工程师."));
        auto *box = dialog->findChild<QPlainTextEdit *>(QStringLiteral("Text2"));
        if (noted) {
            QCOMPARE(lines.at(18), QStringLiteral("使用PostgreSQL服务器时，每台收银机（包括服务器本机）"));
            QCOMPARE(lines.at(19), QStringLiteral("  都选择“工作站”。"));
            // In view, below the box's first lines.
            QVERIFY(box->verticalScrollBar()->maximum() > 0);
            QCOMPARE(box->verticalScrollBar()->value(), box->verticalScrollBar()->maximum());
        }
        // Every line shows whole: none reaches past the box's right edge.
        QCOMPARE(box->horizontalScrollBar()->maximum(), 0);
    }

    void choosingAModeEnablesTheShareOnlyForAWorkstation()
    {
        TestEnvironment env;
        env.useLocalDatabase();
        frmNetSet *dialog = openWorkMode();
        Kit::click(dialog, QStringLiteral("Option1"));
        QVERIFY(enabled(dialog, "Text1") && enabled(dialog, "command1"));
        // Choosing server disables the share and the test button, and unchecks Option1 as its
        // radio group requires.
        Kit::click(dialog, QStringLiteral("Option2"));
        QVERIFY(!enabled(dialog, "Text1") && !enabled(dialog, "command1"));
        QVERIFY(!checked(dialog, "Option1"));
    }

    void savingAWorkstationPointsTheNextLoginAtTheShare()
    {
        TestEnvironment env;
        env.useLocalDatabase();
        const QString share = env.path(QStringLiteral("server/clcrm$"));
        frmNetSet *dialog = openWorkMode();
        Kit::click(dialog, QStringLiteral("Option1"));
        // The share is typed with surrounding spaces, and the stored WorkPath on the next lines is
        // expected trimmed.
        Kit::type(dialog, {{"Text1", "  " + share + "  "}});
        Kit::click(dialog, QStringLiteral("command2"));
        QCOMPARE(env.messages().texts(), QStringList{QStringLiteral("设置成功,重新启动程序后生效！")});
        QCOMPARE(env.messages().last().title, QStringLiteral("澄岚会员管理系统"));
        QCOMPARE(stored("WorkModel"), QStringLiteral("1"));
        QCOMPARE(stored("WorkPath"), share);
        // After save, Login::locateDatabase points at clcrm.db inside the stored share.
        QCOMPARE(Login::locateDatabase().databasePath, share + QStringLiteral("/clcrm.db"));
        // The dialog stays open after a successful save.
        QVERIFY(dialog->isVisible());
    }

    void workstationNeedsAShare()
    {
        TestEnvironment env;
        env.useLocalDatabase();
        // Mode 3 and "/old" are stored first, so a refused save shows up as neither column
        // changing. Spaces alone count as an empty share.
        storeWorkMode(QStringLiteral("3"), QStringLiteral("/old"));
        frmNetSet *dialog = openWorkMode();
        Kit::click(dialog, QStringLiteral("Option1"));
        Kit::type(dialog, {{"Text1", "   "}});
        Kit::click(dialog, QStringLiteral("command2"));
        QCOMPARE(env.messages().texts(), QStringList{QStringLiteral("共享目录名称不能为空")});
        QCOMPARE(stored("WorkModel"), QStringLiteral("3"));
        QCOMPARE(stored("WorkPath"), QStringLiteral("/old"));
    }

    void serverAndStandAloneKeepTheShare_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("mode");
        QTest::newRow("server") << "Option2" << "2";
        QTest::newRow("stand-alone") << "Option3" << "3";
    }
    void serverAndStandAloneKeepTheShare()
    {
        QFETCH(QString, option);
        QFETCH(QString, mode);
        TestEnvironment env;
        env.useLocalDatabase();
        storeWorkMode(QStringLiteral("1"), QStringLiteral("/mnt/share"));
        frmNetSet *dialog = openWorkMode();
        Kit::click(dialog, option);
        Kit::click(dialog, QStringLiteral("command2"));
        QCOMPARE(stored("WorkModel"), mode);
        QCOMPARE(stored("WorkPath"), QStringLiteral("/mnt/share"));
        // With server or stand-alone chosen, the next login uses the local database even though
        // the old share stays stored.
        QCOMPARE(Login::locateDatabase().databasePath, Db::local().databaseName());
    }

    void noModeChosenChangesNothing()
    {
        TestEnvironment env;
        env.useLocalDatabase();
        // Mode "9" matches no option, so nothing is checked. Saving still reports success and
        // leaves the stored mode untouched.
        storeWorkMode(QStringLiteral("9"), QStringLiteral("/mnt/share"));
        Kit::click(openWorkMode(), QStringLiteral("command2"));
        QCOMPARE(env.messages().texts(), QStringList{QStringLiteral("设置成功,重新启动程序后生效！")});
        QCOMPARE(stored("WorkModel"), QStringLiteral("9"));
    }

    void connectionTest_data()
    {
        QTest::addColumn<QString>("share"); // "<home>" stands for the test's folder
        QTest::addColumn<bool>("reachable");
        // Only the folder holding clcrm.db passes, and the surrounding spaces are ignored.
        QTest::newRow("server's database there") << "  <home>/server  " << true;
        QTest::newRow("folder without it") << "<home>/empty" << false;
        QTest::newRow("no such folder") << "<home>/none" << false;
        // The current folder is set to the test's home, where "server" would resolve to the valid
        // folder, so its failure shows that relative shares are not resolved.
        QTest::newRow("relative folder") << "server" << false;
        QTest::newRow("a Windows share name") << designShare << false;
    }
    void connectionTest()
    {
        QFETCH(QString, share);
        QFETCH(bool, reachable);
        TestEnvironment env;
        env.useLocalDatabase();
        FixtureFiles::write(env.path(QStringLiteral("server/clcrm.db")), "SQLite format 3");
        // A .db file of another name does not make the folder reachable.
        FixtureFiles::write(env.path(QStringLiteral("empty/other.db")), "x");
        // A relative share must not be looked for in the working folder.
        const QString working = QDir::currentPath();
        QDir::setCurrent(env.home());
        frmNetSet *dialog = openWorkMode();
        Kit::click(dialog, QStringLiteral("Option1"));
        Kit::type(dialog, {{"Text1", QString(share).replace(QStringLiteral("<home>"), env.home())}});
        Kit::click(dialog, QStringLiteral("command1"));
        // Each click on the test button shows exactly one message box.
        QCOMPARE(env.messages().shown().size(), 1);
        const Messages::Box box = env.messages().last();
        QCOMPARE(box.text, reachable ? QStringLiteral("测试成功") : QStringLiteral("测试失败"));
        QCOMPARE(box.icon, reachable ? Messages::Icon::Information : Messages::Icon::Critical);
        QCOMPARE(box.title, QStringLiteral("连接测试"));
        QDir::setCurrent(working);
    }

    void unreadableLocalRow()
    {
        TestEnvironment env;
        // With the DriveInfo rows deleted, the dialog falls back to Option3 with the share
        // disabled, and saving reports that the settings row is missing.
        QVERIFY(Db::run(env.useLocalDatabase(), {QStringLiteral("delete from DriveInfo"), {}}));
        frmNetSet *dialog = openWorkMode();
        QVERIFY(checked(dialog, "Option3"));
        QVERIFY(!enabled(dialog, "Text1"));
        Kit::click(dialog, QStringLiteral("command2"));
        // Nothing could be written, and the operator is told so.
        QCOMPARE(env.messages().texts(), QStringList{QStringLiteral("保存失败：设置记录不存在")});
    }

    void printSettingsSaveAndShowAgain()
    {
        TestEnvironment env;
        env.useLocalDatabase();
        TestEnvironment::loginAsAdministrator();
        Openers::run(QStringLiteral("mnuPrint"));
        CompanySet *dialog = WindowRegistry::find<CompanySet>();
        // Spaces are typed around each field. Name, address, phone and font size are expected
        // trimmed, while the two receipt lines keep their spaces.
        Kit::type(dialog, {{"kh_name", "  澄岚美发 "},
                           {"KH_add", " 人民路1号 "},
                           {"kh_tel", " 0571-1234 "},
                           {"des1", "  欢迎光临 "},
                           {"des2", " 谢谢 "},
                           {"Prtfontsize", " 10.5"}});
        Kit::click(dialog, QStringLiteral("command2"));
        QCOMPARE(env.messages().texts(), QStringList{QStringLiteral("设置已生效")});
        // After a save the dialog is either gone from the registry or hidden.
        QVERIFY(!WindowRegistry::isOpen<CompanySet>() || !dialog->isVisible());

        // Print settings are read through Db::inUse, whereas work-mode settings are read through
        // Db::local.
        const auto settings = DriveInfo::settings(Db::inUse());
        QCOMPARE(DriveInfo::text(Db::inUse(), QStringLiteral("KH_name")), QStringLiteral("澄岚美发"));
        QCOMPARE(DriveInfo::text(Db::inUse(), QStringLiteral("KH_add")), QStringLiteral("人民路1号"));
        QCOMPARE(DriveInfo::text(Db::inUse(), QStringLiteral("KH_tel")), QStringLiteral("0571-1234"));
        QCOMPARE(settings->receiptLine1, QStringLiteral("  欢迎光临 "));
        QCOMPARE(settings->receiptLine2, QStringLiteral(" 谢谢 "));
        // The size as its number, as every typed number is stored.
        QCOMPARE(settings->printFontSize, QStringLiteral("10.5"));

        // Runs pending deleteLater calls, so the first dialog is destroyed and the reopened one
        // loads its fields from the database.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TestEnvironment::loginAsAdministrator();
        Openers::run(QStringLiteral("mnuPrint"));
        CompanySet *again = WindowRegistry::find<CompanySet>();
        QCOMPARE(Kit::textOf(again, QStringLiteral("kh_name")), QStringLiteral("澄岚美发"));
        QCOMPARE(Kit::textOf(again, QStringLiteral("des1")), QStringLiteral("  欢迎光临 "));
        QCOMPARE(Kit::textOf(again, QStringLiteral("Prtfontsize")), QStringLiteral("10.5"));
    }

    void printSettingsFailedSaveKeepsTheDialog()
    {
        TestEnvironment env;
        // The same missing settings row as in unreadableLocalRow. A failed save keeps the dialog
        // visible, and command1 hides it.
        QVERIFY(Db::run(env.useLocalDatabase(), {QStringLiteral("delete from DriveInfo"), {}}));
        TestEnvironment::loginAsAdministrator();
        Openers::run(QStringLiteral("mnuPrint"));
        CompanySet *dialog = WindowRegistry::find<CompanySet>();
        Kit::type(dialog, {{"kh_name", "店"}});
        Kit::click(dialog, QStringLiteral("command2"));
        QCOMPARE(env.messages().texts(), QStringList{QStringLiteral("保存失败：设置记录不存在")});
        QVERIFY(dialog->isVisible());
        Kit::click(dialog, QStringLiteral("command1"));
        QVERIFY(!dialog->isVisible());
    }
};

// QTEST_MAIN creates the QApplication and runs every slot. The moc include is needed because this
// Q_OBJECT class is defined in the .cpp file.
QTEST_MAIN(TestSettingsDialogs)
#include "tst_settingsdialogs.moc"
