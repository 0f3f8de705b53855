/*
 * Drives FeedbackRecord's two checks through a table of form values, then its writes against a
 * local database from TestEnvironment. Every case starts from feedback(), a complete form that
 * passes, and changes only the boxes under test, so each expected message points at one rule. The
 * checks take a fixed today, which makes dates and times typed alone independent of the clock. The
 * write tests read the stored row back through TableRows and compare its columns as text.
 */
#include "membercare/feedbackrecord.h"

#include "shared/data/sessions/database.h"

#include "support/tablerows.h"
#include "support/testenvironment.h"

#include <QTest>

namespace {

const QDate today(2026, 5, 31);

// Each change replaces the box of the same name or adds it. Boxes not named keep their passing
// values.
FormValues feedback(const FormValues &changes = {})
{
    FormValues v = {{"service_Begintime", "2026/5/30"}, {"CustName", "A001"},     {"KH_ID", "1"},
                    {"service_connect", "张三"},         {"service_type", "投诉"}, {"service_end", "0"},
                    {"service_endtime", ""},             {"service_product", "洗发水"}, {"GK", "0"},
                    {"field1", "门店"},                  {"field2", "f2"},         {"field3", "f3"},
                    {"field4", "f4"},                    {"description", "太慢"}};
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

// Feedback: the two dialogs' checks and writes, and GetCompanyId.
class TestFeedbackRecord : public QObject
{
    Q_OBJECT
private slots:
    // An empty message means the check passes. criticalTitle is set only where the refusal is
    // shown under its own title, which here is the missing right.
    void checks_data()
    {
        QTest::addColumn<bool>("detail");
        QTest::addColumn<QString>("rights");
        QTest::addColumn<FormValues>("values");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("criticalTitle");

        // checkAdd takes no rights, so the add rows simply pass mayNot. mayNot holds only e_acti,
        // which does not let a feedback detail edit through.
        const QString may = TestEnvironment::rights("1", {"e_serv"});
        const QString mayNot = TestEnvironment::rights("1", {"e_acti"});
        QTest::newRow("add: complete") << false << mayNot << feedback() << "" << "";
        // Both the type and the member are bad, and the type's message is expected, so the type is
        // checked first. A single space counts as no type.
        QTest::newRow("add: type before member")
            << false << mayNot << feedback({{"service_type", " "}, {"KH_ID", ""}}) << "反馈类型不能为空" << "";
        QTest::newRow("add: no member") << false << mayNot << feedback({{"KH_ID", ""}}) << "会员没选定" << "";
        // A blank start and an empty end are left unchecked rather than read as bad dates.
        QTest::newRow("add: blank dates") << false << mayNot
                                          << feedback({{"service_Begintime", " "}, {"service_endtime", ""}}) << "" << "";
        QTest::newRow("add: date not a date")
            << false << mayNot << feedback({{"service_Begintime", "昨天"}}) << "反馈时间非法" << "";
        // A day that does not exist in its month is refused, not moved into the next month.
        QTest::newRow("add: end not a date")
            << false << mayNot << feedback({{"service_endtime", "2026/2/30"}}) << "反馈结束时间非法" << "";
        QTest::newRow("detail: complete") << true << may << feedback() << "" << "";
        // The member number is empty too, yet the rights message comes first.
        QTest::newRow("detail: without the right")
            << true << mayNot << feedback({{"CustName", ""}}) << "您无权修改服务资料" << "修改资料";
        QTest::newRow("detail: no member number") << true << may << feedback({{"CustName", "  "}}) << "会员编号不能为空" << "";
        QTest::newRow("detail: no member name")
            << true << may << feedback({{"service_connect", ""}}) << "会员姓名不能为空" << "";
        QTest::newRow("detail: date not a date")
            << true << may << feedback({{"service_Begintime", "x"}}) << "反馈时间非法" << "";
        // The edit check words a bad end date differently from the add check.
        QTest::newRow("detail: end not a date")
            << true << may << feedback({{"service_endtime", "x"}}) << "服务结束时间非法" << "";
        // checkEdit, unlike checkAdd, does not require KH_ID.
        QTest::newRow("detail: an empty member id is no stop")
            << true << may << feedback({{"KH_ID", ""}}) << "" << "";
    }
    void checks()
    {
        QFETCH(bool, detail);
        QFETCH(QString, rights);
        QFETCH(FormValues, values);
        QFETCH(QString, message);
        QFETCH(QString, criticalTitle);
        const CareCheck c = detail ? FeedbackRecord::checkEdit(values, rights, today)
                                   : FeedbackRecord::checkAdd(values, today);
        QCOMPARE(c.message, message);
        QCOMPARE(c.criticalTitle, criticalTitle);
    }

    // The stored row shows each conversion. KH_ID becomes companyid, a typed date becomes
    // yyyy-MM-dd, service_end 1 becomes its finished text and GK goes to service_gk. The operator
    // name, apostrophe included, goes to service_CZZ.
    void insertWritesEveryBox()
    {
        TestEnvironment env;
        Db::Connection db = withTheMember(env);
        const Result r = FeedbackRecord::insert(
            db, feedback({{"service_end", "1"}, {"service_endtime", "2026/5/31"}, {"GK", "1"}}), "O'Brien", today).result;
        QVERIFY2(r, qPrintable(r.error));
        const QSqlRecord row = TableRows::row(db, "service", r.newId);
        const QVariantMap expected = {
            {"companyid", 1},           {"service_type", "投诉"},     {"service_product", "洗发水"},
            {"service_Begintime", "2026-05-30"}, {"service_connect", "张三"},
            {"service_endtime", "2026-05-31"},   {"service_end", "已完成"}, {"description", "太慢"},
            {"field1", "门店"},         {"field2", "f2"},             {"field3", "f3"},
            {"field4", "f4"},           {"service_gk", "1"},          {"service_CZZ", "O'Brien"}};
        // Comparing as text lets the integer companyid match however the column hands it back.
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QCOMPARE(row.value(it.key()).toString(), it.value().toString());
    }

    // The state and the end date are independent; blank dates store none.
    void stateAndDatesApart()
    {
        TestEnvironment env;
        Db::Connection db = withTheMember(env);
        // The form is unfinished yet carries an end date one day after today, and the row keeps
        // both.
        const Result open =
            FeedbackRecord::insert(db, feedback({{"service_end", "0"}, {"service_endtime", "2026/6/1"}, {"service_Begintime", ""}}),
                                   "a", today)
                .result;
        const QSqlRecord row = TableRows::row(db, "service", open.newId);
        QCOMPARE(row.value("service_end").toString(), QStringLiteral("未完成"));
        QCOMPARE(row.value("service_endtime").toString(), QStringLiteral("2026-06-01"));
        QVERIFY(row.value("service_Begintime").isNull());
        const Result done =
            FeedbackRecord::insert(db, feedback({{"service_end", "1"}, {"service_endtime", ""}}), "a", today).result;
        const QSqlRecord row2 = TableRows::row(db, "service", done.newId);
        QCOMPARE(row2.value("service_end").toString(), QStringLiteral("已完成"));
        QVERIFY(row2.value("service_endtime").isNull());
    }

    // A date alone is stored as a date, so that the lists show no time of
    // day nobody typed; an unchosen product is an empty text.
    void textsAndDatesAreStoredAsTyped_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed"); // a null text: an unchosen list
        QTest::addColumn<QString>("stored");
        QTest::newRow("a date alone") << "service_Begintime" << "2026/5/30" << "2026-05-30";
        QTest::newRow("a date and a time") << "service_Begintime" << "2026/5/30 8:00" << "2026-05-30 08:00:00";
        // With no date typed, the fixed today supplies the day, and the time gains seconds.
        QTest::newRow("a time alone falls today") << "service_Begintime" << "8:00" << "2026-05-31 08:00:00";
        // A null QString is how an unchosen list arrives. It must be stored as an empty text.
        QTest::newRow("no product chosen") << "service_product" << QString() << "";
        // Leading and trailing blanks and the line break are all kept; nothing is trimmed before
        // storing.
        QTest::newRow("a content with blanks") << "description" << " 太慢 \n" << " 太慢 \n";
    }
    void textsAndDatesAreStoredAsTyped()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        TestEnvironment env;
        Db::Connection db = withTheMember(env);
        const Result r = FeedbackRecord::insert(db, feedback({{box, typed}}), "anna", today).result;
        QVERIFY2(r, qPrintable(r.error));
        const QVariant value = TableRows::row(db, "service", r.newId).value(box);
        // Every case here must store a value, so an empty text that came back as NULL fails.
        QVERIFY(!value.isNull());
        QCOMPARE(value.toString(), stored);
    }

