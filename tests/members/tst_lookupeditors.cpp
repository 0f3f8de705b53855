/*
 * Tests the four lookup-list editors (member types, consumption modes, interaction types and
 * feedback types) by opening each through its menu command and driving its boxes, buttons and grid
 * model, then checking the messages shown, the text left in the boxes and the rows the database
 * holds. Each test builds its own TestEnvironment, chooses a database, seeds any rows, logs in as
 * administrator and only then runs the menu command, so the editor opens on that prepared data.
 * The helpers in the anonymous namespace find the shown window and its grid, and read grid
 * columns, headers and stored query results. Each data-driven test is fed by the `_data` slot of
 * the same name.
 */
#include "members/lookupeditors.h"

#include "openers.h"
#include "shared/data/sessions/database.h"
#include "shared/ui/twips.h"
#include "shared/ui/windowregistry.h"

#include "support/formdriver.h"
#include "support/messagerecorder.h"
#include "support/tablerows.h"
#include "support/testenvironment.h"
#include "support/testserver.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QTableView>
#include <QTest>
#include <QWidget>

namespace {

// Returns the first visible top-level widget whose objectName equals className, or nullptr when
// none is shown; callers QVERIFY the result because Openers::run reports only success, not which
// window it opened.
QWidget *shownWindow(const QString &className)
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == className && w->isVisible())
            return w;
    }
    return nullptr;
}

// Finds the editor's child table view named DataGrid1; the helpers below dereference the result
// without a null check, so they must only be given an editor that has this grid.
QTableView *grid(QWidget *editor)
{
    return editor->findChild<QTableView *>(QStringLiteral("DataGrid1"));
}

// Collects the display text of column c for every model row, top to bottom; an empty model gives
// an empty list, which is what the refusal tests compare against.
QStringList column(QWidget *editor, int c)
{
    QStringList values;
    const QAbstractItemModel *model = grid(editor)->model();
    for (int row = 0; row < model->rowCount(); ++row)
        values << model->index(row, c).data().toString();
    return values;
}

// Reads the horizontal header text of every model column, including hidden ones, so the hidden id
// column still appears first in the list.
QStringList headers(QWidget *editor)
{
    QStringList out;
    const QAbstractItemModel *model = grid(editor)->model();
    for (int c = 0; c < model->columnCount(); ++c)
        out << model->headerData(c, Qt::Horizontal).toString();
    return out;
}

// Runs sql on the Db::inUse() connection and returns the first column of each row as text; a query
// that fails to run gives the same empty list as one that returns no rows.
QStringList stored(const QString &sql)
{
    QStringList out;
    Db::Query q(Db::inUse());
    if (q.exec(sql)) {
        while (q.next())
            out << q.value(0).toString();
    }
    return out;
}

} // namespace

