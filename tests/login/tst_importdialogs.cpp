/*
 * Drives the two-step import of an Access member file through the real dialogs. The first step
 * (inpordat) takes a path. Its next button either refuses the path with a message or hides itself
 * and opens the mapping step (inpordatnex). The mapping step lists the file's tables and columns,
 * lets one shared column list sit over whichever box has focus, and on import copies rows away
 * from the window's thread before reporting and closing. Each test builds its own TestEnvironment
 * with a local database, and copies Access fixtures into that environment's folder before the
 * dialogs open them.
 */
#include "login/inpordat.h"
#include "login/inpordatnex.h"

#include "openers.h"
#include "shared/data/sessions/database.h"
#include "shared/ui/imagebutton.h"
#include "shared/ui/twips.h"
#include "shared/ui/windowregistry.h"

#include "support/fixturefiles.h"
#include "support/formdriver.h"
#include "support/messagerecorder.h"
#include "support/scriptedpicker.h"
#include "support/testenvironment.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFocusEvent>
#include <QLineEdit>
#include <QTest>

namespace {

QString copyOf(const TestEnvironment &env, const QString &name)
{
    // The copy keeps the fixture's own file name, so the fixture names used by the tests stay
    // visible in the paths the dialogs receive.
    const QString target = env.path(name);
    QFile::copy(FixtureFiles::source(QStringLiteral("tests/fixtures/access/") + name), target);
    // Leaves the copy readable and writable by its owner only, whatever mode the fixture carried.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    return target;
}

inpordat *firstStep()
{
    // Opens the first step through the same menu key the program uses, then takes the window the
    // registry now holds for it.
    Openers::run(QStringLiteral("mnuinpordata"));
    return WindowRegistry::find<inpordat>();
}

// The mapping step for an Access file of the fixtures.
inpordatnex *mappingOf(const QString &path)
{
    // Types the path and presses next exactly as the operator would; the mapping window is looked
    // up only afterwards, and tests check it before use.
    inpordat *first = firstStep();
    Kit::type(first, {{"Text1", path}});
    Kit::click(first, QStringLiteral("command2"));
    return WindowRegistry::find<inpordatnex>();
}

void choose(QComboBox *box, const QString &item)
{
    // findText gives -1 when the item is not in the list.
    const int index = box->findText(item);
    // QVERIFY returns only from this helper, so a missing item marks the test failed but the
    // caller's remaining lines still run.
    QVERIFY(index >= 0);
    box->setCurrentIndex(index);
    // setCurrentIndex alone emits currentIndexChanged but not activated, and the mapping dialog
    // reacts to the pick, so the signal is emitted by hand with the same index.
    emit box->activated(index); // as the operator's pick does
}

void focus(QWidget *dialog, const char *box)
{
    // A synthetic focus-in sent straight to the named box runs the dialog's focus handling without
    // moving real keyboard focus, so it works even when the window is not active.
    QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
    QApplication::sendEvent(dialog->findChild<QLineEdit *>(QLatin1String(box)), &in);
}

int memberCount()
{
    // Counts the rows of the company table in the database the program is using at that moment.
    return Db::scalar(Db::inUse(), {QStringLiteral("select count(*) from company"), {}})->toInt();
}

} // namespace

class TestImportDialogs : public QObject
{
    Q_OBJECT
private slots:
    void nextRefusesPathsOfOtherFiles_data()
    {
        // Every row's path must be refused before any file is opened.
        QTest::addColumn<QString>("path");
        // The extension check is case-sensitive, so ".MDB" counts as a different kind of file;
        // "mdb" with no dot and the empty path are refused the same way.
        QTest::newRow("capital letters") << "/data/members.MDB";
        QTest::newRow("short") << "mdb";
        QTest::newRow("empty") << "";
        QTest::newRow("Excel") << "/data/members.xls";
    }
    void nextRefusesPathsOfOtherFiles()
    {
        QFETCH(QString, path);
        TestEnvironment env;
        env.useLocalDatabase();
        inpordat *first = firstStep();
        Kit::type(first, {{"Text1", path}});
        Kit::click(first, QStringLiteral("command2"));
        // Exactly one message is recorded, shown without an icon, unlike the critical box shown
        // for a file that fails to open.
        QCOMPARE(env.messages().texts(), QStringList{QStringLiteral("您选择的是非Access数据库文件!")});
        QCOMPARE(env.messages().last().icon, Messages::Icon::None);
        QVERIFY(first->isVisible());
        QVERIFY(!WindowRegistry::isOpen<inpordatnex>());
    }

