/*
 * Tests CareTime::moment, which turns typed time text into a moment, and InteractionRecord's add
 * and edit checks and its inserts and updates on the KH_ACT table of a local database. Each case
 * starts from interaction(), a passing form, and overrides single boxes. The checks and moment
 * read a fixed today, so a time typed alone lands on a known day. The write tests read the row
 * back with TableRows and compare its columns as text, including columns that the update must
 * leave alone.
 */
#include "membercare/caretime.h"
#include "membercare/interactionrecord.h"

#include "shared/data/sessions/database.h"

#include "support/tablerows.h"
#include "support/testenvironment.h"

#include <QTest>

namespace {

const QDate today(2026, 5, 31);

// Tixin 0 switches the follow-up off, so the empty alerttime passes. A case that turns Tixin on
// must also type a time.
FormValues interaction(const FormValues &changes = {})
{
    FormValues v = {{"KH_ID", "1"},          {"Action_Connect", "张三"}, {"ActionType", "电话"},
                    {"BeginTime", "2026/5/31 09:00:00"}, {"EndTime", "2026/5/31 09:30:00"},
                    {"action_Class", "高"},   {"Tixin", "0"},           {"alerttime", ""},
                    {"field1", "店内"},       {"field2", "f2"},         {"field3", "f3"},
                    {"field4", "f4"},         {"Action_Discription", "回访\n第二行"}, {"GK", "0"}};
    for (auto it = changes.cbegin(); it != changes.cend(); ++it)
        v.insert(it.key(), it.value());
    return v;
}

// The shipped database with the member the values name (HY_ID 1): a record
// is stored only for a member who is there.
Db::Connection withTheMember(TestEnvironment &env)
{
    Db::Connection db = env.useLocalDatabase();
    TableRows::addNumberedMembers(db, 1);
    return db;
}

} // namespace

