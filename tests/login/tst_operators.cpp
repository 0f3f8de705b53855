/*
 * Drives the operator-management dialog the way a clerk would, and checks what its add (command1),
 * modify (command3) and delete (command4) buttons leave in sys_user and in the messages shown.
 * Each test builds its own TestEnvironment on the local database and opens the dialog through
 * openDialog. It types into fields by object name with Kit::type, then reads results back through
 * the grid helpers, operatorRow and a real login check. The helpers below only read state; the
 * order of typing, clicking and checking in each test is what exercises the dialog.
 */
#include "login/frmusermanage.h"
#include "login/loginservice.h"
#include "login/operators.h"

#include "openers.h"
#include "shared/data/sessions/database.h"
#include "shared/data/state/passwords.h"
#include "shared/data/state/rights.h"
#include "shared/ui/windowregistry.h"

#include "support/formdriver.h"
#include "support/messagerecorder.h"
#include "support/testenvironment.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSqlRecord>
#include <QTableView>
#include <QTest>

namespace {

// Logs the administrator in before running the opener, so the dialog opens with full rights; the
// result is whatever window the registry holds, which a test checks before use where it matters.
frmUserManage *openDialog()
{
    TestEnvironment::loginAsAdministrator();
    Openers::run(QStringLiteral("frmuser"));
    return WindowRegistry::find<frmUserManage>();
}

// The operator list is the QTableView named DataGrid1; the helpers below take it and its model as
// present.
QTableView *grid(QWidget *dialog)
{
    return dialog->findChild<QTableView *>(QStringLiteral("DataGrid1"));
}

// Reads column 1, the column the name shows in, for every row in grid order; an empty model gives
// an empty list.
QStringList gridNames(QWidget *dialog)
{
    QStringList names;
    const QAbstractItemModel *model = grid(dialog)->model();
    for (int row = 0; row < model->rowCount(); ++row)
        names << model->index(row, 1).data().toString();
    return names;
}

// Making the matching cell current is how a test picks an operator, so the dialog fills its fields
// from that row. The first row whose column-1 text equals the name exactly wins; with no match the
// failure is recorded through QFAIL.
void selectRow(QWidget *dialog, const QString &name)
{
    QTableView *view = grid(dialog);
    const QAbstractItemModel *model = view->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->index(row, 1).data().toString() == name) {
            view->setCurrentIndex(model->index(row, 1));
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("no row ") + name));
}

// Scope options are named from zero, so scope n maps to Option1_(n-1): scope 1 finds Option1_0,
// scope 3 finds Option1_2.
QRadioButton *scopeOption(QWidget *dialog, int scope)
{
    return dialog->findChild<QRadioButton *>(QStringLiteral("Option1_%1").arg(scope - 1));
}

// Exact lookup by user_name; if several rows match, the lowest User_id comes first. Empty when the
// query fails or finds nothing, which callers test with QVERIFY before dereferencing.
std::optional<QSqlRecord> operatorRow(const QString &name)
{
    Db::Query q(Db::inUse());
    q.prepare(QStringLiteral("select * from sys_user where user_name = ? order by User_id"));
    q.addBindValue(name);
    if (!q.exec() || !q.next())
        return std::nullopt;
    return q.record();
}

// Used after a delete to see whether the row is still there; comparison is the database's own for
// user_name.
int operatorCount(const QString &name)
{
    return Db::scalar(Db::inUse(), {QStringLiteral("select count(*) from sys_user where user_name = ?"), {name}})->toInt();
}

// Goes through the real login check rather than comparing hashes, so a test learns whether the
// stored password can be logged in with, not how it is stored.
bool passwordWorks(const QString &name, const QString &password)
{
    return Login::check(Db::inUse(), name, password).outcome == Login::Outcome::LoggedIn;
}

} // namespace