    void nextRefusesAFileThatIsNoAccessDatabase()
    {
        TestEnvironment env;
        env.useLocalDatabase();
        const QString path = env.path(QStringLiteral("members.mdb"));
        // The name passes the extension check but the content is comma-separated text, so the
        // failure comes from opening the file, not from its name.
        FixtureFiles::write(path, "姓名,电话\n张三,1380000\n");
        inpordat *first = firstStep();
        Kit::type(first, {{"Text1", path}});
        Kit::click(first, QStringLiteral("command2"));
        QCOMPARE(env.messages().shown().size(), 1);
        QCOMPARE(env.messages().last().icon, Messages::Icon::Critical);
        QVERIFY(env.messages().last().text.contains(QStringLiteral("无法打开")));
        QVERIFY(first->isVisible());
        QVERIFY(!WindowRegistry::isOpen<inpordatnex>());
    }

    void browseFillsThePath()
    {
        TestEnvironment env;
        env.useLocalDatabase();
        ScriptedPicker picker;
        // The scripted picker answers the first browse with a path and the second with an empty
        // string, which stands for a cancelled dialog.
        picker.answers() << QStringLiteral("/data/a.mdb") << QString();
        inpordat *first = firstStep();
        Kit::click(first, QStringLiteral("Command1"));
        QCOMPARE(Kit::textOf(first, QStringLiteral("Text1")), QStringLiteral("/data/a.mdb"));
        // A cancelled browse must leave the earlier path in place rather than clearing the box.
        Kit::click(first, QStringLiteral("Command1")); // cancelled
        QCOMPARE(Kit::textOf(first, QStringLiteral("Text1")), QStringLiteral("/data/a.mdb"));
        // The first filter the browse offered must admit .mdb files.
        QVERIFY(picker.filters().first().contains(QStringLiteral("*.mdb")));
    }

    void mappingListsTablesAndColumns()
    {
        TestEnvironment env;
        env.useLocalDatabase();
        inpordatnex *mapping = mappingOf(copyOf(env, QStringLiteral("V1997-test.mdb")));
        QVERIFY(mapping);
        QVERIFY(mapping->isVisible());
        // After next, the first step is kept open but hidden, so back can show it again with its
        // path.
        QVERIFY(WindowRegistry::isOpen<inpordat>() && !WindowRegistry::isShown<inpordat>());
        QCOMPARE(mapping->windowTitle(), QStringLiteral("字段映射"));
        // The table list is filled when the mapping step opens, before any table is chosen.
        QCOMPARE(Kit::items(mapping, QStringLiteral("Combo2")), (QStringList{"Table1", "Table2", "Table3", "Table4"}));
        auto *fields = mapping->findChild<QComboBox *>(QStringLiteral("Combo1"));
        // The column list stays hidden until a mapped box takes focus.
        QVERIFY(!fields->isVisible());

        // Choosing a table is what fills the column list; before it the list has nothing to offer.
        choose(mapping->findChild<QComboBox *>(QStringLiteral("Combo2")), QStringLiteral("Table1"));
        QCOMPARE(Kit::items(mapping, QStringLiteral("Combo1")), (QStringList{"A", "B", "C", "D", "E", "F", "G", "H", "I"}));

        // Focus on a box moves the shared column list onto that box's position and makes it
        // visible.
        focus(mapping, "Text3");
        auto *number = mapping->findChild<QLineEdit *>(QStringLiteral("Text3"));
        QVERIFY(fields->isVisible());
        // Placed exactly over the number box, so the pick that follows is written into that box.
        QCOMPARE(fields->pos(), number->pos());
        choose(fields, QStringLiteral("B"));
        QCOMPARE(number->text(), QStringLiteral("B"));

        // Over the remarks box the list sits to the right, and still serves it.
        focus(mapping, "Text10");
        auto *remarks = mapping->findChild<QLineEdit *>(QStringLiteral("Text10"));
        // Over the remarks box the list is shifted 300 twips to the right of the box's own
        // position.
        QCOMPARE(fields->pos(), remarks->pos() + QPoint(Twips::px(300), 0));
        choose(fields, QStringLiteral("E"));
        QCOMPARE(remarks->text(), QStringLiteral("E"));
        // The earlier pick stays in the number box; a pick is written only to the box that last
        // took focus.
        QCOMPARE(number->text(), QStringLiteral("B"));
    }

    void ownFormatFillsAndClearsTheMapping()
    {
        TestEnvironment env;
        env.useLocalDatabase();
        inpordatnex *mapping = mappingOf(copyOf(env, QStringLiteral("V2003-test.mdb")));
        // A value is typed first so the own-format switch can be seen overwriting it.
        Kit::type(mapping, {{"Text1", "A"}});
        // Ticking the own-format box fills the table and the mapped boxes with the program's own
        // table and column names.
        Kit::click(mapping, QStringLiteral("Check2"));
        QCOMPARE(Kit::textOf(mapping, QStringLiteral("Combo2")), QStringLiteral("company"));
        QCOMPARE(Kit::textOf(mapping, QStringLiteral("Text1")), QStringLiteral("HY_XM"));
        QCOMPARE(Kit::textOf(mapping, QStringLiteral("kye")), QStringLiteral("HY_YE"));
        QCOMPARE(Kit::textOf(mapping, QStringLiteral("Text7")), QStringLiteral("HY_mobil"));
        // Unticking clears the table and every mapped box, including those the switch itself had
        // filled.
        Kit::click(mapping, QStringLiteral("Check2"));
        QCOMPARE(Kit::textOf(mapping, QStringLiteral("Combo2")), QString());
        for (const char *box : {"Text1", "Text3", "KRX", "bkrq", "kye", "Text10"})
            QCOMPARE(Kit::textOf(mapping, QLatin1String(box)), QString());
    }