// Each slot stands alone: its TestEnvironment is a local and is destroyed at the end of the slot,
// and every slot reopens its editor from the menu command.
class TestLookupEditors : public QObject
{
    Q_OBJECT
private slots:
    // One row per editor: the menu command, the window's object name, its caption, its expected
    // size built with Twips::innerSize, the label text and the grid headers including the hidden
    // id column.
    void menuItemsOpenTheEditors_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QStringList>("columns");
        QTest::newRow("member types") << "mnuFileOpen" << "setclient_type" << "会员类别设置" << Twips::innerSize(7260, 4095)
                                      << "会员类别" << QStringList{"id", "会员类型", "折扣率(%)", "消费下限", "消费上限"};
        QTest::newRow("consumption modes") << "mnuKalx" << "setclientsource" << "消费模式设置" << Twips::innerSize(4140, 3900)
                                           << "消费模式" << QStringList{"id", "消费模式"};
        QTest::newRow("interaction types") << "mnuactiontyp" << "setregarding" << "交往类型设置" << Twips::innerSize(4005, 4245)
                                           << "交往类型" << QStringList{"id", "交往类型"};
        QTest::newRow("feedback types") << "mnuservicetype" << "SetServiceType" << "反馈类型设置" << Twips::innerSize(4140, 4200)
                                        << "反馈类型" << QStringList{"id", "反馈类型"};
    }
    void menuItemsOpenTheEditors()
    {
        QFETCH(QString, command);
        QFETCH(QString, window);
        QFETCH(QString, caption);
        QFETCH(QSize, size);
        QFETCH(QString, label);
        QFETCH(QStringList, columns);
        TestEnvironment env;
        env.useLocalDatabase();
        TestEnvironment::loginAsAdministrator();
        // Only the command's success is checked here; the window itself is located afterwards by
        // its object name.
        QVERIFY(Openers::run(command));
        QWidget *editor = shownWindow(window);
        QVERIFY(editor);
        QCOMPARE(editor->windowTitle(), caption);
        // The exact size must match, so any change to the form's layout has to be reflected in the
        // data row.
        QCOMPARE(editor->size(), size);
        QCOMPARE(Kit::textOf(editor, QStringLiteral("Label1")), label);
        QCOMPARE(headers(editor), columns);
        // The id column stays in the model, which is why headers() still lists it, but it is
        // hidden from view.
        QVERIFY(grid(editor)->isColumnHidden(0));
        QCOMPARE(grid(editor)->toolTip(), QStringLiteral("双击直接修改"));
        // The name box opens empty for every editor.
        QCOMPARE(Kit::textOf(editor, QStringLiteral("servicetype")), QString());
    }

    // Covers the member-type add, the only editor with numeric boxes: Text1 is the discount, Text2
    // the lower bound and Text3 the upper bound, matching zkrate, jfxx and jfsx.
    void addingAMemberType()
    {
        TestEnvironment env;
        env.useLocalDatabase();
        TestEnvironment::loginAsAdministrator();
        Openers::run(QStringLiteral("mnuFileOpen"));
        auto *editor = WindowRegistry::find<setclient_type>();
        // The three numeric boxes open with the defaults 100, 0 and 0 before anything is typed.
        QCOMPARE(Kit::textOf(editor, QStringLiteral("Text1")), QStringLiteral("100"));
        QCOMPARE(Kit::textOf(editor, QStringLiteral("Text2")), QStringLiteral("0"));
        QCOMPARE(Kit::textOf(editor, QStringLiteral("Text3")), QStringLiteral("0"));
        // A bound that is no number is refused, naming its box; nothing is
        // stored and the boxes keep what was typed.
        Kit::type(editor, {{"servicetype", "金卡"}, {"Text1", "85"}, {"Text2", "1000"}, {"Text3", "很多"}});
        Kit::click(editor, QStringLiteral("command3"));
        // texts() must hold exactly this one message, so no success message may follow the
        // refusal.
        QCOMPARE(env.messages().texts(), QStringList{QStringLiteral("保存失败：消费上限不是数值")});
        QCOMPARE(stored(QStringLiteral("select client_type from client_type")), QStringList());
        QCOMPARE(Kit::textOf(editor, QStringLiteral("servicetype")), QStringLiteral("金卡"));

        // Only Text3 is retyped; the name, discount and lower bound still hold what was typed
        // before the refused add.
        Kit::type(editor, {{"Text3", "１２０００"}});
        Kit::click(editor, QStringLiteral("command3"));
        // last() is used because the earlier refusal is still in the recorder.
        QCOMPARE(env.messages().last().text, QStringLiteral("会员类别添加成功"));
        Db::Query q(Db::inUse());
        QVERIFY(q.exec(QStringLiteral("select client_type, zkrate, jfxx, jfsx from client_type")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("金卡"));
        QCOMPARE(q.value(1).toDouble(), 85.0);
        QCOMPARE(q.value(2).toDouble(), 1000.0);
        // The row read back must carry 85, 1000 and 12000 as numbers, not the typed text.
        QCOMPARE(q.value(3).toDouble(), 12000.0); // full-width digits, read as the digits they are
        // Only the name box is emptied.
        QCOMPARE(Kit::textOf(editor, QStringLiteral("servicetype")), QString());
        QCOMPARE(Kit::textOf(editor, QStringLiteral("Text1")), QStringLiteral("85"));
        QCOMPARE(Kit::textOf(editor, QStringLiteral("Text3")), QStringLiteral("１２０００"));
        // The grid is refreshed after the add: column 1 shows the new name and column 2 its
        // discount.
        QCOMPARE(column(editor, 1), QStringList{QStringLiteral("金卡")});
        QCOMPARE(column(editor, 2), QStringList{QStringLiteral("85")});
    }

    // Each list's table and its name column share one name, which lets the test query "select %1
    // from %1".
    void addRules_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("empty");
        QTest::addColumn<QString>("added");
        QTest::newRow("member types") << "mnuFileOpen" << "setclient_type" << "client_type" << "会员类别不能为空" << "会员类别添加成功";
        QTest::newRow("consumption modes") << "mnuKalx" << "setclientsource" << "clientsource" << "消费模式不能为空"
                                           << "消费模式添加成功";
        QTest::newRow("interaction types") << "mnuactiontyp" << "setregarding" << "regarding" << "交往类型不能为空"
                                           << "交往类型添加成功";
        QTest::newRow("feedback types") << "mnuservicetype" << "SetServiceType" << "servertype" << "反馈类型不能为空"
                                        << "反馈类型添加成功";
    }
    void addRules()
    {
        QFETCH(QString, command);
        QFETCH(QString, window);
        QFETCH(QString, table);
        QFETCH(QString, empty);
        QFETCH(QString, added);
        TestEnvironment env;
        env.useLocalDatabase();
        TestEnvironment::loginAsAdministrator();
        Openers::run(command);
        QWidget *editor = shownWindow(window);
        QVERIFY(editor);
        // Nothing, or nothing but blanks (the ideographic one among them), is
        // no name; it stays in its box.
        for (const char *name : {"", "  ", "\u3000"}) {
            Kit::type(editor, {{"servicetype", QString::fromUtf8(name)}});
            Kit::click(editor, QStringLiteral("command3"));
            QCOMPARE(env.messages().last().text, empty);
            QCOMPARE(env.messages().last().icon, Messages::Icon::None);
            QCOMPARE(Kit::textOf(editor, QStringLiteral("servicetype")), QString::fromUtf8(name));
        }
        // A name is kept without the blanks around it.
        Kit::type(editor, {{"servicetype", " 电话\u3000"}});
        Kit::click(editor, QStringLiteral("command3"));
        QCOMPARE(env.messages().last().text, added);
        // A name the list holds, however written, is refused and stays in
        // its box.
        for (const char *name : {"电话", " 电话 "}) {
            Kit::type(editor, {{"servicetype", QString::fromUtf8(name)}});
            Kit::click(editor, QStringLiteral("command3"));
            QCOMPARE(env.messages().last().text, QStringLiteral("该名称已存在"));
            QCOMPARE(env.messages().last().icon, Messages::Icon::None);
            QCOMPARE(Kit::textOf(editor, QStringLiteral("servicetype")), QString::fromUtf8(name));
        }
        // Exactly one row remains, so neither the blank tries nor the duplicates stored anything.
        QCOMPARE(stored(QStringLiteral("select %1 from %1 order by id").arg(table)), QStringList{"电话"});
        QCOMPARE(column(editor, 1), QStringList{"电话"});
    }

    // The regarding table is set up through TableRows::refuse so that the add fails at the
    // database, not at the editor's own checks.
    void refusedAddIsNoSuccess()
    {
        TestEnvironment env;
        TableRows::refuse(env.useLocalDatabase(), QStringLiteral("regarding"));
        TestEnvironment::loginAsAdministrator();
        Openers::run(QStringLiteral("mnuactiontyp"));
        auto *editor = WindowRegistry::find<setregarding>();
        Kit::type(editor, {{"servicetype", "上门"}});
        Kit::click(editor, QStringLiteral("command3"));
        // Exactly one message is shown, the failure, so no success message is reported after the
        // refused insert.
        QCOMPARE(env.messages().shown().size(), 1);
        QVERIFY(env.messages().last().text.startsWith(QStringLiteral("保存失败：")));
        // The typed name stays in its box after a failed save.
        QCOMPARE(Kit::textOf(editor, QStringLiteral("servicetype")), QStringLiteral("上门"));
    }

    // Covers deletion through command1, which always asks for confirmation before it acts.
    void deleting()
    {
        TestEnvironment env;
        env.useLocalDatabase();
        TestEnvironment::loginAsAdministrator();
        Openers::run(QStringLiteral("mnuservicetype"));
        auto *editor = WindowRegistry::find<SetServiceType>();
        // An empty list: the question comes first.
        Kit::click(editor, QStringLiteral("command1"));
        // Even with nothing to delete the confirmation comes first; it is answered so that the
        // delete goes on, and the missing-record message follows.
        QCOMPARE(env.messages().texts(), (QStringList{"真要删除当前记录吗？", "记录不存在，可能已经被删除"}));

        for (const char *name : {"投诉", "建议"}) {
            Kit::type(editor, {{"servicetype", QString::fromUtf8(name)}});
            Kit::click(editor, QStringLiteral("command3"));
        }
        // Selects row 1, the second name added, as the record to delete.
        grid(editor)->setCurrentIndex(grid(editor)->model()->index(1, 1));
        // The queued No answer cancels the next delete, so both rows remain.
        env.messages().answerNext(Messages::Answer::No);
        Kit::click(editor, QStringLiteral("command1"));
        QCOMPARE(stored(QStringLiteral("select servertype from servertype")).size(), 2);
        // No answer is queued this time, so the delete proceeds and removes only the selected row.
        Kit::click(editor, QStringLiteral("command1"));
        QCOMPARE(stored(QStringLiteral("select servertype from servertype")), QStringList{QStringLiteral("投诉")});
        QCOMPARE(column(editor, 1), QStringList{QStringLiteral("投诉")});
    }

    // Grid edits go through the model's setData and are written to the database at once, with no
    // message on success.
    void changingValuesInPlace()
    {
        TestEnvironment env;
        // Db::run takes the connection and a statement with its bound values; the empty braces
        // mean no bound values.
        QVERIFY(Db::run(env.useLocalDatabase(), {QStringLiteral("insert into client_type (client_type, zkrate) values ('银卡', 95)"), {}}));
        TestEnvironment::loginAsAdministrator();
        Openers::run(QStringLiteral("mnuFileOpen"));
        auto *editor = WindowRegistry::find<setclient_type>();
        QAbstractItemModel *model = grid(editor)->model();
        // The name column can be edited in place; the id column cannot.
        QVERIFY(model->flags(model->index(0, 1)) & Qt::ItemIsEditable);
        QVERIFY(!(model->flags(model->index(0, 0)) & Qt::ItemIsEditable));

        QVERIFY(model->setData(model->index(0, 1), QStringLiteral("白银卡")));
        QVERIFY(model->setData(model->index(0, 2), QStringLiteral("90")));
        QCOMPARE(stored(QStringLiteral("select client_type from client_type")), QStringList{QStringLiteral("白银卡")});
        QCOMPARE(stored(QStringLiteral("select zkrate from client_type")), QStringList{QStringLiteral("90")});
        QVERIFY(env.messages().shown().isEmpty());

        // What is no number is refused and reported; the stored value stays.
        QVERIFY(!model->setData(model->index(0, 2), QStringLiteral("九折")));
        QCOMPARE(env.messages().texts(), QStringList{QStringLiteral("保存失败：折扣率不是数值")});
        QCOMPARE(stored(QStringLiteral("select zkrate from client_type")), QStringList{QStringLiteral("90")});
        // After the refusal the cell shows the stored 90 again rather than the rejected text.
        QCOMPARE(model->index(0, 2).data().toString(), QStringLiteral("90"));
    }

    // A number the list's column cannot keep is refused, at the add and in
    // the grid, naming the box and its range; nothing is stored.
    void numbersBeyondTheirColumnsAreRefused_data()
    {
        // inGrid picks the path: false types into the add form, true calls setData on row 0. box
        // holds a widget name for the form and a column index written as text for the grid.
        QTest::addColumn<bool>("inGrid");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("refusal");
        // Shared suffix for every out-of-range row: each accepted value must lie within 15 digits
        // either side of zero.
        const QString real = QStringLiteral("超出范围（-999999999999999 至 999999999999999）");
        // 10^20 has 21 digits, far beyond the 15-digit bound.
        QTest::newRow("add, discount 10^20") << false << "Text1" << "100000000000000000000" << "折扣率" + real;
        QTest::newRow("add, upper bound") << false << "Text3" << "-10000000000000000" << "消费上限" + real;
        QTest::newRow("grid, discount") << true << "2" << "100000000000000000000" << "折扣率" + real;
        // 1000000000000000 is 10^15, exactly one more than the upper bound 999999999999999, so the
        // limit is checked at its edge.
        QTest::newRow("grid, lower bound") << true << "3" << "1000000000000000" << "消费下限" + real;
        // What is no plain number is refused too, never taken as another.
        QTest::newRow("add, a discount with an exponent") << false << "Text1" << "1e2" << QStringLiteral("折扣率不是数值");
        QTest::newRow("grid, a grouped bound") << true << "3" << "1,000" << QStringLiteral("消费下限不是数值");
        QTest::newRow("add, an empty discount") << false << "Text1" << "" << QStringLiteral("折扣率不能为空");
        // A cell holding only a space counts as empty, not as a value that is no number.
        QTest::newRow("grid, an emptied bound") << true << "4" << " " << QStringLiteral("消费上限不能为空");
    }
    void numbersBeyondTheirColumnsAreRefused()
    {
        QFETCH(bool, inGrid);
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, refusal);
        TestEnvironment env;
        // One seeded row with 95, 0 and 0, so any stored change would show up in the check at the
        // end.
        QVERIFY(Db::run(env.useLocalDatabase(), {QStringLiteral("insert into client_type (client_type, zkrate, jfxx, jfsx)"
                                                               " values ('银卡', 95, 0, 0)"),
                                                {}}));
        TestEnvironment::loginAsAdministrator();
        Openers::run(QStringLiteral("mnuFileOpen"));
        auto *editor = WindowRegistry::find<setclient_type>();
        if (inGrid) {
            QAbstractItemModel *model = grid(editor)->model();
            // box is converted back to a column index; every grid row here expects setData to
            // refuse.
            QVERIFY(!model->setData(model->index(0, box.toInt()), typed));
        } else {
            Kit::type(editor, {{"servicetype", "金卡"}, {box, typed}});
            Kit::click(editor, QStringLiteral("command3"));
        }
        // Exactly one message, the save-failure prefix followed by the row's refusal text.
        QCOMPARE(env.messages().texts(), QStringList{QStringLiteral("保存失败：") + refusal});
        // The three numbers joined by '/' must read exactly as seeded, so no column was written.
        QCOMPARE(stored(QStringLiteral("select zkrate || '/' || jfxx || '/' || jfsx from client_type")),
                 QStringList{QStringLiteral("95.0/0.0/0.0")});
    }

    // A rename or an add to a name the list holds already is refused: two
    // rows of one name would merge their records for good. Names compare by
    // the program's own rule on both engines: the blanks around removed,
    // letter case by Unicode case folding, full-width forms as plain ones.
    // Nothing changes then, in the list or in the records. A rename follows
    // the add's rules: an empty name is refused, one with blanks around is
    // kept without them. Renaming a row to itself in other letters is a
    // rename like any other.
    void namesTheListHoldsAreRefused_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("renamed"); // the grid row renamed; -1: an add
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("names"); // the list after, joined by "|"; a message: refused, unchanged
        QTest::addColumn<QString>("types"); // members' HY_LB after, for the member types
        // For each editor: the menu command, its list table and that list's empty-name message.
        const QList<std::tuple<const char *, const char *, const char *>> editors = {
            {"mnuFileOpen", "client_type", "会员类别不能为空"}, {"mnuKalx", "clientsource", "消费模式不能为空"},
            {"mnuactiontyp", "regarding", "交往类型不能为空"}, {"mnuservicetype", "servertype", "反馈类型不能为空"}};
        // The list holds 普通, VIP, an empty name and Ärger; members are 普通,
        // VIP, vip and " VIP".
        for (const char *engine : {"sqlite", "postgresql"}) {
            for (const auto &[command, list, empty] : editors) {
                // Adds one data row named "engine list: what"; typed, names and types are
                // converted from UTF-8 here, before the byte arrays behind taken and refusedEmpty
                // go out of scope.
                auto row = [&](const char *what, int renamed, const char *typed, const char *names, const char *types) {
                    QTest::addRow("%s %s: %s", engine, list, what)
                        << QString::fromLatin1(engine) << command << list << renamed << QString::fromUtf8(typed)
                        << QString::fromUtf8(names) << QString::fromUtf8(types);
                };
                // A leading '!' in the names column marks a refusal; the rest of the string is the
                // one message expected.
                const QByteArray takenText = QByteArray("!") + "该名称已存在";
                const QByteArray emptyText = QByteArray("!") + empty;
                const char *taken = takenText.constData();
                const char *refusedEmpty = emptyText.constData();
                // Renames row 0, 普通; the one member holding 普通 follows, while the other members
                // keep their values.
                row("rename to a name of its own", 0, "白金卡", "白金卡|VIP||Ärger", "白金卡|VIP|vip| VIP");
                row("rename with blanks around", 0, " 白金卡\u3000", "白金卡|VIP||Ärger", "白金卡|VIP|vip| VIP");
                // VIP, vip, " VIP", ｖｉｐ and äRGER all compare equal to a name already held in the
                // list, so each of these rows is refused.
                row("rename to another's", 0, "VIP", taken, "普通|VIP|vip| VIP");
                row("rename to another's in other letters", 0, "vip", taken, "普通|VIP|vip| VIP");
                row("rename to another's with blanks around", 0, " VIP ", taken, "普通|VIP|vip| VIP");
                row("rename to another's in full-width letters", 0, "ｖｉｐ", taken, "普通|VIP|vip| VIP");
                row("rename to another's folded beyond ASCII", 0, "äRGER", taken, "普通|VIP|vip| VIP");
                row("rename to nothing", 0, "", refusedEmpty, "普通|VIP|vip| VIP");
                row("rename to blanks", 0, " \u3000", refusedEmpty, "普通|VIP|vip| VIP");
                // A one-line name holds no line break or tab.
                row("rename with a line break inside", 0, "白金\n卡", "!名称不能含换行符或制表符", "普通|VIP|vip| VIP");
                // Every record that reads as the old name takes the new one.
                row("rename to itself in other letters", 1, "Vip", "普通|Vip||Ärger", "普通|Vip|Vip|Vip");
                // An add appends the trimmed name after the four seeded ones, in id order.
                row("add a name of its own", -1, "白金卡", "普通|VIP||Ärger|白金卡", "普通|VIP|vip| VIP");
                row("add with blanks around", -1, " 白金卡 ", "普通|VIP||Ärger|白金卡", "普通|VIP|vip| VIP");
                row("add another's in other letters", -1, "Vip", taken, "普通|VIP|vip| VIP");
                row("add another's in full-width letters", -1, "ＶＩＰ", taken, "普通|VIP|vip| VIP");
                row("add another's folded beyond ASCII", -1, "ÄRGER", taken, "普通|VIP|vip| VIP");
                row("add with a tab inside", -1, "白金\t卡", "!名称不能含换行符或制表符", "普通|VIP|vip| VIP");
            }
        }
    }
    // Runs each data row on SQLite or PostgreSQL, seeds the list and the members, then either
    // renames a grid row or adds through the form and compares the list and the members with the
    // expected strings.
    void namesTheListHoldsAreRefused()
    {
        QFETCH(QString, engine);
        QFETCH(QString, command);
        QFETCH(QString, list);
        QFETCH(int, renamed);
        QFETCH(QString, typed);
        QFETCH(QString, names);
        QFETCH(QString, types);
        const bool onServer = engine == QLatin1String("postgresql");
        // The PostgreSQL rows are skipped, not failed, when no test server can be reached.
        if (onServer && !TestServer::available())
            QSKIP(qPrintable(TestServer::missing()));
        TestEnvironment env;
        Db::Connection db = env.useDatabase(onServer ? Dialect::Engine::Postgres : Dialect::Engine::Sqlite);
        // Seeds the list with 普通, VIP, an empty name and Ärger, in that id order, so grid rows 0
        // to 3 follow it.
        for (const char *name : {"普通", "VIP", "", "Ärger"})
            QVERIFY(Db::run(db, {QStringLiteral("insert into %1 (%1) values (?)").arg(list), {QString::fromUtf8(name)}}));
        // Seeds four members whose HY_LB values are 普通, VIP, vip and " VIP", the before string
        // compared below.
        for (const char *held : {"普通", "VIP", "vip", " VIP"})
            QVERIFY(Db::run(db, {QStringLiteral("insert into company (HY_XM, HY_LB) values ('张三', ?)"), {QString::fromUtf8(held)}}));
        TestEnvironment::loginAsAdministrator();
        Openers::run(command);
        QWidget *editor = nullptr;
        // The editor is taken as the visible top-level window that holds a DataGrid1 grid, since
        // these rows carry no window name; if several match, the last one wins.
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && w->findChild<QTableView *>(QStringLiteral("DataGrid1")))
                editor = w;
        }
        QVERIFY(editor);
        QAbstractItemModel *model = grid(editor)->model();
        const bool refused = names.startsWith(QLatin1Char('!'));
        if (renamed >= 0) {
            // setData must return true exactly when the row expects acceptance.
            QCOMPARE(model->setData(model->index(renamed, 1), typed), !refused);
        } else {
            Kit::type(editor, {{"servicetype", typed}});
            Kit::click(editor, QStringLiteral("command3"));
        }
        const QString listed = stored(QStringLiteral("select %1 from %1 order by id").arg(list)).join(QLatin1Char('|'));
        const QString members = stored(QStringLiteral("select HY_LB from company order by HY_ID")).join(QLatin1Char('|'));
        const QString before = QStringLiteral("普通|VIP|vip| VIP");
        // On a refusal: one message with no icon, the list and members unchanged, and the edited
        // cell or the name box back to its previous or typed text.
        if (refused) {
            QCOMPARE(env.messages().texts(), QStringList{names.mid(1)});
            QCOMPARE(env.messages().last().icon, Messages::Icon::None);
            QCOMPARE(listed, QStringLiteral("普通|VIP||Ärger"));
            QCOMPARE(members, before);
            if (renamed >= 0)
                QCOMPARE(model->index(renamed, 1).data().toString(), QStringList({"普通", "VIP", "", "Ärger"}).at(renamed));
            else
                QCOMPARE(Kit::textOf(editor, QStringLiteral("servicetype")), typed);
            return;
        }
        QCOMPARE(listed, names);
        // Only the member types are held by members.
        QCOMPARE(members, list == QLatin1String("client_type") ? types : before);
    }

    // A name changed in the grid carries into every record holding the old
    // one, in one go; records of other names, and those holding no name,
    // stay. The consumption modes are held by no record.
    void renamesCarryIntoTheRecordsThatHoldTheName_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("holder"); // table.column; empty: none
        QTest::newRow("member types") << "mnuFileOpen" << "setclient_type" << "client_type" << "company.HY_LB";
        QTest::newRow("interaction types") << "mnuactiontyp" << "setregarding" << "regarding" << "KH_ACT.ActionType";
        QTest::newRow("feedback types") << "mnuservicetype" << "SetServiceType" << "servertype" << "service.service_type";
        QTest::newRow("consumption modes") << "mnuKalx" << "setclientsource" << "clientsource" << "";
    }
    void renamesCarryIntoTheRecordsThatHoldTheName()
    {
        QFETCH(QString, command);
        QFETCH(QString, window);
        QFETCH(QString, list);
        QFETCH(QString, holder);
        TestEnvironment env;
        Db::Connection db = env.useLocalDatabase();
        // Seeds the list with 金卡 and an empty name, which become grid rows 0 and 1.
        for (const char *name : {"金卡", ""})
            QVERIFY(Db::run(db, {QStringLiteral("insert into %1 (%1) values (?)").arg(list), {QString::fromUtf8(name)}}));
        // Every column that holds a list's text, so that a rename is seen to
        // touch its own only.
        const QList<QPair<QString, QStringList>> holders = {
            {"company", {"HY_LB", "HY_KLX"}}, {"KH_ACT", {"ActionType"}}, {"service", {"service_type"}}};
        for (const auto &[table, columns] : holders) {
            // Each table gets four rows: 金卡 twice, 银卡 once and one empty value.
            for (const char *held : {"金卡", "金卡", "银卡", ""}) {
                QVariantList values;
                for (int i = 0; i < columns.size(); ++i)
                    values << QString::fromUtf8(held);
                // Builds one placeholder per column: "?" and then ", ?" repeated once fewer than
                // the column count, so company gets "(HY_LB,HY_KLX) values (?, ?)".
                QVERIFY(Db::run(db, {QStringLiteral("insert into %1 (%2) values (?%3)")
                                         .arg(table, columns.join(QLatin1Char(',')), QStringLiteral(", ?").repeated(columns.size() - 1)),
                                     values}));
            }
        }
        TestEnvironment::loginAsAdministrator();
        Openers::run(command);
        QWidget *editor = shownWindow(window);
        QVERIFY(editor);
        QAbstractItemModel *model = grid(editor)->model();
        // Renames 金卡 to 钻石卡; both records holding 金卡 in the list's holder column must follow.
        QVERIFY(model->setData(model->index(0, 1), QStringLiteral("钻石卡")));
        // The empty name renamed: records that hold nothing keep nothing.
        QVERIFY(model->setData(model->index(1, 1), QStringLiteral("无")));
        // Neither rename may show any message.
        QVERIFY(env.messages().shown().isEmpty());
        QCOMPARE(stored(QStringLiteral("select %1 from %1 order by id").arg(list)), (QStringList{"钻石卡", "无"}));
        for (const auto &[table, columns] : holders) {
            for (const QString &column : columns) {
                // Only the column named in the row's holder is expected to change; the consumption
                // modes' empty holder matches no column, so every column keeps 金卡.
                const bool holds = holder == table + QLatin1Char('.') + column;
                // Rows are read in rowid order, which follows the order they were inserted, so the
                // expected list lines up with the seeding loop.
                QCOMPARE(stored(QStringLiteral("select %2 from %1 order by rowid").arg(table, column)),
                         (QStringList{holds ? "钻石卡" : "金卡", holds ? "钻石卡" : "金卡", "银卡", ""}));
            }
        }
    }
};

// QTEST_MAIN creates the QApplication the widgets need and runs every private slot; the moc
// include is required because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestLookupEditors)
#include "tst_lookupeditors.moc"
