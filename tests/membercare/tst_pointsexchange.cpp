/*
 * Drives the points-exchange rules through Qt Test. check() passes form values built by exchange()
 * to PointsExchange::check and compares the single message that comes back. save() and the slots
 * after it set a member's points in a fresh local database, call PointsExchange::save with an
 * operator name, then read back the member row and the chance table. Each database slot builds its
 * own TestEnvironment, so no row outlives its case. The expected outcome is one of Saved,
 * NotEnoughPoints, MemberGone or Failed.
 */
#include "membercare/pointsexchange.h"

#include "shared/data/sessions/database.h"

#include "support/tablerows.h"
#include "support/testenvironment.h"

#include <QTest>

namespace {

// Builds a complete, valid exchange form in which only the points typed and the member id vary, so
// each case can change one key and blame its message on that key.
FormValues exchange(const QString &points, const QString &memberId = QStringLiteral("1"))
{
    return {{"CustName", "张三"}, {"chance_title", "雨伞"}, {"Chance_No", points}, {"KH_ID", memberId},
            {"salesdate", "2026-05-20"}, {"QtContent", "备注"}, {"GK", "1"}};
}

} // namespace

// Points exchanges: their checks, the points they take and the one write.
class TestPointsExchange : public QObject
{
    Q_OBJECT
private slots:
    void check_data()
    {
        QTest::addColumn<FormValues>("values");
        QTest::addColumn<QString>("message");
        // Starts from the ten-point form, which passes, and sets one key, so a case can fail only
        // because of that key.
        auto with = [](const QString &key, const QString &value) {
            FormValues v = exchange(QStringLiteral("10"));
            v.insert(key, value);
            return v;
        };
        // An empty expected message means the form passes every check.
        QTest::newRow("complete") << exchange("10") << "";
        QTest::newRow("no member name") << with("CustName", "  ") << "客户不能为空";
        // Every field is empty here, yet only the name message is expected, so the checks report
        // the first field that fails rather than all of them.
        QTest::newRow("member name before the gift")
            << FormValues{{"CustName", ""}, {"chance_title", ""}, {"Chance_No", ""}, {"KH_ID", ""}} << "客户不能为空";
        QTest::newRow("no gift") << with("chance_title", " ") << "兑换礼品不能为空";
        QTest::newRow("points empty") << with("Chance_No", "") << "使用积分不能为空";
        QTest::newRow("points in letters") << with("Chance_No", "abc") << "使用积分不是数值";
        // A thousands separator makes the text no number at all, so 1,000 is refused as not
        // numeric rather than read as one thousand.
        QTest::newRow("grouped points") << with("Chance_No", "1,000") << "使用积分不是数值";
        // Zero and negative points share the greater-than-zero message, while fractions get the
        // whole-number message even when they are below one.
        QTest::newRow("no points") << with("Chance_No", "0") << "使用积分必须大于0";
        QTest::newRow("less than half a point") << with("Chance_No", "0.4") << "使用积分必须是整数（-32768 至 32767）";
        QTest::newRow("a point and a half") << with("Chance_No", "1.5") << "使用积分必须是整数（-32768 至 32767）";
        QTest::newRow("negative points") << with("Chance_No", "-5") << "使用积分必须大于0";
        QTest::newRow("no member id") << with("KH_ID", "") << "会员没选定";
        // More points than the 16-bit deduction holds are named with the range.
        QTest::newRow("40000 points") << with("Chance_No", "40000") << "使用积分超出范围（-32768 至 32767）";
        QTest::newRow("32767 points pass") << with("Chance_No", "32767") << "";
        // 32767 passes, but 32767.5 gets the whole-number message rather than the range message,
        // so for this value the whole-number check decides first.
        QTest::newRow("32767.5 is no whole number") << with("Chance_No", "32767.5") << "使用积分必须是整数（-32768 至 32767）";
    }
    void check()
    {
        QFETCH(FormValues, values);
        QFETCH(QString, message);
        const CareCheck c = PointsExchange::check(values);
        QCOMPARE(c.message, message);
        // No case raises a critical title; every refusal is an ordinary message.
        QVERIFY(c.criticalTitle.isEmpty());
    }