    void importRunsAndClosesTheMapping()
    {
        TestEnvironment env;
        env.useLocalDatabase();
        // An operator is logged in because the import records who ran it.
        env.loginAs(QStringLiteral("anna"), TestEnvironment::rights("1"));
        inpordatnex *mapping = mappingOf(copyOf(env, QStringLiteral("V2003-test.mdb")));
        choose(mapping->findChild<QComboBox *>(QStringLiteral("Combo2")), QStringLiteral("Table1"));
        // Column A is mapped to the name and column H to the balance; all other boxes stay empty.
        Kit::type(mapping, {{"Text1", "A"}, {"kye", "H"}});
        Kit::click(mapping, QStringLiteral("command1"));
        // The import runs away from the window's thread.
        QVERIFY(Kit::waitForWork(mapping));

        // A single success message is expected, with no other boxes before it.
        QCOMPARE(env.messages().texts(), QStringList{QStringLiteral("数据已成功导入!")});
        QCOMPARE(env.messages().last().title, QStringLiteral("澄岚会员管理系统"));
        // After success the mapping closes, and the first step stays open but hidden.
        QVERIFY(!WindowRegistry::isShown<inpordatnex>());
        QVERIFY(WindowRegistry::isOpen<inpordat>() && !WindowRegistry::isShown<inpordat>());
        Db::Query q(Db::inUse());
        // Rows are read in name order, so the first two rows are fixed whatever order the import
        // wrote them in.
        QVERIFY(q.exec(QStringLiteral("select HY_XM, HY_YE, HY_CZZ from company order by HY_XM")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("a"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("abcdefg"));
        QCOMPARE(q.value(1).toDouble(), 3.5);
        // HY_CZZ holds the name of the operator who was logged in during the import.
        QCOMPARE(q.value(2).toString(), QStringLiteral("anna"));
    }

    void importOfAMissingTableKeepsTheMapping()
    {
        TestEnvironment env;
        env.useLocalDatabase();
        inpordatnex *mapping = mappingOf(copyOf(env, QStringLiteral("V1997-test.mdb")));
        // The older fixture has no table named company, so the import must fail on reading it.
        Kit::type(mapping, {{"Combo2", "company"}, {"Text1", "HY_XM"}});
        Kit::click(mapping, QStringLiteral("command1"));
        // waitForWork returns once the import work has ended, whatever its outcome.
        QVERIFY(Kit::waitForWork(mapping));
        QCOMPARE(env.messages().shown().size(), 1);
        QCOMPARE(env.messages().last().icon, Messages::Icon::Critical);
        QCOMPARE(env.messages().last().text, QStringLiteral("无法读取数据表“company”，没有导入任何数据。"));
        QVERIFY(mapping->isVisible());
        // After a failed import the button is usable again, so the operator can correct the
        // mapping and retry.
        QVERIFY(mapping->findChild<ImageButton *>(QStringLiteral("command1"))->isEnabled());
        // A failed read writes no rows at all.
        QCOMPARE(memberCount(), 0);
    }

    void backShowsTheFirstStepWithItsPath()
    {
        TestEnvironment env;
        env.useLocalDatabase();
        const QString path = copyOf(env, QStringLiteral("V1997-test.mdb"));
        inpordatnex *mapping = mappingOf(path);
        Kit::type(mapping, {{"Text1", "A"}});
        Kit::click(mapping, QStringLiteral("command2"));
        // Back shows the first step again and hides the mapping.
        QVERIFY(WindowRegistry::isShown<inpordat>());
        QVERIFY(!WindowRegistry::isShown<inpordatnex>());
        inpordat *first = WindowRegistry::find<inpordat>();
        QCOMPARE(Kit::textOf(first, QStringLiteral("Text1")), path);

        // Runs pending deferred deletions so the old mapping window is gone before next is pressed
        // again; otherwise the registry lookup below could find the old window instead of a new
        // one.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Kit::click(first, QStringLiteral("command2"));
        inpordatnex *fresh = WindowRegistry::find<inpordatnex>();
        QVERIFY(fresh && fresh->isVisible());
        // The new mapping starts empty; the value typed into the old one is not carried over.
        QCOMPARE(Kit::textOf(fresh, QStringLiteral("Text1")), QString());
    }
};

// QTEST_MAIN creates the application object and runs each private slot in turn; the moc include is
// needed because the class with Q_OBJECT lives in this .cpp file.
QTEST_MAIN(TestImportDialogs)
#include "tst_importdialogs.moc"
