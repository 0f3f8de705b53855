/*
 * Tests the password-change window and PasswordChange::apply, including the rename that can come
 * with a change, against the rule that keeps operator names apart and the owner columns listed by
 * Operators::ownerColumns. Fixtures insert operators straight into sys_user with hashed passwords,
 * seed one record per owner column per name, and count records back with exact comparison so that
 * case-folded matches are not counted. Tests tagged with an engine run on SQLite and, when a test
 * server is set, on PostgreSQL. The race test wraps the server session in BeforeTheTurn so another
 * counter writes between a change's reads and its writes, and ownedSaves lists each save that
 * writes an owner column so one test can try all of them.
 */
#include "login/changepwd.h"
#include "login/frmlogin.h"
#include "login/frmusermanage.h"
#include "login/loginservice.h"
#include "login/memberimport.h"
#include "login/operators.h"
#include "login/passwordchange.h"
#include "mainwindow/listqueries.h"
#include "membercare/feedbackrecord.h"
#include "membercare/interactionrecord.h"
#include "membercare/pointsexchange.h"
#include "members/memberrecord.h"
#include "sales/recharge.h"
#include "sales/salerecord.h"

#include "login/loginclick.h"
#include "login/memorysource.h"
#include "sales/salefixture.h"

#include "openers.h"
#include "shared/data/state/appstate.h"
#include "shared/data/sessions/database.h"
#include "shared/data/sessions/dialect.h"
#include "shared/data/state/passwords.h"
#include "shared/data/names/textfold.h"
#include "shared/ui/windowregistry.h"

#include "support/formdriver.h"
#include "support/messagerecorder.h"
#include "support/othercounter.h"
#include "support/passingsession.h"
#include "support/tablerows.h"
#include "support/testenvironment.h"
#include "support/testserver.h"

#include <QComboBox>
#include <functional>
#include <utility>
#include <QLineEdit>
#include <QTest>