    void updateKeepsBlankDatesOwnerAndField4()
    {
        TestEnvironment env;
        Db::Connection db = env.useLocalDatabase();
        const qint64 id = TableRows::insert(db, "service",
                                              {{"companyid", 1}, {"service_Begintime", "2026-01-01 00:00:00"},
                                               {"service_endtime", "2026-01-05 00:00:00"}, {"service_end", "未完成"},
                                               {"field4", "kept"}, {"service_CZZ", "anna"}});
        // update takes no operator name, and the test expects the old service_CZZ to remain.
        // field4 keeps its stored value although the form types a new one.
        const Result r = FeedbackRecord::update(
            db, id,
            feedback({{"KH_ID", "3"}, {"service_Begintime", ""}, {"service_endtime", " "}, {"service_end", "1"},
                      {"service_product", ""}, {"field4", "typed"}}),
            today);
        QVERIFY2(r, qPrintable(r.error));
        const QSqlRecord row = TableRows::row(db, "service", id);
        QCOMPARE(row.value("companyid").toInt(), 3);
        // Blank start and end boxes leave the stored dates as they were. On an insert, blanks
        // store NULL instead.
        QCOMPARE(row.value("service_Begintime").toString(), QStringLiteral("2026-01-01 00:00:00"));
        QCOMPARE(row.value("service_endtime").toString(), QStringLiteral("2026-01-05 00:00:00"));
        QCOMPARE(row.value("service_end").toString(), QStringLiteral("已完成"));
        QCOMPARE(row.value("service_product").toString(), QString());
        QCOMPARE(row.value("field4").toString(), QStringLiteral("kept"));
        QCOMPARE(row.value("service_CZZ").toString(), QStringLiteral("anna"));
    }

