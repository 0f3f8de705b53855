/*
 * Checks which single reminder ReminderChecks::firstDue reports for user "anna" at 09:00 on a
 * given day. Each data row gives drive settings, member rows and follow-up rows. firstDue writes
 * these into a fresh local database and compares the result with the expected kind. The rows cover
 * reminders switched off, exact day offsets, leap-year birthdays, non-numeric settings, an
 * inclusive balance threshold, follow-up owner and time, and the order birthday, then expiry, then
 * follow-up.
 */
#include "mainwindow/reminderchecks.h"

#include "shared/data/sessions/database.h"
#include "shared/data/schema/drivesettings.h"

#include "support/testenvironment.h"

#include <QTest>

using ReminderChecks::ReminderKind;

// Which reminder the timer finds due, on a real database file.
class TestReminderChecks : public QObject
{
    Q_OBJECT
private slots:
    void firstDue_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QVariantMap>("settings");
        // Members: "birth date|expiry date|card status|card kind|balance".
        QTest::addColumn<QStringList>("members");
        // Interactions of the one member: "owner|alert|alert time".
        QTest::addColumn<QStringList>("followUps");
        // -1 stands for no reminder, because the result is compared as an int: an empty result
        // maps to -1, and a found kind maps to its enum value.
        QTest::addColumn<int>("due"); // -1: nothing

        // With "SRday" at 3, rows expect a birthday on June 3 to be due and one on June 2 not to
        // be, so only the exact offset counts.
        const QDate day(2026, 5, 31);
        const QVariantMap birthdays = {{"Sys_alert", "1"}, {"SRtx", "1"}, {"SRday", "3"}};
        const QVariantMap expiry = {{"Sys_alert", "1"}, {"DQTX", "1"}, {"DQday", "7"}};
        const QVariantMap balance = {{"Sys_alert", "1"}, {"HYTX", "1"}, {"HYJE", "10"}};
        // Both day counts are 0, so the birthday and the expiry both fall on the day itself while
        // an older follow-up is pending; the last two rows use this to fix the order between the
        // kinds.
        const QVariantMap everything = {{"Sys_alert", "1"}, {"SRtx", "1"}, {"SRday", "0"}, {"DQTX", "1"},
                                        {"DQday", "0"},    {"HYTX", "1"}, {"HYJE", "10"}};
        const int birthday = int(ReminderKind::Birthday), expires = int(ReminderKind::Expiry),
                  low = int(ReminderKind::LowBalance), followUp = int(ReminderKind::FollowUp);

