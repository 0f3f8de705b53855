// The recharge against a database: what each kind of recharge adds to the
// member and writes into its charge row, the points it earns under the
// rules, and the boxes it refuses before anything is written.

#include "salefixture.h"

#include "sales/recharge.h"

#include "support/tablerows.h"
#include "support/testengines.h"
#include "support/testenvironment.h"

#include <QTest>

using namespace SaleFixture;

namespace {

struct MemberValues
{
    // Read from the member row as doubles. The checks compare them exactly against 100, 10 or 100
    // plus a whole-number change.
    double balance, uses, points;
    QString cardKind, expiry;
};

// Reads balance, uses, points, card kind and expiry for one member by HY_ID. The expiry is
// compared as its stored text, in year-month-day form.
MemberValues memberValues(Db::Connection db, qint64 id)
{
    const QSqlRecord r = row(db, QStringLiteral("select HY_YE, HY_CS, HY_JF, HY_KLX, HY_DQRQ from company where HY_ID = ?"), {id});
    return {r.value(0).toDouble(), r.value(1).toDouble(), r.value(2).toDouble(), r.value(3).toString(),
            r.value(4).toString()};
}

RechargeEntry entryFor(qint64 member)
{
    RechargeEntry e;
    e.memberId = QString::number(member);
    e.cardKind = QStringLiteral("储值卡");
    e.date = QDate(2026, 5, 31);
    // Every saved charge row and every recharged member must carry this expiry (DQtime, HY_DQRQ).
    // It differs from the member's starting expiry, which refusals must leave in place.
    e.expiry = QDate(2028, 5, 31);
    e.amount = e.bonusAmount = e.usesBought = e.bonusUses = e.bonusPoints = QStringLiteral("0");
    e.remark = QStringLiteral("开业活动");
    e.isPublic = true;
    return e;
}

// Each refusal must leave this at 0, and each accepted save must leave it at exactly 1.
int charges(Db::Connection db)
{
    return value(db, QStringLiteral("select count(*) from charge")).toInt();
}

} // namespace

class TestRecharge : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    // Reset in cleanup before env, undoing init in reverse order.
    Db::Connection db;
    qint64 member = 0;

