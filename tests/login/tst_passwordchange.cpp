#include "login/changepwd.h"
#include "login/loginservice.h"
#include "login/passwordchange.h"

#include "openers.h"
#include "shared/data/appstate.h"
#include "shared/data/database.h"
#include "shared/data/passwords.h"
#include "shared/ui/windowregistry.h"

#include "support/formdriver.h"
#include "support/messagerecorder.h"
#include "support/tablerows.h"
#include "support/testenvironment.h"

#include <QTest>

namespace {

void addOperator(const QString &name, const QString &password)
{
    QVERIFY(Db::run(Db::inUse(), {QStringLiteral("insert into sys_user (user_name, user_pwd, Uright) values (?, ?, '3')"),
                                  {name, Passwords::hash(password)}}));
}

// One record of each owner column for each name.
void ownRecords(const QStringList &names)
{
    for (const auto &[table, column] : PasswordChange::ownerColumns()) {
        for (const QString &name : names)
            QVERIFY(Db::run(Db::inUse(), {QStringLiteral("insert into \"%1\" (\"%2\") values (?)").arg(table, column), {name}}));
    }
}

int owned(const QString &table, const QString &column, const QString &name)
{
    return Db::scalar(Db::inUse(), {QStringLiteral("select count(*) from \"%1\" where \"%2\" = ? collate binary").arg(table, column),
                                    {name}})
        ->toInt();
}

bool passwordWorks(const QString &name, const QString &password)
{
    return Login::check(Db::inUse(), name, password).outcome == Login::Outcome::LoggedIn;
}

changePwd *openDialog()
{
    Openers::run(QStringLiteral("mnuddfasdfa"));
    return WindowRegistry::find<changePwd>();
}

void change(QWidget *dialog, const QString &name, const QString &old, const QString &newName, const QString &pw,
            const QString &again)
{
    Kit::type(dialog, {{"Text1", name}, {"Text2", old}, {"Text5", newName}, {"Text3", pw}, {"Text4", again}});
    Kit::click(dialog, QStringLiteral("Command2"));
}

} // namespace

class TestPasswordChange : public QObject
{
    Q_OBJECT
private slots:
    void everyOwnerColumnIsKnown()
    {
        TestEnvironment env;
        const auto columns = PasswordChange::ownerColumns();
        for (const auto &expected : QList<QPair<QString, QString>>{{"company", "HY_CZZ"},
                                                                   {"company", "KH_CZZ"},
                                                                   {"KH_LXR", "LXR_CZZ"},
                                                                   {"KH_ACT", "Action_CZZ"},
                                                                   {"chance", "chance_CZZ"},
                                                                   {"sales", "sal_CZZ"},
                                                                   {"service", "service_CZZ"},
                                                                   {"charge", "Chr_CZZ"}})
            QVERIFY2(columns.contains(expected), qPrintable(expected.first + "." + expected.second));
    }

    void renameCarriesEveryOwnerColumn()
    {
        TestEnvironment env;
        env.useLocalDatabase();
        addOperator(QStringLiteral("anna"), QStringLiteral("secret"));
        addOperator(QStringLiteral("bob"), QStringLiteral("bob"));
        ownRecords({QStringLiteral("anna"), QStringLiteral("bob")});
        env.loginAs(QStringLiteral("anna"), TestEnvironment::rights("3"));

        changePwd *dialog = openDialog();
        change(dialog, QStringLiteral(" anna "), QStringLiteral(" secret "), QStringLiteral(" 安娜 "), QStringLiteral("new"),
               QStringLiteral("new "));

        QCOMPARE(env.messages().texts(), QStringList{QStringLiteral("已成功更改密码，下次登录生效")});
        for (const auto &[table, column] : PasswordChange::ownerColumns()) {
            const QString where = table + "." + column;
            QVERIFY2(owned(table, column, QStringLiteral("anna")) == 0, qPrintable(where));
            QVERIFY2(owned(table, column, QStringLiteral("安娜")) == 1, qPrintable(where));
            QVERIFY2(owned(table, column, QStringLiteral("bob")) == 1, qPrintable(where));
        }
        QVERIFY(passwordWorks(QStringLiteral("安娜"), QStringLiteral("new")));
        QVERIFY(!passwordWorks(QStringLiteral("anna"), QStringLiteral("secret")));
        QCOMPARE(appState().OperatorName, QStringLiteral("安娜"));
        QVERIFY(dialog->isVisible()); // the dialog stays open
    }

    void renamingAnotherOperatorKeepsTheLoggedInName()
    {
        TestEnvironment env;
        env.useLocalDatabase();
        addOperator(QStringLiteral("anna"), QStringLiteral("secret"));
        ownRecords({QStringLiteral("anna")});
        env.loginAs(QStringLiteral("system"), TestEnvironment::rights("1", {}, true));
        change(openDialog(), QStringLiteral("anna"), QStringLiteral("secret"), QStringLiteral("anne"), {}, {});
        QCOMPARE(owned(QStringLiteral("company"), QStringLiteral("HY_CZZ"), QStringLiteral("anne")), 1);
        QCOMPARE(appState().OperatorName, QStringLiteral("system"));
        QVERIFY(passwordWorks(QStringLiteral("anne"), QString())); // an empty new password is allowed
    }

