/*
 * Drives the main window's commands the way an operator would and checks what each one leaves
 * behind: grid rows, recorded message boxes, database counts, files written and the openers that
 * ran. Each slot starts from a fresh TestEnvironment and local database (init), logs in with
 * chosen rights, builds a frmMain, clicks named controls through Kit, and waits for any work the
 * window runs off its thread with Kit::waitForWork before it looks. recordOpeners swaps dialogs
 * for fakes that append their names to `ran`. Slots also share appState(), notifier(), QSettings
 * under the program title and the CLCRM_HOME variable, so each one sets back whatever it changes.
 */
#include "fixture.h"
#include "xlsxsheet.h"

#include "callerid/kvmain.h"
#include "mainwindow/frmabout.h"
#include "mainwindow/frmmain.h"
#include "mainwindow/frmrestore.h"
#include "mainwindow/listqueries.h"
#include "mainwindow/memberexport.h"
#include "mainwindow/windowplace.h"

#include "openers.h"
#include "shared/backup/backupgenerations.h"
#include "shared/backup/databasebackup.h"
#include "shared/backup/unfinishedcopies.h"
#include "shared/data/state/appstate.h"
#include "shared/data/values/clock.h"
#include "shared/data/schema/drivesettings.h"
#include "shared/data/files/folders.h"
#include "shared/data/state/notifier.h"
#include "shared/data/state/programinfo.h"
#include "shared/data/saves/savesindoubt.h"
#include "shared/data/aside/snapshotmodel.h"
#include "shared/ui/openers.h"
#include "shared/ui/twips.h"
#include "shared/ui/unsuresave.h"
#include "shared/ui/windowregistry.h"
#include "shared/ui/windowwork.h"

#include "support/backupexits.h"
#include "support/desktoprecorder.h"
#include "support/fixturefiles.h"
#include "support/formdriver.h"
#include "support/messagerecorder.h"
#include "support/scriptedpicker.h"
#include "support/tablerows.h"
#include "support/testenvironment.h"
#include "support/workwaiter.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QPlainTextEdit>
#include <QTreeWidget>
#include <functional>

// Registers RecordKind with the meta-type system so QTest::addColumn<RecordKind> and QFETCH can
// carry it in the double-click data table.
Q_DECLARE_METATYPE(RecordKind)

// The main window's commands, driven as an operator drives them.
class TestMainCommands : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    // The test's own handle on the environment's local database, used to seed rows and count them
    // directly. cleanup drops it before the environment is destroyed, so no connection outlives
    // the environment it was opened in.
    Db::Connection db;
    // Tests compare it as a whole list, in order, so one opener run twice must show up twice.
    QStringList ran; // the openers run, by name

    // Openers that only record that they ran, ahead of the program's own.
    void recordOpeners(const QStringList &names)
    {
        // Each fake keeps its own copy of `name` in its lambda, so it records the command it
        // stands for even after the loop has moved on.
        QList<Opener> fakes;
        for (const QString &name : names)
            fakes.append({name, [this, name] { ran << name; }});
        // The installed set is the fakes followed by every program opener, so a command that is
        // not faked still reaches the program's real window.
        Openers::install(fakes + ProgramOpeners::all());
    }

    // Looked up by object name on every call, so it follows whichever frmMain is passed in and
    // whatever model that grid holds at the moment.
    static QTableView *grid(frmMain &w) { return w.findChild<QTableView *>(QStringLiteral("DataGrid1")); }
    // Reads the display text of one column for every row of the current model, top to bottom. An
    // empty model gives an empty list, so comparing against QStringList{} also checks that nothing
    // is shown.
    static QStringList column(frmMain &w, int column)
    {
        QAbstractItemModel *m = grid(w)->model();
        QStringList out;
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->index(r, column).data().toString();
        return out;
    }
    // Picks the first row whose text in `column` matches exactly. On a miss the failure message is
    // the text that was sought.
    static void selectRowNamed(frmMain &w, int column, const QString &text)
    {
        // The class name is written out because the parameter `column` hides the static member
        // function of the same name.
        const int row = TestMainCommands::column(w, column).indexOf(text);
        QVERIFY2(row >= 0, qPrintable(text));
        grid(w)->selectRow(row);
    }
    // Fills the field chooser, the operator and the value, then clicks the search button. It waits
    // for the off-thread work, so callers see the search's own rows and not a half-loaded grid.
    static void search(frmMain &w, const QString &field, const QString &op, const QString &value)
    {
        Kit::type(&w, {{QStringLiteral("ComboSearch"), field}, {QStringLiteral("Combo2"), op}, {QStringLiteral("Text1"), value}});
        Kit::click(&w, QStringLiteral("Command2"));
        QVERIFY(Kit::waitForWork(&w));
    }
    // Counts rows straight in the database, outside any window, so a test can check what a command
    // really wrote or deleted whatever the grid shows.
    qint64 count(const QString &table)
    {
        return Db::scalar(db, {QStringLiteral("select count(*) from ") + table, {}})->toLongLong();
    }