namespace {

// Writes the row directly, past the dialogs' name rule, with Uright "3" and the password hashed as
// the login check expects; a failed insert fails the calling test.
void addOperator(const QString &name, const QString &password)
{
    QVERIFY(Db::run(Db::inUse(), {QStringLiteral("insert into sys_user (user_name, user_pwd, Uright) values (?, ?, '3')"),
                                  {name, Passwords::hash(password)}}));
}

// One record of each owner column for each name.
void ownRecords(const QStringList &names)
{
    // Each inserted record sets only the owner column, so seeding names a and b leaves one row per
    // name in every owner column, the baseline the rename checks count against. Identifiers are
    // double-quoted as they stand.
    for (const auto &[table, column] : Operators::ownerColumns()) {
        for (const QString &name : names)
            QVERIFY(Db::run(Db::inUse(), {QStringLiteral("insert into \"%1\" (\"%2\") values (?)").arg(table, column), {name}}));
    }
}

// collate binary makes the comparison exact on SQLite, so a name that differs only in letter case
// is not counted.
int owned(const QString &table, const QString &column, const QString &name)
{
    return Db::scalar(Db::inUse(), {QStringLiteral("select count(*) from \"%1\" where \"%2\" = ? collate binary").arg(table, column),
                                    {name}})
        ->toInt();
}

// Real login check: true only when that name and password let the operator in.
bool passwordWorks(const QString &name, const QString &password)
{
    return Login::check(Db::inUse(), name, password).outcome == Login::Outcome::LoggedIn;
}

// Runs the opener under whatever login the test set up; unlike the user-management helper, it logs
// nobody in.
changePwd *openDialog()
{
    Openers::run(QStringLiteral("mnuddfasdfa"));
    return WindowRegistry::find<changePwd>();
}

// Fills operator name, old password, new name, new password and its repeat, in that order, then
// presses Command2 to apply the change.
void change(QWidget *dialog, const QString &name, const QString &old, const QString &newName, const QString &pw,
            const QString &again)
{
    Kit::type(dialog, {{"Text1", name}, {"Text2", old}, {"Text5", newName}, {"Text3", pw}, {"Text4", again}});
    Kit::click(dialog, QStringLiteral("Command2"));
}

// The engine a row of a table runs on; false (the row skipped) when it is
// the server's and no test server is set.
bool useEngine(TestEnvironment &env, const QString &engine)
{
    // Only the exact text "postgresql" selects the server; any other engine value runs on SQLite.
    const bool server = engine == QLatin1String("postgresql");
    if (server && !TestServer::available())
        return false;
    env.useDatabase(server ? Dialect::Engine::Postgres : Dialect::Engine::Sqlite);
    return true;
}

// Records of every owner column held by `name`, compared exactly, on either engine.
int ownedExactly(const QString &table, const QString &column, const QString &name)
{
    // Identifiers go through Dialect::name and the column through the dialect's exact(), so the
    // same query text counts exact matches on SQLite and on PostgreSQL.
    const Dialect &sql = Dialect::of(Db::inUse());
    return Db::scalar(Db::inUse(), {QStringLiteral("select count(*) from %1 where %2 = ?")
                                        .arg(Dialect::name(table), sql.exact(Dialect::name(column))),
                                    {name}})
        ->toInt();
}

// Same seeding as ownRecords, with identifiers quoted by the dialect so it also runs on the
// server.
void ownRecordsOn(const QStringList &names)
{
    for (const auto &[table, column] : Operators::ownerColumns()) {
        for (const QString &name : names)
            QVERIFY(Db::run(Db::inUse(), {QStringLiteral("insert into %1 (%2) values (?)")
                                              .arg(Dialect::name(table), Dialect::name(column)),
                                          {name}}));
    }
}

// The stored operator names that read as `name` by the rule for names.
QStringList namesReadingAs(const QString &name)
{
    Db::Query q(Db::inUse());
    // QVERIFY returns from the function it sits in, so it is wrapped in a lambda here; a failed
    // query then ends only the lambda, and this helper keeps its QStringList return type.
    [&] { QVERIFY(q.exec(QStringLiteral("select user_name from sys_user order by User_id"))); }();
    QStringList out;
    while (q.next()) {
        // Both sides are folded by TextFold::nameKey, so a search for "SYSTEM" returns a stored
        // "system"; matches come back in User_id order.
        if (TextFold::nameKey(q.value(0).toString()) == TextFold::nameKey(name))
            out << q.value(0).toString();
    }
    return out;
}

// Who a login of that name and password lets in; empty when refused.
QString loggedInAs(const QString &name, const QString &password)
{
    // Returns the name stored in the row that logged in, not the typed one, so a test can see
    // which of two same-reading operators a login reached.
    const Login::Attempt attempt = Login::check(Db::inUse(), name, password);
    return attempt.outcome == Login::Outcome::LoggedIn ? attempt.operatorRow.value(QStringLiteral("user_name")).toString()
                                                       : QString();
}

// A session that lets another counter act once, just before the exchange
// that takes the shop's turn goes out: between what a save read before the
// turn and its writes.
class BeforeTheTurn final : public PassingSession
{
public:
    // Wraps the real session; the meanwhile action runs at most once.
    BeforeTheTurn(std::unique_ptr<Db::Session> inner, std::function<void()> meanwhile)
        : PassingSession(std::move(inner)), m_meanwhile(std::move(meanwhile))
    {
    }
    // Looks through the batch for a statement whose text equals PostgreSQL's turn SQL. When one is
    // found and the action is still set, std::exchange empties the member and calls the old
    // action, so the other counter's writes land before the batch is passed on, and only once.
    QList<Db::Outcome> runTogether(const QList<BoundSql> &statements, const QList<Db::RowSink *> &sinks) override
    {
        const QString turn = Dialect::of(Dialect::Engine::Postgres).turnSql();
        for (const BoundSql &statement : statements) {
            if (statement.sql == turn && m_meanwhile)
                std::exchange(m_meanwhile, {})();
        }
        return PassingSession::runTogether(statements, sinks);
    }

private:
    // Emptied by the first run; an empty function also means nothing to run.
    std::function<void()> m_meanwhile;
};

// A save that writes an owner column, and the table and column it writes.
struct OwnedSave
{
    // Table whose owner column the save writes, as ownerColumns names it.
    QString table;
    QString column;
    // Runs one save for the given member id, owned by the given operator name, and returns whether
    // it reported success.
    std::function<bool(Db::Connection, qint64 member, const QString &operatorName)> save;
};

// Every save that writes an owner column, named.
const QList<std::pair<const char *, OwnedSave>> &ownedSaves()
{
    // A fixed moment, so every save gets the same date and time on every run.
    static const QDateTime now(QDate(2026, 5, 31), QTime(9, 0));
    static const QList<std::pair<const char *, OwnedSave>> saves = {
        {"new member", {"company", "HY_CZZ", [](Db::Connection db, qint64, const QString &name) {
             // Only the member's name is set; the owner column gets the operator name passed in.
             return MemberRecord::insert(db, MemberRecord::columnWrite({{"HY_XM", "李四"}}, name, now.date())).ok();
         }}},
        {"member import", {"company", "HY_CZZ", [](Db::Connection db, qint64, const QString &name) {
             // One table "members" with one "name" column and one row, mapped onto HY_XM; the
             // import is owned by the name passed.
             MemorySource source;
             source.add(QStringLiteral("members"), {{"name"}, {{QStringLiteral("王五")}}});
             return MemberImport::run(db, source, {QStringLiteral("members"), {{"HY_XM", "name"}}, name}).status
                    == MemberImport::Status::Imported;
         }}},
        {"consumption", {"sales", "sal_CZZ", [](Db::Connection db, qint64 member, const QString &name) {
             // A sale built by SaleFixture for the member, owned by the operator name, at the
             // fixed moment.
             return SaleRecord::save(db, SaleFixture::threeCoffees(member), name, now).outcome == SaleSaved::Outcome::Saved;
         }}},
        {"recharge", {"charge", "Chr_CZZ", [](Db::Connection db, qint64 member, const QString &name) {
             // Recharge for the member with the same date and expiry and an amount of 100; success
             // is the Saved outcome.
             RechargeEntry e;
             e.memberId = QString::number(member);
             e.cardKind = QStringLiteral("储值卡");
             e.date = e.expiry = now.date();
             e.amount = QStringLiteral("100");
             return Recharge::save(db, e, name).outcome == Recharge::Saved::Outcome::Saved;
         }}},
        {"points exchange", {"chance", "chance_CZZ", [](Db::Connection db, qint64 member, const QString &name) {
             // Form values keyed by field name; KH_ID ties the exchange to the member.
             const FormValues v{{"CustName", "张三"}, {"chance_title", "雨伞"}, {"Chance_No", "10"},
                                {"KH_ID", QString::number(member)}, {"salesdate", "2026-05-20"}, {"GK", "1"}};
             return PointsExchange::save(db, v, name).kind == PointsExchange::Outcome::Saved;
         }}},
        {"interaction", {"KH_ACT", "Action_CZZ", [](Db::Connection db, qint64 member, const QString &name) {
             // Begin and end times give a half-hour contact for the member.
             const FormValues v{{"KH_ID", QString::number(member)}, {"Action_Connect", "张三"}, {"ActionType", "电话"},
                                {"BeginTime", "2026/5/31 09:00:00"}, {"EndTime", "2026/5/31 09:30:00"}, {"Tixin", "0"}};
             return InteractionRecord::insert(db, v, name, now.date()).result.ok();
         }}},
        {"feedback", {"service", "service_CZZ", [](Db::Connection db, qint64 member, const QString &name) {
             // Feedback for the member, left open with service_end "0".
             const FormValues v{{"service_Begintime", "2026/5/30"}, {"KH_ID", QString::number(member)},
                                {"service_connect", "张三"}, {"service_type", "投诉"}, {"service_end", "0"}};
             return FeedbackRecord::insert(db, v, name, now.date()).result.ok();
         }}},
    };
    return saves;
}

} // namespace