class TestOperators : public QObject
{
    Q_OBJECT
private slots:
    // Three rows cover none, some and all flag keys, each with a different scope (3, 2, 1), so
    // every scope option is saved once.
    void rightsFlagsRoundTrip_data()
    {
        QTest::addColumn<QStringList>("granted");
        QTest::addColumn<int>("scope");
        QTest::newRow("nothing, own records") << QStringList() << 3;
        QTest::newRow("some, own and public") << QStringList{"e_cust", "d_serv", "b_work", "a_conn"} << 2;
        QTest::newRow("everything, all records") << Rights::flagKeys() << 1;
    }
    // Adds an operator with the given boxes and scope and checks the stored row and the rights
    // string built from it. It then disturbs every field and reselects the row to see the dialog
    // reload it.
    void rightsFlagsRoundTrip()
    {
        QFETCH(QStringList, granted);
        QFETCH(int, scope);
        TestEnvironment env;
        env.useLocalDatabase();
        env.loginAs(QStringLiteral("system"), TestEnvironment::rights("1", {}, true));
        frmUserManage *dialog = openDialog();
        QVERIFY(dialog);
        QVERIFY(scopeOption(dialog, 1)->isChecked()); // "全部" at the start

        // Name and password carry blanks around them; the checks below look for the trimmed name
        // and log in with the trimmed password, so both are trimmed on save.
        QVariantMap typed{{"User_name", " 王五 "}, {"User_pwd", " pass word "}};
        // Every flag key gets an explicit true or false, so no box keeps a state from before the
        // save.
        for (const QString &key : Rights::flagKeys())
            typed.insert(key, granted.contains(key));
        Kit::type(dialog, typed);
        scopeOption(dialog, scope)->click();
        Kit::click(dialog, QStringLiteral("command1"));
        QCOMPARE(env.messages().texts(), QStringList{QStringLiteral("用户已成功加入")});

        // Flags come back as text "1" or "0" per key column, Uright holds the scope number, and
        // permission stays null.
        const auto row = operatorRow(QStringLiteral("王五"));
        QVERIFY(row);
        for (const QString &key : Rights::flagKeys())
            QCOMPARE(row->value(key).toString(), granted.contains(key) ? QStringLiteral("1") : QStringLiteral("0"));
        QCOMPARE(row->value("Uright").toString(), QString::number(scope));
        QVERIFY(row->value("permission").isNull());
        // The typed password contains "pass", so finding that text in the stored value would mean
        // it was kept in plain form.
        QVERIFY(!row->value("user_pwd").toString().contains(QStringLiteral("pass")));
        QVERIFY(passwordWorks(QStringLiteral("王五"), QStringLiteral("pass word")));

        // The next login carries exactly the ticked boxes.
        const QString rights = Rights::buildUserRights(*row);
        // The rights string opens with an empty per and the scope: scope 2 gives "per=;Uright=2;"
        // and the flags follow.
        QVERIFY(rights.startsWith(QStringLiteral("per=;Uright=%1;").arg(scope)));
        for (const QString &key : Rights::flagKeys())
            QCOMPARE(Rights::has(rights, key), granted.contains(key));

        // Shown again from the list, without its password.
        Kit::type(dialog, {{"User_pwd", "typed before"}});
        for (const QString &key : Rights::flagKeys())
            Kit::type(dialog, {{key, !granted.contains(key)}});
        scopeOption(dialog, scope == 1 ? 3 : 1)->click();
        QVERIFY(gridNames(dialog).contains(QStringLiteral("王五")));
        selectRow(dialog, QStringLiteral("王五"));
        QCOMPARE(Kit::textOf(dialog, QStringLiteral("User_name")), QStringLiteral("王五"));
        // On reload the password field is cleared, never filled from the stored hash.
        QCOMPARE(Kit::textOf(dialog, QStringLiteral("User_pwd")), QString());
        for (const QString &key : Rights::flagKeys())
            QCOMPARE(dialog->findChild<QCheckBox *>(key)->isChecked(), granted.contains(key));
        QVERIFY(scopeOption(dialog, scope)->isChecked());
    }

    // A name another operator holds, read by the rule for names, is refused:
    // two operators of one name would share their records for good.
    void addingAHeldNameIsRefused_data()
    {
        // Both rows differ from the shipped "system" only by letter case, width or surrounding
        // blanks.
        QTest::addColumn<QString>("typed");
        QTest::newRow("other letter case") << "SYSTEM";
        QTest::newRow("full-width letters with blanks") << " ｓｙｓｔｅｍ ";
    }
    // Against a fresh local database holding only the shipped administrator, the add must fail
    // with the name-taken text, leaving that one row, the grid and its empty-password login as
    // they were.
    void addingAHeldNameIsRefused()
    {
        QFETCH(QString, typed);
        TestEnvironment env;
        env.useLocalDatabase();
        frmUserManage *dialog = openDialog();
        Kit::type(dialog, {{"User_name", typed}, {"User_pwd", "x"}});
        Kit::click(dialog, QStringLiteral("command1"));
        QCOMPARE(env.messages().texts(), QStringList{QStringLiteral("保存失败：") + Operators::nameTaken()});
        QCOMPARE(Db::scalar(Db::inUse(), {QStringLiteral("select count(*) from sys_user"), {}})->toInt(), 1);
        QCOMPARE(gridNames(dialog), QStringList{QStringLiteral("system")});
        QVERIFY(passwordWorks(QStringLiteral("system"), QString()));
    }