private slots:
    // A new environment and a new local database for every slot, so rows, messages and logins
    // never carry from one test to the next.
    void init()
    {
        env = std::make_unique<TestEnvironment>();
        db = env->useLocalDatabase();
        ran.clear();
    }
    // Windows are closed first, while the connection and the environment they may still use are
    // alive. The connection is dropped next, and the environment goes last.
    void cleanup()
    {
        Kit::closeAllWindows();
        db = Db::Connection();
        env.reset();
    }

    // A blank search value is refused without touching the list; Enter and the button run the same
    // search; an invalid date is refused and the scope's whole list comes back.
    void quickSearchInTheWindow()
    {
        Fixture::fill(db);
        env->loginAs(QStringLiteral("anna"), TestEnvironment::rights("2"));
        frmMain w;
        QVERIFY(Kit::waitForWork(&w));
        // With rights "2" Anna sees three of the fixture's members, and this is the order the test
        // expects the list to load in.
        QCOMPARE(column(w, 2), (QStringList{"bob-public", "anna-public", "anna-own"}));
        // Kept so that a later check can show that searching leaves the chooser's fields just as
        // the window first offered them.
        const QStringList designFields = Kit::items(&w, QStringLiteral("ComboSearch"));

        // The value is only spaces, so the search has no real condition and is refused.
        Kit::type(&w, {{QStringLiteral("ComboSearch"), QStringLiteral("会员姓名")}, {QStringLiteral("Text1"), QStringLiteral("  ")}});
        Kit::click(&w, QStringLiteral("Command2"));
        QCOMPARE(env->messages().texts(), QStringList{"查询条件不足！"});
        QCOMPARE(env->messages().last().title, ProgramInfo::title());
        QCOMPARE(env->messages().last().icon, Messages::Icon::None);
        // The refused search leaves the three rows that were already loaded.
        QCOMPARE(column(w, 2).size(), 3);

        // Enter in the value box searches as the picture does.
        env->messages().clear();
        Kit::type(&w, {{QStringLiteral("Combo2"), QStringLiteral("包含")}, {QStringLiteral("Text1"), QStringLiteral("own")}});
        // Enter is sent to the value box itself, where an operator would press it.
        QTest::keyClick(w.findChild<QLineEdit *>(QStringLiteral("Text1")), Qt::Key_Return);
        QVERIFY(Kit::waitForWork(&w));
        QCOMPARE(column(w, 2), QStringList{"anna-own"});
        // The count label follows the result: one row found gives "1 条记录".
        QCOMPARE(w.findChild<QLabel *>(QStringLiteral("Label2"))->text(), QStringLiteral("1 条记录"));
        // The search is remembered as the last member query, and that is the same query the grid's
        // model ran.
        QCOMPARE(appState().LastMemberQuery, static_cast<SnapshotModel *>(grid(w)->model())->query());
        // Clicking again with the same fields reruns the remembered search and shows the same
        // single row, with nothing said.
        Kit::click(&w, QStringLiteral("Command2"));
        QVERIFY(Kit::waitForWork(&w));
        QCOMPARE(column(w, 2), QStringList{"anna-own"});
        QVERIFY(env->messages().shown().isEmpty());
        QCOMPARE(w.SelectFun(), QStringLiteral("CustList"));
        QCOMPARE(Kit::items(&w, QStringLiteral("ComboSearch")), designFields);

        // A date that is none: said so, and the whole list of the scope.
        Kit::click(&w, QStringLiteral("mnuCustList")); // the chooser offers the member list's fields
        // "abc" is no date, so the date-format message is shown and the grid goes back to all
        // three members of the scope.
        search(w, QStringLiteral("到期日期"), QStringLiteral("等于"), QStringLiteral("abc"));
        QCOMPARE(env->messages().texts(), QStringList{"请填入正确的日期格式"});
        QCOMPARE(column(w, 2).size(), 3);
    }

    // A search runs away from the window: the grid shows nothing of the list
    // before meanwhile, a second search then starts nothing, a stop (its
    // box's 停止) leaves the grid empty, and a rerun shows its own rows only.
    void aSearchStoppedAndRerun()
    {
        Fixture::fill(db);
        env->loginAs(QStringLiteral("anna"), TestEnvironment::rights("2"));
        frmMain w;
        QVERIFY(Kit::waitForWork(&w));
        QCOMPARE(column(w, 2), (QStringList{"bob-public", "anna-public", "anna-own"}));
        Kit::type(&w, {{QStringLiteral("ComboSearch"), QStringLiteral("会员姓名")}, {QStringLiteral("Combo2"), QStringLiteral("包含")},
                       {QStringLiteral("Text1"), QStringLiteral("public")}});
        // The search is started but not waited for, so the test can catch it while it is still
        // running.
        Kit::click(&w, QStringLiteral("Command2"));
        // Takes the running WindowWork child of the window; the search is the only one expected to
        // run at this point.
        WindowWork *searching = nullptr;
        for (WindowWork *work : w.findChildren<WindowWork *>()) {
            if (work->isRunning())
                searching = work;
        }
        QVERIFY(searching);
        // While the search runs, both the grid and its count label are empty rather than showing
        // the list from before.
        QCOMPARE(column(w, 2), QStringList{});
        QCOMPARE(w.findChild<QLabel *>(QStringLiteral("Label2"))->text(), QString());

        // A second search is asked for while the first still runs; the comment above says this one
        // starts nothing.
        Kit::type(&w, {{QStringLiteral("Text1"), QStringLiteral("own")}});
        Kit::click(&w, QStringLiteral("Command2"));
        // The aside work is taken before stop(), so the test can wait for that very work to end
        // even after the window has let go of it.
        const std::shared_ptr<AsideWork> stopped = searching->last();
        searching->stop();
        QVERIFY(!searching->isRunning());
        // Whatever its thread had done: nothing of it comes.
        QTRY_VERIFY(stopped->hasEnded());
        // Delivers anything the stopped thread had already posted, so the empty-grid checks below
        // would catch a late result.
        QCoreApplication::processEvents();
        QCOMPARE(column(w, 2), QStringList{});
        QCOMPARE(w.findChild<QLabel *>(QStringLiteral("Label2"))->text(), QString());
        QVERIFY(env->messages().shown().isEmpty());

        // Run again with "own" in the value box, the grid shows only that search's row.
        Kit::click(&w, QStringLiteral("Command2"));
        QVERIFY(Kit::waitForWork(&w));
        QCOMPARE(column(w, 2), QStringList{"anna-own"});
        QCOMPARE(w.findChild<QLabel *>(QStringLiteral("Label2"))->text(), QStringLiteral("1 条记录"));
        QVERIFY(env->messages().shown().isEmpty());
    }

    // The list menu's shortcuts reach the menu while the grid or the tree has
    // the focus, also when the list takes the same keys for itself (select
    // all, copy).
    void menuShortcutsWinOverTheGridAndTheTree_data()
    {
        // `focus` names the widget that holds the keyboard, `from` the list shown first, and
        // `mode` the list the keys must switch to.
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QKeySequence>("keys");
        QTest::addColumn<bool>("listTakesTheKeys");
        QTest::addColumn<QString>("mode");
        const QKeySequence all("Ctrl+A"), copy("Ctrl+C");
        // Ctrl+A leads to ActionList, Ctrl+C to CustList and Ctrl+O to SalesList. Each row starts
        // from a different list, so a change of SelectFun proves the shortcut fired.
        QTest::newRow("Ctrl+A in the grid") << "DataGrid1" << "mnuCustList" << all << false << "ActionList";
        QTest::newRow("Ctrl+A in a grid with select-all") << "DataGrid1" << "mnuCustList" << all << true << "ActionList";
        QTest::newRow("Ctrl+A in a tree with select-all") << "tvTreeView" << "mnuCustList" << all << true << "ActionList";
        QTest::newRow("Ctrl+C in a tree with copy") << "tvTreeView" << "mnuSalesList" << copy << true << "CustList";
        QTest::newRow("Ctrl+C in a grid with copy") << "DataGrid1" << "mnuSalesList" << copy << true << "CustList";
        QTest::newRow("Ctrl+O in the grid") << "DataGrid1" << "mnuCustList" << QKeySequence("Ctrl+O") << false << "SalesList";
    }
    void menuShortcutsWinOverTheGridAndTheTree()
    {
        QFETCH(QString, focus);
        QFETCH(QString, from);
        QFETCH(QKeySequence, keys);
        QFETCH(bool, listTakesTheKeys);
        QFETCH(QString, mode);
        Fixture::fill(db);
        env->loginAs(QStringLiteral("anna"), TestEnvironment::rights("1"));
        frmMain w;
        // Shortcuts are only delivered to a shown, active window, so the test waits for the window
        // manager to expose and activate it.
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.activateWindow();
        QTRY_VERIFY(w.isActiveWindow());
        Kit::click(&w, from);
        // Guards the row's data: if the start list already matched `mode`, the final comparison
        // would pass without any shortcut firing.
        QVERIFY(w.SelectFun() != mode);
        auto *list = w.findChild<QWidget *>(focus);
        // A list's own shortcut on the keys, as a select-all or copy command
        // of its own would be.
        if (listTakesTheKeys) {
            // The extra action is owned by the list and bound to the same keys in the list's own
            // context. The menu's shortcut still has to win while the list has focus.
            auto *own = new QAction(list);
            own->setShortcut(keys);
            own->setShortcutContext(Qt::WidgetShortcut);
            list->addAction(own);
        }
        list->setFocus();
        QTRY_VERIFY(list->hasFocus());
        // The key sequence goes to the focused list and not to the window, as it would when the
        // operator types.
        QTest::keySequence(list, keys);
        QCOMPARE(w.SelectFun(), mode);
    }

    void memberNumberLookup()
    {
        recordOpeners({QStringLiteral("frmCustDetail")});
        // Two members, numbered 100 and 123. They are inserted in that order, so the test expects
        // member 123 to have key 2.
        QVERIFY(Db::run(db, {QStringLiteral("insert into company (HY_NO, HY_XM) values ('100', 'a'), ('123', 'b')"), {}}));
        env->loginAs(QStringLiteral("anna"), TestEnvironment::rights("3"));
        frmMain w;
        auto *box = w.findChild<QLineEdit *>(QStringLiteral("Text2"));
        // The typed text has ';' and '?' in it; the expected key 2 shows that it still finds
        // member 123 and not 100.
        Kit::type(&w, {{QStringLiteral("Text2"), QStringLiteral("12;3?")}});
        QTest::keyClick(box, Qt::Key_Return);
        QVERIFY(Kit::waitForWork(&w));
        QCOMPARE(ran, QStringList{"frmCustDetail"});
        QCOMPARE(appState().CurrentRecordId.idOf(RecordKind::Member), 2);
        // The lookup box is emptied after a hit, ready for the next number.
        QVERIFY(box->text().isEmpty());

        // No member 999: the not-found message is shown, no second opener runs, and the box is
        // emptied all the same.
        Kit::type(&w, {{QStringLiteral("Text2"), QStringLiteral("999")}});
        QTest::keyClick(box, Qt::Key_Return);
        QVERIFY(Kit::waitForWork(&w));
        QCOMPARE(env->messages().texts(), QStringList{"此客户没找到"});
        QCOMPARE(ran.size(), 1);
        QVERIFY(box->text().isEmpty());
    }

    void newRecordOpensTheAddDialogOfTheList_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("opener");
        QTest::newRow("members") << "mnuCustList" << "mnuAddCust";
        QTest::newRow("interactions") << "mnuActionList" << "mnujiaowan";
        QTest::newRow("points exchanges") << "mnuChanceList" << "mnuAddSales";
        QTest::newRow("sales") << "mnuSalesList" << "mnu56577";
        QTest::newRow("feedback") << "mnuServiceList" << "mnufankui";
    }
    void newRecordOpensTheAddDialogOfTheList()
    {
        QFETCH(QString, list);
        QFETCH(QString, opener);
        recordOpeners({"mnuAddCust", "mnujiaowan", "mnuAddSales", "mnu56577", "mnufankui"});
        env->loginAs(QStringLiteral("anna"), TestEnvironment::rights("1"));
        frmMain w;
        // Switches to the list whose add dialog is expected.
        Kit::click(&w, list);
        // Two different controls both open the current list's add dialog, which is why the opener
        // must show up twice.
        Kit::click(&w, QStringLiteral("Label8"));
        Kit::click(&w, QStringLiteral("Image5"));
        QCOMPARE(ran, (QStringList{opener, opener}));
    }

    void doubleClickOpensTheRecordShown_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("labelColumn");
        QTest::addColumn<QString>("opener"); // empty: none
        QTest::addColumn<RecordKind>("kind");
        QTest::newRow("member") << "mnuCustList" << 2 << "frmCustDetail" << RecordKind::Member;
        QTest::newRow("interaction") << "mnuActionList" << 5 << "ActionDetal" << RecordKind::Interaction;
        QTest::newRow("points exchange") << "mnuChanceList" << 3 << "" << RecordKind::PointsExchange;
        QTest::newRow("sale") << "mnuSalesList" << 3 << "SalesDetail" << RecordKind::Sale;
        QTest::newRow("feedback") << "mnuServiceList" << 7 << "ServiceDetal" << RecordKind::Feedback;
    }
    void doubleClickOpensTheRecordShown()
    {
        QFETCH(QString, list);
        QFETCH(int, labelColumn);
        QFETCH(QString, opener);
        QFETCH(RecordKind, kind);
        Fixture::fill(db);
        recordOpeners({"frmCustDetail", "ActionDetal", "SalesDetail", "ServiceDetal"});
        env->loginAs(QStringLiteral("anna"), TestEnvironment::rights("1"));
        frmMain w;
        Kit::click(&w, list);
        QVERIFY(Kit::waitForWork(&w));
        QAbstractItemModel *m = grid(w)->model();
        // The third row, counting from 0. The key is read from column 0 before anything is
        // deleted.
        const int row = 2;
        const qint32 key = m->index(row, 0).data().toInt();
        // The key stays the row's, whatever is written meanwhile.
        QVERIFY(Db::run(db, {QStringLiteral("delete from company where HY_XM = 'quote-own'"), {}}));
        // The double-click lands on the row's label column, which differs from list to list (the
        // data table's labelColumn).
        emit grid(w)->doubleClicked(m->index(row, labelColumn));
        // The current record takes the kind of the list and the key read before the delete, not a
        // key read again after the rows changed.
        QCOMPARE(appState().CurrentRecordId.idOf(kind), key);
        // A points exchange has no detail window, so nothing runs for it, yet its current record
        // is still set.
        QCOMPARE(ran, opener.isEmpty() ? QStringList{} : QStringList{opener});
    }

    void doubleClickOnAnEmptyList()
    {
        recordOpeners({"frmCustDetail"});
        env->loginAs(QStringLiteral("anna"), TestEnvironment::rights("1"));
        // No fixture rows are added, so the member list is empty and index(0, 1) is an invalid
        // index.
        frmMain w;
        QVERIFY(Kit::waitForWork(&w));
        // A current record left over from before, which the double-click must clear.
        appState().CurrentRecordId = {RecordKind::Member, 7};
        emit grid(w)->doubleClicked(grid(w)->model()->index(0, 1));
        // A double-click that lands on no row resets the current record's key to 0 and opens
        // nothing.
        QCOMPARE(appState().CurrentRecordId.id, 0);
        QVERIFY(ran.isEmpty());
    }

    void headerClickSortsTheMemberList()
    {
        Fixture::fill(db);
        env->loginAs(QStringLiteral("anna"), TestEnvironment::rights("3"));
        // An extra member kept by Anna, so that sorting has a third row the search left out.
        QVERIFY(Db::run(db, {QStringLiteral("insert into company (HY_XM, HY_CZZ) values ('zed', 'anna')"), {}}));
        frmMain w;
        search(w, QStringLiteral("会员姓名"), QStringLiteral("包含"), QStringLiteral("public"));
        // Rights "3" show only this one member whose name contains "public".
        QCOMPARE(column(w, 2), QStringList{"anna-public"});
        // The search is dropped: all of the scope, by name, descending.
        emit grid(w)->horizontalHeader()->sectionClicked(2);
        QVERIFY(Kit::waitForWork(&w));
        // Descending by name: "zed", then "anna-public", then "anna-own".
        QCOMPARE(column(w, 2), (QStringList{"zed", "anna-public", "anna-own"}));
        QCOMPARE(appState().LastMemberQuery, ListQueries::membersSortedBy(2));
        // A second click on the same header gives the same descending order; it does not turn it
        // around.
        emit grid(w)->horizontalHeader()->sectionClicked(2);
        QVERIFY(Kit::waitForWork(&w));
        QCOMPARE(column(w, 2), (QStringList{"zed", "anna-public", "anna-own"}));
        // Clicking the key column brings back the plain member list query rather than a sort by
        // key.
        emit grid(w)->horizontalHeader()->sectionClicked(0);
        QVERIFY(Kit::waitForWork(&w));
        QCOMPARE(column(w, 2), (QStringList{"zed", "anna-public", "anna-own"}));
        QCOMPARE(appState().LastMemberQuery, ListQueries::list(ListMode::Members));

        // The other lists are not re-sorted.
        Kit::click(&w, QStringLiteral("mnuSalesList"));
        QVERIFY(Kit::waitForWork(&w));
        const QStringList sales = column(w, 3);
        // In the sales list a header click changes neither the rows nor the mode.
        emit grid(w)->horizontalHeader()->sectionClicked(3);
        QCOMPARE(column(w, 3), sales);
        QCOMPARE(w.SelectFun(), QStringLiteral("SalesList"));
    }

    void popUpMenuOpensItsDialogsAndClosesTheMemberDetail()
    {
        recordOpeners({QStringLiteral("frmsal"), QStringLiteral("mnu56577"), QStringLiteral("mnuhycz"),
                       QStringLiteral("mnuNewCZ")});
        env->loginAs(QStringLiteral("anna"), TestEnvironment::rights("1"));
        frmMain w;
        // The popup is the QMenu named mnunew; its captions and title are checked as they appear
        // on screen.
        auto *popup = w.findChild<QMenu *>(QStringLiteral("mnunew"));
        QStringList captions;
        for (QAction *a : popup->actions())
            captions << a->text();
        QCOMPARE(captions, (QStringList{"新建消费记录", "新建交往记录", "会员充值", "新建会员反馈"}));
        QCOMPARE(popup->title(), QStringLiteral("新建"));

        // Counts the requests to close the member detail, one for each item chosen from this menu.
        QSignalSpy closeDetail(&notifier(), &Notifier::memberDetailCloseRequested);
        Kit::click(&w, QStringLiteral("frmsal"));
        // Clicks the command's own opener name and not the menu item, and the request to close the
        // detail is still sent.
        Kit::click(&w, QStringLiteral("mnuNewCZ")); // its own opener, not the menu item's
        QCOMPARE(ran, (QStringList{"frmsal", "mnuNewCZ"}));
        // One close request for each of the two commands run.
        QCOMPARE(closeDetail.size(), 2);

        // The right button pops it up.
        emit grid(w)->customContextMenuRequested(QPoint(5, 5));
        QVERIFY(popup->isVisible());
        popup->hide();
    }

    void memberDetailPopsUpTheMainWindowsMenu()
    {
        env->loginAs(QStringLiteral("anna"), TestEnvironment::rights("1"));
        // With no main window open, running mnunew still reports success and simply shows nothing.
        QVERIFY(Openers::run(QStringLiteral("mnunew"))); // no main window: nothing to pop up
        // Opened through the registry, so the window outlives this slot's body and is closed by
        // cleanup's closeAllWindows.
        frmMain *w = WindowRegistry::open<frmMain>();
        QVERIFY(Openers::run(QStringLiteral("mnunew")));
        auto *popup = w->findChild<QMenu *>(QStringLiteral("mnunew"));
        QVERIFY(popup->isVisible());
        popup->hide();
        // Queued for the backup question that the main window asks when cleanup closes it.
        env->messages().answerNext(Messages::Answer::Cancel); // no backup as it closes
    }

    void deletionRefusedWithoutTheRightOfTheList_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("right");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("interactions") << "mnuActionList" << "KH_ACT" << "d_acti" << "您无权删除交往资料";
        QTest::newRow("points exchanges") << "mnuChanceList" << "chance" << "d_chan" << "您无权删除积分资料";
        QTest::newRow("sales") << "mnuSalesList" << "sales" << "d_sals" << "您无权删除消费资料";
        QTest::newRow("feedback") << "mnuServiceList" << "service" << "d_serv" << "您无权删除反馈资料";
    }
    void deletionRefusedWithoutTheRightOfTheList()
    {
        QFETCH(QString, list);
        QFETCH(QString, table);
        QFETCH(QString, right);
        QFETCH(QString, refusal);
        Fixture::fill(db);
        // Every delete right except the one for this row's list, so only that list's deletion is
        // refused.
        QStringList granted = {"d_cust", "d_acti", "d_chan", "d_sals", "d_serv"};
        granted.removeOne(right);
        env->loginAs(QStringLiteral("anna"), TestEnvironment::rights("1", granted));
        frmMain w;
        Kit::click(&w, list);
        QVERIFY(Kit::waitForWork(&w));
        Kit::click(&w, QStringLiteral("Label9"));
        // The confirmation is asked first; the missing right is only checked after it is answered.
        QCOMPARE(env->messages().texts(), (QStringList{"真要删除当前记录吗？", refusal}));
        QCOMPARE(env->messages().shown().first().buttons, Messages::Buttons::YesNo);
        QCOMPARE(env->messages().last().title, QStringLiteral("删除资料"));
        QCOMPARE(env->messages().last().icon, Messages::Icon::Critical);
        // The fixture's six rows are all still there.
        QCOMPARE(count(table), 6);

        // With the right the same click deletes the row shown.
        env->loginAs(QStringLiteral("anna"), TestEnvironment::rights("1", granted + QStringList{right}));
        // image16 is a second control for the same deletion as Label9.
        Kit::click(&w, QStringLiteral("image16"));
        QVERIFY(Kit::waitForWork(&w));
        QCOMPARE(count(table), 5);
        // One row gone from the table (6 to 5), and the reloaded list shows four rows under these
        // rights.
        QCOMPARE(column(w, 0).size(), 4);
    }

    void memberDeletedFromAFilteredList()
    {
        Fixture::fill(db);
        // Rights "2" with the member delete right, so the deletion itself is allowed.
        env->loginAs(QStringLiteral("anna"), TestEnvironment::rights("2", {"d_cust"}));
        frmMain w;
        QVERIFY(Kit::waitForWork(&w));
        QSignalSpy changed(&notifier(), &Notifier::memberChanged);
        search(w, QStringLiteral("会员姓名"), QStringLiteral("包含"), QStringLiteral("public"));
        QCOMPARE(column(w, 2), (QStringList{"bob-public", "anna-public"}));
        selectRowNamed(w, 2, QStringLiteral("anna-public"));
        // The key of "anna-public", row 1 of the filtered list, taken before it is deleted.
        const qint64 key = column(w, 0).at(1).toLongLong();

        // Answering No to the confirmation deletes nothing and leaves both filtered rows shown.
        env->messages().answerNext(Messages::Answer::No);
        Kit::click(&w, QStringLiteral("Label9"));
        QCOMPARE(count(QStringLiteral("company")), 5);
        QCOMPARE(column(w, 2).size(), 2);

        // No answer is queued this time, and the confirmation lets the deletion go ahead: 5
        // members become 4.
        Kit::click(&w, QStringLiteral("Label9"));
        QCOMPARE(count(QStringLiteral("company")), 4);
        // The member's interaction rows go with it: none is left under its key.
        QCOMPARE(Db::scalar(db, {QStringLiteral("select count(*) from KH_ACT where companyid = ?"), {key}})->toInt(), 0);
        // One memberChanged signal, carrying the deleted member's key.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().first().toLongLong(), key);
        // The whole list of the scope again, newest first.
        QVERIFY(Kit::waitForWork(&w));
        // After the deletion the search is dropped and the scope's whole list comes back without
        // "anna-public".
        QCOMPARE(column(w, 2), (QStringList{"bob-public", "anna-own"}));
        QCOMPARE(appState().LastMemberQuery, ListQueries::list(ListMode::Members));
        // Only the two confirmations are shown: no message follows a successful deletion.
        QCOMPARE(env->messages().texts(), (QStringList{"真要删除当前记录吗？", "真要删除当前记录吗？"}));
    }

    void deletionOfARecordThatIsGone()
    {
        Fixture::fill(db);
        env->loginAs(QStringLiteral("anna"), TestEnvironment::rights("1", {"d_cust", "d_serv"}));
        frmMain w;
        Kit::click(&w, QStringLiteral("mnuServiceList"));
        QVERIFY(Kit::waitForWork(&w));
        // Another workstation deleted the first row's record meanwhile.
        QVERIFY(Db::run(db, {QStringLiteral("delete from service where id = ?"), {column(w, 0).first().toInt()}}));
        Kit::click(&w, QStringLiteral("Label9"));
        // Deleting a row that is gone says so and deletes nothing else: the table keeps 6 − 1 = 5
        // rows.
        QCOMPARE(env->messages().last().text, QStringLiteral("记录不存在,可能已经被删除"));
        QCOMPARE(count(QStringLiteral("service")), 5);

        // An empty list has no current row.
        env->messages().clear();
        // Empties the table and reloads the list, so the window has no current row at all.
        QVERIFY(Db::run(db, {QStringLiteral("delete from service"), {}}));
        Kit::click(&w, QStringLiteral("mnuServiceList"));
        QVERIFY(Kit::waitForWork(&w));
        Kit::click(&w, QStringLiteral("Label9"));
        // Even with no row the confirmation is asked, and then the record is reported gone.
        QCOMPARE(env->messages().texts(), (QStringList{"真要删除当前记录吗？", "记录不存在,可能已经被删除"}));
    }

    void failedDeletionIsReported()
    {
        Fixture::fill(db);
        // Makes deletes on the service table fail.
        TableRows::refuse(db, QStringLiteral("service"), QStringLiteral("delete"), QStringLiteral("held"));
        env->loginAs(QStringLiteral("anna"), TestEnvironment::rights("1", {"d_cust"}));
        frmMain w;
        QVERIFY(Kit::waitForWork(&w));
        selectRowNamed(w, 2, QStringLiteral("anna-own"));
        // Deleting a member while service deletes fail reports "删除失败：" with a critical icon.
        Kit::click(&w, QStringLiteral("Label9"));
        QVERIFY(env->messages().last().text.startsWith(QStringLiteral("删除失败：")));
        QCOMPARE(env->messages().last().icon, Messages::Icon::Critical);
        // Neither the member nor any of its interactions is gone, so the member's deletion is all
        // or nothing across these tables.
        QCOMPARE(count(QStringLiteral("company")), 5);
        QCOMPARE(count(QStringLiteral("KH_ACT")), 6);
    }

    void exportFromTheWindow()
    {
        Fixture::fill(db);
        // The third argument of rights is set here and in the next export test, and is absent in
        // the refusal test below.
        env->loginAs(QStringLiteral("anna"), TestEnvironment::rights("2", {}, true));
        frmMain w;
        Kit::click(&w, QStringLiteral("mnuActionList"));
        Kit::click(&w, QStringLiteral("Label13"));
        // Export is only offered from the member list; from another list it is refused and no file
        // is written.
        QCOMPARE(env->messages().texts(), QStringList{"只有在会员列表状态下才能将查询结果导出到Excel文件"});
        QVERIFY(!QFile::exists(MemberExport::defaultPath()));

        Kit::click(&w, QStringLiteral("mnuCustList"));
        search(w, QStringLiteral("会员姓名"), QStringLiteral("包含"), QStringLiteral("public"));
        Kit::click(&w, QStringLiteral("mnuExporttoexcel"));
        // Written away from the window's thread, then opened.
        QVERIFY(Kit::waitForWork(&w));
        QCOMPARE(env->desktop().opened, QStringList{MemberExport::defaultPath()});
        XlsxSheet::Workbook book = XlsxSheet::read(MemberExport::defaultPath());
        QCOMPARE(book.sheets, QStringList{"data"});
        // Three rows: the first row comes ahead of the two found members, which follow in list
        // order.
        QCOMPARE(book.rows.size(), 3);
        QCOMPARE(book.rows.at(1).value(1), QStringLiteral("bob-public"));
        QCOMPARE(book.rows.at(2).value(1), QStringLiteral("anna-public"));

        // After "会员资料管理" every member, whatever the scope.
        Kit::click(&w, QStringLiteral("mnuhyzltpgj"));
        Kit::click(&w, QStringLiteral("Image7"));
        QVERIFY(Kit::waitForWork(&w));
        QCOMPARE(XlsxSheet::read(MemberExport::defaultPath()).rows.size(), 6);
        // Each export opens its workbook, so there are two opens in all.
        QCOMPARE(env->desktop().opened.size(), 2);
    }

    // A machine without a spreadsheet program: the workbook is written all
    // the same, and the click says where, instead of looking dead.
    void exportWithoutASpreadsheetProgramSaysWhere()
    {
        Fixture::fill(db);
        env->loginAs(QStringLiteral("anna"), TestEnvironment::rights("2", {}, true));
        // The desktop recorder reports that opening fails, as on a machine with no program for the
        // file.
        env->desktop().opens = false;
        frmMain w;
        Kit::click(&w, QStringLiteral("mnuCustList"));
        Kit::click(&w, QStringLiteral("mnuExporttoexcel"));
        QVERIFY(Kit::waitForWork(&w));
        // Opening is still tried once, with the default export path.
        QCOMPARE(env->desktop().opened, QStringList{MemberExport::defaultPath()});
        // The single message is the one notOpened builds for that path.
        QCOMPARE(env->messages().texts(), QStringList{MemberExport::notOpened(MemberExport::defaultPath())});
        QVERIFY2(env->messages().last().text.startsWith(QStringLiteral("会员资料已经导出到 %1。").arg(MemberExport::defaultPath())),
                 qPrintable(env->messages().last().text));
        QCOMPARE(env->messages().last().title, QStringLiteral("导出资料"));
        QCOMPARE(env->messages().last().icon, Messages::Icon::Information);
        QVERIFY(XlsxSheet::read(MemberExport::defaultPath()).rows.size() > 1);
    }

    void exportRefusedWithoutTheRight()
    {
        env->loginAs(QStringLiteral("anna"), TestEnvironment::rights("1", {"d_cust", "b_rept"}));
        frmMain w;
        // Without the export right the menu item is disabled.
        QVERIFY(!w.findChild<QAction *>(QStringLiteral("mnuExporttoexcel"))->isEnabled());
        // Called directly, the command still checks the right itself and refuses.
        w.Exporttoexcel();
        QCOMPARE(env->messages().texts(), QStringList{"您无权导出会员资料"});
        QCOMPARE(env->messages().last().title, QStringLiteral("导出资料"));
        QCOMPARE(env->messages().last().icon, Messages::Icon::Critical);
        QVERIFY(!QFile::exists(MemberExport::defaultPath()));
        QVERIFY(env->desktop().opened.isEmpty());
    }

    // A command the rights forbid refuses when it is run, whatever its menu:
    // a disabled menu leaves its items enabled, and the analyses and the
    // printouts are also run by other windows (the navigation tree, the
    // main window's own commands), whatever their menu items say.
    void forbiddenCommandsRefuseThemselves_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("road"); // "menu", or "run" by another window
        QTest::addColumn<QString>("right");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("title");
        // Settings commands refuse with the general text under "权限不足"; reports refuse with the
        // report text under "资料".
        const QString settings = QStringLiteral("您无权使用此功能，请与系统管理员联系");
        const QString reports = QStringLiteral("您无权查看报表");
        for (const char *command : {"mnuKalx", "mnuactiontyp", "mnuservicetype", "mnuTX", "mnuPrint", "mnuother"})
            QTest::newRow(command) << command << "menu" << "per" << settings << "权限不足";
        for (const char *command : {"mnuCzrep", "mnuhyxf", "mnukcrep", "mnulktj"})
            QTest::newRow(command) << command << "menu" << "b_rept" << reports << "资料";
        // Analyses and printouts are run by name through Openers, not from a menu.
        for (const char *command : {"analyqs", "salesGc"})
            QTest::newRow(command) << command << "run" << "b_rept" << reports << "资料";
        for (const char *command : {"DataReport1", "DataReport2"})
            QTest::newRow(command) << command << "run" << "per" << settings << "权限不足";
    }
    void forbiddenCommandsRefuseThemselves()
    {
        QFETCH(QString, command);
        QFETCH(QString, road);
        QFETCH(QString, right);
        QFETCH(QString, refusal);
        QFETCH(QString, title);
        // The visible top-level windows, so the test can see whether a command opened one.
        auto shownWindows = [] {
            QSet<QWidget *> shown;
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (w->isVisible())
                    shown.insert(w);
            }
            return shown;
        };
        // Rights "3" with no extra rights, so every command in the table is forbidden.
        env->loginAs(QStringLiteral("clerk"), TestEnvironment::rights("3"));
        frmMain w;
        w.show();
        std::function<void()> run;
        if (road == QLatin1String("menu")) {
            QAction *action = w.findChild<QAction *>(command);
            QVERIFY(action);
            auto *menu = qobject_cast<QMenu *>(action->parent());
            // The whole menu is disabled, yet the item itself stays enabled and can be triggered.
            QVERIFY(menu && !menu->menuAction()->isEnabled());
            QVERIFY(action->isEnabled()); // only its menu stands in the way
            run = [action] { action->trigger(); };
        } else {
            run = [command] { QVERIFY(Openers::run(command)); };
        }
        const QSet<QWidget *> before = shownWindows();

        run();
        QCOMPARE(env->messages().texts(), QStringList{refusal});
        QCOMPARE(env->messages().last().title, title);
        QCOMPARE(env->messages().last().icon, Messages::Icon::Critical);
        // A refusal opens no window.
        QCOMPARE(shownWindows(), before);

        // With the right the same road opens its window.
        env->messages().clear();
        // The same login with the row's right added; the third argument is set only for the "per"
        // rows.
        env->loginAs(QStringLiteral("clerk"), TestEnvironment::rights("3", {right}, right == QLatin1String("per")));
        run();
        // At least one new visible window appears once the right is given.
        QTRY_VERIFY(!(shownWindows() - before).isEmpty());
        QCOMPARE(env->messages().texts(), QStringList{});
    }

    void printing_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("list");
        QTest::addColumn<bool>("reportThere");
        QTest::addColumn<QString>("said"); // empty: nothing
        QTest::addColumn<QString>("report"); // the opener run, empty: none
        // Labels and list printing are only offered from the member list; elsewhere the message is
        // said and no report runs.
        QTest::newRow("labels outside the member list") << "Label11" << "mnuSalesList" << true << "只有在会员列表状态下才能打印" << "";
        QTest::newRow("list outside the member list") << "prtList" << "mnuActionList" << true << "只有在会员列表状态下才能打印查义结果" << "";
        QTest::newRow("labels") << "mnuMailPrint" << "mnuCustList" << true << "" << "DataReport1";
        QTest::newRow("list") << "Image15" << "mnuCustList" << true << "" << "DataReport2";
        QTest::newRow("list without its report") << "prtList" << "mnuCustList" << false << "打印报表暂不可用" << "";
    }
    void printing()
    {
        QFETCH(QString, command);
        QFETCH(QString, list);
        QFETCH(bool, reportThere);
        QFETCH(QString, said);
        QFETCH(QString, report);
        // With reports present, both printouts are faked so that their runs are recorded.
        if (reportThere) {
            recordOpeners({QStringLiteral("DataReport1"), QStringLiteral("DataReport2")});
        } else {
            // As if the printouts were not there.
            QList<Opener> without;
            // Installs every program opener except the DataReport ones.
            for (const Opener &o : ProgramOpeners::all()) {
                if (!o.command.startsWith(QLatin1String("DataReport")))
                    without << o;
            }
            Openers::install(without);
        }
        env->loginAs(QStringLiteral("anna"), TestEnvironment::rights("1", {}, true));
        frmMain w;
        Kit::click(&w, list);
        Kit::click(&w, command);
        // An empty `said` or `report` in the data table means no message or no run is expected.
        QCOMPARE(env->messages().texts(), said.isEmpty() ? QStringList{} : QStringList{said});
        QCOMPARE(ran, report.isEmpty() ? QStringList{} : QStringList{report});
    }

    void databaseCopyToAChosenFile()
    {
        // A member row whose name proves that the copy holds this database's data.
        QVERIFY(Db::run(db, {QStringLiteral("insert into company (HY_XM) values ('kept')"), {}}));
        env->loginAs(QStringLiteral("anna"), TestEnvironment::rights("3"));
        frmMain w;
        ScriptedPicker picker;
        const QString target = env->path(QStringLiteral("copy.db"));
        // Three dialog answers in turn: the target file, then a cancel (empty), then the
        // database's own file.
        picker.answers() << target << QString() << db.databaseName();
        // The copy is started from the interaction list to show that it does not depend on the
        // member list.
        Kit::click(&w, QStringLiteral("mnuActionList")); // the copy works in every list
        Kit::click(&w, QStringLiteral("mnudatabak"));
        // The dialog offers database files first, with every file as the fallback.
        QCOMPARE(picker.filters().first(), QStringLiteral("数据库文件(*.db);;所有文件(*)"));
        // The dialog opens in the data folder's bak, made for it.
        QCOMPARE(picker.starts().first(), DataFolder::file(QStringLiteral("bak")));
        QVERIFY(QFileInfo(picker.starts().first()).isDir());
        QCOMPARE(env->messages().texts(), QStringList{QStringLiteral("数据库备份成功完成!")});
        QCOMPARE(env->messages().last().title, QStringLiteral("数据备份"));
        QCOMPARE(env->messages().last().icon, Messages::Icon::Information);
        env->messages().clear();
        {
            const Db::Connection copy = Db::open(target, {}, Db::Create::Never);
            QVERIFY(copy.isValid());
            QCOMPARE(Db::scalar(copy, {QStringLiteral("select HY_XM from company"), {}})->toString(), QStringLiteral("kept"));
        }
        Db::close(target);

        // An empty answer counts as cancelled and says nothing.
        Kit::click(&w, QStringLiteral("mnudatabak")); // cancelled
        QVERIFY(env->messages().shown().isEmpty());
        Kit::click(&w, QStringLiteral("mnudatabak")); // onto the database itself
        // Copying a database onto itself fails with the failure text as its prefix, and the
        // original still holds its one row.
        QVERIFY(env->messages().last().text.startsWith(DatabaseBackup::failedText(QString())));
        QCOMPARE(Db::scalar(db, {QStringLiteral("select count(*) from company"), {}})->toInt(), 1);
    }

    // A name typed without an ending gets the database file's; the dialog
    // asked about the name as typed, so a file under the full name is
    // replaced only when the operator agrees.
    void databaseCopyTypedWithoutAnEnding_data()
    {
        QTest::addColumn<bool>("taken");
        QTest::addColumn<bool>("replace");
        QTest::newRow("a new name") << false << false;
        QTest::newRow("the full name taken, kept") << true << false;
        QTest::newRow("the full name taken, replaced") << true << true;
    }
    void databaseCopyTypedWithoutAnEnding()
    {
        QFETCH(bool, taken);
        QFETCH(bool, replace);
        QVERIFY(Db::run(db, {QStringLiteral("insert into company (HY_XM) values ('kept')"), {}}));
        env->loginAs(QStringLiteral("anna"), TestEnvironment::rights("3"));
        frmMain w;
        ScriptedPicker picker;
        // A name with no ending; the copy is expected at the same name plus ".db".
        const QString typed = env->path(QStringLiteral("copies/manual"));
        const QString full = typed + QStringLiteral(".db");
        if (taken) {
            // An earlier file under the full name, whose content shows whether it was replaced.
            FixtureFiles::write(full, "an earlier copy");
            // The answer to the replace question, which is only asked when the full name is taken.
            env->messages().answerNext(replace ? Messages::Answer::Yes : Messages::Answer::No);
        }
        picker.answers() << typed;
        Kit::click(&w, QStringLiteral("mnudatabak"));
        QStringList said;
        if (taken)
            said << QStringLiteral("%1 已存在，要替换它吗？").arg(full);
        if (!taken || replace)
            said << QStringLiteral("数据库备份成功完成!");
        QCOMPARE(env->messages().texts(), said);
        // No file is ever written under the typed name without ".db".
        QVERIFY(!QFileInfo::exists(typed));
        if (taken && !replace) {
            // When the replace is refused, the earlier file keeps its bytes and the slot ends
            // here.
            QCOMPARE(FixtureFiles::contentOf(full), QByteArray("an earlier copy"));
            return;
        }
        {
            const Db::Connection copy = Db::open(full, {}, Db::Create::Never);
            QVERIFY(copy.isValid());
            QCOMPARE(Db::scalar(copy, {QStringLiteral("select HY_XM from company"), {}})->toString(), QStringLiteral("kept"));
        }
        Db::close(full);
    }

    // A bad afternoon: 150 of the shop's 200 members deleted after the
    // lunchtime exit, and several exits since. 数据恢复 lists the backups with
    // their time and what each holds, the one from before the loss first and
    // chosen; done as its steps say, with the program closed, the database is
    // the shop from before the loss again. Another backup picked, the steps
    // put back that one.
    void restoreAfterABadAfternoonBringsBackTheShop_data()
    {
        QTest::addColumn<bool>("shared");
        QTest::newRow("this machine's own file") << false;
        QTest::newRow("a workstation's shared file") << true;
    }
    void restoreAfterABadAfternoonBringsBackTheShop()
    {
        QFETCH(bool, shared);
        // The database is copied into a folder whose name holds a space and made the one in use,
        // so the restore steps must quote its path for the shell.
        if (shared) {
            // A folder name the shell must be given quoted.
            const QString file = env->path(QStringLiteral("shared folder/clcrm.db"));
            QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
            QVERIFY(QFile::copy(DataFolder::localDatabase(), file));
            appState().ConnectionString = file;
            db = Db::inUse();
            QVERIFY(db.isValid());
        }
        const QString database = appState().ConnectionString;
        // 200 members and one sale make up the shop's state before the loss.
        QVERIFY(TableRows::addNumberedMembers(db, 200));
        QVERIFY(Db::run(db, {QStringLiteral("insert into sales (Sal_NO) values ('XF1')"), {}}));
        // Each exit backup is written at this path; BackupExits dates each one at the given time.
        const QString newest = DatabaseBackup::exitBackupPath();
        const QDate day(2026, 6, 30);
        // Two backups from before the loss: the evening before and 13:00 on the day.
        QVERIFY(BackupExits::at(newest, QDateTime(day.addDays(-1), QTime(18, 0))));
        QVERIFY(BackupExits::at(newest, QDateTime(day, QTime(13, 0))));
        // The bad afternoon.
        QVERIFY(Db::run(db, {QStringLiteral("delete from company where HY_ID > (select min(HY_ID) + 49 from company)"), {}}));
        QCOMPARE(count(QStringLiteral("company")), 50);
        // Three exits after the loss, each backing up the 50 members that are left.
        for (const int minute : {0, 10, 20})
            QVERIFY(BackupExits::at(newest, QDateTime(day, QTime(14, minute))));

        // Now is 14:30, after every backup.
        Clock::Pinned now(QDateTime(day, QTime(14, 30)));
        env->loginAs(QStringLiteral("anna"), TestEnvironment::rights("3"));
        QString steps, picked;
        {
            frmMain w;
            Kit::click(&w, QStringLiteral("mnudatares"));
            QVERIFY(env->messages().shown().isEmpty());
            frmRestore *restore = WindowRegistry::find<frmRestore>();
            QVERIFY(restore);
            auto *list = restore->findChild<QTreeWidget *>(QStringLiteral("ListView1"));
            QStringList rows;
            for (int i = 0; i < list->topLevelItemCount(); ++i) {
                const QTreeWidgetItem *row = list->topLevelItem(i);
                rows << QStringList{row->text(0), row->text(1), row->text(2), row->text(4)}.join(QLatin1Char(' '));
            }
            // Each row reads: time, members, sales, file. The 13:00 backup taken before the loss
            // comes first; the rest follow newest first, with the newest kept as clcrm.db itself.
            QCOMPARE(rows, (QStringList{"2026-06-30 13:00 200 1 clcrm-20260630-130000.db", "2026-06-30 14:20 50 1 clcrm.db",
                                        "2026-06-30 14:10 50 1 clcrm-20260630-141000.db",
                                        "2026-06-30 14:00 50 1 clcrm-20260630-140000.db",
                                        "2026-06-29 18:00 200 1 clcrm-20260629-180000.db"}));
            // The first row's text 3 shows that the 2026-06-30 backup is kept until 2026-07-30.
            QVERIFY2(list->topLevelItem(0)->text(3).contains(QStringLiteral("保留到 2026-07-30")),
                     qPrintable(list->topLevelItem(0)->text(3)));
            QCOMPARE(list->currentItem(), list->topLevelItem(0));
            // The steps for the preselected backup are read before another row is picked.
            steps = Kit::textOf(restore, QStringLiteral("Text1"));
            // Picking the 2026-06-29 backup rewrites the steps so that they copy that file
            // instead.
            list->setCurrentItem(list->topLevelItem(4));
            picked = Kit::textOf(restore, QStringLiteral("Text1"));
        }
        QVERIFY2(steps.contains(QStringLiteral("要放回的备份：bak/clcrm-20260630-130000.db（2026-06-30 13:00，200 位会员、1 条消费记录）")),
                 qPrintable(steps));
        QVERIFY2(steps.contains(env->home()), qPrintable(steps));
        if (shared)
            QVERIFY2(steps.contains(database), qPrintable(steps));
        QVERIFY2(picked.contains(QStringLiteral("\n    cp bak/clcrm-20260629-180000.db ")), qPrintable(picked));

        // The program is closed as the steps ask: windows closed and every connection dropped
        // before the shell touches the file.
        Kit::closeAllWindows();
        db = Db::Connection();
        Db::closeAll();
        // A leftover journal beside the database, which the steps must remove, as checked after
        // the shell has run.
        const QString journal = database + QStringLiteral("-journal");
        FixtureFiles::write(journal, "");
        // The commands are the non-empty lines after "在终端中：", and there must be exactly three.
        const QStringList commands = steps.section(QStringLiteral("在终端中："), 1).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(commands.size(), 3);
        QProcess shell;
        // "-e" makes the shell stop at the first command that fails, so exit code 0 means all
        // three succeeded.
        shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-e"), QStringLiteral("-c"), commands.join(QLatin1Char('\n'))});
        QVERIFY(shell.waitForFinished(10000));
        QVERIFY2(shell.exitCode() == 0, shell.readAllStandardError().constData());
        QVERIFY(!QFile::exists(journal));
        // Opened without creating, the restored file holds the 200 members and the one sale from
        // before the loss.
        db = Db::open(database, Schema::mainTables(), Db::Create::Never);
        QCOMPARE(TableRows::count(db, QStringLiteral("company")), 200);
        QCOMPARE(TableRows::count(db, QStringLiteral("sales")), 1);
    }

    // 数据恢复 in a data folder without backups names the folder and says
    // how one is made.
    void restoreWithoutBackups()
    {
        env->loginAs(QStringLiteral("anna"), TestEnvironment::rights("3"));
        frmMain w;
        Kit::click(&w, QStringLiteral("mnudatares"));
        frmRestore *restore = WindowRegistry::find<frmRestore>();
        QVERIFY(restore);
        QCOMPARE(restore->findChild<QTreeWidget *>(QStringLiteral("ListView1"))->topLevelItemCount(), 0);
        // With no backups the text still explains how one is made: by answering the exit question.
        QVERIFY(Kit::textOf(restore, QStringLiteral("Text1")).contains(QStringLiteral("退出前需要备份数据吗？")));
        QVERIFY2(Kit::textOf(restore, QStringLiteral("Text1")).startsWith(QStringLiteral("数据文件夹 %1 的 bak 中还没有备份。").arg(env->home())),
                 qPrintable(Kit::textOf(restore, QStringLiteral("Text1"))));
        // The data folder is shown in its own box as well as named in the text.
        QCOMPARE(Kit::textOf(restore, QStringLiteral("txtDataFolder")), env->home());
        QVERIFY(env->messages().shown().isEmpty());
    }

    void onlineHelp_data()
    {
        QTest::addColumn<bool>("shipped");
        QTest::newRow("help file shipped") << true;
        QTest::newRow("help file not shipped") << false;
    }
    void onlineHelp()
    {
        QFETCH(bool, shipped);
        // The help file's place among the program files, written there only in the "shipped" row.
        const QString help = ProgramFiles::file(QStringLiteral("ClCRMSimple.CHM"));
        if (shipped)
            FixtureFiles::write(help, "help");
        env->loginAs(QStringLiteral("anna"), TestEnvironment::rights("3"));
        frmMain w;
        Kit::click(&w, QStringLiteral("mnuHelp"));
        // When shipped, the file is handed to the desktop to open; when not, a message says it is
        // missing and nothing is opened.
        QCOMPARE(env->desktop().opened, shipped ? QStringList{help} : QStringList{});
        QCOMPARE(env->messages().texts(), shipped ? QStringList{} : QStringList{QStringLiteral("帮助文件未随程序提供")});
    }

    void reminderTimerOpensTheReminderWindowWhenDue()
    {
        // Now is 31 May, the birthday of the member inserted below.
        Clock::Pinned now(QDateTime(QDate(2026, 5, 31), QTime(9, 0)));
        recordOpeners({QStringLiteral("sysalert")});
        // Reminders on, birthday reminders on, with 0 days ahead, so the member's birthday is due
        // today.
        QVERIFY(DriveInfo::write(db, {{"Sys_alert", "1"}, {"SRtx", "1"}, {"SRday", "0"}}));
        QVERIFY(Db::run(db, {QStringLiteral("insert into company (HY_SR, HY_KZT) values ('1990-05-31', '可用')"), {}}));
        env->loginAs(QStringLiteral("anna"), TestEnvironment::rights("3"));
        frmMain w;
        auto *timer = w.findChild<QTimer *>(QStringLiteral("Timer1"));
        QVERIFY(timer->isActive());
        // The timer checks every 60000 ms, that is once a minute.
        QCOMPARE(timer->interval(), 60000);
        // Its checks read away from the window: what one found comes once it ends.
        auto tick = [timer] {
            // Fires the timer's timeout straight away instead of waiting a minute.
            QVERIFY(QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection));
            // Waits for the check's off-thread read, then lets its result reach the window.
            QVERIFY(AsideWork::waitForAll(60000));
            QCoreApplication::processEvents();
        };
        tick();
        QCOMPARE(ran, QStringList{"sysalert"});
        tick();
        QCOMPARE(ran.size(), 2); // still due: shown again

        // Birthday reminders turned off: nothing is due, so no third run happens.
        QVERIFY(DriveInfo::write(db, {{"SRtx", "0"}}));
        tick();
        QCOMPARE(ran.size(), 2);

        // A notifier value of 0 stops the timer, and 1 starts it again at the same one-minute
        // interval.
        notifier().reminderTimerChanged(0);
        QVERIFY(!timer->isActive());
        notifier().reminderTimerChanged(1);
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), 60000);
    }

    void aboutBoxOpensOnce()
    {
        env->loginAs(QStringLiteral("anna"), TestEnvironment::rights("1"));
        frmMain w;
        w.show();
        Kit::click(&w, QStringLiteral("mnuHelpContents"));
        // A second click brings no second About window.
        Kit::click(&w, QStringLiteral("mnuHelpContents"));
        int shown = 0;
        for (QWidget *top : QApplication::topLevelWidgets())
            shown += top->objectName() == QLatin1String("frmAbout") && top->isVisible();
        QCOMPARE(shown, 1);
        auto *about = WindowRegistry::find<frmAbout>();
        QVERIFY(about);
        QCOMPARE(about->windowTitle(), QStringLiteral("关于...."));
        QCOMPARE(Kit::textOf(about, QStringLiteral("lblTitle")), QStringLiteral("澄岚会员管理软件(来电显示版)"));
        QCOMPARE(Kit::textOf(about, QStringLiteral("lblVersion")), QStringLiteral("版本：6.1"));
        // Where the shop's files and backups are, to be copied as it is.
        QCOMPARE(Kit::textOf(about, QStringLiteral("lblDataFolder")), QStringLiteral("数据文件夹："));
        QCOMPARE(Kit::textOf(about, QStringLiteral("txtDataFolder")), env->home());
        QVERIFY(about->findChild<QPlainTextEdit *>(QStringLiteral("txtDataFolder"))->isReadOnly());
        QVERIFY(!about->findChild<QLabel *>(QStringLiteral("picIcon"))->pixmap().isNull());
        // Modeless: the main window still takes commands.
        QVERIFY(!about->isModal());
        // No modal widget is active, so the menu click below reaches the main window.
        QVERIFY(!QApplication::activeModalWidget());
        Kit::click(&w, QStringLiteral("mnuActionList"));
        QCOMPARE(w.SelectFun(), QStringLiteral("ActionList"));
    }

    void closing_data()
    {
        QTest::addColumn<bool>("backUp");
        // bakTaken puts a plain file where the bak folder goes, so the exit backup cannot be
        // written.
        QTest::addColumn<bool>("bakTaken");
        QTest::addColumn<bool>("minimised");
        QTest::addColumn<QString>("through");
        // The messages expected in order; for a failure only the prefix of the last one is
        // compared.
        QTest::addColumn<QStringList>("said");
        const QString question = QStringLiteral("退出前需要备份数据吗？");
        QTest::newRow("no backup") << false << false << false << "close" << QStringList{question};
        QTest::newRow("backup") << true << false << false << "mnuExit" << QStringList{question, "数据库备份成功完成!"};
        QTest::newRow("backup fails") << true << true << false << "close" << QStringList{question, "数据库备份失败："};
        QTest::newRow("minimised") << false << false << true << "close" << QStringList{question};
    }
    void closing()
    {
        QFETCH(bool, backUp);
        QFETCH(bool, bakTaken);
        QFETCH(bool, minimised);
        QFETCH(QString, through);
        QFETCH(QStringList, said);
        if (bakTaken)
            FixtureFiles::write(DataFolder::file(QStringLiteral("bak")), "a file");
        env->loginAs(QStringLiteral("anna"), TestEnvironment::rights("1"));
        frmMain w;
        w.show();
        // The About window is opened here; both it and the caller-ID window must be open before
        // the close.
        Kit::click(&w, QStringLiteral("mnuHelpContents"));
        QVERIFY(WindowRegistry::isOpen<frmAbout>() && WindowRegistry::isOpen<KvMain>());
        if (minimised)
            w.showMinimized();
        // The frame as it stands before closing, to be compared with the place that is saved.
        const QRect outer = w.frameGeometry();
        // Ok answers the backup question with a backup; Cancel skips it.
        env->messages().answerNext(backUp ? Messages::Answer::Ok : Messages::Answer::Cancel);
        if (through == QLatin1String("close"))
            QVERIFY(w.close());
        else
            Kit::click(&w, through);
        QVERIFY(!w.isVisible());

        const auto &shown = env->messages().shown();
        QCOMPARE(shown.size(), said.size());
        QCOMPARE(shown.first().text, said.first());
        QCOMPARE(shown.first().buttons, Messages::Buttons::OkCancel);
        QCOMPARE(shown.first().icon, Messages::Icon::Information);
        QCOMPARE(shown.first().title, ProgramInfo::title());
        if (said.size() > 1) {
            QVERIFY(shown.last().text.startsWith(said.last()));
            QCOMPARE(shown.last().title, QStringLiteral("数据备份"));
        }
        // The exit backup exists only when it was asked for and bak was free to take it.
        QCOMPARE(QFileInfo(DatabaseBackup::exitBackupPath()).isFile(), backUp && !bakTaken);
        // Every other window is gone before the place is kept.
        QVERIFY(!WindowRegistry::isOpen<frmAbout>());
        QVERIFY(!WindowRegistry::isOpen<KvMain>());
        // Each side of the frame, in pixels, times Twips::perPixel: x = 100 px is saved as 100 ×
        // perPixel twips.
        const QRect twips(outer.x() * Twips::perPixel, outer.y() * Twips::perPixel, outer.width() * Twips::perPixel,
                          outer.height() * Twips::perPixel);
        // Minimised, the main window keeps nothing: what stands is what the
        // caller-ID window kept at its own unload.
        if (minimised)
            QVERIFY(WindowPlace::saved() != twips);
        else
            QCOMPARE(WindowPlace::saved(), twips);
    }

    // Quitting while a window's save is in doubt: that window asks first,
    // before the backup is offered. Kept open, the program stays as it was
    // and no backup is made; closed, the backup is offered next, and the
    // save is kept to be followed up.
    void quittingWithASaveInDoubtAsksFirst()
    {
        env->loginAs(QStringLiteral("anna"), TestEnvironment::rights("1"));
        frmMain w;
        w.show();
        Kit::click(&w, QStringLiteral("mnuHelpContents"));
        QPointer<QWidget> inDoubt = WindowRegistry::find<frmAbout>();
        QVERIFY(inDoubt);
        // Marks the About window as holding one save whose outcome is unknown.
        UnsureSave::Pending::keep(inDoubt, {{QStringLiteral("postgresql://nowhere"), QStringLiteral("k1"), QStringLiteral("lost")}},
                                  QString());
        const QString backupAsked = QStringLiteral("退出前需要备份数据吗？");

        // No keeps the window that holds the save open, so the program does not quit.
        env->messages().answerNext(Messages::Answer::No);
        Kit::click(&w, QStringLiteral("mnuExit"));
        // Only the save question is asked; the backup question never comes.
        QCOMPARE(env->messages().shown().size(), 1);
        QCOMPARE(env->messages().last().buttons, Messages::Buttons::YesNo);
        QVERIFY2(env->messages().last().text.contains(QStringLiteral("可能已经存入")), qPrintable(env->messages().last().text));
        QVERIFY(w.isVisible());
        QVERIFY(inDoubt && inDoubt->isVisible());
        QVERIFY(!QFileInfo::exists(DatabaseBackup::exitBackupPath()));
        // While the window stays open, nothing is moved into the saves in doubt.
        QVERIFY(SavesInDoubt::all().isEmpty());

        env->messages().clear();
        // Yes closes the window that holds the save, and Ok then accepts the backup.
        env->messages().answerNext(Messages::Answer::Yes);
        env->messages().answerNext(Messages::Answer::Ok);
        Kit::click(&w, QStringLiteral("mnuExit"));
        QVERIFY(!w.isVisible());
        const QStringList said = env->messages().texts();
        QCOMPARE(said.size(), 3);
        QVERIFY2(said.at(0).contains(QStringLiteral("可能已经存入")), qPrintable(said.at(0)));
        QCOMPARE(said.at(1), backupAsked);
        QCOMPARE(said.at(2), QStringLiteral("数据库备份成功完成!"));
        QVERIFY(QFileInfo::exists(DatabaseBackup::exitBackupPath()));
        // The save in doubt is kept once, to be followed up later.
        QCOMPARE(SavesInDoubt::all().size(), 1);
        QVERIFY(!WindowRegistry::isOpen<frmAbout>());
    }

    // Two data folders of one account, each with a copy of the program of
    // its own: while this folder's exit backup writes its part, the other
    // folder's program starts, makes its exit backup, or copies its database
    // with 数据备份. None of it touches this folder's part: its backup
    // succeeds, and the other says nothing of a backup that did not finish.
    void anotherFoldersBackupLeavesThisFoldersPart_data()
    {
        QTest::addColumn<QString>("road");
        QTest::newRow("the other starts") << "start";
        QTest::newRow("the other's exit backup") << "exit";
        QTest::newRow("the other's 数据备份") << "copy";
    }
    void anotherFoldersBackupLeavesThisFoldersPart()
    {
        QFETCH(QString, road);
        const QString here = env->home();
        const QString other = env->path(QStringLiteral("shop B"));
        // The other folder keeps its database at shop B/clcrm/clcrm.db, a copy of this one.
        const QString otherDatabase = other + QStringLiteral("/clcrm/clcrm.db");
        QVERIFY(QDir().mkpath(QFileInfo(otherDatabase).absolutePath()));
        QVERIFY(QFile::copy(db.databaseName(), otherDatabase));
        // Added after the copy, so only this folder's database and its backup hold "shop A".
        QVERIFY(Db::run(db, {QStringLiteral("insert into company (HY_XM) values ('shop A')"), {}}));
        QStringList partsHere;
        QString otherSaid;
        Result otherDone;
        // Called while this folder's exit backup is under way. Once partsHere holds the part it
        // found, later calls return at once.
        const WorkWaiter inTheOther([&](AsideWork &) {
            if (!partsHere.isEmpty())
                return;
            // The part this folder's backup is writing at that moment.
            partsHere = BackupGenerations::leftovers(DatabaseBackup::exitBackupPath());
            const QString inUse = appState().ConnectionString;
            // Switches the data folder and the database to the other folder's for the other
            // program's action, and both are set back before any check.
            qputenv("CLCRM_HOME", other.toUtf8());
            appState().ConnectionString = otherDatabase;
            if (road == QLatin1String("start"))
                otherSaid = DatabaseBackup::unfinishedAtStart();
            else if (road == QLatin1String("exit"))
                otherDone = DatabaseBackup::exitBackup();
            else
                otherDone = DatabaseBackup::copyTo(Db::inUse(), other + QStringLiteral("/copies/shop.db"));
            qputenv("CLCRM_HOME", here.toUtf8());
            appState().ConnectionString = inUse;
            // There, and still noted: a cut-off backup's part is found by its note.
            QCOMPARE(BackupGenerations::leftovers(DatabaseBackup::exitBackupPath()), partsHere);
            QStringList noted;
            // Notes are read from every key under the program title, and this folder's part must
            // be among them.
            QSettings settings(ProgramInfo::title(), ProgramInfo::title());
            for (const QString &key : settings.allKeys())
                noted << settings.value(key).toStringList();
            QVERIFY(noted.contains(partsHere.constFirst()));
        });
        // This folder's exit backup, during which the waiter runs the other folder's action.
        const Result done = DatabaseBackup::exitBackup();
        QCOMPARE(partsHere.size(), 1);
        QVERIFY2(done, qPrintable(done.error));
        QVERIFY2(otherDone, qPrintable(otherDone.error));
        QCOMPARE(otherSaid, QString());
        {
            const Db::Connection backup = Db::open(DatabaseBackup::exitBackupPath(), {}, Db::Create::Never);
            // The finished backup holds this folder's "shop A" row.
            QCOMPARE(TableRows::count(backup, QStringLiteral("company"), QStringLiteral("HY_XM = ?"), {QStringLiteral("shop A")}), 1);
        }
        Db::close(DatabaseBackup::exitBackupPath());
        // Once finished, no part is left and no later start has anything to report.
        QVERIFY(BackupGenerations::leftovers(DatabaseBackup::exitBackupPath()).isEmpty());
        QVERIFY(DatabaseBackup::unfinishedAtStart().isEmpty());
    }

    // Parts that earlier versions noted for every data folder together: a
    // start takes those inside its own data folder as its own, removes them
    // and says so; the other folder's part stays, noted, for that folder's
    // own start.
    void partsNotedForEveryFolderByEarlierVersions()
    {
        const QString here = env->home();
        const QString other = env->path(QStringLiteral("shop B"));
        // One part inside this data folder and one inside the other, each 4096 bytes.
        const QString partHere = env->path(QStringLiteral("copies/shop.db-a1B2c3.part"));
        const QString partThere = other + QStringLiteral("/copies/shop.db-d4E5f6.part");
        for (const QString &part : {partHere, partThere})
            FixtureFiles::write(part, QByteArray(4096, 'p'));
        // The single key under which both parts are noted for every data folder at once.
        const QString accountWide = QStringLiteral("Settings/UnfinishedCopies");
        {
            QSettings settings(ProgramInfo::title(), ProgramInfo::title());
            settings.setValue(accountWide, QStringList{partHere, partThere});
        }

        // The other folder starts first: it removes only its own part and names it.
        qputenv("CLCRM_HOME", other.toUtf8());
        const QString saidThere = DatabaseBackup::unfinishedAtStart();
        qputenv("CLCRM_HOME", here.toUtf8());
        QVERIFY2(saidThere.endsWith(QStringLiteral("没有写完的文件已删除：%1").arg(partThere)), qPrintable(saidThere));
        QVERIFY(!QFileInfo::exists(partThere));
        QVERIFY(QFileInfo::exists(partHere));
        // This folder's part stays noted under the shared key.
        QCOMPARE(QSettings(ProgramInfo::title(), ProgramInfo::title()).value(accountWide).toStringList(), QStringList{partHere});

        const QString saidHere = DatabaseBackup::unfinishedAtStart();
        QVERIFY2(saidHere.endsWith(QStringLiteral("没有写完的文件已删除：%1").arg(partHere)), qPrintable(saidHere));
        QVERIFY(!QFileInfo::exists(partHere));
        // Once this folder's part is removed, the shared key itself is gone.
        QVERIFY(!QSettings(ProgramInfo::title(), ProgramInfo::title()).contains(accountWide));
        QVERIFY(DatabaseBackup::unfinishedAtStart().isEmpty());
    }

    // An exit backup cut off half way (the program killed, the power gone)
    // leaves its part in bak, noted or not, and a chosen copy its own: the
    // next start says that the last backup did not finish and when, removes
    // what they left, and leaves the backups as they were; the start after
    // says nothing.
    void aBackupCutOffIsSaidAtTheNextStart()
    {
        QVERIFY(Db::run(db, {QStringLiteral("insert into company (HY_XM) values ('m1')"), {}}));
        // Two finished exit backups, so bak holds backups that must be left as they are.
        QVERIFY(DatabaseBackup::exitBackup());
        QVERIFY(Db::run(db, {QStringLiteral("insert into company (HY_XM) values ('m2')"), {}}));
        QVERIFY(DatabaseBackup::exitBackup());
        const QString bak = QFileInfo(DatabaseBackup::exitBackupPath()).absolutePath();
        // A snapshot of bak to compare with after the start has cleaned up.
        const QMap<QString, QByteArray> backups = FixtureFiles::tree(bak);
        // A 4096-byte part, a journal beside it, and a chosen last-write time.
        const auto leave = [](const QString &part, const QDateTime &lastWritten) {
            FixtureFiles::write(part, QByteArray(4096, 'p'));
            FixtureFiles::write(part + QStringLiteral("-journal"), "j");
            QFile file(part);
            QVERIFY(file.open(QIODevice::ReadWrite) && file.setFileTime(lastWritten, QFileDevice::FileModificationTime));
        };
        QVERIFY(QDir().mkpath(env->path(QStringLiteral("usb"))));
        int error = 0;
        // Two noted parts: one for the exit backup and one for a copy chosen onto usb.
        const QString atExit = UnfinishedCopies::make(DatabaseBackup::exitBackupPath(), &error);
        const QString chosen = UnfinishedCopies::make(env->path(QStringLiteral("usb/shop.db")), &error);
        QVERIFY(!atExit.isEmpty() && !chosen.isEmpty());
        // A part in bak with no note at all.
        const QString unnoted = bak + QStringLiteral("/clcrm.db-x1Y2z3.part");
        leave(chosen, QDateTime(QDate(2026, 6, 29), QTime(9, 15)));
        leave(unnoted, QDateTime(QDate(2026, 6, 30), QTime(18, 1)));
        // The latest write among the three is 18:02 on 2026-06-30, the time the message names.
        leave(atExit, QDateTime(QDate(2026, 6, 30), QTime(18, 2)));

        env->loginAs(QStringLiteral("anna"), TestEnvironment::rights("1"));
        {
            frmMain w;
            w.show();
            // The message comes once the window is shown; the window is destroyed when the block
            // ends.
            QTRY_COMPARE(env->messages().shown().size(), 1);
        }
        const auto told = env->messages().last();
        QCOMPARE(told.text, QStringLiteral("上一次备份没有完成（最后写入于 2026-06-30 18:02）：程序在备份时被中断了（强制结束或断电）。"
                                           "以前的备份都没有改动。\n没有写完的文件已删除：%1、%2、%3")
                                .arg(atExit, chosen, unnoted));
        QCOMPARE(told.title, QStringLiteral("数据备份"));
        QCOMPARE(told.icon, Messages::Icon::Information);
        // bak is back to its snapshot, so the part and its journal are gone and both backups are
        // untouched.
        QCOMPARE(FixtureFiles::tree(bak), backups);
        // The chosen copy's part and its journal are removed from usb.
        QCOMPARE(FixtureFiles::filesIn(env->path(QStringLiteral("usb"))), QStringList());

        env->messages().clear();
        // With everything removed, the next start reports nothing, nor does a newly shown window.
        QVERIFY(DatabaseBackup::unfinishedAtStart().isEmpty());
        frmMain again;
        again.show();
        QCoreApplication::processEvents();
        QVERIFY(env->messages().shown().isEmpty());
    }
};

// Creates the application object and runs every private slot; the moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestMainCommands)
#include "tst_maincommands.moc"
