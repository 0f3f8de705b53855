/*
 * Exercises the member-care reminders. due() stores the settings with DriveInfo::write and adds
 * members from pipe-separated strings and follow-ups into KH_ACT. It then lists ReminderList::due
 * at a pinned moment for one operator and compares kind and card number in order. Other slots
 * check which follow-ups belong to operators whose names differ only in case, the fields and keys
 * a row carries, and the ReminderSettings load, check and save round trip over the DriveInfo row.
 * Each slot opens a fresh local database through TestEnvironment, so settings and rows never leak
 * between cases.
 */
#include "membercare/reminderlist.h"
#include "membercare/remindersettings.h"

#include "shared/data/sessions/database.h"
#include "shared/data/schema/drivesettings.h"

#include "support/tablerows.h"
#include "support/testenvironment.h"

#include <QTest>

using ReminderList::ReminderKind;

namespace {

// Turns a kind into the short word the expected lists use; the empty return after the switch only
// covers a value outside the four cases.
QString shortKind(ReminderKind kind)
{
    switch (kind) {
    case ReminderKind::Birthday: return QStringLiteral("birthday");
    case ReminderKind::LowBalance: return QStringLiteral("balance");
    case ReminderKind::Expiry: return QStringLiteral("expiry");
    case ReminderKind::FollowUp: return QStringLiteral("follow-up");
    }
    return {};
}

} // namespace

// The reminders due at a pinned moment, and the settings that choose them.
class TestReminders : public QObject
{
    Q_OBJECT
private slots:
    void due_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QVariantMap>("settings");
        // Members: "number|birthday|expiry|card status|card kind|balance".
        QTest::addColumn<QStringList>("members");
        // Interactions of the last member: "owner|alert|alert time".
        QTest::addColumn<QStringList>("followUps");
        // What is listed, in order: "kind number".
        QTest::addColumn<QStringList>("listed");

