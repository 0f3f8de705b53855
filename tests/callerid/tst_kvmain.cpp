#include "callerfixture.h"

#include "callerid/calldates.h"
#include "callerid/callernumber.h"
#include "callerid/calllog.h"
#include "callerid/frmcomeing.h"
#include "callerid/kvmain.h"
#include "callerid/mclcd.h"
#include "callerid/picturebox.h"

#include "shared/data/state/appstate.h"
#include "shared/data/values/clock.h"
#include "shared/data/values/conversions.h"
#include "shared/data/sessions/database.h"
#include "shared/data/sessions/dbtrouble.h"
#include "shared/ui/windowregistry.h"

#include "support/fixturefiles.h"
#include "support/formdriver.h"
#include "support/messagerecorder.h"
#include "support/readfailure.h"
#include "support/testenvironment.h"
#include "support/testserver.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <string_view>

using namespace CallerFixture;

namespace {

// The other helpers call this every time, so they always read the window's current tree.
QTreeWidget *list(KvMain *kv)
{
    return kv->findChild<QTreeWidget *>(QStringLiteral("ListView3"));
}

// All cells of top-level row r, across every column; r must be an existing row.
QStringList row(KvMain *kv, int r)
{
    QStringList cells;
    QTreeWidgetItem *item = list(kv)->topLevelItem(r);
    for (int c = 0; c < list(kv)->columnCount(); ++c)
        cells << item->text(c);
    return cells;
}

// Reads column c top to bottom in the tree's current order, which is how the sorting tests check
// order.
QStringList column(KvMain *kv, int c)
{
    QStringList cells;
    for (int r = 0; r < list(kv)->topLevelItemCount(); ++r)
        cells << list(kv)->topLevelItem(r)->text(c);
    return cells;
}

// What a display shows, compared with a box of the same size drawn with `text`.
bool displayShows(KvMain *kv, const char *picture, const QString &text)
{
    // The reference box copies the shown box's size and colours, so only the drawn caption can
    // make the canvases differ. The named picture must exist.
    const auto *shown = kv->findChild<PictureBox *>(QLatin1String(picture));
    PictureBox reference;
    reference.resize(shown->size());
    reference.setBackColor(shown->backColor());
    reference.setForeColor(shown->foreColor());
    mcLCD lcd;
    lcd.NewLCD(&reference);
    lcd.setCaption(text);
    return reference.canvas() == shown->canvas();
}

// Clicks the middle of the section in viewport coordinates, so sorting is triggered the way a user
// triggers it.
void clickHeader(KvMain *kv, int section)
{
    QHeaderView *header = list(kv)->header();
    const QPoint at(header->sectionViewportPosition(section) + header->sectionSize(section) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

} // namespace

class TestKvMain : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    Db::Connection db;

    // Logs in as anna; the "a_conn" right decides whether the list gets the eighth, recording-file
    // column. WindowRegistry::load creates the window without showing it.
    KvMain *load(bool recordingRight)
    {
        env->loginAs(QStringLiteral("anna"),
                     TestEnvironment::rights(QStringLiteral("1"), recordingRight ? QStringList{"a_conn"} : QStringList{}));
        return WindowRegistry::load<KvMain>();
    }

    // One member and four calls, three of them on 31 May. The 08:00 call was logged with no member
    // name but lists as 张三, the member found now. The 10:30 call keeps the logged name 李四 while
    // its member column shows 临时客户.
    void addDayOfCalls()
    {
        addMember(db, QStringLiteral("张三"), QStringLiteral("13912345678"));
        addCall(db, QStringLiteral("2026-05-30 23:59:59"), QStringLiteral("99999"));
        addCall(db, QStringLiteral("2026-05-31 00:00:00"), QStringLiteral("02012345678"), {}, QStringLiteral("anna"));
        // Logged before the caller became a member.
        addCall(db, QStringLiteral("2026-05-31 08:00:00"), QStringLiteral("13912345678"), {}, QStringLiteral("bob"),
                QStringLiteral("回电"), QStringLiteral("a.wav"));
        // Logged with a member since deleted.
        addCall(db, QStringLiteral("2026-05-31 10:30:00"), QStringLiteral("13800001111"), QStringLiteral("李四"),
                QStringLiteral("anna"));
    }

private slots:
    void init()
    {
        env = std::make_unique<TestEnvironment>();
        db = env->useLocalDatabase();
        installStandIns();
    }
    void cleanup()
    {
        Kit::closeAllWindows();
        removeStandIns();
        db = Db::Connection();
        env.reset();
    }

    // Loading shows nothing: the list stays empty until a day button is clicked. The count reads
    // "00", the day box shows today, and the month, day and year displays are drawn.
    void loadsHiddenWithAnEmptyList()
    {
        Clock::Pinned now(QDateTime(QDate(2026, 5, 31), QTime(9, 0)));
        addDayOfCalls();
        KvMain *kv = load(false);
        QVERIFY(!kv->isVisible());
        QCOMPARE(kv->windowTitle(), QStringLiteral("客户管理系统"));
        QVERIFY(kv->windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(list(kv)->topLevelItemCount(), 0);
        QCOMPARE(Kit::textOf(kv, QStringLiteral("ldian")), QStringLiteral("00"));
        QCOMPARE(Kit::textOf(kv, QStringLiteral("brDay")), QStringLiteral("2026/5/31"));
        QVERIFY(displayShows(kv, "Picture3", QString()));
        QVERIFY(displayShows(kv, "Picture4", QStringLiteral("05")));
        QVERIFY(displayShows(kv, "Picture5", QStringLiteral("31")));
        QVERIFY(displayShows(kv, "Picture1", QStringLiteral("2026")));
        // Seven columns, because this login has no recording right.
        QCOMPARE(list(kv)->columnCount(), 7);
        // A new data folder has no call box: nothing rings until one is chosen.
        QVERIFY(!kv->callBox());
        // With no call box, the timer stays stopped.
        QVERIFY(!kv->findChild<QTimer *>(QStringLiteral("Timer1"))->isActive());
    }

    // The today button (image12) lists the three calls of 31 May, newest first and numbered from
    // "01.". The count text is then "3", not padded like the initial "00".
    void dayListOfAFixtureDay()
    {
        Clock::Pinned now(QDateTime(QDate(2026, 5, 31), QTime(12, 0)));
        addDayOfCalls();
        KvMain *kv = load(true);
        Kit::click(kv, QStringLiteral("image12"));
        QVERIFY(Kit::waitForWork(kv));
        QCOMPARE(list(kv)->columnCount(), 8);
        QCOMPARE(list(kv)->headerItem()->text(7), QStringLiteral("录音文件"));
        QCOMPARE(list(kv)->topLevelItemCount(), 3);
        QCOMPARE(row(kv, 0), (QStringList{"01.", "13800001111", "2026/05/31 10:30:00", "临时客户", "李四", "", "anna", ""}));
        QCOMPARE(row(kv, 1), (QStringList{"02.", "13912345678", "2026/05/31 08:00:00", "张三", "", "回电", "bob", "a.wav"}));
        QCOMPARE(row(kv, 2), (QStringList{"03.", "02012345678", "2026/05/31 00:00:00", "临时客户", "", "", "anna", ""}));
        QCOMPARE(Kit::textOf(kv, QStringLiteral("ldian")), QStringLiteral("3"));
        QVERIFY(displayShows(kv, "Picture3", QStringLiteral("3")));
    }

    // image14 goes back one day and image16 forward one day from today, across a leap day and a
    // year end; image12 shows today.
    void dayButtons_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("shown");
        QTest::newRow("previous day of 1 March in a leap year") << QDate(2024, 3, 1) << "image14" << "2024/2/29";
        QTest::newRow("next day of 31 December") << QDate(2025, 12, 31) << "image16" << "2026/1/1";
        QTest::newRow("today") << QDate(2025, 12, 31) << "image12" << "2025/12/31";
    }
    void dayButtons()
    {
        QFETCH(QDate, today);
        QFETCH(QString, button);
        QFETCH(QString, shown);
        Clock::Pinned now(QDateTime(today, QTime(9, 0)));
        // The expected day text is read back to a date to place one call on it. For "2024/2/29",
        // the call is stored at "2024-02-29 09:30:00", so the list proves that day was read.
        addCall(db, Convert::isoDate(*CallDates::readDay(shown)) + QStringLiteral(" 09:30:00"), QStringLiteral("12345"));
        KvMain *kv = load(false);
        Kit::click(kv, button);
        QVERIFY(Kit::waitForWork(kv));
        QCOMPARE(Kit::textOf(kv, QStringLiteral("brDay")), shown);
        QCOMPARE(column(kv, 1), QStringList{"12345"});
        // The month and day displays keep the day the window loaded.
        QVERIFY(displayShows(kv, "Picture4", today.toString(QStringLiteral("MM"))));
        QVERIFY(displayShows(kv, "Picture5", today.toString(QStringLiteral("dd"))));
    }

    // A day box that is not a date leaves its text alone and gives an empty list with a count of
    // "0".
    void dayBoxThatIsNoDate()
    {
        Clock::Pinned now(QDateTime(QDate(2026, 5, 31), QTime(9, 0)));
        addDayOfCalls();
        KvMain *kv = load(false);
        Kit::click(kv, QStringLiteral("image12"));
        QVERIFY(Kit::waitForWork(kv));
        kv->findChild<QLineEdit *>(QStringLiteral("brDay"))->setText(QStringLiteral("garbage"));
        Kit::click(kv, QStringLiteral("image16"));
        QVERIFY(Kit::waitForWork(kv));
        QCOMPARE(Kit::textOf(kv, QStringLiteral("brDay")), QStringLiteral("garbage"));
        QCOMPARE(list(kv)->topLevelItemCount(), 0);
        QCOMPARE(Kit::textOf(kv, QStringLiteral("ldian")), QStringLiteral("0"));
        QVERIFY(displayShows(kv, "Picture3", QStringLiteral("0")));
    }

    // A day list that cannot be read (the server stopped, the file
    // damaged) says so and why, never an empty day with a count of 0.
    void dayListThatCannotBeReadSaysSo_data()
    {
        // The server row needs a running test server and is skipped without one.
        QTest::addColumn<bool>("server");
        QTest::newRow("file") << false;
        QTest::newRow("server") << true;
    }
    void dayListThatCannotBeReadSaysSo()
    {
        QFETCH(bool, server);
        if (server && !TestServer::available())
            QSKIP(qPrintable(TestServer::missing()));
        Clock::Pinned now(QDateTime(QDate(2026, 5, 31), QTime(12, 0)));
        // The Postgres database is swapped in before the fixture is written, so the calls live on
        // the server.
        if (server)
            db = env->useDatabase(Dialect::Engine::Postgres);
        addDayOfCalls();
        KvMain *kv = load(false);
        Kit::click(kv, QStringLiteral("image12"));
        QVERIFY(Kit::waitForWork(kv));
        // The first read must succeed before the break is made: the server closes its sessions, or
        // the file is overwritten with 8192 'x' bytes.
        QCOMPARE(list(kv)->topLevelItemCount(), 3);
        if (server) {
            const QString name = db.databaseName();
            QVERIFY(TestServer::closeToSessions(name));
        } else {
            FixtureFiles::write(db.databaseName(), QByteArray(8192, 'x'));
        }
        const QString first = server ? DbTrouble::reason(DbTrouble::Kind::ConnectionLost)
                                     : DbTrouble::reason(DbTrouble::Kind::Damaged);
        // Today's list again, then the day before: each says it, with why.
        for (const char *button : {"image12", "image14"}) {
            // Cleared before each click, so the count of one message belongs to that click alone.
            env->messages().clear();
            Kit::click(kv, QLatin1String(button));
            QVERIFY(Kit::waitForWork(kv));
            QCOMPARE(env->messages().shown().size(), 1);
            const Messages::Box box = env->messages().last();
            QVERIFY2(saysWhyNot(box.text), qPrintable(box.text));
            // Only the first failure, on today's list, has its exact reason fixed; the day before
            // need only give some reason.
            if (button == std::string_view("image12"))
                QVERIFY2(box.text.startsWith(QStringLiteral("读取数据失败：") + first), qPrintable(box.text));
            // Not the bare "could not be opened" without a reason.
            QVERIFY2(box.text != QStringLiteral("读取数据失败：数据库无法打开"), qPrintable(box.text));
            QCOMPARE(box.icon, Messages::Icon::Critical);
            QCOMPARE(box.title, kv->windowTitle());
            // A failed read empties the list and leaves the count text empty, not "0", so it
            // cannot pass for an empty day.
            QCOMPARE(list(kv)->topLevelItemCount(), 0);
            QCOMPARE(Kit::textOf(kv, QStringLiteral("ldian")), QString());
            QVERIFY(displayShows(kv, "Picture3", QString()));
        }
    }

    // The first header click on column 1 sorts descending, and the click on column 2 sorts
    // ascending: the order turns over at each click, whichever column. Refilling with image12
    // keeps the time column ascending. Ordinals stay with their rows from the newest-first
    // listing, so they read "03.", "02.", "01.".
    void sortingTurnsOverAtEveryClickAndOutlivesARefill()
    {
        Clock::Pinned now(QDateTime(QDate(2026, 5, 31), QTime(12, 0)));
        addDayOfCalls();
        KvMain *kv = WindowRegistry::open<KvMain>();
        // Header clicks need a visible, laid-out window, which load alone would not give.
        QVERIFY(QTest::qWaitForWindowExposed(kv));
        Kit::click(kv, QStringLiteral("image12"));
        QVERIFY(Kit::waitForWork(kv));
        clickHeader(kv, 1);
        QCOMPARE(column(kv, 1), (QStringList{"13912345678", "13800001111", "02012345678"}));
        clickHeader(kv, 2);
        QCOMPARE(column(kv, 2), (QStringList{"2026/05/31 00:00:00", "2026/05/31 08:00:00", "2026/05/31 10:30:00"}));
        Kit::click(kv, QStringLiteral("image12"));
        QVERIFY(Kit::waitForWork(kv));
        QCOMPARE(column(kv, 2), (QStringList{"2026/05/31 00:00:00", "2026/05/31 08:00:00", "2026/05/31 10:30:00"}));
        // Rows keep the numbers they were listed with, newest first.
        QCOMPARE(column(kv, 0), (QStringList{"03.", "02.", "01."}));
    }

    void ordinalsSortAsText()
    {
        Clock::Pinned now(QDateTime(QDate(2026, 5, 31), QTime(23, 0)));
        for (int i = 0; i < 101; ++i)
            addCall(db, QDateTime(QDate(2026, 5, 31), QTime(0, 0).addSecs(i * 60)).toString(Qt::ISODate).replace('T', ' '),
                    QStringLiteral("12345"));
        KvMain *kv = WindowRegistry::open<KvMain>();
        QVERIFY(QTest::qWaitForWindowExposed(kv));
        Kit::click(kv, QStringLiteral("image12"));
        QVERIFY(Kit::waitForWork(kv));
        // Row 99 is the hundredth call, listed as "100.".
        QCOMPARE(list(kv)->topLevelItem(99)->text(0), QStringLiteral("100."));
        clickHeader(kv, 0); // descending
        clickHeader(kv, 0); // ascending
        const QStringList ordinals = column(kv, 0);
        // Ordinals sort as text, so "100." comes before "11.".
        QVERIFY(ordinals.indexOf(QStringLiteral("100.")) < ordinals.indexOf(QStringLiteral("11.")));
        QCOMPARE(Kit::textOf(kv, QStringLiteral("ldian")), QStringLiteral("101"));
    }

    void clickedRowOpensInTheCallDetail()
    {
        Clock::Pinned now(QDateTime(QDate(2026, 5, 31), QTime(12, 0)));
        addDayOfCalls();
        KvMain *kv = WindowRegistry::open<KvMain>();
        QVERIFY(QTest::qWaitForWindowExposed(kv));
        Kit::click(kv, QStringLiteral("image12"));
        QVERIFY(Kit::waitForWork(kv));
        QTreeWidgetItem *item = list(kv)->topLevelItem(1);
        const QPoint at = list(kv)->visualItemRect(item).center();
        QTest::mouseClick(list(kv)->viewport(), Qt::LeftButton, {}, at);
        // A single click sets appState().Openitem to the row's call id. Row 1 is the 08:00 call of
        // 13912345678.
        const qint32 picked = appState().Openitem;
        QCOMPARE(CallLog::byId(db, picked)->callerId, QStringLiteral("13912345678"));
        QTest::mouseDClick(list(kv)->viewport(), Qt::LeftButton, {}, at);
        auto *detail = WindowRegistry::find<frmComeing>();
        QVERIFY(detail && detail->isVisible());
        QCOMPARE(detail->currentCall(), picked);
        QCOMPARE(Kit::textOf(detail, QStringLiteral("Label3")), QStringLiteral("13912345678"));
        QCOMPARE(Kit::textOf(detail, QStringLiteral("Text1")), QStringLiteral("回电"));
        // After the double click opens the detail window, Openitem is back to 0.
        QCOMPARE(appState().Openitem, 0);
    }

    // Calls logged in the same second are told apart by their keys: each
    // row opens, and deletes, its own call and recording.
    void callsOfOneSecondOpenAndDeleteTheirOwnCall_data()
    {
        // Both orders are run, so whichever row each call lands in, the right one is picked.
        QTest::addColumn<QString>("number");
        QTest::newRow("the second call") << "22222";
        QTest::newRow("the first call") << "11111";
    }
    void callsOfOneSecondOpenAndDeleteTheirOwnCall()
    {
        QFETCH(QString, number);
        Clock::Pinned now(QDateTime(QDate(2026, 5, 31), QTime(12, 0)));
        env->loginAs(QStringLiteral("anna"), TestEnvironment::rights(QStringLiteral("1"), {"a_conn"}));
        // Each call gets a recording file in this folder, named after its number, so deleting can
        // be seen on disk.
        appState().RecordFolder = env->path(QStringLiteral("recordings"));
        QVERIFY(QDir().mkpath(appState().RecordFolder));
        QHash<QString, qint64> ids;
        for (const QString &n : {QStringLiteral("11111"), QStringLiteral("22222")}) {
            FixtureFiles::write(appState().RecordFolder + QLatin1Char('/') + n + QStringLiteral(".wav"), "RIFF");
            // Both calls share one time, so only their ids tell them apart.
            ids[n] = addCall(db, QStringLiteral("2026-05-31 08:00:00"), n, {}, {}, QStringLiteral("note ") + n,
                             n + QStringLiteral(".wav"));
        }
        const QString other = number == QLatin1String("11111") ? QStringLiteral("22222") : QStringLiteral("11111");

        KvMain *kv = WindowRegistry::open<KvMain>();
        QVERIFY(QTest::qWaitForWindowExposed(kv));
        Kit::click(kv, QStringLiteral("image12"));
        QVERIFY(Kit::waitForWork(kv));
        const QStringList numbers = column(kv, 1);
        QCOMPARE(column(kv, 2), (QStringList{"2026/05/31 08:00:00", "2026/05/31 08:00:00"}));
        // The row is found by its number, not its position, because both rows show the same time.
        QTreeWidgetItem *item = list(kv)->topLevelItem(int(numbers.indexOf(number)));
        const QPoint at = list(kv)->visualItemRect(item).center();
        QTest::mouseClick(list(kv)->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list(kv)->viewport(), Qt::LeftButton, {}, at);

        auto *detail = WindowRegistry::find<frmComeing>();
        QVERIFY(detail);
        QCOMPARE(detail->currentCall(), ids[number]);
        QCOMPARE(Kit::textOf(detail, QStringLiteral("Label3")), number);
        QCOMPARE(Kit::textOf(detail, QStringLiteral("Text1")), QStringLiteral("note ") + number);
        QCOMPARE(Kit::textOf(detail, QStringLiteral("Label5")), QStringLiteral("录音文件:") + number + QStringLiteral(".wav"));
        // image2 deletes the call shown in the detail window and reports 记录已成功删除.
        Kit::click(detail, QStringLiteral("image2"));
        QCOMPARE(env->messages().last().text, QStringLiteral("记录已成功删除"));

        // Only the opened call and its file are gone; the other call and its file remain.
        QVERIFY(!CallLog::byId(db, ids[number]));
        QCOMPARE(CallLog::byId(db, ids[other])->callerId, other);
        QVERIFY(!QFile::exists(appState().RecordFolder + QLatin1Char('/') + number + QStringLiteral(".wav")));
        QVERIFY(QFile::exists(appState().RecordFolder + QLatin1Char('/') + other + QStringLiteral(".wav")));
    }

    // A caller whose number did not come (withheld, or the exchange could
    // not give it) is listed and logged in words, not as a walk-in caller
    // without a number, and names no member, not even one whose telephone
    // box holds those words; the day's list says the same.
    void aCallerWithoutHisNumberIsSaidInWords_data()
    {
        // Both texts come from CallerNumber, so the test follows whatever words it uses.
        QTest::addColumn<QString>("words");
        QTest::newRow("withheld") << CallerNumber::withheld();
        QTest::newRow("unavailable") << CallerNumber::unavailable();
    }
    void aCallerWithoutHisNumberIsSaidInWords()
    {
        QFETCH(QString, words);
        Clock::Pinned now(QDateTime(QDate(2026, 5, 31), QTime(9, 7, 2)));
        // A member whose telephone box holds those very words must still not be named.
        addMember(db, QStringLiteral("王五"), words);
        KvMain *kv = load(true);
        // Set beforehand, so that clearing it shows the call without a number reset it.
        appState().PhoneID = QStringLiteral("13912345678");
        // Called directly, as the line would report a caller id.
        kv->tapiline_InfoCallerID(words);
        // The first four cells are the ordinal, the words, the time and an empty member cell.
        QCOMPARE(row(kv, 0).mid(0, 4), (QStringList{"01.", words, "2026/05/31 09:07:02", ""}));
        // No number to show or to take into a new member.
        QCOMPARE(appState().PhoneID, QString());
        QVERIFY(displayShows(kv, "Picture1", QString()));
        // The call is logged later, so the check retries until one row exists.
        QTRY_COMPARE(callCount(db), 1);
        QCOMPARE(Db::scalar(db, {QStringLiteral("select CallerID from CL_Cidlist"), {}})->toString(), words);
        // Reading the day from the database must show the same words and no member.
        Kit::click(kv, QStringLiteral("image12"));
        QVERIFY(Kit::waitForWork(kv));
        QCOMPARE(row(kv, 0).mid(1, 3), (QStringList{words, "2026/05/31 09:07:02", ""}));
    }

    void hideKeepsTheList()
    {
        Clock::Pinned now(QDateTime(QDate(2026, 5, 31), QTime(12, 0)));
        addDayOfCalls();
        KvMain *kv = WindowRegistry::open<KvMain>();
        Kit::click(kv, QStringLiteral("image12"));
        QVERIFY(Kit::waitForWork(kv));
        // Command1 hides the window without closing it, so it stays registered.
        Kit::click(kv, QStringLiteral("Command1"));
        QVERIFY(!kv->isVisible());
        QVERIFY(WindowRegistry::isOpen<KvMain>());
        // Opening it again shows the list filled before hiding, with no day button clicked.
        QCOMPARE(WindowRegistry::open<KvMain>()->findChild<QTreeWidget *>(QStringLiteral("ListView3"))->topLevelItemCount(), 3);
    }
};

// QTEST_MAIN supplies main(). The moc include builds the meta-object of the Q_OBJECT class
// declared here.
QTEST_MAIN(TestKvMain)
#include "tst_kvmain.moc"