        // "Sys_alert" at "0" suppresses everything, even a same-day birthday and a past follow-up
        // owned by anna.
        QTest::newRow("reminders off") << day << QVariantMap{{"Sys_alert", "0"}, {"SRtx", "1"}, {"SRday", "0"}}
                                       << QStringList{"1990-05-31|||储值卡|0"} << QStringList{"anna|1|2026-01-01 00:00:00"} << -1;
        QTest::newRow("birthday in three days") << day << birthdays << QStringList{"1990-06-03||可用|计次卡|0"} << QStringList{} << birthday;
        QTest::newRow("birthday in two days") << day << birthdays << QStringList{"1990-06-02||可用|计次卡|0"} << QStringList{} << -1;
        QTest::newRow("birthday of a card not in use") << day << birthdays << QStringList{"1990-06-03||挂失|计次卡|0"} << QStringList{} << -1;
        // These three rows pin when a 1 March birthday counts as one day ahead, depending on
        // whether the birth year and the current year are leap years.
        QTest::newRow("born 1 March of a leap year, on 29 February")
            << QDate(2028, 2, 29) << QVariantMap{{"Sys_alert", "1"}, {"SRtx", "1"}, {"SRday", "1"}}
            << QStringList{"2024-03-01||可用|计次卡|0"} << QStringList{} << birthday;
        QTest::newRow("born 1 March of a leap year, on 28 February")
            << QDate(2027, 2, 28) << QVariantMap{{"Sys_alert", "1"}, {"SRtx", "1"}, {"SRday", "1"}}
            << QStringList{"2024-03-01||可用|计次卡|0"} << QStringList{} << -1;
        QTest::newRow("born 1 March of another year, on 28 February")
            << QDate(2027, 2, 28) << QVariantMap{{"Sys_alert", "1"}, {"SRtx", "1"}, {"SRday", "1"}}
            << QStringList{"2023-03-01||可用|计次卡|0"} << QStringList{} << birthday;
        QTest::newRow("day count not a number") << day << QVariantMap{{"Sys_alert", "1"}, {"SRtx", "1"}, {"SRday", "x"}}
                                                << QStringList{"1990-05-31||可用|计次卡|0"} << QStringList{} << -1;
        QTest::newRow("card expiring in seven days") << day << expiry << QStringList{"|2026-06-07|可用|计次卡|0"} << QStringList{} << expires;
        // Only a coming expiry is due: a date seven days past is not.
        QTest::newRow("card expired seven days ago") << day << expiry << QStringList{"|2026-05-24|可用|计次卡|0"} << QStringList{} << -1;
        // The threshold is inclusive, so 10 is due and 10.01 is not.
        QTest::newRow("balance at the threshold") << day << balance << QStringList{"||可用|储值卡|10"} << QStringList{} << low;
        QTest::newRow("balance above it") << day << balance << QStringList{"||可用|储值卡|10.01"} << QStringList{} << -1;
        // Only the "储值卡" card kind is checked for low balance; a "计次卡" card at 0 is not due.
        QTest::newRow("count card with nothing left") << day << balance << QStringList{"||可用|计次卡|0"} << QStringList{} << -1;
        QTest::newRow("threshold not a number") << day << QVariantMap{{"Sys_alert", "1"}, {"HYTX", "1"}, {"HYJE", "abc"}}
                                                << QStringList{"||可用|储值卡|0"} << QStringList{} << -1;
        const QStringList member = {"||可用|计次卡|5"};
        // A follow-up is due only if its alert is "1", its owner is the user asked about, and its
        // time is at or before the check time (08:59 is due, 09:01 is not).
        QTest::newRow("own follow-up due") << day << QVariantMap{{"Sys_alert", "1"}} << member
                                           << QStringList{"anna|1|2026-05-31 08:59:00"} << followUp;
        QTest::newRow("own follow-up later today") << day << QVariantMap{{"Sys_alert", "1"}} << member
                                                   << QStringList{"anna|1|2026-05-31 09:01:00"} << -1;
        QTest::newRow("someone else's follow-up") << day << QVariantMap{{"Sys_alert", "1"}} << member
                                                  << QStringList{"bob|1|2026-05-01 09:00:00"} << -1;
        QTest::newRow("follow-up cleared") << day << QVariantMap{{"Sys_alert", "1"}} << member
                                           << QStringList{"anna|0|2026-05-01 09:00:00"} << -1;
        QTest::newRow("birthday comes first") << day << everything << QStringList{"1990-05-31|2026-05-31|可用|储值卡|0"}
                                              << QStringList{"anna|1|2026-05-01 09:00:00"} << birthday;
        QTest::newRow("then expiry") << day << everything << QStringList{"|2026-05-31|可用|储值卡|0"}
                                     << QStringList{"anna|1|2026-05-01 09:00:00"} << expires;
    }
    void firstDue()
    {
        QFETCH(QDate, today);
        QFETCH(QVariantMap, settings);
        QFETCH(QStringList, members);
        QFETCH(QStringList, followUps);
        QFETCH(int, due);
        // Each row gets its own environment and database, so rows never see each other's inserts.
        TestEnvironment env;
        Db::Connection db = env.useLocalDatabase();
        QVERIFY(DriveInfo::write(db, settings));
        for (const QString &m : members) {
            const QStringList f = m.split(QLatin1Char('|'));
            QVERIFY(Db::run(db, {QStringLiteral("insert into company (HY_SR, HY_DQRQ, HY_KZT, HY_KLX, HY_YE) values (?, ?, ?, ?, ?)"),
                                 {f[0], f[1], f[2], f[3], f[4].toDouble()}}));
        }
        for (const QString &a : followUps) {
            const QStringList f = a.split(QLatin1Char('|'));
            // Each follow-up is tied to the most recently inserted member through max(HY_ID).
            QVERIFY(Db::run(db, {QStringLiteral("insert into KH_ACT (companyid, Action_CZZ, alert, alerttime) "
                                                "values ((select max(HY_ID) from company), ?, ?, ?)"),
                                 {f[0], f[1], f[2]}}));
        }
        // The check time is fixed at 09:00 on the row's day, between the 08:59 and 09:01 follow-up
        // rows.
        const auto found = ReminderChecks::firstDue(db, QDateTime(today, QTime(9, 0)), QStringLiteral("anna"));
        QCOMPARE(found ? int(*found) : -1, due);
    }
};

QTEST_GUILESS_MAIN(TestReminderChecks)
#include "tst_reminderchecks.moc"
