/*
 * Checks the member record code against a local database that each test opens through its own
 * TestEnvironment. Form values go in as typed text, columnWrite or detailWrite turns them into a
 * row of column values, insert or update writes that row, and the company row is read back to
 * compare. The tests cover how each column converts its text, which card columns a detail write
 * takes, and that an update keeps what another workstation changed and reports a member deleted
 * meanwhile. They also cover the number lookup, the input check's messages and their order, and
 * the order of the lookup lists.
 */
#include "members/lookuplists.h"
#include "members/memberrecord.h"

#include "shared/data/sessions/database.h"

#include "support/tablerows.h"
#include "support/testenvironment.h"

#include <QSqlRecord>
#include <QTest>

namespace {

// A member that passes every check, as the new-member dialog starts it.
FormValues validValues()
{
    // Every number box holds "0", both card dates are set and the expiry alert is off, so check()
    // passes this form; each test then replaces one or a few keys with insert so that only those
    // fields differ.
    return {{QStringLiteral("HY_XM"), QStringLiteral("张三")},       {QStringLiteral("HY_YE"), QStringLiteral("0")},
            {QStringLiteral("HY_JF"), QStringLiteral("0")},          {QStringLiteral("HY_ZJE"), QStringLiteral("0")},
            {QStringLiteral("HY_CS"), QStringLiteral("0")},          {QStringLiteral("HY_BKRQ"), QStringLiteral("2026/5/31")},
            {QStringLiteral("HY_DQRQ"), QStringLiteral("2028/5/31")}, {QStringLiteral("HY_DQTX"), QStringLiteral("0")}};
}

// Writes through columnWrite with a fixed creation date, logs the error text when the insert
// fails, and returns newId; callers judge success by id > 0 rather than by the Result.
qint64 insertMember(Db::Connection db, const FormValues &values, const QString &owner = QStringLiteral("anna"))
{
    // The owner and the date given here land in HY_CZZ and HY_CJSJ, as the Keep test reads back
    // after an update.
    const Result r = MemberRecord::insert(db, MemberRecord::columnWrite(values, owner, QDate(2026, 5, 31)));
    if (!r)
        qWarning("insert: %s", qPrintable(r.error));
    return r.newId;
}

// Reads the whole company row by a bound id; a failed query or a missing row gives an empty
// QSqlRecord, whose value() for any column is an invalid QVariant, so a comparison then fails
// instead of reading another row's data.
QSqlRecord memberRow(Db::Connection db, qint64 id)
{
    Db::Query q(db);
    if (!q.exec({QStringLiteral("select * from company where HY_ID = ?"), {id}}) || !q.next())
        return {};
    return q.record();
}

} // namespace