    // Saves a modification twice: with the password field empty, the old password keeps working
    // while the flags change; then a typed password replaces it.
    void modifyKeepsThePasswordUnlessOneIsTyped()
    {
        TestEnvironment env;
        env.useLocalDatabase();
        frmUserManage *dialog = openDialog();
        // Creates the operator with one box ticked; selecting the row afterwards loads it into the
        // fields before the flags are changed.
        Kit::type(dialog, {{"User_name", "anna"}, {"User_pwd", "secret"}, {"e_cust", true}});
        Kit::click(dialog, QStringLiteral("command1"));

        selectRow(dialog, QStringLiteral("anna"));
        Kit::type(dialog, {{"e_cust", false}, {"d_cust", true}});
        Kit::click(dialog, QStringLiteral("command3"));
        QCOMPARE(env.messages().last().text, QStringLiteral("用户权限已成功修改"));
        QVERIFY(passwordWorks(QStringLiteral("anna"), QStringLiteral("secret")));
        QCOMPARE(operatorRow(QStringLiteral("anna"))->value("e_cust").toString(), QStringLiteral("0"));
        QCOMPARE(operatorRow(QStringLiteral("anna"))->value("d_cust").toString(), QStringLiteral("1"));

        // Blanks around the new password are dropped: "other" logs in afterwards, "secret" no
        // longer does.
        Kit::type(dialog, {{"User_pwd", "  other  "}});
        Kit::click(dialog, QStringLiteral("command3"));
        QVERIFY(!passwordWorks(QStringLiteral("anna"), QStringLiteral("secret")));
        QVERIFY(passwordWorks(QStringLiteral("anna"), QStringLiteral("other")));
    }

    // Modify finds its operator by the typed name, not by the selected row. An unknown name
    // reports a failure and changes nobody, while the same name with blanks around it is found.
    void modifyOfNobodyIsReportedAsFailure()
    {
        TestEnvironment env;
        env.useLocalDatabase();
        frmUserManage *dialog = openDialog();
        Kit::type(dialog, {{"User_name", "anna"}, {"User_pwd", "secret"}});
        Kit::click(dialog, QStringLiteral("command1"));
        env.messages().clear();

        // Nobody bears that name.
        Kit::type(dialog, {{"User_name", "anne"}, {"User_pwd", ""}, {"a_conn", true}});
        Kit::click(dialog, QStringLiteral("command3"));
        QCOMPARE(env.messages().texts(), QStringList{QStringLiteral("保存失败：系统无此用户")});
        // The a_conn box ticked for the unknown name must not land on the existing operator's row.
        QCOMPARE(operatorRow(QStringLiteral("anna"))->value("a_conn").toString(), QStringLiteral("0"));

        // Looked up by the rule for names: the blanks around are none of it.
        env.messages().clear();
        Kit::type(dialog, {{"User_name", " anna "}});
        Kit::click(dialog, QStringLiteral("command3"));
        QCOMPARE(env.messages().texts(), QStringList{QStringLiteral("用户权限已成功修改")});
        QCOMPARE(operatorRow(QStringLiteral("anna"))->value("a_conn").toString(), QStringLiteral("1"));
    }

    // A name of blanks stops add before any save, and it gets modify's select-first message. The
    // invisible-character name gets through to modify's save and fails there with the empty-name
    // text, so each path checks blankness in its own way.
    void emptyNamesAreRefused()
    {
        TestEnvironment env;
        env.useLocalDatabase();
        frmUserManage *dialog = openDialog();
        Kit::type(dialog, {{"User_name", "   "}});
        Kit::click(dialog, QStringLiteral("command1"));
        Kit::click(dialog, QStringLiteral("command3"));
        QCOMPARE(env.messages().texts(), (QStringList{"用户名称不能为空", "请先选定用户"}));
        // A name of invisible characters reads as nothing.
        env.messages().clear();
        Kit::type(dialog, {{"User_name", QString::fromUtf16(u"\u200B\u3164")}});
        Kit::click(dialog, QStringLiteral("command1"));
        Kit::click(dialog, QStringLiteral("command3"));
        QCOMPARE(env.messages().texts(), (QStringList{"用户名称不能为空", "保存失败：用户名称不能为空"}));
        // None of the four clicks may add a row; the shipped administrator stays the only one.
        QCOMPARE(Db::scalar(Db::inUse(), {QStringLiteral("select count(*) from sys_user"), {}})->toInt(), 1);
    }