        const QDateTime may31(QDate(2026, 5, 31), QTime(9, 0));
        // Settings with only the birthday reminder on and its day window given as text; the
        // balance and expiry reminders are switched off.
        auto birthdays = [](const char *days) {
            return QVariantMap{{"SRtx", "1"}, {"SRday", days}, {"HYTX", "0"}, {"DQTX", "0"}};
        };
        // Every pinned moment is at nine in the morning, which matters for follow-ups whose alert
        // time falls later that same day.
        auto at = [](int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(9, 0)); };

        QTest::newRow("birthday today") << may31 << birthdays("0") << QStringList{"m1|1990-05-31||可用|计次卡|0"}
                                        << QStringList{} << QStringList{"birthday m1"};
        // Only the birthday exactly that many days ahead is listed: with a window of three, the
        // member three days on is listed and the one two days on is not.
        QTest::newRow("three days ahead") << at(2026, 3, 2) << birthdays("3")
                                          << QStringList{"m1|1984-03-05||可用|计次卡|0", "m2|1984-03-04||可用|计次卡|0"}
                                          << QStringList{} << QStringList{"birthday m1"};
        // The window runs across the turn of the year, so five days from the end of December
        // reaches an early-January birthday.
        QTest::newRow("across the year end") << at(2026, 12, 28) << birthdays("5")
                                             << QStringList{"m1|1990-01-02||可用|计次卡|0"} << QStringList{}
                                             << QStringList{"birthday m1"};
        // These leap-year rows pin outcomes that differ from a plain month-and-day match: a 1
        // March birthday from a leap birth year is listed the day before from 29 February but not
        // from 28 February of a common year.
        QTest::newRow("1 March of a leap year, on 29 February") << at(2028, 2, 29) << birthdays("1")
                                                                << QStringList{"m1|1992-03-01||可用|计次卡|0"}
                                                                << QStringList{} << QStringList{"birthday m1"};
        QTest::newRow("1 March of a leap year, on 28 February") << at(2027, 2, 28) << birthdays("1")
                                                                << QStringList{"m1|1992-03-01||可用|计次卡|0"}
                                                                << QStringList{} << QStringList{};
        // A 1 March birthday from a common birth year is listed from 28 February of a leap year,
        // when the next day is 29 February.
        QTest::newRow("1 March of another year, on 28 February of a leap year")
            << at(2028, 2, 28) << birthdays("1") << QStringList{"m1|1990-03-01||可用|计次卡|0"} << QStringList{}
            << QStringList{"birthday m1"};
        // A 29 February birthday is listed on that day in a leap year, but not on 1 March of a
        // common year.
        QTest::newRow("born 29 February, in a leap year") << at(2028, 2, 29) << birthdays("0")
                                                          << QStringList{"m1|1992-02-29||可用|计次卡|0"} << QStringList{}
                                                          << QStringList{"birthday m1"};
        QTest::newRow("born 29 February, in another year") << at(2027, 3, 1) << birthdays("0")
                                                           << QStringList{"m1|1992-02-29||可用|计次卡|0"}
                                                           << QStringList{} << QStringList{};
        // A negative day count looks back, so with -1 the birthday of the previous day is listed.
        QTest::newRow("a day after the birthday") << may31 << birthdays("-1") << QStringList{"m1|1990-05-30||可用|计次卡|0"}
                                                  << QStringList{} << QStringList{"birthday m1"};
        // A birthday stored with year 0000 gives no reminder.
        QTest::newRow("year 0000 is no birthday") << may31 << birthdays("0")
                                                  << QStringList{"m1|0000-05-31||可用|计次卡|0"} << QStringList{}
                                                  << QStringList{};
        // A card in a status other than the one used by the passing rows gets no birthday
        // reminder.
        QTest::newRow("birthday of a card not in use") << may31 << birthdays("0")
                                                       << QStringList{"m1|1990-05-31||挂失|计次卡|0"} << QStringList{}
                                                       << QStringList{};
        QTest::newRow("birthday switch off")
            << may31 << QVariantMap{{"SRtx", "0"}, {"SRday", "0"}} << QStringList{"m1|1990-05-31||可用|计次卡|0"}
            << QStringList{} << QStringList{};
        // A day count that is no number lists nothing rather than falling back to zero, which
        // would have listed today's birthday.
        QTest::newRow("day count not a number")
            << may31 << birthdays("三") << QStringList{"m1|1990-05-31||可用|计次卡|0"} << QStringList{} << QStringList{};

        const QVariantMap expiry = {{"DQTX", "1"}, {"DQday", "7"}, {"SRtx", "0"}, {"HYTX", "0"}};
        // Expiry matches only the date exactly seven days ahead: the day before that, a date
        // already past, and a card in another status on the right day are all left out.
        QTest::newRow("expiring in seven days")
            << may31 << expiry
            << QStringList{"m1||2026-06-07|可用|计次卡|0", "m2||2026-06-06|可用|计次卡|0", "m3||2026-05-24|可用|计次卡|0",
                           "m4||2026-06-07|停用|计次卡|0"}
            << QStringList{} << QStringList{"expiry m1"};
        // A zero window lists cards that expire today but not those that expired the day before.
        QTest::newRow("expiring today") << may31 << QVariantMap{{"DQTX", "1"}, {"DQday", "0"}}
                                        << QStringList{"m1||2026-05-31|可用|计次卡|0", "m2||2026-05-30|可用|计次卡|0"}
                                        << QStringList{} << QStringList{"expiry m1"};

        const QVariantMap balance = {{"HYTX", "1"}, {"HYJE", "10.5"}, {"SRtx", "0"}, {"DQTX", "0"}};
        // The threshold is inclusive: a balance equal to 10.5 and a negative one are listed, but
        // 10.51 is not, nor a card of the other kind or a card not in use.
        QTest::newRow("balances at or below")
            << may31 << balance
            << QStringList{"m1|||可用|储值卡|10.5", "m2|||可用|储值卡|10.51", "m3|||可用|储值卡|-3", "m4|||可用|计次卡|0",
                           "m5|||停用|储值卡|0"}
            << QStringList{} << QStringList{"balance m1", "balance m3"};
        // Unlike the points form, a grouped threshold is read as one thousand, so a balance of 999
        // is listed.
        QTest::newRow("threshold written with grouping")
            << may31 << QVariantMap{{"HYTX", "1"}, {"HYJE", "1,000"}} << QStringList{"m1|||可用|储值卡|999"}
            << QStringList{} << QStringList{"balance m1"};
        // A threshold that is no number lists nothing.
        QTest::newRow("threshold not a number") << may31 << QVariantMap{{"HYTX", "1"}, {"HYJE", "十"}}
                                                << QStringList{"m1|||可用|储值卡|0"} << QStringList{} << QStringList{};

        const QVariantMap none = {{"SRtx", "0"}, {"HYTX", "0"}, {"DQTX", "0"}};
        // Only the operator's own follow-ups, with the alert on and a time at or before now, are
        // listed. The exact moment counts and an older one counts; one second later, another
        // owner, alert off and a null time do not. The card is not in use, so follow-ups ignore
        // card status.
        QTest::newRow("own follow-ups due") << may31 << none << QStringList{"m1|||停用|计次卡|0"}
                                            << QStringList{"anna|1|2026-05-31 09:00:00", "anna|1|2026-05-31 09:00:01",
                                                           "anna|1|2025-12-31 23:00:00", "bob|1|2026-05-01 00:00:00",
                                                           "anna|0|2026-05-01 00:00:00", "anna|1|"}
                                            << QStringList{"follow-up m1", "follow-up m1"};
        // Kinds come out grouped in a fixed order (birthday, balance, expiry, then follow-up), and
        // one member can appear under several kinds.
        QTest::newRow("each kind in its turn")
            << may31
            << QVariantMap{{"SRtx", "1"}, {"SRday", "0"}, {"HYTX", "1"}, {"HYJE", "10"}, {"DQTX", "1"}, {"DQday", "0"}}
            << QStringList{"m1|||可用|储值卡|5", "m2||2026-05-31|可用|计次卡|0", "m3|1980-05-31|2026-05-31|可用|储值卡|0"}
            << QStringList{"anna|1|2026-05-30 10:00:00"}
            << QStringList{"birthday m3", "balance m1", "balance m3", "expiry m2", "expiry m3", "follow-up m3"};
    }
    void due()
    {
        QFETCH(QDateTime, now);
        QFETCH(QVariantMap, settings);
        QFETCH(QStringList, members);
        QFETCH(QStringList, followUps);
        QFETCH(QStringList, listed);
        TestEnvironment env;
        Db::Connection db = env.useLocalDatabase();
        // The window does not look at the master switch.
        QVariantMap all = settings;
        all.insert("Sys_alert", "0");
        QVERIFY(DriveInfo::write(db, all));
        // Fields are taken by position, so every member string needs all six parts; empty parts
        // stay empty text and the balance becomes a number.
        for (const QString &m : members) {
            const QStringList f = m.split(QLatin1Char('|'));
            TableRows::addMember(db, {{"HY_NO", f[0]}, {"HY_SR", f[1]}, {"HY_DQRQ", f[2]}, {"HY_KZT", f[3]},
                                        {"HY_KLX", f[4]}, {"HY_YE", f[5].toDouble()}});
        }
        for (const QString &a : followUps) {
            const QStringList f = a.split(QLatin1Char('|'));
            // Follow-ups attach to the newest member through max(HY_ID), which is why they belong
            // to the last member listed; an empty time is inserted as null.
            QVERIFY(Db::run(db, {QStringLiteral("insert into KH_ACT (companyid, Action_CZZ, alert, alerttime) "
                                                "values ((select max(HY_ID) from company), ?, ?, ?)"),
                                 {f[0], f[1], f[2].isEmpty() ? QVariant() : QVariant(f[2])}}));
        }
        QStringList found;
        // Only the operator passed here decides whose follow-ups are listed.
        for (const ReminderList::Row &r : ReminderList::due(db, now, QStringLiteral("anna")))
            found << shortKind(r.kind) + QLatin1Char(' ') + r.number;
        QCOMPARE(found, listed);
    }

    // Follow-ups are the operator's whose owner names him: an old shop's twin
    // operators, "anna" and "ANNA", each get their own spelling's, a third
    // spelling's are nobody's; an operator without a twin gets every
    // spelling of his name.
    void ownFollowUpsOfTwinOperators_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("anna") << "anna" << QStringList{"follow-up a1"};
        QTest::newRow("ANNA") << "ANNA" << QStringList{"follow-up a2"};
        QTest::newRow("bob, his name in capitals") << "bob" << QStringList{"follow-up b1", "follow-up b2"};
    }
    void ownFollowUpsOfTwinOperators()
    {
        QFETCH(QString, op);
        QFETCH(QStringList, listed);
        TestEnvironment env;
        Db::Connection db = env.useLocalDatabase();
        QVERIFY(DriveInfo::write(db, {{"SRtx", "0"}, {"HYTX", "0"}, {"DQTX", "0"}, {"Sys_alert", "0"}}));
        // The name index is dropped so that operator names differing only in case can be inserted
        // side by side.
        QVERIFY(Db::run(db, {QStringLiteral("drop index sys_user_name_key"), {}}));
        for (const char *name : {"anna", "ANNA", "bob"})
            QVERIFY(Db::run(db, {QStringLiteral("insert into sys_user (user_name) values (?)"), {QLatin1String(name)}}));
        // The a3 owner's spelling matches neither twin exactly, while b1 and b2 are two spellings
        // of the one operator who has no twin.
        for (const auto &[number, owner] : {std::pair{"a1", "anna"}, std::pair{"a2", "ANNA"}, std::pair{"a3", "Anna"},
                                            std::pair{"b1", "bob"}, std::pair{"b2", "BOB"}}) {
            const qint64 member = TableRows::addMember(db, {{"HY_NO", number}, {"HY_KZT", "停用"}});
            QVERIFY(Db::run(db, {QStringLiteral("insert into KH_ACT (companyid, Action_CZZ, alert, alerttime) values (?, ?, '1', ?)"),
                                 {member, QLatin1String(owner), QStringLiteral("2026-05-30 10:00:00")}}));
        }
        QStringList found;
        for (const ReminderList::Row &r : ReminderList::due(db, QDateTime(QDate(2026, 5, 31), QTime(9, 0)), op))
            found << shortKind(r.kind) + QLatin1Char(' ') + r.number;
        QCOMPARE(found, listed);
    }

    void rowsCarryWhatIsShownAndTheirKey()
    {
        TestEnvironment env;
        Db::Connection db = env.useLocalDatabase();
        QVERIFY(DriveInfo::write(db, {{"DQTX", "1"}, {"DQday", "1"}, {"SRtx", "0"}, {"HYTX", "0"}}));
        const qint64 member = TableRows::addMember(
            db, {{"HY_NO", "A001"}, {"HY_XM", "张三"}, {"HY_DH", "010-1"}, {"HY_Mobil", "139"}, {"HY_SR", "1990-01-02"},
                 {"HY_YE", 12.5}, {"HY_CS", 3}, {"HY_DQRQ", "2026-06-01"}, {"HY_CZZ", "bob"}, {"HY_KZT", "可用"}});
        const qint64 action = TableRows::insert(db, "KH_ACT",
                                                  {{"companyid", member}, {"Action_CZZ", "O'Brien"}, {"alert", "1"},
                                                   {"alerttime", "2026-05-01 10:00:00"}, {"Action_Discription", "回访"}});
        // At noon, one day before the card expires and with a one-day window, the expiry is
        // listed; the follow-up from earlier in the month is due too, and it comes after the
        // expiry row.
        const auto rows = ReminderList::due(db, QDateTime(QDate(2026, 5, 31), QTime(12, 0)), "O'Brien");
        QCOMPARE(rows.size(), 2);
        const ReminderList::Row &card = rows[0];
        QCOMPARE(ReminderList::kindText(card.kind), QStringLiteral("到期提醒"));
        // A card row is keyed by the member's HY_ID.
        QCOMPARE(card.key, member);
        const QStringList shown = {card.number, card.name,  card.phone,  card.mobile, card.birthday,
                                   card.balance, card.count, card.expiry, card.owner};
        // Dates are shown with slashes and no leading zeros, and the balance and count as plain
        // numbers.
        QCOMPARE(shown, (QStringList{"A001", "张三", "010-1", "139", "1990/1/2", "12.5", "3", "2026/6/1", "bob"}));
        const ReminderList::Row &followUp = rows[1];
        QCOMPARE(ReminderList::kindText(followUp.kind), QStringLiteral("交往提醒"));
        // A follow-up row is keyed by its KH_ACT row, carries the action description in the expiry
        // field, and takes its owner from the member's HY_CZZ, not from Action_CZZ.
        QCOMPARE(followUp.key, action);
        QCOMPARE(followUp.expiry, QStringLiteral("回访"));
        QCOMPARE(followUp.owner, QStringLiteral("bob"));
    }

    void settingsLoad_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("text 1") << QVariant("1") << "1";
        QTest::newRow("number 1") << QVariant(1) << "1";
        QTest::newRow("empty") << QVariant("") << "0";
        QTest::newRow("no value") << QVariant() << "0";
        // Only 1, whether text or number, loads as on; empty, null or any other value loads as 0.
        QTest::newRow("2") << QVariant("2") << "0";
    }
    void settingsLoad()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, shown);
        TestEnvironment env;
        Db::Connection db = env.useLocalDatabase();
        // The same stored value goes into both the master switch and the birthday switch, whose
        // form key is spelled srtx.
        QVERIFY(Db::run(db, {QStringLiteral("update DriveInfo set Sys_alert = ?, SRtx = ?, HYTX = '1', DQTX = '0',"
                                            " SRday = '', HYJE = '1,000', DQday = '7'"),
                             {stored, stored}}));
        const auto v = ReminderSettings::load(db);
        QVERIFY(v);
        QCOMPARE(v->value("Sys_alert"), shown);
        QCOMPARE(v->value("srtx"), shown);
        QCOMPARE(v->value("HYTX"), QStringLiteral("1"));
        QCOMPARE(v->value("DQTX"), QStringLiteral("0"));
        // SRday, HYJE and DQday load unchanged into the boxes Text1 to Text3: empty stays empty
        // and 1,000 keeps its comma.
        QCOMPARE(v->value("Text1"), QString());
        QCOMPARE(v->value("Text2"), QStringLiteral("1,000"));
        QCOMPARE(v->value("Text3"), QStringLiteral("7"));
    }

    void settingsCheck_data()
    {
        QTest::addColumn<QString>("days");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<bool>("passes");
        QTest::newRow("numbers") << "3" << "10" << true;
        QTest::newRow("zeros") << "0" << "0" << true;
        // Negative and fractional numbers pass; only an empty box, a blank box or one that is not
        // numeric fails, and all of these give one message.
        QTest::newRow("negative and fraction") << "-2" << "9.5" << true;
        QTest::newRow("empty box") << "" << "10" << false;
        QTest::newRow("blank box") << "3" << "  " << false;
        QTest::newRow("letters") << "三天" << "10" << false;
    }
    void settingsCheck()
    {
        QFETCH(QString, days);
        QFETCH(QString, amount);
        QFETCH(bool, passes);
        // Text3 always holds a valid number here, so the result turns only on the two boxes under
        // test.
        const CareCheck c = ReminderSettings::check({{"Text1", days}, {"Text2", amount}, {"Text3", "7"}});
        QCOMPARE(c.passed(), passes);
        if (!passes)
            QCOMPARE(c.message, QStringLiteral("设置中含非法数字"));
    }

    void settingsSaveWritesEverything()
    {
        TestEnvironment env;
        Db::Connection db = env.useLocalDatabase();
        QVERIFY(Db::run(db, {QStringLiteral("update DriveInfo set Sys_alert='1', SRtx='1', HYTX='1', DQTX='1'"), {}}));
        // Off as a whole still stores each kind and the numbers.
        const FormValues v = {{"Sys_alert", "0"}, {"srtx", "0"}, {"HYTX", "1"}, {"DQTX", "0"},
                              {"Text1", " 5 "}, {"Text2", "20.5"}, {"Text3", "-1"}};
        // Boxes are trimmed on save, so " 5 " is stored as 5 in SRday.
        QVERIFY(ReminderSettings::save(db, v));
        // remindersOn reads the form's master switch, which is off here even though HYTX is on.
        QVERIFY(!ReminderSettings::remindersOn(v));
        const auto row = DriveInfo::read(db);
        const QVariantMap expected = {{"Sys_alert", "0"}, {"SRtx", "0"},    {"HYTX", "1"},   {"DQTX", "0"},
                                      {"SRday", "5"},     {"HYJE", "20.5"}, {"DQday", "-1"}};
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QCOMPARE(row->value(it.key()).toString(), it.value().toString());
    }

    void settingsSaveWithoutARowFails()
    {
        TestEnvironment env;
        Db::Connection db = env.useLocalDatabase();
        QVERIFY(Db::run(db, {QStringLiteral("delete from DriveInfo"), {}}));
        // With the DriveInfo row deleted, save returns false.
        QVERIFY(!ReminderSettings::save(db, {{"Sys_alert", "1"}, {"Text1", "1"}, {"Text2", "1"}, {"Text3", "1"}}));
    }
};

QTEST_GUILESS_MAIN(TestReminders)
#include "tst_reminders.moc"