// Each slot is one test; a slot ending in _data gives QTest the rows that its namesake runs once
// each.
class TestMemberRecord : public QObject
{
    Q_OBJECT
private slots:
    // Each row replaces one form key with a typed text and names the value stored; texts that read
    // as no number fall back to 0 here because columnWrite converts without refusing, while
    // check() is what refuses them.
    void typedValuesAreConvertedForTheirColumns_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("balance with blanks") << "HY_YE" << " 12.5 " << "HY_YE" << QVariant(12.5);
        // Rounded to four decimals, half to even: 0.00125 lies exactly between 0.0012 and 0.0013,
        // and the even last digit 2 wins.
        QTest::newRow("balance to 4 places, half to even") << "HY_YE" << "0.00125" << "HY_YE" << QVariant(0.0012);
        QTest::newRow("full-width total") << "HY_ZJE" << "１２３４．５" << "HY_ZJE" << QVariant(1234.5);
        // The grouping comma is not read, so the whole text counts as no number and the default 0
        // is stored.
        QTest::newRow("grouped total: default") << "HY_ZJE" << "1,234.5" << "HY_ZJE" << QVariant(0);
        QTest::newRow("balance not a number: default") << "HY_YE" << "abc" << "HY_YE" << QVariant(0);
        QTest::newRow("points empty: default") << "HY_JF" << "" << "HY_JF" << QVariant(0);
        QTest::newRow("uses not a number: default") << "HY_CS" << "3次" << "HY_CS" << QVariant(0);
        // Dates are stored zero-padded as year-month-day, so 2026/3/5 becomes 2026-03-05.
        QTest::newRow("short date") << "HY_DQRQ" << "2026/3/5" << "HY_DQRQ" << QVariant("2026-03-05");
        QTest::newRow("dashed date") << "HY_SR" << "1990-5-1" << "HY_SR" << QVariant("1990-05-01");
        // An empty date reads back as empty text.
        QTest::newRow("empty date") << "HY_BKRQ" << "" << "HY_BKRQ" << QVariant("");
        QTest::newRow("e-mail") << "HY_email" << " a@b.cn " << "HY_email" << QVariant("a@b.cn");
        QTest::newRow("switch ticked") << "HY_GK" << "1" << "HY_GK" << QVariant("1");
        // A switch column stores "1" only for the text "1"; any other text stores "0".
        QTest::newRow("switch of anything else") << "HY_SJ" << "yes" << "HY_SJ" << QVariant("0");
        QTest::newRow("remark trimmed, lines kept") << "HY_BZ" << " a\nb " << "HY_BZ" << QVariant("a\nb");
        QTest::newRow("number trimmed") << "HY_NO" << " A001 " << "HY_NO" << QVariant("A001");
    }
    void typedValuesAreConvertedForTheirColumns()
    {
        QFETCH(QString, key);
        QFETCH(QString, typed);
        QFETCH(QString, column);
        QFETCH(QVariant, stored);
        TestEnvironment env;
        Db::Connection db = env.useLocalDatabase();
        FormValues values = validValues();
        values.insert(key, typed);
        const qint64 id = insertMember(db, values);
        QVERIFY(id > 0);
        const QVariant value = memberRow(db, id).value(column);
        if (stored.typeId() == QMetaType::QString)
            QCOMPARE(value.toString(), stored.toString());
        else
            QCOMPARE(value.toDouble(), stored.toDouble());
    }

    // With CardColumns::Keep the update leaves balance and issue date as inserted, although the
    // form now holds 0 and an empty date, while name, operator and creation date are written anew.
    void detailDialogWithoutWorkRightKeepsCardColumns()
    {
        TestEnvironment env;
        Db::Connection db = env.useLocalDatabase();
        FormValues values = validValues();
        values.insert(QStringLiteral("HY_YE"), QStringLiteral("50"));
        values.insert(QStringLiteral("HY_BKRQ"), QStringLiteral("2026/1/2"));
        const qint64 id = insertMember(db, values);
        QVERIFY(id > 0);

        // Card columns changed in the form, which Keep must ignore, plus a name change that must
        // reach the row.
        values.insert(QStringLiteral("HY_YE"), QStringLiteral("0"));
        values.insert(QStringLiteral("HY_BKRQ"), QString());
        values.insert(QStringLiteral("HY_XM"), QStringLiteral("李四"));
        const RowValues row = MemberRecord::columnWrite(values, QStringLiteral("bob"), QDate(2026, 2, 3),
                                                        MemberRecord::CardColumns::Keep);
        // updateSql takes the where clause together with its bound id.
        QVERIFY(Db::run(db, row.updateSql({QStringLiteral("HY_ID = ?"), {id}})));
        const QSqlRecord stored = memberRow(db, id);
        QCOMPARE(stored.value(QStringLiteral("HY_YE")).toDouble(), 50.0);
        QCOMPARE(stored.value(QStringLiteral("HY_BKRQ")).toString(), QStringLiteral("2026-01-02"));
        QCOMPARE(stored.value(QStringLiteral("HY_XM")).toString(), QStringLiteral("李四"));
        QCOMPARE(stored.value(QStringLiteral("HY_CZZ")).toString(), QStringLiteral("bob"));
        QCOMPARE(stored.value(QStringLiteral("HY_CJSJ")).toString(), QStringLiteral("2026-02-03"));
    }

    // The loaded form holds balance "100" and uses "0"; each row's edits go on top of it, and
    // written names the card columns the row must carry, with the values they get.
    void detailWriteTakesChangedCardBoxesOnly_data()
    {
        QTest::addColumn<bool>("mayWriteCard");
        QTest::addColumn<QVariantMap>("edits");
        QTest::addColumn<QVariantMap>("written"); // card columns written, with their stored values
        QTest::newRow("no right, every box changed")
            << false
            << QVariantMap{{"HY_YE", "1"}, {"HY_JF", "2"}, {"HY_ZJE", "3"}, {"HY_CS", "4"}, {"HY_BKRQ", "2020/1/1"}, {"HY_DQRQ", "2030/1/1"}}
            << QVariantMap{};
        QTest::newRow("right, nothing changed") << true << QVariantMap{} << QVariantMap{};
        // " 100 " against the loaded "100" is no change, so blanks around the value are trimmed
        // before comparing.
        QTest::newRow("right, blanks around the shown value") << true << QVariantMap{{"HY_YE", " 100 "}} << QVariantMap{};
        QTest::newRow("right, balance changed") << true << QVariantMap{{"HY_YE", "80.5"}} << QVariantMap{{"HY_YE", 80.5}};
        // "0.0" against the loaded "0" counts as a change although the numbers are equal, so the
        // comparison is of trimmed text, not of the value.
        QTest::newRow("right, balance emptied of its zero") << true << QVariantMap{{"HY_CS", "0.0"}} << QVariantMap{{"HY_CS", 0.0}};
        QTest::newRow("right, expiry changed")
            << true << QVariantMap{{"HY_DQRQ", "2029/2/28"}} << QVariantMap{{"HY_DQRQ", "2029-02-28"}};
        // A cleared issue date is written, as empty text.
        QTest::newRow("right, issue date cleared") << true << QVariantMap{{"HY_BKRQ", ""}} << QVariantMap{{"HY_BKRQ", ""}};
        QTest::newRow("right, every box changed")
            << true
            << QVariantMap{{"HY_YE", "1"}, {"HY_JF", "2"}, {"HY_ZJE", "3"}, {"HY_CS", "4"}, {"HY_BKRQ", "2020/1/1"}, {"HY_DQRQ", "2030/1/1"}}
            << QVariantMap{{"HY_YE", 1.0}, {"HY_JF", 2.0}, {"HY_ZJE", 3.0}, {"HY_CS", 4.0}, {"HY_BKRQ", "2020-01-01"}, {"HY_DQRQ", "2030-01-01"}};
    }
    void detailWriteTakesChangedCardBoxesOnly()
    {
        QFETCH(bool, mayWriteCard);
        QFETCH(QVariantMap, edits);
        QFETCH(QVariantMap, written);
        FormValues loaded = validValues();
        loaded.insert(QStringLiteral("HY_YE"), QStringLiteral("100"));
        loaded.insert(QStringLiteral("HY_CS"), QStringLiteral("0"));
        FormValues values = loaded;
        values.insert(QStringLiteral("HY_XM"), QStringLiteral("李四"));
        for (auto it = edits.begin(); it != edits.end(); ++it)
            values.insert(it.key(), it.value().toString());

        // With mayWriteCard false every card column stays out whatever the edits; with true only
        // those whose trimmed text differs from the loaded form go in.
        const RowValues row = MemberRecord::detailWrite(values, loaded, QStringLiteral("bob"), QDate(2026, 2, 3), mayWriteCard);

        QCOMPARE(row.value(QStringLiteral("HY_XM")).toString(), QStringLiteral("李四"));
        QCOMPARE(row.value(QStringLiteral("HY_CZZ")).toString(), QStringLiteral("bob"));
        // Presence must match written both ways: a card column in the row that written lacks fails
        // just as a missing one does.
        for (const char *column : {"HY_YE", "HY_JF", "HY_ZJE", "HY_CS", "HY_BKRQ", "HY_DQRQ"}) {
            const QString name = QLatin1String(column);
            QCOMPARE(row.contains(name), written.contains(name));
            if (written.contains(name))
                QCOMPARE(row.value(name).toString(), written.value(name).toString());
        }
        // The attachment and photo columns are absent from the detail row in each of these cases,
        // so a detail write leaves them as they are.
        QVERIFY(!row.contains(QStringLiteral("HY_Attfile")));
        QVERIFY(!row.contains(QStringLiteral("HY_pic")));
    }

    // A detail write carries no balance when the form's balance equals the loaded one, so a sale
    // made elsewhere in the meantime survives; an update of a member deleted meanwhile fails.
    void updateKeepsWhatOthersWroteAndFindsADeletedMember()
    {
        TestEnvironment env;
        Db::Connection db = env.useLocalDatabase();
        FormValues loaded = validValues();
        loaded.insert(QStringLiteral("HY_YE"), QStringLiteral("100"));
        const qint64 id = insertMember(db, loaded);
        // Gives the member a photo file name, so update has one to hand back through
        // previousPhoto.
        QVERIFY(Db::run(db, {QStringLiteral("update company set HY_pic = 'old.jpg' where HY_ID = ?"), {id}}));
        // A sale on another workstation, after the dialog loaded the member.
        QVERIFY(Db::run(db, {QStringLiteral("update company set HY_YE = HY_YE - 30 where HY_ID = ?"), {id}}));

        FormValues values = loaded;
        values.insert(QStringLiteral("HY_XM"), QStringLiteral("李四"));
        QString previousPhoto;
        const Result r = MemberRecord::update(
            db, id, MemberRecord::detailWrite(values, loaded, QStringLiteral("bob"), QDate(2026, 2, 3), true), {}, &previousPhoto);
        QVERIFY2(r, qPrintable(r.error));
        // update reports the photo column as it stood before the write.
        QCOMPARE(previousPhoto, QStringLiteral("old.jpg"));
        const QSqlRecord stored = memberRow(db, id);
        // Loaded 100, minus the 30 taken elsewhere, is 70: the update did not put the stale 100
        // back.
        QCOMPARE(stored.value(QStringLiteral("HY_YE")).toDouble(), 70.0);
        QCOMPARE(stored.value(QStringLiteral("HY_XM")).toString(), QStringLiteral("李四"));

        QVERIFY(Db::run(db, {QStringLiteral("delete from company where HY_ID = ?"), {id}}));
        const Result gone = MemberRecord::update(
            db, id, MemberRecord::detailWrite(values, loaded, QStringLiteral("bob"), QDate(2026, 2, 3), true));
        // Updating a deleted member fails with Reason::recordGone, and read of that id then gives
        // no record.
        QVERIFY(!gone);
        QCOMPARE(gone.error, Reason::recordGone());
        QCOMPARE(MemberRecord::read(db, id), std::nullopt);
    }

    // The stored number holds both a single and a double quote; lookups trim the asked text and
    // ignore letter case, and a text made to close a quoted literal answers false.
    void numbersWithQuotesAreFound_data()
    {
        QTest::addColumn<QString>("asked");
        QTest::addColumn<bool>("exists");
        QTest::newRow("same") << "O'1\"x" << true;
        QTest::newRow("blanks around") << "  O'1\"x " << true;
        QTest::newRow("other") << "O'2" << false;
        QTest::newRow("quote that would end the text") << "' or '1'='1" << false;
        QTest::newRow("other letter case") << "o'1\"X" << true;
    }
    void numbersWithQuotesAreFound()
    {
        QFETCH(QString, asked);
        QFETCH(bool, exists);
        TestEnvironment env;
        Db::Connection db = env.useLocalDatabase();
        FormValues values = validValues();
        values.insert(QStringLiteral("HY_NO"), QStringLiteral("O'1\"x"));
        QVERIFY(insertMember(db, values) > 0);
        // numberExists answers with an optional, here holding true or false because the lookup
        // ran.
        QCOMPARE(MemberRecord::numberExists(db, asked), std::optional<bool>(exists));
    }

    void numberTestThatCannotReadIsNoAnswer()
    {
        TestEnvironment env;
        Db::Connection db = env.useLocalDatabase();
        // With the table renamed the lookup cannot run, and the answer is nullopt rather than
        // false, so a caller can tell an unknown answer from an unused number.
        QVERIFY(Db::run(db, {QStringLiteral("alter table company rename to gone"), {}}));
        QCOMPARE(MemberRecord::numberExists(db, QStringLiteral("1001")), std::nullopt);
    }

    void failedInsertSaysWhy()
    {
        TestEnvironment env;
        Db::Connection db = env.useLocalDatabase();
        // After writes to company are refused, the insert's error must start with
        // Reason::writeFailed and carry the refused write's own text.
        TableRows::refuse(db, QStringLiteral("company"));
        const Result r = MemberRecord::insert(db, MemberRecord::columnWrite(validValues(), QStringLiteral("anna"), QDate(2026, 5, 31)));
        QVERIFY(!r);
        QVERIFY2(r.error.startsWith(Reason::writeFailed()), qPrintable(r.error));
        QVERIFY2(r.error.contains(QLatin1String("disk is full")), qPrintable(r.error));
    }

    // An empty message stands for a stop without a message and "passes" for no stop. The "before"
    // rows fix the order of the checks: name, expiry, issue date, birthday, balance, points,
    // total, uses, then the expiry alert; a field's range and decimal checks come in that field's
    // own turn.
    void inputChecks_data()
    {
        QTest::addColumn<QVariantMap>("edits");
        QTest::addColumn<QString>("message"); // empty: the silent stop; "passes": no stop
        auto row = [](const char *name, const QVariantMap &edits, const char *message) {
            QTest::newRow(name) << edits << QString::fromUtf8(message);
        };
        row("name of blanks", {{"HY_XM", "   "}}, "姓名不能为空");
        // 30 February is no real date, so the expiry is refused although its form is right.
        row("expiry 30 February", {{"HY_DQRQ", "2026/2/30"}}, "到期日期非法");
        row("issue date not a date", {{"HY_BKRQ", "昨天"}}, "办卡日期非法");
        row("birthday not a date", {{"HY_SR", "1990-13-01"}}, "生日非法");
        row("balance empty", {{"HY_YE", ""}}, "余额并非数字");
        row("points not a number", {{"HY_JF", "12a"}}, "积分并非数字");
        row("total not a number", {{"HY_ZJE", "x"}}, "总金额并非数字");
        row("uses empty", {{"HY_CS", " "}}, "次数并非数字");
        // The alert ticked with a blank issue date stops without a message.
        row("expiry alert without issue date", {{"HY_DQTX", "1"}, {"HY_BKRQ", " "}}, "");
        row("name before everything", {{"HY_XM", ""}, {"HY_DQRQ", "x"}, {"HY_CS", "x"}, {"HY_DQTX", "1"}, {"HY_BKRQ", ""}},
            "姓名不能为空");
        row("expiry before issue date", {{"HY_DQRQ", "x"}, {"HY_BKRQ", "x"}}, "到期日期非法");
        row("issue date before birthday", {{"HY_BKRQ", "x"}, {"HY_SR", "x"}}, "办卡日期非法");
        row("dates before numbers", {{"HY_SR", "x"}, {"HY_YE", "x"}}, "生日非法");
        row("balance before points", {{"HY_YE", "x"}, {"HY_JF", "x"}}, "余额并非数字");
        row("points before total", {{"HY_JF", "x"}, {"HY_ZJE", "x"}}, "积分并非数字");
        row("total before uses", {{"HY_ZJE", "x"}, {"HY_CS", "x"}}, "总金额并非数字");
        row("uses before the alert", {{"HY_CS", "x"}, {"HY_DQTX", "1"}, {"HY_BKRQ", ""}}, "次数并非数字");
        row("empty dates pass", {{"HY_DQRQ", ""}, {"HY_BKRQ", ""}, {"HY_SR", ""}}, "passes");
        row("balance with blanks passes", {{"HY_YE", " 12.5 "}}, "passes");
        row("alert with issue date passes", {{"HY_DQTX", "1"}}, "passes");
        // A long date written with 年, 月 and 日 is accepted, as is a date followed by a time on the
        // next row.
        row("long date form passes", {{"HY_SR", "1990年5月1日"}}, "passes");
        row("date with a time passes", {{"HY_DQRQ", "2028-5-1 10:00"}}, "passes");
        // Numbers the member's columns cannot keep are refused, never stored
        // as 0.
        row("balance 10^15", {{"HY_YE", "1000000000000000"}}, "余额超出范围（-99999999999.9999 至 99999999999.9999）");
        // The largest value a balance keeps passes, while 10^15 is refused.
        row("balance at the largest passes", {{"HY_YE", "99999999999.9999"}}, "passes");
        row("points beyond", {{"HY_JF", "-1000000000000000"}}, "积分超出范围（-999999999999999 至 999999999999999）");
        row("total beyond", {{"HY_ZJE", "100000000000"}}, "总金额超出范围（-99999999999.9999 至 99999999999.9999）");
        row("uses beyond", {{"HY_CS", "10000000000000000"}}, "次数超出范围（-999999999999999 至 999999999999999）");
        // The balance's range stop comes before the points' number check, and on the next row the
        // points' number check comes before the total's range.
        row("a balance beyond before points no number", {{"HY_YE", "1000000000000000"}, {"HY_JF", "x"}},
            "余额超出范围（-99999999999.9999 至 99999999999.9999）");
        row("points no number before a total beyond", {{"HY_JF", "x"}, {"HY_ZJE", "1000000000000000"}}, "积分并非数字");
        // Every amount box reads as typed numbers are read: grouping and
        // exponents are no numbers, five decimals are more than a balance
        // keeps; points keep what a double keeps.
        row("a grouped balance", {{"HY_YE", "1,000"}}, "余额并非数字");
        row("a balance with an exponent", {{"HY_YE", "1e3"}}, "余额并非数字");
        // Five decimals are refused for a balance, which keeps four.
        row("a balance of five decimals", {{"HY_YE", "0.00005"}}, "余额最多 4 位小数");
        row("full-width points pass", {{"HY_JF", "１２"}}, "passes");
        // 0.1234567890123456 has sixteen significant digits, one more than points keep.
        row("points of sixteen digits", {{"HY_JF", "0.1234567890123456"}}, "积分最多 15 位有效数字");
    }
    void inputChecks()
    {
        QFETCH(QVariantMap, edits);
        QFETCH(QString, message);
        FormValues values = validValues();
        for (auto it = edits.begin(); it != edits.end(); ++it)
            values.insert(it.key(), it.value().toString());
        // check reads only the form values; no database is opened for these rows.
        const MemberRecord::CheckOutcome outcome = MemberRecord::check(values);
        QCOMPARE(outcome.passed, message == QLatin1String("passes"));
        // The message is compared only on a stop, so the empty-message rows require that the
        // silent stop leaves its text empty.
        if (!outcome.passed)
            QCOMPARE(outcome.message, message);
    }

    // Names come back in the order they were inserted; a client_type row inserted without zkrate
    // reads 100; a list with no rows and a default, invalid Connection both give an empty list.
    void listsComeInStoredOrder()
    {
        TestEnvironment env;
        Db::Connection db = env.useLocalDatabase();
        for (const char *name : {"银卡", "金卡", "钻石卡"})
            QVERIFY(Db::run(db, {QStringLiteral("insert into client_type (client_type) values (?)"), {QString::fromUtf8(name)}}));
        QCOMPARE(LookupLists::names(db, LookupLists::List::MemberTypes),
                 (QStringList{QStringLiteral("银卡"), QStringLiteral("金卡"), QStringLiteral("钻石卡")}));
        QCOMPARE(Db::scalar(db, {QStringLiteral("select zkrate from client_type"), {}})->toDouble(), 100.0);
        QVERIFY(LookupLists::names(db, LookupLists::List::FeedbackTypes).isEmpty());
        QVERIFY(LookupLists::names(Db::Connection(), LookupLists::List::CardKinds).isEmpty());
    }
};

// QTEST_GUILESS_MAIN runs without a GUI application, since no test here shows a widget.
QTEST_GUILESS_MAIN(TestMemberRecord)
#include "tst_memberrecord.moc"