// Lets QTest carry an OwnedSave in a data column, as the data function of
// savesWriteTheOperatorsNameAsItStands needs.
Q_DECLARE_METATYPE(OwnedSave)

class TestPasswordChange : public QObject
{
    Q_OBJECT
private slots:
    // Checks that each of the eight listed pairs is among ownerColumns; columns beyond them are
    // caught by everyOwnerColumnIsTriedBySave.
    void everyOwnerColumnIsKnown()
    {
        TestEnvironment env;
        const auto columns = Operators::ownerColumns();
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

    // Every owner column is written by a save savesWriteTheOperatorsNameAsItStands
    // tries, but the two no window writes (kept for the rename alone): a
    // column a save comes to write fails here until its save joins them.
    void everyOwnerColumnIsTriedBySave()
    {
        TestEnvironment env;
        QStringList tried{QStringLiteral("company.kh_czz"), QStringLiteral("kh_lxr.lxr_czz")};
        for (const auto &[label, save] : ownedSaves())
            tried << (save.table + QLatin1Char('.') + save.column).toLower();
        tried.removeDuplicates();
        tried.sort();
        QStringList owners;
        for (const auto &[table, column] : Operators::ownerColumns())
            owners << (table + QLatin1Char('.') + column).toLower();
        owners.sort();
        QCOMPARE(tried, owners);
    }

    // Blanks around the name, old password and new name are trimmed, and the two new passwords
    // differ only by a trailing blank, so the repeat is compared trimmed too. Records of the
    // second operator show that only the renamed one's move.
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
        for (const auto &[table, column] : Operators::ownerColumns()) {
            const QString where = table + "." + column;
            QVERIFY2(owned(table, column, QStringLiteral("anna")) == 0, qPrintable(where));
            QVERIFY2(owned(table, column, QStringLiteral("安娜")) == 1, qPrintable(where));
            QVERIFY2(owned(table, column, QStringLiteral("bob")) == 1, qPrintable(where));
        }
        QVERIFY(passwordWorks(QStringLiteral("安娜"), QStringLiteral("new")));
        QVERIFY(!passwordWorks(QStringLiteral("anna"), QStringLiteral("secret")));
        // The session name follows the rename because the logged-in operator renamed himself.
        QCOMPARE(appState().OperatorName, QStringLiteral("安娜"));
        QVERIFY(dialog->isVisible()); // the dialog stays open
    }

    // The administrator renames another operator: records move to the new name, but the session
    // keeps the administrator's name.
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

    // TableRows::refuse makes updates to service fail with a lock error, so the rename fails
    // partway through the owner columns. Every column still holding the old name, the old password
    // still working and the session name unchanged show that the rename and password change are
    // written as one unit.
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

