/*
 * Tests the login window from its construction to a finished login. Construction picks the
 * database by the work mode stored in DriveInfo, purges old call recordings, fills the operator
 * list, and reports any database file or data folder it cannot use in one critical box without
 * changing that file. Clicking login checks the chosen name and password against sys_user away
 * from the window's thread, then fills appState and shows the main window; a refusal shows one
 * critical box and keeps what was typed. Each test builds a TestEnvironment with its own data
 * folder and message recorder, and tests that reach the main window close it before they end.
 */
#include "login/frmlogin.h"
#include "login/frmnetset.h"
#include "login/recordingpurge.h"
#include "mainwindow/frmmain.h"

#include "shared/backup/backupgenerations.h"
#include "shared/data/state/appstate.h"
#include "shared/data/values/clock.h"
#include "shared/data/sessions/database.h"
#include "shared/data/files/datafolderaccess.h"
#include "shared/data/sessions/dbtrouble.h"
#include "shared/data/schema/drivesettings.h"
#include "shared/data/files/folders.h"
#include "shared/data/state/passwords.h"
#include "shared/data/state/notifier.h"
#include "shared/ui/windowregistry.h"
#include "shared/ui/windowwork.h"

#include "login/loginclick.h"

#include "support/fixturefiles.h"
#include "support/formdriver.h"
#include "support/messagerecorder.h"
#include "support/tablerows.h"
#include "support/testenvironment.h"

#include <QApplication>
#include <QDateTime>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTimer>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <pwd.h>
#include <unistd.h>

namespace {

void addOperator(Db::Connection db, const QString &name, const QVariant &storedPassword, const QString &uright = "3")
{
    // The stored password is written as given: a value from Passwords::hash, or a null QVariant
    // for a row without one. QVERIFY here returns only from this helper.
    QVERIFY(Db::run(db, {QStringLiteral("insert into sys_user (user_name, user_pwd, permission, Uright, e_cust, d_cust) "
                                        "values (?, ?, '0', ?, '1', '0')"),
                         {name, storedPassword, uright}}));
}

void addCall(Db::Connection db, const QString &when, const QString &wavFile)
{
    // WavFile holds the recording's name relative to the recording folder, which is what the purge
    // tests delete or keep.
    QVERIFY(Db::run(db, {QStringLiteral("insert into CL_Cidlist (DateTime, CallerID, UserNO, WavFile) values (?, '13800000000', '', ?)"),
                         {when, wavFile}}));
}

void touch(const QString &path)
{
    // Creates any missing parent folders first, because recording folders do not exist in a fresh
    // environment.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Writes a few bytes so each file exists and is not empty.
    f.write("RIFF");
}

void closeMainWindow()
{
    WindowRegistry::close<frmMain>();
    // Lets the events the close posts be handled, so the next test does not start with a main
    // window still registered.
    QApplication::processEvents();
}

int membersIn(const QString &file)
{
    // -1 means the file could not be opened or the count could not be read.
    int count = -1;
    {
        // The connection lives in its own scope, so nothing still holds it when Db::close drops it
        // below.
        const Db::Connection db = Db::open(file, {}, Db::Create::Never);
        if (db.isValid())
            count = Db::scalar(db, {QStringLiteral("select count(*) from company"), {}}).value_or(-1).toInt();
    }
    Db::close(file);
    return count;
}

// The login window as the program shows it, with what it said at start.
QList<Messages::Box> shownAtStart(TestEnvironment &env, frmLogin &dialog)
{
    // Shows the window, then lets a zero wait and the event loop run anything it posted while
    // starting, so messages raised at start are recorded before they are read.
    dialog.show();
    QTest::qWait(0);
    QApplication::processEvents();
    return env.messages().shown();
}

} // namespace

class TestLogin : public QObject
{
    Q_OBJECT
private slots:
    void systemLogsInWithEmptyPassword()
    {
        TestEnvironment env;
        frmLogin dialog;
        dialog.show();
        auto *names = dialog.findChild<QComboBox *>(QStringLiteral("text1"));
        // In a fresh environment the default operator is preselected.
        QCOMPARE(names->currentText(), QStringLiteral("system"));
        QVERIFY(LoginClick::click(dialog));
        QCOMPARE(env.messages().shown().size(), 0);
        QCOMPARE(appState().OperatorName, QStringLiteral("system"));
        // The rights string starts with the full set of flags for the default operator.
        QVERIFY(appState().UserRights.startsWith(QLatin1String("per=1;Uright=1;e_cust=1;")));
        // The connection string is the database file beneath the environment's data folder.
        QCOMPARE(appState().ConnectionString, env.path(QStringLiteral("clcrm/clcrm.db")));
        QCOMPARE(appState().RecordFolder, env.path(QStringLiteral("WavFile")));
        QVERIFY(WindowRegistry::isShown<frmMain>());
        QVERIFY(!dialog.isVisible());
        closeMainWindow();
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("wrong password") << "anna" << "secreT" << "用户密码不对,系统默认帐号选system，密码为空";
        QTest::newRow("empty for a password") << "anna" << "" << "用户密码不对,系统默认帐号选system，密码为空";
        QTest::newRow("unknown name") << "ghost" << "" << "用户名不存在,系统默认帐号选system，密码为空";
        // A name made of blanks is trimmed to nothing and gets the blank-name message rather than
        // the unknown-name one.
        QTest::newRow("blank name") << "   " << "" << "用户名不能为空";
    }
    void refusals()
    {
        QFETCH(QString, name);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        TestEnvironment env;
        addOperator(env.useLocalDatabase(), QStringLiteral("anna"), Passwords::hash(QStringLiteral("secret")));
        frmLogin dialog;
        auto *names = dialog.findChild<QComboBox *>(QStringLiteral("text1"));
        // Each row's name is added as the last item and selected, so blank or unknown names can be
        // submitted at all.
        names->addItem(name);
        names->setCurrentIndex(names->count() - 1);
        auto *password = dialog.findChild<QLineEdit *>(QStringLiteral("Text2"));
        password->setText(typed);
        QVERIFY(LoginClick::click(dialog));
        QCOMPARE(env.messages().shown().size(), 1);
        const Messages::Box box = env.messages().last();
        QCOMPARE(box.text, message);
        QCOMPARE(box.title, QStringLiteral("用户登录"));
        QCOMPARE(box.icon, Messages::Icon::Critical);
        QCOMPARE(box.buttons, Messages::Buttons::Ok);
        // A refusal leaves the password box holding exactly what was typed.
        QCOMPARE(password->text(), typed);
        QVERIFY(appState().OperatorName.isEmpty());
        QVERIFY(!WindowRegistry::isOpen<frmMain>());
    }