    // 修改 finds the operator by the rule for names, as 更改操作员密码 does:
    // typed full-width, he is found and renamed so, records and all.
    void modifyFindsTheOperatorByTheRule()
    {
        TestEnvironment env;
        env.useLocalDatabase();
        frmUserManage *dialog = openDialog();
        Kit::type(dialog, {{"User_name", "amy"}, {"User_pwd", "secret"}});
        Kit::click(dialog, QStringLiteral("command1"));
        // A sales row owned by the old name shows that the rename carries records along.
        QVERIFY(Db::run(Db::inUse(), {QStringLiteral("insert into sales (sal_CZZ) values ('amy')"), {}}));
        env.messages().clear();

        // The full-width form of the stored name is typed with an empty password field; modify
        // finds the row by the rule for names and stores the name as typed.
        Kit::type(dialog, {{"User_name", QString::fromUtf16(u"\uFF21\uFF2D\uFF39")}, {"User_pwd", ""}, {"a_conn", true}});
        Kit::click(dialog, QStringLiteral("command3"));
        QCOMPARE(env.messages().texts(), QStringList{QStringLiteral("用户权限已成功修改")});
        const QString renamed = QString::fromUtf16(u"\uFF21\uFF2D\uFF39");
        QVERIFY(operatorRow(renamed));
        QCOMPARE(operatorRow(renamed)->value("a_conn").toString(), QStringLiteral("1"));
        QCOMPARE(Db::scalar(Db::inUse(), {QStringLiteral("select sal_CZZ from sales"), {}})->toString(), renamed);
        QVERIFY(passwordWorks(renamed, QStringLiteral("secret")));
    }

    // Delete refuses the shipped administrator with a critical message titled for user management,
    // honours a No answer, and deletes once the confirmation is accepted, leaving only the
    // administrator listed.
    void deleting()
    {
        TestEnvironment env;
        env.useLocalDatabase();
        frmUserManage *dialog = openDialog();
        // A name alone is enough to create an operator for deletion.
        Kit::type(dialog, {{"User_name", "anna"}});
        Kit::click(dialog, QStringLiteral("command1"));
        env.messages().clear();

        selectRow(dialog, QStringLiteral("system"));
        Kit::click(dialog, QStringLiteral("command4"));
        QCOMPARE(env.messages().last().text, QStringLiteral("系统管理员帐号不能删除"));
        QCOMPARE(env.messages().last().title, QStringLiteral("用户管理"));
        QCOMPARE(env.messages().last().icon, Messages::Icon::Critical);
        QCOMPARE(operatorCount(QStringLiteral("system")), 1);

        selectRow(dialog, QStringLiteral("anna"));
        // answerNext answers only the next question; after clear, the following confirmation gets
        // the recorder's default answer, under which the delete goes ahead.
        env.messages().answerNext(Messages::Answer::No);
        Kit::click(dialog, QStringLiteral("command4"));
        QCOMPARE(operatorCount(QStringLiteral("anna")), 1);
        env.messages().clear();
        Kit::click(dialog, QStringLiteral("command4"));
        QCOMPARE(env.messages().texts(), QStringList{QStringLiteral("真要删除当前记录吗？")});
        QCOMPARE(operatorCount(QStringLiteral("anna")), 0);
        QCOMPARE(gridNames(dialog), QStringList{QStringLiteral("system")});
    }

    void deleteOnAnEmptyList()
    {
        TestEnvironment env;
        // useLocalDatabase returns the connection the emptying delete runs on, so the dialog opens
        // on an empty list.
        QVERIFY(Db::run(env.useLocalDatabase(), {QStringLiteral("delete from sys_user"), {}}));
        frmUserManage *dialog = openDialog();
        // With nothing listed, delete still asks first and then reports that the record no longer
        // exists.
        Kit::click(dialog, QStringLiteral("command4"));
        QCOMPARE(env.messages().texts(), (QStringList{"真要删除当前记录吗？", "记录不存在，可能已经被删除"}));
    }
};

// QTEST_MAIN creates the application object the dialogs need and runs every private slot above in
// order.
QTEST_MAIN(TestOperators)
#include "tst_operators.moc"