        // Exactly one message: the save-failure prefix, the database's error text, and the
        // window's title.
        QCOMPARE(env.messages().shown().size(), 1);
        QVERIFY(env.messages().last().text.startsWith(QStringLiteral("保存失败：")));
        QVERIFY(env.messages().last().text.contains(QStringLiteral("database is locked")));
        QCOMPARE(env.messages().last().title, QStringLiteral("更改密码"));
        for (const auto &[table, column] : Operators::ownerColumns())
            QVERIFY2(owned(table, column, QStringLiteral("anna")) == 1, qPrintable(table + "." + column));
        QVERIFY(passwordWorks(QStringLiteral("anna"), QStringLiteral("secret")));
        QCOMPARE(appState().OperatorName, QStringLiteral("anna"));
    }

    // Each row breaks one rule: a blank name, different repeats, an unknown operator, or an old
    // password that differs only in letter case. The last row's message comes with another title
    // and no icon.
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
    // Whatever the refusal, the password, a sample owner record and the session name are
    // untouched, even though a new name was typed that would otherwise rename the operator.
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

    // A blank new name and the operator's own name both mean no rename.
    void withoutNewNameOnlyThePasswordChanges_data()
    {
        QTest::addColumn<QString>("newName");
        QTest::newRow("empty") << "   ";
        QTest::newRow("the same name") << "anna";
    }
    // Calls PasswordChange::apply directly, past the window: the outcome is Changed with renamed
    // false, the new password works, and records stay under the old name.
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

    // A clerk renames himself: onto a name another operator holds, by the
    // rule for names, he is refused and nothing changes; onto a name nobody
    // holds, he and his records take it. On both engines.
    void renameKeepsOperatorsApart_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("newName");
        QTest::addColumn<QString>("holder"); // who holds it already; empty: nobody else
        // The last case expects renaming to "Clerk" to go through: a name that reads as the
        // operator's own is not held by anyone else.
        const QList<std::tuple<const char *, QString, QString>> cases = {
            {"an older operator's name", QStringLiteral("amy"), QStringLiteral("amy")},
            {"a newer operator's name", QStringLiteral("zed"), QStringLiteral("zed")},
            {"the administrator's in other letters", QStringLiteral("System"), QStringLiteral("system")},
            {"a fresh name", QStringLiteral("carl"), QString()},
            {"his own in other letters", QStringLiteral("Clerk"), QString()},
        };
        // Every case runs once per engine, named "engine: case".
        for (const char *engine : {"sqlite", "postgresql"}) {
            for (const auto &[what, newName, holder] : cases)
                QTest::addRow("%s: %s", engine, what) << QString::fromLatin1(engine) << newName << holder;
        }
    }
    // On refusal, the test expects one critical name-taken message, the holder still the only
    // reader of the name, all of clerk's records his, and both operators logging in with their own
    // passwords. On success, the records move wholesale and the other operators keep theirs.
    void renameKeepsOperatorsApart()
    {
        QFETCH(QString, engine);
        QFETCH(QString, newName);
        QFETCH(QString, holder);
        TestEnvironment env;
        if (!useEngine(env, engine))
            QSKIP(qPrintable(TestServer::missing()));
        // The administrator's entry is empty, matching the shipped empty password; the map gives
        // each operator's login password for the checks below.
        const QMap<QString, QString> passwords = {{"system", ""}, {"amy", "amy1"}, {"clerk", ""}, {"zed", "z1"}};
        for (const QString name : {"amy", "clerk", "zed"})
            addOperator(name, passwords.value(name));
        ownRecordsOn({QStringLiteral("amy"), QStringLiteral("clerk"), QStringLiteral("zed")});
        env.loginAs(QStringLiteral("clerk"), TestEnvironment::rights("3"));

        // The old password is empty because clerk was created with one.
        change(openDialog(), QStringLiteral("clerk"), QString(), newName, QStringLiteral("x1"), QStringLiteral("x1"));

        // The typed name is trimmed here as it is on save, so comparisons use the stored form.
        const QString stored = newName.trimmed();
        if (!holder.isEmpty()) {
            QCOMPARE(env.messages().texts(), QStringList{Operators::nameTaken()});
            QCOMPARE(env.messages().last().icon, Messages::Icon::Critical);
            QCOMPARE(namesReadingAs(stored), QStringList{holder});
            QCOMPARE(namesReadingAs(QStringLiteral("clerk")), QStringList{QStringLiteral("clerk")});
            for (const auto &[table, column] : Operators::ownerColumns()) {
                const QString where = table + "." + column;
                QVERIFY2(ownedExactly(table, column, QStringLiteral("clerk")) == 1, qPrintable(where));
                // Records under the new name exist only when it is exactly the holder's: "amy"
                // counts 1 in each column, while "System" counts 0 because the holder is "system".
                QVERIFY2(ownedExactly(table, column, stored) == (stored == holder ? 1 : 0), qPrintable(where));
            }
            QCOMPARE(loggedInAs(QStringLiteral("clerk"), QString()), QStringLiteral("clerk"));
            QCOMPARE(loggedInAs(holder, passwords.value(holder)), holder);
            // The new password must not have reached anyone: logging in under the typed name with
            // it fails.
            QCOMPARE(loggedInAs(stored, QStringLiteral("x1")), QString());
            QCOMPARE(appState().OperatorName, QStringLiteral("clerk"));
            return;
        }
        QCOMPARE(env.messages().texts(), QStringList{QStringLiteral("已成功更改密码，下次登录生效")});
        QCOMPARE(namesReadingAs(stored), QStringList{stored});
        for (const auto &[table, column] : Operators::ownerColumns()) {
            const QString where = table + "." + column;
            QVERIFY2(ownedExactly(table, column, stored) == 1, qPrintable(where));
            QVERIFY2(ownedExactly(table, column, QStringLiteral("clerk")) == 0, qPrintable(where));
            for (const QString other : {"amy", "zed"})
                QVERIFY2(ownedExactly(table, column, other) == 1, qPrintable(where + " " + other));
        }
        QCOMPARE(loggedInAs(stored, QStringLiteral("x1")), stored);
        QCOMPARE(loggedInAs(QStringLiteral("amy"), QStringLiteral("amy1")), QStringLiteral("amy"));
        QCOMPARE(loggedInAs(QStringLiteral("zed"), QStringLiteral("z1")), QStringLiteral("zed"));
        QCOMPARE(appState().OperatorName, stored);
    }

    // Every window that sets an operator's name keeps operators apart by the
    // one rule for names, and a rename carries the operator's records in its
    // own transaction: 用户管理's 新建 and 修改 (which finds the operator
    // whatever the letter case typed, and so renames him), and
    // 更改操作员密码. On both engines.
    void everyWindowThatNamesAnOperator_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("window"); // add, modify or change (amy's own password change)
        QTest::addColumn<QString>("typed");  // the name typed
        QTest::addColumn<QString>("outcome"); // refused, renamed (amy's) or added
        // window is add, modify or change and outcome is refused, renamed, added or kept; "kept"
        // means modify found amy under her stored name and left it. The invisible-character rows
        // must be refused because they read as amy or bob.
        const QList<std::tuple<const char *, const char *, QString, const char *>> rows = {
            {"新建 amy in capitals", "add", QStringLiteral("AMY"), "refused"},
            {"新建 amy and a zero-width space", "add", QStringLiteral("amy\u200B"), "refused"},
            {"新建 amy between direction isolates", "add", QStringLiteral("\u2066amy\u2069"), "refused"},
            {"新建 amy with a byte order mark and a joiner", "add", QStringLiteral("\uFEFFa\u200Dmy"), "refused"},
            {"新建 a name of its own", "add", QStringLiteral("amelie"), "added"},
            {"修改 amy in capitals", "modify", QStringLiteral("AMY"), "renamed"},
            {"修改 amy as stored", "modify", QStringLiteral("amy"), "kept"},
            {"更改操作员密码 amy in capitals", "change", QStringLiteral("AMY"), "renamed"},
            {"更改操作员密码 bob's in capitals", "change", QStringLiteral("BOB"), "refused"},
            {"更改操作员密码 bob's and a word joiner", "change", QStringLiteral("bob\u2060"), "refused"},
            {"更改操作员密码 a name of its own", "change", QStringLiteral("amelie"), "renamed"},
        };
        for (const char *engine : {"sqlite", "postgresql"}) {
            for (const auto &[what, window, typed, outcome] : rows)
                QTest::addRow("%s: %s", engine, what) << QString::fromLatin1(engine) << QString::fromLatin1(window) << typed
                                                      << QString::fromLatin1(outcome);
        }
    }
    // For "change", amy changes her own password with her password repeated as the new one and the
    // typed text as the new name. Otherwise the administrator types the name with an empty
    // password field into user management and presses add or modify.
    void everyWindowThatNamesAnOperator()
    {
        QFETCH(QString, engine);
        QFETCH(QString, window);
        QFETCH(QString, typed);
        QFETCH(QString, outcome);
        TestEnvironment env;
        if (!useEngine(env, engine))
            QSKIP(qPrintable(TestServer::missing()));
        addOperator(QStringLiteral("amy"), QStringLiteral("a1"));
        addOperator(QStringLiteral("bob"), QStringLiteral("b1"));
        ownRecordsOn({QStringLiteral("amy"), QStringLiteral("bob")});
        if (window == QLatin1String("change")) {
            env.loginAs(QStringLiteral("amy"), TestEnvironment::rights("3"));
            change(openDialog(), QStringLiteral("amy"), QStringLiteral("a1"), typed, QStringLiteral("a1"), QStringLiteral("a1"));
        } else {
            TestEnvironment::loginAsAdministrator();
            Openers::run(QStringLiteral("frmuser"));
            auto *users = WindowRegistry::find<frmUserManage>();
            QVERIFY(users);
            Kit::type(users, {{"User_name", typed}, {"User_pwd", ""}});
            Kit::click(users, window == QLatin1String("add") ? QStringLiteral("command1") : QStringLiteral("command3"));
        }

        // The name amy's row should bear afterwards: the typed text when she was renamed,
        // otherwise "amy".
        const QString amy = outcome == QLatin1String("renamed") ? typed : QStringLiteral("amy");
        if (outcome == QLatin1String("refused")) {
            QCOMPARE(env.messages().shown().size(), 1);
            QVERIFY2(env.messages().last().text.endsWith(Operators::nameTaken()), qPrintable(env.messages().last().text));
            QCOMPARE(env.messages().last().icon, Messages::Icon::Critical);
        } else {
            const QMap<QString, QString> said = {{"add", "用户已成功加入"}, {"modify", "用户权限已成功修改"},
                                                 {"change", "已成功更改密码，下次登录生效"}};
            // Each window has its own success message, looked up by the window column.
            QCOMPARE(env.messages().texts(), QStringList{said.value(window)});
        }
        // The operators as they stand; her records went with her name, in
        // every owner column, and nobody else's moved.
        QStringList names{QStringLiteral("system"), amy, QStringLiteral("bob")};
        if (outcome == QLatin1String("added"))
            names << typed;
        names.sort();
        QStringList stored;
        Db::Query q(Db::inUse());
        QVERIFY(q.exec(QStringLiteral("select user_name from sys_user")));
        while (q.next())
            stored << q.value(0).toString();
        stored.sort();
        QCOMPARE(stored, names);
        for (const auto &[table, column] : Operators::ownerColumns()) {
            const QString where = table + "." + column;
            QVERIFY2(ownedExactly(table, column, amy) == 1, qPrintable(where));
            QVERIFY2(ownedExactly(table, column, QStringLiteral("bob")) == 1, qPrintable(where));
            // Once she is renamed, no record may still carry "amy".
            if (amy != QLatin1String("amy"))
                QVERIFY2(ownedExactly(table, column, QStringLiteral("amy")) == 0, qPrintable(where));
        }
        // Her password a1 still logs her in under her current name; modify ran with an empty
        // password field, so it kept her password.
        QCOMPARE(loggedInAs(amy, QStringLiteral("a1")), amy);
        // Who renamed herself works on under her new name.
        QCOMPARE(appState().OperatorName,
                 window == QLatin1String("change") ? amy : QStringLiteral("system"));
    }

    // An administrator who renames himself in 用户管理 works on under his
    // new name, with his records.
    void anAdministratorRenamedByLetterCaseKeepsHisRecords()
    {
        TestEnvironment env;
        env.useLocalDatabase();
        // Records owned by "system" are seeded. Modify with "System" finds the administrator by
        // the rule and renames him, and since it is his own row, the session name follows.
        ownRecords({QStringLiteral("system")});
        TestEnvironment::loginAsAdministrator();
        Openers::run(QStringLiteral("frmuser"));
        auto *users = WindowRegistry::find<frmUserManage>();
        Kit::type(users, {{"User_name", "System"}});
        Kit::click(users, QStringLiteral("command3"));
        QCOMPARE(env.messages().texts(), QStringList{QStringLiteral("用户权限已成功修改")});
        QCOMPARE(appState().OperatorName, QStringLiteral("System"));
        for (const auto &[table, column] : Operators::ownerColumns())
            QVERIFY2(owned(table, column, QStringLiteral("System")) == 1, qPrintable(table + "." + column));
        // The shipped empty password still logs him in under the new name.
        QCOMPARE(loggedInAs(QStringLiteral("System"), QString()), QStringLiteral("System"));
    }

    // The database itself refuses a second operator whose name reads as one
    // held, whoever writes it; a shop that already holds two opens, is told
    // which to rename, each keeps his own login, and the rule holds once
    // one of them is renamed.
    void databaseKeepsOperatorNamesApart_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::newRow("sqlite") << "sqlite";
        QTest::newRow("postgresql") << "postgresql";
    }
    void databaseKeepsOperatorNamesApart()
    {
        QFETCH(QString, engine);
        TestEnvironment env;
        if (!useEngine(env, engine))
            QSKIP(qPrintable(TestServer::missing()));
        // Writes straight to sys_user with password "p-" plus the name, so each row's login
        // password is known, and returns whether the database accepted it.
        auto insertName = [](const QString &name) {
            return Db::run(Db::inUse(), {QStringLiteral("insert into sys_user (user_name, user_pwd) values (?, ?)"),
                                         {name, Passwords::hash(QStringLiteral("p-") + name)}})
                .ok();
        };
        // The database itself refuses names that read as "system", whether they differ by case or
        // by width and blanks.
        QVERIFY(!insertName(QStringLiteral("SYSTEM")));
        QVERIFY(!insertName(QStringLiteral(" ｓｙｓｔｅｍ")));
        QVERIFY(insertName(QStringLiteral("amy")));

        // A shop from before: two names that read as one.
        QVERIFY(Db::run(Db::inUse(), {QStringLiteral("drop index sys_user_name_key"), {}}));
        QVERIFY(insertName(QStringLiteral("AMY")));
        // All connections are closed and a fresh one is opened before the checks, as when a shop
        // opens anew.
        Db::closeAll();
        QVERIFY(Db::inUse().isValid());
        // sameNames groups the stored names that read alike; here there is one group, "AMY" and
        // "amy".
        QCOMPARE(Operators::sameNames(Db::inUse()), QList<QStringList>{(QStringList{"AMY", "amy"})});
        // With both stored, the password decides who gets in: p-amy reaches amy and p-AMY reaches
        // AMY.
        QCOMPARE(loggedInAs(QStringLiteral("amy"), QStringLiteral("p-amy")), QStringLiteral("amy"));
        QCOMPARE(loggedInAs(QStringLiteral("amy"), QStringLiteral("p-AMY")), QStringLiteral("AMY"));

        // The login window is exercised on SQLite only. It shows a notice naming both names, and
        // AMY is still logged in.
        if (engine == QLatin1String("sqlite")) {
            // The login window reads this machine's own database.
            frmLogin login;
            login.findChild<QComboBox *>(QStringLiteral("text1"))->setCurrentText(QStringLiteral("AMY"));
            login.findChild<QLineEdit *>(QStringLiteral("Text2"))->setText(QStringLiteral("p-AMY"));
            QVERIFY(LoginClick::click(login));
            QCOMPARE(env.messages().texts(), QStringList{Operators::sameNamesNotice({{"AMY", "amy"}})});
            QVERIFY(env.messages().last().text.contains(QStringLiteral("“AMY”与“amy”")));
            QCOMPARE(appState().OperatorName, QStringLiteral("AMY"));
            Kit::closeAllWindows();
        }

        // Renaming AMY to amelie resolves the clash: amy's login is untouched, a fresh connection
        // finds no groups, and an insert of "Amy" is refused again.
        change(openDialog(), QStringLiteral("AMY"), QStringLiteral("p-AMY"), QStringLiteral("amelie"), QStringLiteral("n"),
               QStringLiteral("n"));
        QCOMPARE(env.messages().last().text, QStringLiteral("已成功更改密码，下次登录生效"));
        QCOMPARE(loggedInAs(QStringLiteral("amy"), QStringLiteral("p-amy")), QStringLiteral("amy"));
        Db::closeAll();
        QVERIFY(Db::inUse().isValid());
        QCOMPARE(Operators::sameNames(Db::inUse()), QList<QStringList>{});
        QVERIFY(!insertName(QStringLiteral("Amy")));
    }

    // A change raced on a server by another counter that renamed the
    // operator, or gave him another password, between what it read and its
    // writes: it finds that out in its writes' exchange and looks him up
    // again, so that it never carries his records from a name he no longer
    // bears nor sets a password checked against one he no longer has.
    void aChangeRacedByAnotherCounterIsCheckedAgain_data()
    {
        // meanwhile picks what the other counter does: "renamed" moves cat's row and records to
        // kitty, while "password" gives cat another password. An empty newName makes the change a
        // password change only.
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QString>("newName");
        QTest::addColumn<int>("status");
        using S = PasswordChange::Status;
        QTest::newRow("renamed, a new password") << "renamed" << "" << int(S::NoSuchOperator);
        QTest::newRow("renamed, a rename") << "renamed" << "tom" << int(S::NoSuchOperator);
        QTest::newRow("another password, a rename") << "password" << "tom" << int(S::WrongOldPassword);
    }
    // Needs a test server: a fresh shipped database, a second connection acting as the other
    // counter, and this counter's connection wrapped in BeforeTheTurn so the other's writes fall
    // between the change's reads and its writes.
    void aChangeRacedByAnotherCounterIsCheckedAgain()
    {
        QFETCH(QString, meanwhile);
        QFETCH(QString, newName);
        QFETCH(int, status);
        if (!TestServer::available())
            QSKIP(qPrintable(TestServer::missing()));
        TestEnvironment env;
        const QString address = TestServer::newShippedDatabase();
        QVERIFY(!address.isEmpty());
        OtherCounter other(address);
        QString error;
        Db::Connection db = TestServer::connectWatched(
            address,
            [&](std::unique_ptr<Db::Session> server) {
                // The inner lambda captures by reference; it runs from inside the apply call
                // below, while meanwhile and other are still alive.
                return std::make_unique<BeforeTheTurn>(std::move(server), [&] {
                    if (meanwhile == QLatin1String("password")) {
                        QVERIFY(other.run("update sys_user set user_pwd = $1 where user_name = 'cat'",
                                          {Passwords::hash(QStringLiteral("other")).toUtf8()}));
                        return;
                    }
                    // 用户管理 at the other counter: his row and his records.
                    QVERIFY(other.run("update sys_user set user_name = 'kitty' where user_name = 'cat'"));
                    for (const auto &[table, column] : Operators::ownerColumns())
                        QVERIFY(other.run(QStringLiteral("update %1 set %2 = 'kitty' where %2 = 'cat'")
                                              .arg(Dialect::name(table), Dialect::name(column))
                                              .toUtf8()));
                });
            },
            &error);
        QVERIFY2(db.isValid(), qPrintable(error));
        QVERIFY(Db::run(db, {QStringLiteral("insert into sys_user (user_name, user_pwd, Uright) values ('cat', ?, '3')"),
                             {Passwords::hash(QStringLiteral("pw"))}}));
        for (const auto &[table, column] : Operators::ownerColumns())
            QVERIFY(Db::run(db, {QStringLiteral("insert into %1 (%2) values ('cat')").arg(Dialect::name(table), Dialect::name(column)),
                                 {}}));

        // Expected: after a rename at the other counter, the recheck finds no cat, giving
        // NoSuchOperator; after a new password, "pw" no longer matches, giving WrongOldPassword.
        const PasswordChange::Outcome changed =
            PasswordChange::apply(db, {QStringLiteral("cat"), QStringLiteral("pw"), newName, QStringLiteral("new"), QStringLiteral("new")});
        QCOMPARE(int(changed.status), status);
        // What the other counter left stands: nobody bears the name the
        // change would have given, and the records are where it put them.
        const QString holder = meanwhile == QLatin1String("renamed") ? QStringLiteral("kitty") : QStringLiteral("cat");
        // Exactly one of tom, cat and kitty exists: the rename to tom never happened, and the
        // other counter's result stands.
        QCOMPARE(SaleFixture::value(db, QStringLiteral("select count(*) from sys_user where user_name in ('tom', 'cat', 'kitty')")).toInt(),
                 1);
        for (const auto &[table, column] : Operators::ownerColumns()) {
            QVERIFY2(SaleFixture::value(db, QStringLiteral("select count(*) from %1 where %2 = ?")
                                                .arg(Dialect::name(table), Dialect::of(db).exact(Dialect::name(column))),
                                        {holder})
                             .toInt()
                         == 1,
                     qPrintable(table + "." + column));
        }
        // The password that logs the holder in is the one the other counter left.
        const QString password = meanwhile == QLatin1String("renamed") ? QStringLiteral("pw") : QStringLiteral("other");
        QCOMPARE(Login::check(db, holder, password).outcome, Login::Outcome::LoggedIn);
        // The connection is released before the database is dropped, since PostgreSQL will not
        // drop a database that still has connections.
        db = Db::Connection();
        TestServer::drop(address);
    }

    // Renamed at another counter while logged in here (cat, then CAT, then
    // kitty), an operator's saves here write the name his row holds: his
    // new members and records are kitty's, and kitty's own list shows them.
    void savesWriteTheOperatorsNameAsItStands_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<OwnedSave>("save");
        // One row per engine and named save, labelled "engine, save".
        for (const char *engine : {"sqlite", "postgresql"}) {
            for (const auto &[label, save] : ownedSaves())
                QTest::addRow("%s, %s", engine, label) << QString::fromLatin1(engine) << save;
        }
    }
    // Logs cat in through the real login, then renames him twice through apply as another counter
    // would, while this session still says "cat". Each save passed "cat" must write "kitty".
    void savesWriteTheOperatorsNameAsItStands()
    {
        QFETCH(QString, engine);
        QFETCH(OwnedSave, save);
        TestEnvironment env;
        if (!useEngine(env, engine))
            QSKIP(qPrintable(TestServer::missing()));
        Db::Connection db = Db::inUse();
        SaleFixture::shop(db);
        const qint64 member = SaleFixture::addMember(db, QStringLiteral("储值卡"), 1000, 10, 1000);
        addOperator(QStringLiteral("cat"), QStringLiteral("pw"));
        const Login::Attempt login = Login::check(db, QStringLiteral("cat"), QStringLiteral("pw"));
        QCOMPARE(login.outcome, Login::Outcome::LoggedIn);
        // applyLogin sets the session from the row, which is where OperatorName comes from.
        Login::applyLogin(db, login.operatorRow);
        QCOMPARE(appState().OperatorName, QStringLiteral("cat"));

        // Another counter renames him twice; this one still says "cat".
        for (const auto &[from, to] : {std::pair{"cat", "CAT"}, std::pair{"CAT", "kitty"}}) {
            const PasswordChange::Outcome renamed =
                PasswordChange::apply(db, {from, QStringLiteral("pw"), to, QStringLiteral("pw"), QStringLiteral("pw")});
            QCOMPARE(renamed.status, PasswordChange::Status::Changed);
        }
        QCOMPARE(appState().OperatorName, QStringLiteral("cat"));

        const auto ownedBy = [&](const QString &name) {
            return SaleFixture::value(db, QStringLiteral("select count(*) from %1 where %2 = ?")
                                              .arg(Dialect::name(save.table), Dialect::of(db).exact(Dialect::name(save.column))),
                                      {name})
                .toInt();
        };
        // kitty's rows are counted before the save, so only the save's own row is measured.
        const int before = ownedBy(QStringLiteral("kitty"));
        QVERIFY(save.save(db, member, appState().OperatorName));
        QCOMPARE(ownedBy(QStringLiteral("kitty")), before + 1);
        QCOMPARE(ownedBy(QStringLiteral("cat")), 0);
        // For member saves, kitty's own member list under rights "3" finds exactly one key.
        if (save.table == QLatin1String("company")) {
            const ListQuery own = ListQueries::list(ListMode::Members, TestEnvironment::rights(QStringLiteral("3")), QStringLiteral("kitty"));
            QCOMPARE(TableRows::column(db, own.keysSql()).size(), 1);
        }
        // Where his row is gone, the name he logged in with stands.
        QVERIFY(Db::run(db, {QStringLiteral("delete from sys_user where user_name = 'kitty'"), {}}));
        QVERIFY(save.save(db, member, appState().OperatorName));
        // One row for "cat" shows that the save wrote the passed name rather than failing.
        QCOMPARE(ownedBy(QStringLiteral("cat")), 1);
    }

    // The shipped administrator has an empty password: a blank old password is accepted, and an
    // empty new name leaves the name alone.
    void shippedAdministratorWithEmptyPassword()
    {
        TestEnvironment env;
        env.useLocalDatabase();
        change(openDialog(), QStringLiteral("system"), QString(), QString(), QStringLiteral("admin"), QStringLiteral("admin"));
        QCOMPARE(env.messages().texts(), QStringList{QStringLiteral("已成功更改密码，下次登录生效")});
        QVERIFY(passwordWorks(QStringLiteral("system"), QStringLiteral("admin")));
    }
};

// QTEST_MAIN creates the application object the windows need and runs every private slot above in
// order.
QTEST_MAIN(TestPasswordChange)
#include "tst_passwordchange.moc"