    void updateOfAGoneRowFails()
    {
        TestEnvironment env;
        Db::Connection db = env.useLocalDatabase();
        // The test relies on there being no service row with key 5, so the update reports
        // Reason::recordGone().
        const Result r = FeedbackRecord::update(db, 5, feedback(), today);
        QCOMPARE(r.error, Reason::recordGone());
    }

    void getCompanyId()
    {
        TestEnvironment env;
        Db::Connection db = env.useLocalDatabase();
        // Two members share one company name. The expected key is 17, the first of the two added.
        TableRows::addMember(db, {{"HY_XM", "a"}, {"company_name", "O'Brien & Co"}, {"id", 17}});
        TableRows::addMember(db, {{"HY_XM", "b"}, {"company_name", "O'Brien & Co"}, {"id", 18}});
        QCOMPARE(GetCompanyId(db, "O'Brien & Co").value_or(-1), 17);
        // A name that matches no member gives an empty optional, and so does a default-constructed
        // connection.
        QVERIFY(!GetCompanyId(db, "A001"));
        QVERIFY(!GetCompanyId(Db::Connection(), "O'Brien & Co"));
    }

    // Each with its key, by which a save finds the one picked again.
    void productsInStoredOrder()
    {
        TestEnvironment env;
        Db::Connection db = env.useLocalDatabase();
        QList<HeldNames::Picked> inserted;
        for (const char *name : {"洗发水", "毛巾", "O'Neil"}) {
            TableRows::insert(db, "product", {{"product", QString::fromUtf8(name)}});
            // The key is read right after each insert as max(id), which pairs each name with the
            // row just added.
            inserted.append({QString::fromUtf8(name),
                             Db::scalar(db, {QStringLiteral("select max(id) from product"), {}}).value_or(0).toLongLong()});
        }
        // The names include an apostrophe. The list must match in insertion order, keys included.
        QCOMPARE(FeedbackRecord::products(db), inserted);
    }
};

QTEST_GUILESS_MAIN(TestFeedbackRecord)
#include "tst_feedbackrecord.moc"