private slots:
    // Each test function runs once for each engine row that TestEngines adds.
    void initTestCase_data() { TestEngines::addRows(); }
    void init()
    {
        if (TestEngines::skipUnavailable())
            return;
        env = std::make_unique<TestEnvironment>();
        db = env->useDatabase(TestEngines::current());
        shop(db);
        // The rules turn points on ("1") with JFDW 10, earned at recharge. The data rows show 100
        // earning 10, 25 earning 2 and -15 taking 2.
        setRules(db, QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("充值时积分"));
        member = addMember(db, QStringLiteral("储值卡"), 100, 10, 100);
    }
    void cleanup()
    {
        db = Db::Connection();
        env.reset();
    }

    // Every row starts from balance 100, uses 10 and points 100. "added" is the change to those
    // three, and "charged" is what the charge row stores.
    void recharge_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("boxes"); // 充, 送, 消费 (uses), 送 (uses), 送积分
        QTest::addColumn<QString>("occasion");  // when the rules give points; JFDW 10
        QTest::addColumn<QString>("refusal");   // empty: saved
        QTest::addColumn<QList<int>>("charged"); // chr_JE, chr_SJE, Chr_times, Chr_Stimes, Chr_JF
        QTest::addColumn<QList<int>>("added");   // to balance, uses, points

        const QString recharge = QStringLiteral("充值时积分");
        using L = QList<int>;
        // The bonus amount is added to the balance with the amount (100 + 20), but only the amount
        // earns points: 100 / 10 = 10.
        QTest::newRow("stored value: 充 100 送 20")
            << "储值卡" << QStringList{"100", "20", "0", "0", "0"} << recharge << "" << L{100, 20, 0, 0, 0} << L{120, 0, 10};
        // On a count card the amount still adds 100 to the balance and earns 10 points. The uses
        // added are 10 bought plus 2 bonus.
        QTest::newRow("count card: 充 100 消费 10 次 送 2 次")
            << "计次卡" << QStringList{"100", "0", "10", "2", "0"} << recharge << "" << L{100, 0, 10, 2, 0} << L{100, 12, 10};
        // The 25 yuan earns 2 points, and with the 30 bonus points that adds 32.
        QTest::newRow("bonus points, and 25 earns 2 points")
            << "储值卡" << QStringList{"25", "0", "0", "0", "30"} << recharge << "" << L{25, 0, 0, 0, 30} << L{25, 0, 32};
        QTest::newRow("the bonus amount earns no points")
            << "储值卡" << QStringList{"0", "100", "0", "0", "0"} << recharge << "" << L{0, 100, 0, 0, 0} << L{100, 0, 0};
        // Halves round to the even neighbour: 100.5 gives 100 and 101.5 gives 102. Points follow
        // the rounded amount: 102 earns 10, plus 2 bonus is 12.
        QTest::newRow("100.5 is taken as 100")
            << "储值卡" << QStringList{"100.5", "0", "0", "0", "0"} << recharge << "" << L{100, 0, 0, 0, 0} << L{100, 0, 10};
        QTest::newRow("101.5 is taken as 102")
            << "储值卡" << QStringList{"101.5", "0", "0", "0", "2"} << recharge << "" << L{102, 0, 0, 0, 2} << L{102, 0, 12};
        // A negative amount is accepted. It lowers the balance by 15 and takes 2 points.
        QTest::newRow("-15 lowers the balance and takes 2 points")
            << "储值卡" << QStringList{"-15", "0", "0", "0", "0"} << recharge << "" << L{-15, 0, 0, 0, 0} << L{-15, 0, -2};
        // When points are earned at consumption, the recharge adds only its bonus points.
        QTest::newRow("points at consumption: none at recharge")
            << "储值卡" << QStringList{"100", "0", "0", "0", "5"} << "消费时积分" << "" << L{100, 0, 0, 0, 5} << L{100, 0, 5};
        QTest::newRow("empty boxes besides the amount count 0")
            << "储值卡" << QStringList{"50", "", " ", "", ""} << recharge << "" << L{50, 0, 0, 0, 0} << L{50, 0, 5};
        QTest::newRow("hidden count boxes count on a stored-value card")
            << "储值卡" << QStringList{"0", "0", "5", "0", "0"} << recharge << "" << L{0, 0, 5, 0, 0} << L{0, 5, 0};
        // The widest accepted values are 32767 and -32768 for the amounts (net -1) and 2147483647
        // for points. With "不积分" no points are earned, so only the bonus is added.
        QTest::newRow("the edges of the ranges")
            << "储值卡" << QStringList{"32767", "-32768", "0", "0", "2147483647"} << "不积分" << ""
            << L{32767, -32768, 0, 0, 2147483647} << L{-1, 0, 2147483647};

        // An empty list for refusal rows; recharge() returns before reading it.
        const L none;
        // A shop whose card kinds list is empty: the member's card kind stays.
        QTest::newRow("no card kind") << "" << QStringList{"100", "0", "0", "0", "0"} << recharge
                                      << "没有选定消费模式，不能充值" << none << none;
        QTest::newRow("blanks for a card kind") << " " << QStringList{"100", "0", "0", "0", "0"} << recharge
                                                << "没有选定消费模式，不能充值" << none << none;
        QTest::newRow("empty amount") << "储值卡" << QStringList{"", "0", "0", "0", "0"} << recharge << "充值金额不是数值"
                                      << none << none;
        QTest::newRow("amount not a number") << "储值卡" << QStringList{"一百", "0", "0", "0", "0"} << recharge
                                             << "充值金额不是数值" << none << none;
        QTest::newRow("amount above 16 bits") << "储值卡" << QStringList{"32768", "0", "0", "0", "0"} << recharge
                                              << "充值金额超出范围（-32768 至 32767）" << none << none;
        // The range is checked after rounding: 32767.5 rounds to the even 32768, one past the
        // limit.
        QTest::newRow("amount rounding out of range") << "储值卡" << QStringList{"32767.5", "0", "0", "0", "0"} << recharge
                                                      << "充值金额超出范围（-32768 至 32767）" << none << none;
        QTest::newRow("bonus amount not a number") << "储值卡" << QStringList{"100", "20元", "0", "0", "0"} << recharge
                                                   << "赠送金额不是数值" << none << none;
        // Amounts and uses are limited to signed 16 bits, and bonus points to signed 32 bits. The
        // bonus boxes are checked like the others.
        QTest::newRow("bonus amount below 16 bits") << "储值卡" << QStringList{"100", "-40000", "0", "0", "0"} << recharge
                                                    << "赠送金额超出范围（-32768 至 32767）" << none << none;
        QTest::newRow("uses out of range") << "计次卡" << QStringList{"100", "0", "40000", "0", "0"} << recharge
                                           << "消费次数超出范围（-32768 至 32767）" << none << none;
        QTest::newRow("hidden bonus uses not a number") << "储值卡" << QStringList{"100", "0", "0", "两次", "0"} << recharge
                                                        << "赠送次数不是数值" << none << none;
        QTest::newRow("points above 32 bits") << "储值卡" << QStringList{"100", "0", "0", "0", "2147483648"} << recharge
                                              << "赠送积分超出范围（-2147483648 至 2147483647）" << none << none;
        QTest::newRow("points not a number") << "储值卡" << QStringList{"100", "0", "0", "0", "三十"} << recharge
                                             << "赠送积分不是数值" << none << none;
        // Points are given whole: 2.5 is not 2.
        QTest::newRow("points 2.5") << "储值卡" << QStringList{"100", "0", "0", "0", "2.5"} << recharge
                                    << "赠送积分必须是整数（-2147483648 至 2147483647）" << none << none;
        // Uses are whole too; amounts are credited in whole yuan, but one
        // that would be credited as 0 though it is not 0 credits nothing
        // the operator sees, and one of more decimals than an amount keeps
        // is no amount.
        QTest::newRow("uses 1.5") << "计次卡" << QStringList{"100", "0", "1.5", "0", "0"} << recharge
                                  << "消费次数必须是整数（-32768 至 32767）" << none << none;
        // An amount that is not 0 but rounds to 0 is refused. The message names the input and the
        // 0 it would become. -0.5 rounds to the even 0 and is refused the same way.
        QTest::newRow("an amount credited as 0") << "储值卡" << QStringList{"0.4", "0", "0", "0", "0"} << recharge
                                                 << "没有充值：充值金额按整元入账，0.4 元会记为 0 元。\n请改填整元金额（如 1），或填 0。" << none << none;
        QTest::newRow("half a yuan goes to the even 0") << "储值卡" << QStringList{"-0.5", "0", "0", "0", "0"} << recharge
                                                        << "没有充值：充值金额按整元入账，-0.5 元会记为 0 元。\n请改填整元金额（如 1），或填 0。" << none << none;
        QTest::newRow("a bonus credited as 0") << "储值卡" << QStringList{"100", "0.2", "0", "0", "0"} << recharge
                                               << "没有充值：赠送金额按整元入账，0.2 元会记为 0 元。\n请改填整元金额（如 1），或填 0。" << none << none;
        // Four decimals are the most an amount may have; 12.3456 is accepted below.
        QTest::newRow("an amount of five decimals") << "储值卡" << QStringList{"0.00005", "0", "0", "0", "0"} << recharge
                                                    << "充值金额最多 4 位小数" << none << none;
        // A comma group separator is not accepted as part of a number.
        QTest::newRow("a grouped amount") << "储值卡" << QStringList{"1,000", "0", "0", "0", "0"} << recharge
                                          << "充值金额不是数值" << none << none;
        // A fraction is credited in whole yuan (said before the save, see
        // fractionsAreSaidBeforeTheSave), the half to the even neighbour.
        QTest::newRow("1.5 is taken as 2")
            << "储值卡" << QStringList{"1.5", "0", "0", "0", "0"} << recharge << "" << L{2, 0, 0, 0, 0} << L{2, 0, 0};
        QTest::newRow("12.3456 is taken as 12")
            << "储值卡" << QStringList{"12.3456", "0", "0", "0", "0"} << recharge << "" << L{12, 0, 0, 0, 0} << L{12, 0, 1};
        // Full-width digits and the full-width point are read like their ASCII forms. 12.5 then
        // rounds to the even 12, which earns 1 point.
        QTest::newRow("full-width 12.5 is taken as 12")
            << "储值卡" << QStringList{"\uFF11\uFF12\uFF0E\uFF15", "0", "0", "0", "0"} << recharge << ""
            << L{12, 0, 0, 0, 0} << L{12, 0, 1};
        QTest::newRow("a bonus of 1.5 is taken as 2")
            << "储值卡" << QStringList{"10", "1.5", "0", "0", "0"} << recharge << "" << L{10, 2, 0, 0, 0} << L{12, 0, 1};
        // A recharge that credits nothing is no recharge.
        QTest::newRow("0 and the default zeros") << "储值卡" << QStringList{"0", "0", "0", "0", "0"} << recharge
                                                 << Recharge::nothingCredited() << none << none;
        // "-0" with blank or whitespace boxes still credits nothing.
        QTest::newRow("-0") << "储值卡" << QStringList{"-0", "0", "", "", " "} << recharge << Recharge::nothingCredited()
                            << none << none;
        QTest::newRow("full-width 0.0 on a count card") << "计次卡" << QStringList{"\uFF10\uFF0E\uFF10", "0", "0", "0", "0"}
                                                        << recharge << Recharge::nothingCredited() << none << none;
        // 100.5 is read as 100, which earns 10 points. With bonus 2 and bonus points 3, the
        // changes are 102 and 13.
        QTest::newRow("full-width digits and point")
            << "储值卡" << QStringList{"\uFF11\uFF10\uFF10\uFF0E\uFF15", "\uFF12", "0", "0", "\uFF13"} << recharge << ""
            << L{100, 2, 0, 0, 3} << L{102, 0, 13};
    }
    void recharge()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, boxes);
        QFETCH(QString, occasion);
        QFETCH(QString, refusal);
        QFETCH(QList<int>, charged);
        QFETCH(QList<int>, added);
        // The rules are set again so that each row can choose when points are earned.
        setRules(db, QStringLiteral("1"), QStringLiteral("10"), occasion);
        RechargeEntry e = entryFor(member);
        e.cardKind = kind;
        e.amount = boxes.at(0);
        e.bonusAmount = boxes.at(1);
        e.usesBought = boxes.at(2);
        e.bonusUses = boxes.at(3);
        e.bonusPoints = boxes.at(4);

        const Recharge::Saved saved = Recharge::save(db, e, QStringLiteral("O'Neil"));
        const MemberValues after = memberValues(db, member);
        // A refusal writes nothing: there is no charge row, and the member keeps init's values,
        // card kind and expiry.
        if (!refusal.isEmpty()) {
            QCOMPARE(saved.outcome, Recharge::Saved::Outcome::Refused);
            QCOMPARE(saved.refusal, refusal);
            QCOMPARE(charges(db), 0);
            QCOMPARE(after.balance, 100.0);
            QCOMPARE(after.uses, 10.0);
            QCOMPARE(after.points, 100.0);
            QCOMPARE(after.cardKind, QStringLiteral("储值卡"));
            QCOMPARE(after.expiry, QStringLiteral("2027-01-31"));
            return;
        }
        QCOMPARE(saved.outcome, Recharge::Saved::Outcome::Saved);
        QCOMPARE(saved.memberId, member);
        QCOMPARE(charges(db), 1);
        // Exactly one charge row exists at this point, so selecting all rows reads that one.
        const QSqlRecord r = row(db, QStringLiteral("select * from charge"));
        QCOMPARE(r.value("chr_JE").toInt(), charged.at(0));
        QCOMPARE(r.value("chr_SJE").toInt(), charged.at(1));
        QCOMPARE(r.value("Chr_times").toInt(), charged.at(2));
        QCOMPARE(r.value("Chr_Stimes").toInt(), charged.at(3));
        // Read as a 64-bit value so the 2147483647 edge compares without overflow.
        QCOMPARE(r.value("Chr_JF").toLongLong(), qint64(charged.at(4)));
        QCOMPARE(r.value("chr_time").toString(), QStringLiteral("2026-05-31"));
        QCOMPARE(r.value("companyid").toLongLong(), member);
        QCOMPARE(r.value("HY_KLX").toString(), kind);
        QCOMPARE(r.value("DQtime").toString(), QStringLiteral("2028-05-31"));
        QCOMPARE(r.value("Chr_CZZ").toString(), QStringLiteral("O'Neil"));
        QCOMPARE(r.value("description").toString(), QStringLiteral("开业活动"));
        QCOMPARE(r.value("GK").toString(), QStringLiteral("1"));

        QCOMPARE(after.balance, 100.0 + added.at(0));
        QCOMPARE(after.uses, 10.0 + added.at(1));
        QCOMPARE(after.points, 100.0 + added.at(2));
        // The saved card kind replaces the member's own.
        QCOMPARE(after.cardKind, kind);
        QCOMPARE(after.expiry, QStringLiteral("2028-05-31"));
    }

    // Every amount credited as another number is said before the save,
    // with the number credited; a whole amount says nothing.
    void fractionsAreSaidBeforeTheSave_data()
    {
        // Only the amount and the bonus amount change; the other boxes stay "0" from entryFor.
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("bonus");
        QTest::addColumn<QString>("notice");
        QTest::newRow("whole") << "100" << "20" << "";
        QTest::newRow("100.0 is whole") << "100.0" << "0" << "";
        QTest::newRow("1.5") << "1.5" << "0" << "充值金额按整元入账，1.5 元会记为 2 元";
        QTest::newRow("12.3456") << "12.3456" << "0" << "充值金额按整元入账，12.3456 元会记为 12 元";
        QTest::newRow("full-width 12.5") << "\uFF11\uFF12\uFF0E\uFF15" << "0" << "充值金额按整元入账，12.5 元会记为 12 元";
        // -2.5 rounds to the even -2, not -3.
        QTest::newRow("a negative half") << "-2.5" << "0" << "充值金额按整元入账，-2.5 元会记为 -2 元";
        QTest::newRow("the bonus") << "100" << "1.5" << "赠送金额按整元入账，1.5 元会记为 2 元";
        // When both boxes round, the two notices are joined by '\n', the amount first. 13.5 gives
        // 14 and 0.75 gives 1.
        QTest::newRow("both") << "13.5" << "0.75"
                              << "充值金额按整元入账，13.5 元会记为 14 元\n赠送金额按整元入账，0.75 元会记为 1 元";
    }
    void fractionsAreSaidBeforeTheSave()
    {
        QFETCH(QString, amount);
        QFETCH(QString, bonus);
        QFETCH(QString, notice);
        RechargeEntry e = entryFor(member);
        e.amount = amount;
        e.bonusAmount = bonus;
        // check needs no database. values is set when the entry is accepted, and refusal explains
        // otherwise.
        const Recharge::Checked checked = Recharge::check(e);
        QVERIFY2(checked.values, qPrintable(checked.refusal));
        QCOMPARE(checked.notice, notice);
        // What is said is what is credited.
        const Recharge::Saved saved = Recharge::save(db, e, QStringLiteral("anna"));
        QCOMPARE(saved.outcome, Recharge::Saved::Outcome::Saved);
        // Stored amounts must equal what check reported, so the notice and the save cannot
        // disagree.
        QCOMPARE(value(db, QStringLiteral("select chr_JE from charge")).toInt(), int(checked.values->amount));
        QCOMPARE(value(db, QStringLiteral("select chr_SJE from charge")).toInt(), int(checked.values->bonusAmount));
        QCOMPARE(memberValues(db, member).balance, 100.0 + checked.values->amount + checked.values->bonusAmount);
    }

    // Each row stops points from being earned in a different way. Bonus points must still be added
    // in every case.
    void pointsRulesThatEarnNothing_data()
    {
        QTest::addColumn<QString>("on");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<bool>("rulesRow");
        QTest::newRow("points off") << "0" << "10" << true;
        QTest::newRow("JFDW 0") << "1" << "0" << true;
        QTest::newRow("JFDW empty") << "1" << "" << true;
        QTest::newRow("no rules row") << "1" << "10" << false;
    }
    void pointsRulesThatEarnNothing()
    {
        QFETCH(QString, on);
        QFETCH(QString, unit);
        QFETCH(bool, rulesRow);
        setRules(db, on, unit, QStringLiteral("充值时积分"));
        if (!rulesRow)
            QVERIFY(Db::run(db, {QStringLiteral("delete from setJiFen"), {}}));
        RechargeEntry e = entryFor(member);
        e.amount = QStringLiteral("100");
        e.bonusPoints = QStringLiteral("3");
        QCOMPARE(Recharge::save(db, e, QStringLiteral("anna")).outcome, Recharge::Saved::Outcome::Saved);
        const MemberValues after = memberValues(db, member);
        // The 100 reaches the balance but earns no points; only the 3 bonus points are added.
        QCOMPARE(after.balance, 200.0);
        QCOMPARE(after.points, 103.0);
    }

    void refusedWithoutAMember_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("outcome");
        QTest::newRow("no member chosen") << "" << int(Recharge::Saved::Outcome::Refused);
        QTest::newRow("blank") << "  " << int(Recharge::Saved::Outcome::Refused);
        // The "deleted" key is replaced in the test by the id of the member, who is deleted just
        // before the save.
        QTest::newRow("deleted meanwhile") << "deleted" << int(Recharge::Saved::Outcome::NoMember);
    }
    void refusedWithoutAMember()
    {
        QFETCH(QString, key);
        QFETCH(int, outcome);
        if (key == QLatin1String("deleted")) {
            key = QString::number(member);
            QVERIFY(Db::run(db, {QStringLiteral("delete from company where HY_ID = ?"), {member}}));
        }
        RechargeEntry e = entryFor(member);
        e.memberId = key;
        e.amount = QStringLiteral("100");
        const Recharge::Saved saved = Recharge::save(db, e, QStringLiteral("anna"));
        QCOMPARE(int(saved.outcome), outcome);
        // A missing or blank key is refused with the member message. A member deleted meanwhile
        // gives NoMember with the record-gone error.
        if (saved.outcome == Recharge::Saved::Outcome::Refused)
            QCOMPARE(saved.refusal, QStringLiteral("没指定会员姓名"));
        else
            QCOMPARE(saved.result.error, QStringLiteral("记录已不存在，可能已被删除"));
        // Neither case may leave a charge row behind.
        QCOMPARE(charges(db), 0);
    }

    void aFailedMemberUpdateLeavesNoChargeRow()
    {
        // TableRows::refuse makes updates of company fail on this connection.
        TableRows::refuse(db, QStringLiteral("company"), QStringLiteral("update"));
        RechargeEntry e = entryFor(member);
        e.amount = QStringLiteral("100");
        const Recharge::Saved saved = Recharge::save(db, e, QStringLiteral("anna"));
        QCOMPARE(saved.outcome, Recharge::Saved::Outcome::Failed);
        QVERIFY2(saved.result.error.startsWith(QStringLiteral("数据库拒绝写入")), qPrintable(saved.result.error));
        // The charge row must not remain when the member update fails, so the save never leaves
        // one write without the other.
        QCOMPARE(charges(db), 0);
        QCOMPARE(memberValues(db, member).balance, 100.0);
    }
};

QTEST_MAIN(TestRecharge)
#include "tst_recharge.moc"