    void emptyOperatorTableGivesEmptyListAndRefusal()
    {
        TestEnvironment env;
        QVERIFY(Db::run(env.useLocalDatabase(), {QStringLiteral("delete from sys_user"), {}}));
        frmLogin dialog;
        // With no operator rows, the name list is empty and nothing is preselected.
        QCOMPARE(dialog.findChild<QComboBox *>(QStringLiteral("text1"))->count(), 0);
        QVERIFY(LoginClick::click(dialog));
        QCOMPARE(env.messages().texts(), QStringList{QStringLiteral("用户名不能为空")});
    }

    void passwordBlanksIgnoredCaseNot_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        // Blanks at the ends are trimmed and blanks inside are kept; letters are compared
        // case-sensitively.
        QTest::newRow("exact") << "Se cret" << true;
        QTest::newRow("blanks around") << "  Se cret  " << true;
        QTest::newRow("other case") << "se cret" << false;
        QTest::newRow("blank inside lost") << "Secret" << false;
    }
    void passwordBlanksIgnoredCaseNot()
    {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        TestEnvironment env;
        // The name contains an apostrophe, and its row must still be found at login.
        addOperator(env.useLocalDatabase(), QStringLiteral("O'Brien"), Passwords::hash(QStringLiteral("Se cret")));
        frmLogin dialog;
        auto *names = dialog.findChild<QComboBox *>(QStringLiteral("text1"));
        // On a non-editable combo box setCurrentText selects the matching item, so the comparison
        // below proves the row reached the list.
        names->setCurrentText(QStringLiteral("O'Brien"));
        QCOMPARE(names->currentText(), QStringLiteral("O'Brien"));
        dialog.findChild<QLineEdit *>(QStringLiteral("Text2"))->setText(typed);
        QVERIFY(LoginClick::click(dialog));
        QCOMPARE(appState().OperatorName, accepted ? QStringLiteral("O'Brien") : QString());
        QCOMPARE(env.messages().shown().isEmpty(), accepted);
        closeMainWindow();
    }

    void rowWithoutPasswordMatchesOnlyEmptyBox_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        // A row with a null password accepts an empty box, or a box of blanks once trimmed, and
        // refuses any other text.
        QTest::newRow("empty") << "" << true;
        QTest::newRow("blanks") << "  " << true;
        QTest::newRow("anything") << "x" << false;
    }
    void rowWithoutPasswordMatchesOnlyEmptyBox()
    {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        TestEnvironment env;
        addOperator(env.useLocalDatabase(), QStringLiteral("bob"), QVariant());
        frmLogin dialog;
        dialog.findChild<QComboBox *>(QStringLiteral("text1"))->setCurrentText(QStringLiteral("bob"));
        dialog.findChild<QLineEdit *>(QStringLiteral("Text2"))->setText(typed);
        QVERIFY(LoginClick::click(dialog));
        QCOMPARE(appState().OperatorName == QLatin1String("bob"), accepted);
        closeMainWindow();
    }

    void enterInPasswordBoxLogsInButNotInNameList()
    {
        TestEnvironment env;
        frmLogin dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Return in the name list starts no check and logs nobody in.
        QTest::keyClick(dialog.findChild<QComboBox *>(QStringLiteral("text1")), Qt::Key_Return);
        QVERIFY(!dialog.isChecking());
        QVERIFY(appState().OperatorName.isEmpty());
        QTest::keyClick(dialog.findChild<QLineEdit *>(QStringLiteral("Text2")), Qt::Key_Return);
        // Return in the password box starts the check; the wait allows up to a minute because the
        // check runs away from the window's thread.
        QTRY_COMPARE_WITH_TIMEOUT(appState().OperatorName, QStringLiteral("system"), 60000);
        closeMainWindow();
    }

    // The password's check, slow on purpose, runs away from the window: at a
    // large shop the window's thread goes on running its events meanwhile,
    // the login window shows the wait cursor, and a second click starts
    // nothing.
    void theWindowAnswersWhileThePasswordIsChecked()
    {
        TestEnvironment env;
        const Db::Connection db = env.useLocalDatabase();
        // Adds a hundred thousand numbered members through a recursive query, which makes the
        // check slow enough for the event loop to run during it.
        QVERIFY(Db::run(db, {QStringLiteral("insert into company (HY_NO, HY_XM) select 'M' || n, 'member ' || n from"
                                            " (with recursive k(n) as (select 1 union all select n + 1 from k where n < 100000)"
                                            " select n from k)"),
                             {}}));
        frmLogin dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Counts every login the notifier announces, so a second started check would show up as a
        // second signal.
        QSignalSpy loggedIn(&notifier(), &Notifier::loggedIn);
        int ticks = 0;
        int ticksAtLogin = -1;
        bool waitCursor = false;
        QTimer tick;
        // A zero-interval timer fires on each pass of the event loop, so ticks counts how many
        // passes ran while the check was going on.
        tick.setInterval(0);
        connect(&tick, &QTimer::timeout, this, [&] {
            ++ticks;
            waitCursor = waitCursor || (dialog.isChecking() && dialog.cursor().shape() == Qt::WaitCursor);
        });
        // Records the tick count when the login arrives; a count above zero proves the loop kept
        // running before the check finished.
        connect(&notifier(), &Notifier::loggedIn, this, [&] { ticksAtLogin = ticks; });
        tick.start();
        // The first call starts the check and returns at once, so the window is still checking
        // afterwards.
        dialog.login();
        QVERIFY(dialog.isChecking());
        // A second call while the first check runs must start nothing; the single loggedIn signal
        // confirms it.
        dialog.login();
        QVERIFY(QTest::qWaitFor([&] { return !dialog.isChecking(); }, 60000));
        tick.stop();
        QCOMPARE(loggedIn.size(), 1);
        QCOMPARE(appState().OperatorName, QStringLiteral("system"));
        QVERIFY(WindowRegistry::isShown<frmMain>());
        // The failure message prints the recorded count to show how far the loop got.
        QVERIFY2(ticksAtLogin > 0, qPrintable(QString::number(ticksAtLogin)));
        QVERIFY(waitCursor);
        QCOMPARE(env.messages().shown().size(), 0);
        closeMainWindow();
    }

    // Closed while the password is checked, the window logs nobody in.
    void closingTheWindowStopsTheCheck()
    {
        TestEnvironment env;
        frmLogin dialog;
        dialog.show();
        QSignalSpy loggedIn(&notifier(), &Notifier::loggedIn);
        dialog.login();
        QVERIFY(dialog.isChecking());
        // Keeps a shared pointer to the running check so its end can still be waited on after the
        // window is closed.
        const std::shared_ptr<AsideWork> check = dialog.findChild<WindowWork *>()->last();
        QVERIFY(dialog.close());
        QVERIFY(!dialog.isChecking());
        // Closing does not wait for the work to end, so the test polls for it.
        QTRY_VERIFY_WITH_TIMEOUT(check->hasEnded(), 60000);
        // Delivers anything the ended work posted back, so a late login would have been able to
        // happen before the checks below.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(loggedIn.size(), 0);
        QVERIFY(appState().OperatorName.isEmpty());
        QVERIFY(!WindowRegistry::isOpen<frmMain>());
        QCOMPARE(env.messages().shown().size(), 0);
    }

    void purge_data()
    {
        QTest::addColumn<QString>("delRecDay");
        QTest::addColumn<QStringList>("purged");
        // Today is 31 May 2026.
        QTest::newRow("30 days: up to 00:00 on 1 May") << "30" << QStringList{"april.wav", "midnight.wav"};
        // With 0 the cutoff is midnight of the pinned day, so every call before that day goes and
        // only the call made on it stays.
        QTest::newRow("0: everything before today") << "0" << QStringList{"april.wav", "midnight.wav", "may1.wav", "may30.wav"};
        // 30.5 rounds half to even to 30 and purges the same two files as 30.
        QTest::newRow("rounded half to even: 30.5 is 30") << "30.5" << QStringList{"april.wav", "midnight.wav"};
        // A negative count, empty text, text that is not a number and 32768, one past the largest
        // 16-bit value, all purge nothing.
        QTest::newRow("negative") << "-1" << QStringList{};
        QTest::newRow("empty") << "" << QStringList{};
        QTest::newRow("not a number") << "abc" << QStringList{};
        QTest::newRow("past 16 bits") << "32768" << QStringList{};
    }
    void purge()
    {
        QFETCH(QString, delRecDay);
        QFETCH(QStringList, purged);
        TestEnvironment env;
        // Fixes the program's current time for as long as this object lives.
        Clock::Pinned today(QDateTime(QDate(2026, 5, 31), QTime(9, 0)));
        Db::Connection db = env.useLocalDatabase();
        // Writes the purge setting before any call rows or files exist.
        QVERIFY(DriveInfo::write(db, {{QStringLiteral("DelRecDay"), delRecDay}}));
        const QList<QPair<QString, QString>> calls = {
            {"2026-04-20 08:00:00", "april.wav"},   {"2026-05-01 00:00:00", "midnight.wav"},
            {"2026-05-01 10:00:00", "may1.wav"},    {"2026-05-30 23:59:59", "may30.wav"},
            {"2026-05-31 08:00:00", "today.wav"},
        };
        // Each call gets a row and a file in WavFile, the recording folder used when none is
        // configured.
        for (const auto &call : calls) {
            addCall(db, call.first, call.second);
            touch(env.path(QStringLiteral("WavFile/") + call.second));
        }
        // Closes every connection so the dialog opens the database afresh at construction.
        Db::closeAll();

        // Constructing the window runs the purge; nothing else is clicked.
        frmLogin dialog;

        db = Db::inUse();
        Db::Query q(db);
        // Reads the names in insertion order, one per call row.
        QVERIFY(q.exec(QStringLiteral("select WavFile from CL_Cidlist order by ID")));
        QStringList stillNamed;
        while (q.next())
            stillNamed << q.value(0).toString();
        // The purged rows keep their place, but their recording name is cleared.
        QCOMPARE(stillNamed.size(), calls.size()); // rows stay
        for (const auto &call : calls) {
            // With 30 days the cutoff is midnight 30 days before the pinned day: april.wav lies
            // before it and midnight.wav exactly at it, so both go, while may1.wav, ten hours
            // later, stays.
            const bool gone = purged.contains(call.second);
            QCOMPARE(QFile::exists(env.path(QStringLiteral("WavFile/") + call.second)), !gone);
            QCOMPARE(stillNamed.contains(call.second), !gone);
        }
    }

    void purgeDeletesOnlyPlainNamesInTheRecordingFolder()
    {
        TestEnvironment env;
        Clock::Pinned today(QDateTime(QDate(2026, 5, 31), QTime(9, 0)));
        Db::Connection db = env.useLocalDatabase();
        const QString folder = env.path(QStringLiteral("recordings"));
        // Serno names the recording folder, so a one-day purge works in that folder and not in
        // WavFile.
        QVERIFY(DriveInfo::write(db, {{QStringLiteral("DelRecDay"), QStringLiteral("1")}, {QStringLiteral("Serno"), folder}}));
        touch(env.path(QStringLiteral("precious.txt")));
        touch(folder + QStringLiteral("/old.wav"));
        touch(env.path(QStringLiteral("WavFile/old.wav")));
        addCall(db, QStringLiteral("2026-05-01 10:00:00"), QStringLiteral("old.wav"));
        // A name that climbs out of the recording folder must not delete the file it points to.
        addCall(db, QStringLiteral("2026-05-01 11:00:00"), QStringLiteral("../precious.txt"));
        Db::closeAll();

        frmLogin dialog;

        // The old recording in the configured folder is deleted.
        QVERIFY(!QFile::exists(folder + QStringLiteral("/old.wav")));
        QVERIFY(QFile::exists(env.path(QStringLiteral("WavFile/old.wav")))); // not the folder recordings go to
        QVERIFY(QFile::exists(env.path(QStringLiteral("precious.txt"))));
        // Both names are cleared, including the one whose file was kept.
        QCOMPARE(Db::scalar(Db::inUse(), {QStringLiteral("select count(*) from CL_Cidlist where WavFile = ''"), {}})->toInt(), 2);
    }

    // A database file that cannot be used, in a data folder that holds the
    // shop's data (two exit backups) and in a new one: the start says where
    // it looked and why, how to put a backup back, and asks nothing, since
    // the work mode it would change lives in that very file. The file stays
    // byte for byte as it was and bak is untouched; only a new folder's
    // missing or empty file becomes a new database.
    void startWithADatabaseFileThatCannotBeUsed_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("holdsData");
        QTest::addColumn<QString>("reason"); // empty: a new database is made
        // Each pair is a kind of unusable file and the start of the reason line expected for it.
        const QList<std::pair<const char *, QString>> kinds = {
            {"missing", QStringLiteral("数据库文件不存在")},
            {"empty", QStringLiteral("数据库文件是空的")},
            {"garbage", QStringLiteral("数据库文件已损坏，或不是本程序的数据库（file is not a database）")},
            {"cut short", QStringLiteral("数据库文件已损坏，或不是本程序的数据库（database disk image is malformed）")},
            {"another program's database", QStringLiteral("数据库文件不是本程序的数据库（其中的数据表：list、ybqh）")},
            {"no tables", QStringLiteral("数据库文件不是本程序的数据库（其中没有数据表）")},
            // The journal of a transaction that was cut off: never played back into the file.
            {"another program's database with its journal", QStringLiteral("数据库文件不是本程序的数据库（其中的数据表：list")},
            {"only the operators' table",
             QStringLiteral("数据库文件不是本程序的数据库（其中的数据表：sys_user；缺少本程序的数据表：DriveInfo、company、sales、SalesMX、charge）")},
            // The shop's own file, one core table gone.
            {"the shop without its recharges",
             QStringLiteral("数据库文件中有本店的数据，但缺少本程序的数据表（其中有 2000 位会员、1 条消费记录，最新的消费在 "
                            "2026-05-29；缺少本程序的数据表：charge）")},
            {"a folder in its place", QStringLiteral("数据库文件的位置上是一个文件夹，不是数据库文件")},
            {"read-only", QStringLiteral("数据库文件是只读的，本程序所用的账户不能写入")},
        };
        for (const auto &[kind, reason] : kinds) {
            QTest::addRow("%s, folder holding data", kind) << QString::fromLatin1(kind) << true << reason;
            // Only in a new folder are a missing or empty file replaced by a new database, so
            // those two rows expect no message.
            const bool made = kind == QLatin1String("missing") || kind == QLatin1String("empty");
            QTest::addRow("%s, new folder", kind) << QString::fromLatin1(kind) << false << (made ? QString() : reason);
        }
    }
    void startWithADatabaseFileThatCannotBeUsed()
    {
        QFETCH(QString, kind);
        QFETCH(bool, holdsData);
        QFETCH(QString, reason);
        // The superuser can write a file without write permission, so the read-only case cannot
        // arise and is skipped.
        if (kind == QLatin1String("read-only") && ::geteuid() == 0)
            QSKIP("the superuser may write any file");
        TestEnvironment env;
        // The local database path is taken before any file is changed, since every kind is built
        // at this path.
        const QString database = DataFolder::localDatabase();
        // A shop with enough members that its last pages hold nothing but them.
        QVERIFY(TableRows::addNumberedMembers(env.useLocalDatabase(), 2000));
        // Releases the file so it can be copied and renamed below.
        Db::closeAll();
        // The newest backup's fixed path.
        const QString newest = BackupGenerations::localBackup();
        const QDateTime madeAt(QDate(2026, 5, 30), QTime(18, 30));
        if (holdsData) {
            // Two exit backups: an earlier one under its time, the newest under the fixed name.
            QVERIFY(QDir().mkpath(QFileInfo(newest).absolutePath()));
            // The earlier backup carries its time in its name, so the message's newest backup must
            // be the one at the fixed name.
            QVERIFY(QFile::copy(database, DataFolder::file(QStringLiteral("bak/clcrm-20260101-100000.db"))));
            QVERIFY(QFile::copy(database, newest));
            QFile f(newest);
            QVERIFY(f.open(QIODevice::ReadWrite));
            // Sets the newest backup's modification time, which the message shows as the backup
            // time.
            QVERIFY(f.setFileTime(madeAt, QFileDevice::FileModificationTime));
        }
        const QString shop = env.path(QStringLiteral("shop.db"));
        // Moves the real database aside, so the database path holds nothing until a kind puts
        // something there; the missing kind leaves it so.
        QVERIFY(QFile::rename(database, shop));
        if (kind == QLatin1String("empty")) {
            // A file of zero bytes.
            FixtureFiles::write(database, QByteArray());
        } else if (kind == QLatin1String("garbage")) {
            // 4096 bytes that are not a database.
            FixtureFiles::write(database, QByteArray(4096, '#'));
        } else if (kind == QLatin1String("cut short")) {
            // A copy that stopped short of the last pages: the first pages,
            // with every table named, are whole.
            QVERIFY(QFile::copy(shop, database));
            // Keeps the first 4 × 4096 = 16384 bytes of a 2000-member file.
            FixtureFiles::cutShort(database, 4 * 4096);
        } else if (kind == QLatin1String("another program's database")) {
            FixtureFiles::writeSqlite(database, {QStringLiteral("create table list (num text, area text, t text)"),
                                                 QStringLiteral("insert into list values ('1391234', '江苏省', '常州市')"),
                                                 QStringLiteral("create table ybqh (qh text, sm text, dq text)")});
        } else if (kind == QLatin1String("no tables")) {
            // A valid SQLite file that holds no table.
            FixtureFiles::writeSqlite(database, {QStringLiteral("pragma user_version = 7")});
        } else if (kind == QLatin1String("another program's database with its journal")) {
            // Leaves a journal beside the file as a write stopped midway would.
            FixtureFiles::writeSqliteLeftMidWrite(database, {QStringLiteral("create table list (num text, area text, t text)"),
                                                             QStringLiteral("insert into list values ('1391234', '江苏省', '常州市')")});
        } else if (kind == QLatin1String("only the operators' table")) {
            // An old file sharing a table name, or the first table of a copy.
            FixtureFiles::writeSqlite(database, {QStringLiteral("create table sys_user (User_id integer primary key, user_name text)"),
                                                 QStringLiteral("insert into sys_user (user_name) values ('system')")});
        } else if (kind == QLatin1String("the shop without its recharges")) {
            QVERIFY(QFile::copy(shop, database));
            {
                const Db::Connection file = Db::open(database, {}, Db::Create::Never);
                // Adds one sale so the message can name the newest sale's day.
                QVERIFY(Db::run(file, {QStringLiteral("insert into sales (Sal_NO, Sal_date) values ('XF1', '2026-05-29 17:00:00')"), {}}));
                // Drops the charge table, leaving the shop's members and sales but one core table
                // gone.
                QVERIFY(Db::run(file, {QStringLiteral("drop table charge"), {}}));
            }
            // The scoped connection is gone, and closing all releases the file before the window
            // opens it.
            Db::closeAll();
        } else if (kind == QLatin1String("a folder in its place")) {
            // Makes a folder at the database path, with something inside it.
            QVERIFY(QDir().mkpath(database + QStringLiteral("/inside")));
        } else if (kind == QLatin1String("read-only")) {
            QVERIFY(QFile::copy(shop, database));
            // Read access for everyone and write access for nobody.
            QVERIFY(QFile::setPermissions(database, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        }
        // Snapshots the journal, the file and the backups before the window starts, so every one
        // can be compared afterwards.
        const QByteArray journal = FixtureFiles::contentOf(database + QStringLiteral("-journal"));
        const bool there = QFileInfo::exists(database);
        const QByteArray left = FixtureFiles::contentOf(database);
        const QMap<QString, QByteArray> backups = FixtureFiles::tree(DataFolder::file(QStringLiteral("bak")));

        frmLogin dialog;
        const QList<Messages::Box> said = shownAtStart(env, dialog);
        auto *names = dialog.findChild<QComboBox *>(QStringLiteral("text1"));
        // Starting leaves the backups untouched.
        QCOMPARE(FixtureFiles::tree(DataFolder::file(QStringLiteral("bak"))), backups);
        // Starting does not create a bak folder where there was none.
        QCOMPARE(QFileInfo::exists(DataFolder::file(QStringLiteral("bak"))), holdsData);
        if (reason.isEmpty()) {
            // A new folder's own new database.
            QCOMPARE(said.size(), 0);
            QCOMPARE(names->currentText(), QStringLiteral("system"));
            QCOMPARE(membersIn(database), 0);
            return;
        }
        QCOMPARE(said.size(), 1);
        const Messages::Box box = said.first();
        QCOMPARE(box.title, QStringLiteral("数据库无法打开"));
        QCOMPARE(box.buttons, Messages::Buttons::Ok);
        QCOMPARE(box.icon, Messages::Icon::Critical);
        const QStringList lines = box.text.split(QLatin1Char('\n'));
        QCOMPARE(lines.at(1), QStringLiteral("查找的位置：数据库文件 ") + database);
        QVERIFY2(lines.at(2).startsWith(QStringLiteral("原因：") + reason), qPrintable(lines.at(2)));
        // The message does not point to the network settings, and their window is not opened.
        QVERIFY(!box.text.contains(QStringLiteral("联网设置")));
        QVERIFY(!WindowRegistry::isOpen<frmNetSet>());
        // Files that are not the program's own, or lack a core table, get a line saying the
        // program neither changed the file nor made tables in it.
        const bool notOurs = reason.startsWith(DbTrouble::reason(DbTrouble::Kind::NotOurs))
                             || reason.startsWith(DbTrouble::reason(DbTrouble::Kind::CoreMissing));
        QCOMPARE(box.text.contains(QStringLiteral("程序没有改动这个文件，也不会在其中建立数据表。")), notOurs);
        const bool folder = kind == QLatin1String("a folder in its place");
        QCOMPARE(box.text.contains(QStringLiteral("程序没有改动这个文件夹。")), folder);
        if (folder) {
            // For a folder in the way, the advice names that folder to move aside.
            QVERIFY2(box.text.contains(QStringLiteral("把文件夹 %1 移到别处，再").arg(database)), qPrintable(box.text));
        }
        if (kind == QLatin1String("read-only")) {
            // For a read-only file, the advice gives the chmod command with the file's path.
            QVERIFY2(box.text.contains(QStringLiteral("请给它加上写入权限（例如：chmod u+w %1）").arg(database)), qPrintable(box.text));
        }
        // Only where a folder holds data and the file is missing or empty does the message say no
        // new empty database will take its place.
        QCOMPARE(box.text.contains(QStringLiteral("程序不会用一个新的空数据库代替它")),
                 holdsData && (kind == QLatin1String("missing") || kind == QLatin1String("empty")));
        // A file that is sound but may not be written needs no backup.
        if (kind == QLatin1String("read-only")) {
            // A read-only file is sound, so no backup is mentioned.
            QVERIFY(!box.text.contains(QStringLiteral("备份")));
        } else if (holdsData) {
            // The newest backup is offered with its path and modification time, followed by how to
            // copy it over the database file.
            QVERIFY2(box.text.contains(QStringLiteral("最新的备份：%1（2026-05-30 18:30）").arg(newest)), qPrintable(box.text));
            QVERIFY(box.text.contains(QStringLiteral("把这个备份文件复制为 %1（替换原来的文件）").arg(database)));
            // Never offered as replaceable without what would be lost.
            QCOMPARE(box.text.contains(QStringLiteral("备份时间（2026-05-30 18:30）之后录入的会员、消费和充值都会丢失")),
                     kind == QLatin1String("the shop without its recharges"));
            // Deleting the journal is advised only when one was there before the start.
            QCOMPARE(box.text.contains(QStringLiteral("并删除旁边的 clcrm.db-journal 文件")), !journal.isEmpty());
            QVERIFY(box.text.contains(QStringLiteral("更早的备份也在同一文件夹中")));
        } else {
            // A new folder has no bak folder, and the message says no backup was found there.
            QVERIFY(box.text.contains(QStringLiteral("在 %1 中没有找到备份。").arg(DataFolder::file(QStringLiteral("bak")))));
        }

        // The login stays as it was: nobody to choose.
        QCOMPARE(names->count(), 0);
        // With nobody listed, a click gets the blank-name message.
        QVERIFY(LoginClick::click(dialog));
        QCOMPARE(env.messages().last().text, QStringLiteral("用户名不能为空"));
        // Nothing took the file's place, nothing was written into it.
        QCOMPARE(QFileInfo::exists(database), there);
        // Compared again after closing every connection, so nothing is written at close either.
        QCOMPARE(FixtureFiles::contentOf(database), left);
        Db::closeAll();
        QCOMPARE(FixtureFiles::contentOf(database), left);
        // The journal is not played back into the file or removed.
        QCOMPARE(FixtureFiles::contentOf(database + QStringLiteral("-journal")), journal);
        // The backups are unchanged at the end as well.
        QCOMPARE(FixtureFiles::tree(DataFolder::file(QStringLiteral("bak"))), backups);
    }

    // A data folder the program cannot make or write: said at start with the
    // folder, why (the system's words once) and what to do, nothing asked
    // and nothing made.
    void dataFolderThatCannotBeMadeOrWrittenSaysWhy_data()
    {
        QTest::addColumn<QString>("home");     // CLCRM_HOME, in the test's folder
        QTest::addColumn<QString>("folder");   // the folder named
        QTest::addColumn<int>("error");        // what the system says
        QTest::addColumn<QString>("fileInPlace");
        QTest::addColumn<QString>("locked");   // a folder the account may not write
        QTest::addColumn<bool>("own");         // made by the account (mode 0500), else another account's
        // Each row's home is relative to the test's folder unless it starts at the root; afile is
        // a plain file, so a home at or beneath it cannot be a folder.
        QTest::newRow("a file in its place") << "afile" << "afile" << ENOTDIR << "afile" << "" << true;
        QTest::newRow("beneath a file") << "afile/shop" << "afile/shop" << ENOTDIR << "afile" << "" << true;
        QTest::newRow("beneath a folder the account may not write")
            << "locked/shop" << "locked/shop" << EACCES << "" << "locked" << true;
        QTest::newRow("a read-only data folder") << "locked" << "locked" << EACCES << "" << "locked" << true;
        QTest::newRow("a read-only clcrm folder") << "shop" << "shop/clcrm" << EACCES << "" << "shop/clcrm" << true;
        QTest::newRow("beneath another account's folder")
            << "/clhy-test-not-made/shop" << "/clhy-test-not-made/shop" << EACCES << "" << "/" << false;
        QTest::newRow("another account's folder") << "/usr" << "/usr" << EACCES << "" << "/usr" << false;
    }
    void dataFolderThatCannotBeMadeOrWrittenSaysWhy()
    {
        QFETCH(QString, home);
        QFETCH(QString, folder);
        QFETCH(int, error);
        QFETCH(QString, fileInPlace);
        QFETCH(QString, locked);
        QFETCH(bool, own);
        // The superuser can write any folder, so the locked cases are skipped.
        if (!locked.isEmpty() && ::geteuid() == 0)
            QSKIP("the superuser may write any folder");
        TestEnvironment env;
        // A folder of the test's own, or one named from the root.
        const auto at = [&env](const QString &path) { return QDir::isAbsolutePath(path) ? path : env.path(path); };
        // The plain file some rows use as, or above, the data folder.
        FixtureFiles::write(env.path(QStringLiteral("afile")), "the shop's notes");
        // The test's own locked folders are made with mode 0500, read and enter only; the other
        // rows use folders owned by another account.
        if (!locked.isEmpty() && own) {
            QVERIFY(QDir().mkpath(at(locked)));
            QVERIFY(QFile::setPermissions(at(locked), QFile::ReadOwner | QFile::ExeOwner));
        }
        // The account name is taken from the effective user, which is the one the advice must
        // name.
        const QString account = QString::fromLocal8Bit(::getpwuid(::geteuid())->pw_name);
        // CLCRM_HOME is set before the window is built, because the data folder is chosen at
        // construction.
        qputenv("CLCRM_HOME", at(home).toUtf8());

        frmLogin dialog;
        const QList<Messages::Box> said = shownAtStart(env, dialog);
        // Gives write access back straight after the start, before any failed check could end the
        // test and leave the folder locked.
        if (!locked.isEmpty() && own)
            QFile::setPermissions(at(locked), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(said.size(), 1);
        const Messages::Box box = said.first();
        QCOMPARE(box.title, QStringLiteral("数据库无法打开"));
        QCOMPARE(box.buttons, Messages::Buttons::Ok);
        QCOMPARE(box.icon, Messages::Icon::Critical);
        const QStringList lines = box.text.split(QLatin1Char('\n'));
        QCOMPARE(lines.at(1), QStringLiteral("查找的位置：数据文件夹 ") + at(folder));
        // The reason quotes the system's text for the expected errno once.
        QCOMPARE(lines.at(2), QStringLiteral("原因：本程序所用的账户不能建立或写入数据文件夹（%1）")
                                  .arg(QString::fromLocal8Bit(std::strerror(error))));
        // The account owns the locked folder, so the advice is a chmod it can run itself.
        if (own && !locked.isEmpty()) {
            // The account's own folder: giving itself the right mends it, no sudo.
            QVERIFY2(lines.at(3).startsWith(QStringLiteral("文件夹 %1 属于账户 %2，但没有写入权限：请给它加上写入权限（例如：chmod u+rwx %1）")
                                                .arg(at(locked), account)),
                     qPrintable(lines.at(3)));
        } else if (QFileInfo(at(folder)).isDir()) {
            // There already: given to the account, not made.
            QVERIFY2(lines.at(3).startsWith(DataFolderAccess::folderAdvice(at(folder))), qPrintable(lines.at(3)));
            // A folder that exists but belongs elsewhere gets the folder advice with a sudo chown
            // to the account.
            QVERIFY2(lines.at(3).contains(QStringLiteral("sudo chown %1: %2").arg(account, at(folder))), qPrintable(lines.at(3)));
        } else if (fileInPlace.isEmpty()) {
            // A folder that does not exist gets advice to make it and give it to the account.
            QVERIFY2(lines.at(3).startsWith(QStringLiteral("请建立这个文件夹并交给账户 %1（例如：sudo mkdir -p %2 && sudo chown %1: %2）")
                                                .arg(account, at(folder))),
                     qPrintable(lines.at(3)));
        } else {
            // A file in the way is named as a file and not a folder.
            QVERIFY2(lines.at(3).startsWith(QStringLiteral("%1 是一个文件，不是文件夹").arg(at(fileInPlace))),
                     qPrintable(lines.at(3)));
        }
        // Every piece of advice mentions CLCRM_HOME as a way to choose another folder.
        QVERIFY(lines.at(3).contains(QStringLiteral("CLCRM_HOME")));
        QVERIFY(!WindowRegistry::isOpen<frmNetSet>());
        QCOMPARE(dialog.findChild<QComboBox *>(QStringLiteral("text1"))->count(), 0);
        QVERIFY(LoginClick::click(dialog));
        QCOMPARE(env.messages().last().text, QStringLiteral("用户名不能为空"));
        // Nothing was made, and the file in the way is as it was.
        QCOMPARE(FixtureFiles::contentOf(env.path(QStringLiteral("afile"))), QByteArray("the shop's notes"));
        // No database was made in the named folder.
        QVERIFY(!QFileInfo::exists(at(folder) + QStringLiteral("/clcrm/clcrm.db")));
        QVERIFY(!QFileInfo::exists(env.path(QStringLiteral("locked/shop"))));
        // Puts CLCRM_HOME back on the environment's own home for the rest of the run.
        qputenv("CLCRM_HOME", env.home().toUtf8());
    }

    void workstationWithMissingShareSaysWhere()
    {
        TestEnvironment env;
        const QString share = env.path(QStringLiteral("server-share"));
        QVERIFY(DriveInfo::write(env.useLocalDatabase(), {{QStringLiteral("WorkModel"), QStringLiteral("1")},
                                                          {QStringLiteral("WorkPath"), share}}));
        Db::closeAll();
        // Queues No as the answer in case a question box is shown.
        env.messages().answerNext(Messages::Answer::No);
        frmLogin dialog;
        const QList<Messages::Box> said = shownAtStart(env, dialog);
        QCOMPARE(said.size(), 1);
        // The place is the database file inside the share, and the reason says it does not exist.
        QCOMPARE(said.first().text.split(QLatin1Char('\n')).mid(1, 2),
                 (QStringList{QStringLiteral("查找的位置：数据库文件 ") + share + QStringLiteral("/clcrm.db"),
                              QStringLiteral("原因：数据库文件不存在")}));
        // A share's file is the server's: this machine's backups are not offered for it.
        QVERIFY(!said.first().text.contains(QStringLiteral("备份")));
        // Starting does not open the network settings.
        QVERIFY(!WindowRegistry::isOpen<frmNetSet>());
        // The connection string still points at the share's file, though that file does not exist.
        QCOMPARE(appState().ConnectionString, share + QStringLiteral("/clcrm.db"));
        QCOMPARE(dialog.findChild<QComboBox *>(QStringLiteral("text1"))->count(), 0);
        // Nothing is created on the share.
        QVERIFY(!QFile::exists(share + QStringLiteral("/clcrm.db")));
        QVERIFY(LoginClick::click(dialog));
        QCOMPARE(env.messages().last().text, QStringLiteral("用户名不能为空"));
    }

    void workstationWithoutAnAbsoluteShareListsNobody_data()
    {
        QTest::addColumn<QString>("share");
        QTest::newRow("empty") << "";
        QTest::newRow("blanks") << "   ";
        QTest::newRow("relative") << "share";
        QTest::newRow("dot") << ".";
    }
    void workstationWithoutAnAbsoluteShareListsNobody()
    {
        QFETCH(QString, share);
        TestEnvironment env;
        // Databases with operators in the working folder and beneath it,
        // where a path resolved against the working folder would land.
        const QString work = env.path(QStringLiteral("work"));
        // Both files hold an extra operator, so any list that found them would not be empty.
        for (const QString &file : {work + QStringLiteral("/clcrm.db"), work + QStringLiteral("/share/clcrm.db")}) {
            Db::Connection other = Db::open(file, Schema::mainTables(), Db::Create::IfMissing);
            addOperator(other, QStringLiteral("stranger"), Passwords::hash(QString()));
        }
        QVERIFY(DriveInfo::write(env.useLocalDatabase(), {{QStringLiteral("WorkModel"), QStringLiteral("1")},
                                                          {QStringLiteral("WorkPath"), share}}));
        Db::closeAll();
        // Starts the window with the working folder set to those databases, then restores it.
        const QString before = QDir::currentPath();
        QDir::setCurrent(work);
        frmLogin dialog;
        QDir::setCurrent(before);
        // With no usable share path the window connects to nothing.
        QCOMPARE(appState().ConnectionString, QString());
        QCOMPARE(dialog.findChild<QComboBox *>(QStringLiteral("text1"))->count(), 0);
        env.messages().answerNext(Messages::Answer::No);
        const QList<Messages::Box> said = shownAtStart(env, dialog);
        QCOMPARE(said.size(), 1);
        // The place line quotes the share as stored but trimmed, and the reason is the bad-share
        // one.
        QCOMPARE(said.first().text.split(QLatin1Char('\n')).mid(1, 2),
                 (QStringList{QStringLiteral("查找的位置：联网设置中的共享目录“%1”").arg(share.trimmed()),
                              QStringLiteral("原因：") + DbTrouble::reason(DbTrouble::Kind::BadShare)}));
    }

    void workstationUsesTheServersOperatorsAndFolder()
    {
        TestEnvironment env;
        const QString share = env.path(QStringLiteral("share"));
        {
            // The server's database gets its own operator, a recording folder under the share, a
            // purge-everything setting and an old call.
            Db::Connection server = Db::open(share + QStringLiteral("/clcrm.db"), Schema::mainTables(), Db::Create::IfMissing);
            addOperator(server, QStringLiteral("serverop"), Passwords::hash(QString()), QStringLiteral("1"));
            QVERIFY(DriveInfo::write(server, {{QStringLiteral("Serno"), share + QStringLiteral("/rec")},
                                              {QStringLiteral("DelRecDay"), QStringLiteral("0")}}));
            addCall(server, QStringLiteral("2020-01-01 10:00:00"), QStringLiteral("x.wav"));
        }
        // The local row says: workstation, and purge nothing.
        QVERIFY(DriveInfo::write(env.useLocalDatabase(), {{QStringLiteral("WorkModel"), QStringLiteral("1")},
                                                          {QStringLiteral("WorkPath"), share},
                                                          {QStringLiteral("DelRecDay"), QString()}}));
        // Releases the files before the window opens the share.
        Db::closeAll();
        frmLogin dialog;
        auto *names = dialog.findChild<QComboBox *>(QStringLiteral("text1"));
        // Two operators come from the server's file, not from the local one.
        QCOMPARE(names->count(), 2);
        names->setCurrentText(QStringLiteral("serverop"));
        QVERIFY(LoginClick::click(dialog));
        QCOMPARE(appState().OperatorName, QStringLiteral("serverop"));
        QCOMPARE(appState().RecordFolder, share + QStringLiteral("/rec"));
        // The old call keeps its recording name, so the local empty purge setting won over the
        // server's 0.
        QCOMPARE(Db::scalar(Db::inUse(), {QStringLiteral("select WavFile from CL_Cidlist"), {}})->toString(), QStringLiteral("x.wav"));
        closeMainWindow();
    }

    void otherWorkModesUseTheLocalFile_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("server") << "2";
        QTest::newRow("stand-alone") << "3";
        QTest::newRow("empty") << "";
    }
    void otherWorkModesUseTheLocalFile()
    {
        QFETCH(QString, mode);
        TestEnvironment env;
        // A share path is stored, yet these modes ignore it.
        QVERIFY(DriveInfo::write(env.useLocalDatabase(), {{QStringLiteral("WorkModel"), mode},
                                                          {QStringLiteral("WorkPath"), env.path(QStringLiteral("elsewhere"))}}));
        frmLogin dialog;
        QCOMPARE(appState().ConnectionString, env.path(QStringLiteral("clcrm/clcrm.db")));
        QCOMPARE(dialog.findChild<QComboBox *>(QStringLiteral("text1"))->currentText(), QStringLiteral("system"));
    }

    void dayCountRange_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("days"); // -1: none
        QTest::newRow("zero") << "0" << 0;
        QTest::newRow("top") << "32767" << 32767;
        QTest::newRow("blanks") << " 7 " << 7;
        // 2.5 rounds half to even to 2.
        QTest::newRow("half to even") << "2.5" << 2;
        // 32767.5 rounds to 32768, one past the top, so no count is given.
        QTest::newRow("over") << "32767.5" << -1;
        QTest::newRow("negative") << "-1" << -1;
    }
    void dayCountRange()
    {
        QFETCH(QString, text);
        QFETCH(int, days);
        // dayCount gives no value for text outside 0..32767 after trimming and rounding.
        const auto n = DriveInfo::dayCount(text);
        QCOMPARE(n.value_or(-1), days);
    }
};

// QTEST_MAIN runs every private slot, each data-driven slot once per data row.
QTEST_MAIN(TestLogin)
#include "tst_login.moc"