    void save_data()
    {
        QTest::addColumn<QVariant>("held"); // the member's HY_JF
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("saved");
        // left is the HY_JF expected afterwards, with -1 meaning the column must still be null;
        // stored is the Chance_No text expected in the new row.
        QTest::addColumn<double>("left");
        QTest::addColumn<QString>("stored"); // Chance_No, the number taken

        QTest::newRow("all points") << QVariant(100) << "100" << true << 0.0 << "100";
        // Asking for one point more than the 100 held is refused, and the balance stays at 100.
        QTest::newRow("one point more") << QVariant(100) << "101" << false << 100.0 << "";
        QTest::newRow("some points") << QVariant(100) << "30" << true << 70.0 << "30";
        QTest::newRow("blanks around") << QVariant(100) << " 30 " << true << 70.0 << "30";
        // Surrounding blanks and full-width digits are both read as 30, leaving 100 - 30 = 70.
        QTest::newRow("full-width digits") << QVariant(100) << "\uFF13\uFF10" << true << 70.0 << "30";
        // A fractional amount is refused with NotEnoughPoints, and nothing is taken.
        QTest::newRow("2.5 takes nothing") << QVariant(10) << "2.5" << false << 10.0 << "";
        // Fractional holdings still pay: 2.5 held minus 2 taken leaves 0.5.
        QTest::newRow("fractional points held") << QVariant(2.5) << "2" << true << 0.5 << "2";
        // 40000 is beyond the 16-bit range, so even a balance of 100000 gives NotEnoughPoints and
        // no change.
        QTest::newRow("beyond 16 bits") << QVariant(100000) << "40000" << false << 100000.0 << "";
        // A null balance counts as having no points: the exchange is refused and the column stays
        // null.
        QTest::newRow("no points value") << QVariant() << "1" << false << -1.0 << "";
    }
    void save()
    {
        QFETCH(QVariant, held);
        QFETCH(QString, typed);
        QFETCH(bool, saved);
        QFETCH(double, left);
        QFETCH(QString, stored);
        TestEnvironment env;
        Db::Connection db = env.useLocalDatabase();
        const qint64 member = TableRows::addMember(db, {{"HY_XM", "张三"}});
        // HY_JF is set by an update after the member exists, so each case's held value, null
        // included, lands in the row.
        QVERIFY(Db::run(db, {QStringLiteral("update company set HY_JF = ? where HY_ID = ?"), {held, member}}));

        // The apostrophe in the operator name must come back unchanged in chance_CZZ.
        const PointsExchange::Outcome out = PointsExchange::save(db, exchange(typed, QString::number(member)), "O'Brien");
        QCOMPARE(out.kind, saved ? PointsExchange::Outcome::Saved : PointsExchange::Outcome::NotEnoughPoints);
        const QVariant now = TableRows::row(db, "company", member, "HY_ID").value("HY_JF");
        // A negative left means the balance must still be null.
        if (left < 0)
            QVERIFY(now.isNull());
        else
            QCOMPARE(now.toDouble(), left);
        // A refused exchange writes no chance row at all.
        QCOMPARE(TableRows::count(db, "chance"), saved ? 1 : 0);
        if (!saved)
            return;
        // out.newId keys the one chance row that was written.
        const QSqlRecord row = TableRows::row(db, "chance", out.newId);
        // The points as a number, never the text typed: lists compare them so.
        const QVariantMap expected = {{"companyid", member},   {"chance_title", "雨伞"},  {"Chance_No", stored},
                                      {"createtime", "2026-05-20"}, {"description", "备注"}, {"chance_GK", "1"},
                                      {"chance_CZZ", "O'Brien"}};
        // Values are compared as text, so a stored number and the text expected for it match.
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QCOMPARE(row.value(it.key()).toString(), it.value().toString());
    }

    void missingMemberIsRefused()
    {
        TestEnvironment env;
        Db::Connection db = env.useLocalDatabase();
        // A member deleted meanwhile is said to be gone, not short of points.
        QCOMPARE(PointsExchange::save(db, exchange("1", "42"), "anna").kind, PointsExchange::Outcome::MemberGone);
        // memberGone() supplies the text shown for the MemberGone outcome.
        QCOMPARE(PointsExchange::memberGone(), QStringLiteral("会员已不存在，可能已被删除"));
        QCOMPARE(TableRows::count(db, "chance"), 0);
    }

    // A refused exchange row gives the points back: both writes or neither.
    void failedRowKeepsThePoints()
    {
        TestEnvironment env;
        Db::Connection db = env.useLocalDatabase();
        const qint64 member = TableRows::addMember(db, {{"HY_XM", "张三"}, {"HY_JF", 50}});
        // With the chance table refusing rows, the outcome is Failed, the reason starts with
        // writeFailed(), and the deduction is undone, so the balance is back at 50.
        TableRows::refuse(db, "chance");
        const PointsExchange::Outcome out = PointsExchange::save(db, exchange("20", QString::number(member)), "anna");
        QCOMPARE(out.kind, PointsExchange::Outcome::Failed);
        QVERIFY2(out.error.startsWith(Reason::writeFailed()), qPrintable(out.error));
        QCOMPARE(TableRows::row(db, "company", member, "HY_ID").value("HY_JF").toDouble(), 50.0);
    }

    // Points lowered meanwhile by another workstation are not overdrawn.
    void pointsAreLoweredInTheDatabase()
    {
        TestEnvironment env;
        Db::Connection db = env.useLocalDatabase();
        const qint64 member = TableRows::addMember(db, {{"HY_XM", "张三"}, {"HY_JF", 50}});
        const FormValues v = exchange("30", QString::number(member));
        // The same form is saved twice against 50 points: the first save takes 30, and the second
        // sees the 20 left in the database rather than the 50 it started from, so it is refused.
        QCOMPARE(PointsExchange::save(db, v, "anna").kind, PointsExchange::Outcome::Saved);
        QCOMPARE(PointsExchange::save(db, v, "anna").kind, PointsExchange::Outcome::NotEnoughPoints);
        QCOMPARE(TableRows::row(db, "company", member, "HY_ID").value("HY_JF").toDouble(), 20.0);
        QCOMPARE(TableRows::count(db, "chance"), 1);
    }
};

QTEST_GUILESS_MAIN(TestPointsExchange)
#include "tst_pointsexchange.moc"