    void failedRenameWritesNothing()
    {
        TestEnvironment env;
        env.useLocalDatabase();
        addOperator(QStringLiteral("anna"), QStringLiteral("secret"));
        ownRecords({QStringLiteral("anna")});
        TableRows::refuse(Db::inUse(), QStringLiteral("service"), QStringLiteral("update"), QStringLiteral("database is locked"));
        env.loginAs(QStringLiteral("anna"), TestEnvironment::rights("3"));

        change(openDialog(), QStringLiteral("anna"), QStringLiteral("secret"), QStringLiteral("安娜"), QStringLiteral("new"),
               QStringLiteral("new"));

        QCOMPARE(env.messages().shown().size(), 1);
        QVERIFY(env.messages().last().text.startsWith(QStringLiteral("保存失败：")));
        QVERIFY(env.messages().last().text.contains(QStringLiteral("database is locked")));
        QCOMPARE(env.messages().last().title, QStringLiteral("更改密码"));
        for (const auto &[table, column] : PasswordChange::ownerColumns())
            QVERIFY2(owned(table, column, QStringLiteral("anna")) == 1, qPrintable(table + "." + column));
        QVERIFY(passwordWorks(QStringLiteral("anna"), QStringLiteral("secret")));
        QCOMPARE(appState().OperatorName, QStringLiteral("anna"));
    }

    void refusalsChangeNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("old");
        QTest::addColumn<QString>("newPassword");
        QTest::addColumn<QString>("again");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("icon");
        const int critical = int(Messages::Icon::Critical), none = int(Messages::Icon::None);
        QTest::newRow("empty name") << "  " << "secret" << "a" << "a" << "用户名不能为空" << "更改密码" << critical;
        QTest::newRow("new passwords differ") << "anna" << "secret" << "a" << "b" << "两次输入新密码不一致" << "更改密码" << critical;
        QTest::newRow("unknown operator") << "ghost" << "" << "a" << "a" << "系统无此用户" << "更改密码" << critical;
        QTest::newRow("wrong old password") << "anna" << "Secret" << "a" << "a" << "旧密码输入不正确，更改失败！"
                                            << "澄岚会员管理系统" << none;
    }
    void refusalsChangeNothing()
    {
        QFETCH(QString, name);
        QFETCH(QString, old);
        QFETCH(QString, newPassword);
        QFETCH(QString, again);
        QFETCH(QString, message);
        QFETCH(QString, title);
        QFETCH(int, icon);
        TestEnvironment env;
        env.useLocalDatabase();
        addOperator(QStringLiteral("anna"), QStringLiteral("secret"));
        ownRecords({QStringLiteral("anna")});
        env.loginAs(QStringLiteral("anna"), TestEnvironment::rights("3"));

        change(openDialog(), name, old, QStringLiteral("安娜"), newPassword, again);

        QCOMPARE(env.messages().texts(), QStringList{message});
        QCOMPARE(env.messages().last().title, title);
        QCOMPARE(int(env.messages().last().icon), icon);
        QVERIFY(passwordWorks(QStringLiteral("anna"), QStringLiteral("secret")));
        QCOMPARE(owned(QStringLiteral("KH_ACT"), QStringLiteral("Action_CZZ"), QStringLiteral("anna")), 1);
        QCOMPARE(appState().OperatorName, QStringLiteral("anna"));
    }

    void withoutNewNameOnlyThePasswordChanges_data()
    {
        QTest::addColumn<QString>("newName");
        QTest::newRow("empty") << "   ";
        QTest::newRow("the same name") << "anna";
    }
    void withoutNewNameOnlyThePasswordChanges()
    {
        QFETCH(QString, newName);
        TestEnvironment env;
        env.useLocalDatabase();
        addOperator(QStringLiteral("anna"), QStringLiteral("secret"));
        ownRecords({QStringLiteral("anna")});
        env.loginAs(QStringLiteral("anna"), TestEnvironment::rights("3"));
        const PasswordChange::Outcome outcome =
            PasswordChange::apply(Db::inUse(), {QStringLiteral("anna"), QStringLiteral("secret"), newName, QStringLiteral("x"), QStringLiteral("x")});
        QCOMPARE(outcome.status, PasswordChange::Status::Changed);
        QVERIFY(!outcome.renamed);
        QVERIFY(passwordWorks(QStringLiteral("anna"), QStringLiteral("x")));
        QCOMPARE(owned(QStringLiteral("sales"), QStringLiteral("sal_CZZ"), QStringLiteral("anna")), 1);
    }

    void shippedAdministratorWithEmptyPassword()
    {
        TestEnvironment env;
        env.useLocalDatabase();
        change(openDialog(), QStringLiteral("system"), QString(), QString(), QStringLiteral("admin"), QStringLiteral("admin"));
        QCOMPARE(env.messages().texts(), QStringList{QStringLiteral("已成功更改密码，下次登录生效")});
        QVERIFY(passwordWorks(QStringLiteral("system"), QStringLiteral("admin")));
    }
};

QTEST_MAIN(TestPasswordChange)
#include "tst_passwordchange.moc"