// The interaction dialogs' checks and writes, against a real database file.
class TestInteractionRecord : public QObject
{
    Q_OBJECT
private slots:
    // The accepted shapes are a date with a time to the minute or second, a date alone read as
    // midnight, and a time alone with blanks around it, placed on today.
    void moment_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDateTime>("expected"); // invalid: not a moment
        QTest::newRow("short date and time") << "2026/6/1 14:30:05" << QDateTime(QDate(2026, 6, 1), QTime(14, 30, 5));
        QTest::newRow("short date and minutes") << "2026/6/1 8:05" << QDateTime(QDate(2026, 6, 1), QTime(8, 5));
        QTest::newRow("ISO date and time") << "2026-06-01 14:30:00" << QDateTime(QDate(2026, 6, 1), QTime(14, 30));
        QTest::newRow("date alone, at midnight") << "2026-6-1" << QDateTime(QDate(2026, 6, 1), QTime(0, 0));
        QTest::newRow("time alone, today") << " 16:45 " << QDateTime(today, QTime(16, 45));
        // A day or an hour that does not exist yields no moment rather than being carried into the
        // next unit.
        QTest::newRow("30 February") << "2026/2/30 10:00" << QDateTime();
        QTest::newRow("hour 25") << "2026/6/1 25:00" << QDateTime();
        QTest::newRow("words") << "明天下午" << QDateTime();
        QTest::newRow("blank") << "   " << QDateTime();
    }
    void moment()
    {
        QFETCH(QString, typed);
        QFETCH(QDateTime, expected);
        const auto m = CareTime::moment(typed, today);
        // value_or maps an empty optional to an invalid QDateTime, so one column covers both
        // outcomes.
        QCOMPARE(m.value_or(QDateTime()), expected);
    }

    void checks_data()
    {
        QTest::addColumn<bool>("detail");
        QTest::addColumn<QString>("rights");
        QTest::addColumn<FormValues>("values");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("criticalTitle");

        // mayNot holds no rights at all. The add check takes none and passes with it.
        const QString may = TestEnvironment::rights("1", {"e_acti"});
        const QString mayNot = TestEnvironment::rights("1");
        QTest::newRow("add: complete") << false << mayNot << interaction() << "" << "";
        QTest::newRow("add: no member") << false << mayNot << interaction({{"KH_ID", ""}}) << "会员还没选定" << "";
        // The member is missing and the follow-up time is bad. The member's message wins, so the
        // member is checked first.
        QTest::newRow("add: member before the time")
            << false << mayNot << interaction({{"KH_ID", ""}, {"Tixin", "1"}, {"alerttime", "x"}}) << "会员还没选定" << "";
        QTest::newRow("add: follow-up time not a date")
            << false << mayNot << interaction({{"Tixin", "1"}, {"alerttime", "下周"}}) << "提醒时间非法" << "";
        // With the follow-up on, an empty time is refused just like a wrong one.
        QTest::newRow("add: follow-up time empty")
            << false << mayNot << interaction({{"Tixin", "1"}, {"alerttime", ""}}) << "提醒时间非法" << "";
        // With the follow-up off the time is not read, so words there pass.
        QTest::newRow("add: time not checked without follow-up")
            << false << mayNot << interaction({{"Tixin", "0"}, {"alerttime", "下周"}}) << "" << "";
        // Type and priority may both stay unchosen.
        QTest::newRow("add: no type, no priority")
            << false << mayNot << interaction({{"ActionType", ""}, {"action_Class", ""}}) << "" << "";
        QTest::newRow("detail: complete") << true << may << interaction() << "" << "";
        QTest::newRow("detail: without the right")
            << true << mayNot << interaction({{"KH_ID", ""}}) << "您无权修改活动资料" << "修改资料";
        // The feedback right e_serv does not open interaction edits. The title marks this as a
        // rights refusal.
        QTest::newRow("detail: right of another kind")
            << true << TestEnvironment::rights("1", {"e_serv"}) << interaction() << "您无权修改活动资料" << "修改资料";
        // Spaces alone count as no member. The edit check's wording differs from the add check's.
        QTest::newRow("detail: blank member") << true << may << interaction({{"KH_ID", "  "}}) << "客户没选定" << "";
        QTest::newRow("detail: follow-up time not a date")
            << true << may << interaction({{"Tixin", "1"}, {"alerttime", "2026/13/1"}}) << "提醒时间非法" << "";
    }
    void checks()
    {
        QFETCH(bool, detail);
        QFETCH(QString, rights);
        QFETCH(FormValues, values);
        QFETCH(QString, message);
        QFETCH(QString, criticalTitle);
        const CareCheck c = detail ? InteractionRecord::checkEdit(values, rights, today)
                                   : InteractionRecord::checkAdd(values, today);
        QCOMPARE(c.message, message);
        QCOMPARE(c.criticalTitle, criticalTitle);
    }

    void insertWritesEveryBox()
    {
        TestEnvironment env;
        Db::Connection db = withTheMember(env);
        const Result r = InteractionRecord::insert(
            db, interaction({{"Tixin", "1"}, {"alerttime", "2026/6/2 8:30"}, {"GK", "1"}}), "O'Brien", today).result;
        QVERIFY2(r, qPrintable(r.error));
        const QSqlRecord row = TableRows::row(db, "KH_ACT", r.newId);
        // Tixin becomes alert and GK becomes public. The typed times come back as yyyy-MM-dd
        // HH:mm:ss, so a follow-up typed with minutes gains 00 seconds. The description keeps its
        // line break.
        const QVariantMap expected = {
            {"companyid", 1},          {"Action_Connect", "张三"},          {"ActionType", "电话"},
            {"BeginTime", "2026-05-31 09:00:00"}, {"EndTime", "2026-05-31 09:30:00"}, {"action_Class", "高"},
            {"alert", "1"},            {"alerttime", "2026-06-02 08:30:00"}, {"field1", "店内"},
            {"field2", "f2"},          {"field3", "f3"},                     {"field4", "f4"},
            {"Action_Discription", "回访\n第二行"}, {"public", "1"},         {"Action_CZZ", "O'Brien"}};
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QCOMPARE(row.value(it.key()).toString(), it.value().toString());
    }

    // What the boxes hold is what is stored: free text in the time boxes as
    // typed, a moment in its stored form (a date alone without a time), and
    // an unchosen type or priority as an empty text, never as no value.
    void textsAreStoredAsTyped_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed"); // a null text: an unchosen list
        QTest::addColumn<QString>("stored");
        QTest::newRow("a start in words") << "BeginTime" << "明天上午" << "明天上午";
        QTest::newRow("an end in words") << "EndTime" << " 下午三点左右 " << " 下午三点左右 ";
        // Unlike the feedback dates, a blank start here is an empty text and not NULL, as the
        // isNull check below requires.
        QTest::newRow("a blank start") << "BeginTime" << "" << "";
        // 8:05 gains a zero-padded hour and 00 seconds.
        QTest::newRow("a start with its time") << "BeginTime" << "2026/6/1 8:05" << "2026-06-01 08:05:00";
        QTest::newRow("a start of a date alone") << "BeginTime" << "2026/6/1" << "2026-06-01";
        QTest::newRow("no type chosen") << "ActionType" << QString() << "";
        QTest::newRow("no priority chosen") << "action_Class" << QString() << "";
        QTest::newRow("a place with blanks") << "field1" << " 店内 " << " 店内 ";
    }
    void textsAreStoredAsTyped()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        TestEnvironment env;
        Db::Connection db = withTheMember(env);
        const Result r = InteractionRecord::insert(db, interaction({{box, typed}}), "anna", today).result;
        QVERIFY2(r, qPrintable(r.error));
        const QVariant value = TableRows::row(db, "KH_ACT", r.newId).value(box);
        // This check fails any case where an unchosen list or a blank box comes back as NULL.
        QVERIFY(!value.isNull());
        QCOMPARE(value.toString(), stored);
    }

    void insertWithoutFollowUpLeavesItsTime()
    {
        TestEnvironment env;
        Db::Connection db = withTheMember(env);
        // The follow-up is off but a time is typed, to show that the typed time is dropped.
        const Result r = InteractionRecord::insert(
            db, interaction({{"ActionType", ""}, {"action_Class", ""}, {"alerttime", "2026/6/2 8:30"}}), "anna", today).result;
        QVERIFY(r);
        const QSqlRecord row = TableRows::row(db, "KH_ACT", r.newId);
        QCOMPARE(row.value("alert").toString(), QStringLiteral("0"));
        // alert is stored as 0 and alerttime as NULL, and GK 0 gives public 0.
        QVERIFY(row.value("alerttime").isNull());
        QCOMPARE(row.value("ActionType").toString(), QString());
        QCOMPARE(row.value("action_Class").toString(), QString());
        QCOMPARE(row.value("public").toString(), QStringLiteral("0"));
    }

    void updateRewritesTheLoadedRowOnly()
    {
        TestEnvironment env;
        Db::Connection db = env.useLocalDatabase();
        const qint64 mine = TableRows::insert(db, "KH_ACT",
                                                {{"companyid", 1}, {"alert", "1"}, {"alerttime", "2026-05-01 09:00:00"},
                                                 {"field4", "kept"}, {"Action_CZZ", "anna"}, {"Action_Connect", "old"}});
        // A second row that the update must not touch; its Action_Connect is checked at the end.
        const qint64 other = TableRows::insert(db, "KH_ACT", {{"companyid", 1}, {"Action_Connect", "other"}});

        // update takes no operator argument. The form types a new field4, so the kept value shows
        // that update leaves that column alone.
        const Result r = InteractionRecord::update(db, mine, interaction({{"KH_ID", "7"}, {"field4", "typed"}}), today);
        QVERIFY2(r, qPrintable(r.error));
        const QSqlRecord row = TableRows::row(db, "KH_ACT", mine);
        QCOMPARE(row.value("companyid").toInt(), 7);
        QCOMPARE(row.value("Action_Connect").toString(), QStringLiteral("张三"));
        // The follow-up switched off stops the reminders.
        QCOMPARE(row.value("alert").toString(), QStringLiteral("0"));
        QVERIFY(row.value("alerttime").isNull());
        // The owner and field4 stay.
        QCOMPARE(row.value("field4").toString(), QStringLiteral("kept"));
        QCOMPARE(row.value("Action_CZZ").toString(), QStringLiteral("anna"));
        QCOMPARE(TableRows::row(db, "KH_ACT", other).value("Action_Connect").toString(), QStringLiteral("other"));
    }

    void updateOfAGoneRowFails()
    {
        TestEnvironment env;
        Db::Connection db = env.useLocalDatabase();
        // No KH_ACT row 99 is expected in the database as set up, so the failure carries
        // Reason::recordGone().
        const Result r = InteractionRecord::update(db, 99, interaction(), today);
        QVERIFY(!r);
        QCOMPARE(r.error, Reason::recordGone());
    }

    void refusedInsertIsReported()
    {
        TestEnvironment env;
        Db::Connection db = withTheMember(env);
        // TableRows::refuse makes inserts into KH_ACT fail. The error must begin with
        // Reason::writeFailed(), and the table must stay at zero rows, so nothing of the failed
        // record is kept.
        TableRows::refuse(db, "KH_ACT");
        const Result r = InteractionRecord::insert(db, interaction(), "anna", today).result;
        QVERIFY(!r);
        QVERIFY2(r.error.startsWith(Reason::writeFailed()), qPrintable(r.error));
        QCOMPARE(TableRows::count(db, "KH_ACT"), 0);
    }
};

QTEST_GUILESS_MAIN(TestInteractionRecord)
#include "tst_interactionrecord.moc"
