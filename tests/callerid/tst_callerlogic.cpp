/*
 * Runs Qt Test checks on the caller-ID logic without opening a window. It covers cleaning a
 * received number, logging an incoming call, finding the member a number belongs to, area texts
 * from a phone-area database, the day's call log, recording names and notes, short-date texts and
 * the recording-settings checks. init gives every test function and data row a fresh
 * TestEnvironment with a local database, and cleanup drops the connection before the environment.
 * Several tests hold CallerLookup::memberFor to the result of a plain containment scan of the
 * company table, which serves as the reference meaning.
 */
#include "callerfixture.h"

#include "callerid/calldates.h"
#include "callerid/callernumber.h"
#include "callerid/callerlookup.h"
#include "callerid/calllog.h"
#include "callerid/incomingcall.h"
#include "callerid/phonearea.h"
#include "callerid/recordingsettings.h"

#include "mainschema.h"
#include "shared/data/sessions/database.h"
#include "shared/data/schema/drivesettings.h"
#include "shared/data/files/folders.h"

#include "support/testenvironment.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

using namespace CallerFixture;

// Holds only the per-test environment and its database connection; every private slot works
// against that one connection.
class TestCallerLogic : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    // Replaced in init and reset in cleanup, so no test sees rows written by another.
    Db::Connection db;

    // What the unindexed containment scan finds: the meaning to keep.
    std::optional<qint64> scanFor(const QString &number)
    {
        // instr finds the number anywhere inside HY_DH or HY_Mobil, with no index and no digit
        // cleaning. order by HY_ID limit 1 makes the earliest-added member win when several
        // contain it, which is the tie-break the indexed lookup must reproduce.
        const auto id = Db::scalar(db, {QStringLiteral("select HY_ID from company where instr(HY_DH, ?) > 0 or"
                                                       " instr(HY_Mobil, ?) > 0 order by HY_ID limit 1"),
                                        {number, number}});
        // No containing row gives nullopt, the same shape lookUp returns, so the two compare
        // directly.
        if (!id)
            return std::nullopt;
        return id->toLongLong();
    }
    // Reduces the lookup's member to its id so it can be compared with scanFor or with an id from
    // addMember.
    std::optional<qint64> lookUp(const QString &number)
    {
        const auto m = CallerLookup::memberFor(db, number);
        if (!m)
            return std::nullopt;
        return m->id;
    }

private slots:
    // Qt Test calls this before each test function and each data row, so every row starts on an
    // empty database.
    void init()
    {
        env = std::make_unique<TestEnvironment>();
        db = env->useLocalDatabase();
    }
    // The connection is released before the environment that owns the database is destroyed, so no
    // handle outlives it.
    void cleanup()
    {
        db = Db::Connection();
        env.reset();
    }

    // Each row gives the raw text, the outside-line setting, the expected cleaned number and
    // whether that number is too short. For example, "9 0311 23456789" with setting "9" becomes
    // "9031123456789" after digit filtering, then "031123456789" once the leading 9 is removed. A
    // two-character setting such as "90" is never stripped.
    void cleaning_data()
    {
        QTest::addColumn<QString>("received");
        QTest::addColumn<QString>("outsideLine");
        QTest::addColumn<QString>("number");
        QTest::addColumn<bool>("tooShort");
        // Twenty NUL characters are dropped like any other non-digit. A received text made only of
        // them cleans to an empty number, which counts as too short.
        const QString nuls(20, QChar(0));
        QTest::newRow("separators and NULs") << "(0311) 2345-6789" + nuls << "" << "031123456789" << false;
        QTest::newRow("letters dropped") << "Tel:139a1234b5678" << "" << "13912345678" << false;
        QTest::newRow("outside line dropped") << "9 0311 23456789" << "9" << "031123456789" << false;
        QTest::newRow("no outside line in front") << "031123456789" << "9" << "031123456789" << false;
        QTest::newRow("no outside-line setting") << "9031123456789" << "" << "9031123456789" << false;
        QTest::newRow("two-character setting never matches") << "9031123456789" << "90" << "9031123456789" << false;
        // Five digits is the shortest accepted length and four is refused. "92222" less its
        // outside line "9" leaves four, so it is refused.
        QTest::newRow("five digits") << "22222" << "" << "22222" << false;
        QTest::newRow("four digits") << "2222" << "" << "2222" << true;
        QTest::newRow("five less the outside line") << "92222" << "9" << "2222" << true;
        QTest::newRow("nothing") << nuls << "" << "" << true;
    }
    void cleaning()
    {
        QFETCH(QString, received);
        QFETCH(QString, outsideLine);
        QFETCH(QString, number);
        QFETCH(bool, tooShort);
        // The order matters: digits are filtered first, so the outside line is matched against the
        // digit string, and the length check runs on what remains.
        const QString cleaned = CallerNumber::withoutOutsideLine(CallerNumber::digitsOnly(received), outsideLine);
        QCOMPARE(cleaned, number);
        QCOMPARE(CallerNumber::isTooShort(cleaned), tooShort);
    }

    // With outside line "9" and recording on, handle strips trailing NULs and the leading 9,
    // matches Anna and reports record flag "1". An unknown caller is still handled, but with no
    // member. "92222" shrinks to "2222" and is not handled.
    void incomingCallLogsWithTheSettingsOfTheDatabase()
    {
        setCallSettings(db, QStringLiteral("9"), true);
        const qint64 anna = addMember(db, QStringLiteral("Anna O'Neil"), QStringLiteral("031123456789"));
        const QDateTime now(QDate(2026, 5, 31), QTime(9, 7, 2));

        const auto member = IncomingCall::handle(db, QStringLiteral("9031123456789") + QString(10, QChar(0)), "anna", now);
        QVERIFY(member.handled);
        QCOMPARE(member.telNo, QStringLiteral("031123456789"));
        QCOMPARE(member.recordFlag, QStringLiteral("1"));
        QVERIFY(member.member);
        QCOMPARE(member.member->id, anna);

        // Logged one minute later, so it sorts before Anna's call in the newest-first day list.
        const auto stranger = IncomingCall::handle(db, QStringLiteral("13800001111"), "anna", now.addSecs(60));
        QVERIFY(stranger.handled && !stranger.member);

        const auto noise = IncomingCall::handle(db, QStringLiteral("92222"), "anna", now);
        QVERIFY(!noise.handled);
        QCOMPARE(noise.telNo, QStringLiteral("2222"));

        // Only two calls are logged: the too-short number is refused before logging. calls[0] is
        // the stranger and calls[1] is Anna, with the member name stored as userNo and "anna" as
        // cidName.
        const QList<CallLog::Call> calls = CallLog::dayCalls(db, now.date());
        QCOMPARE(calls.size(), 2);
        QCOMPARE(calls[1].callerId, QStringLiteral("031123456789"));
        QCOMPARE(calls[1].userNo, QStringLiteral("Anna O'Neil"));
        QCOMPARE(calls[1].cidName, QStringLiteral("anna"));
        QCOMPARE(calls[1].time, now);
        QCOMPARE(calls[0].userNo, QString());
    }

    // Three members: A has "0311-23456789", B has "031123456789/13912345678" and C has only the
    // mobile "13800001111". The hyphen in A breaks containment, so "031123456789" and "0311234"
    // find only B. "23456789" lies in both A and B, and A wins because it was added first. Numbers
    // shorter than five digits or holding a separator go through the scan, so "1380" finds C and
    // "0311-2345" finds A.
    void memberByContainment_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<int>("member"); // 0: none; else 1-based order of adding
        QTest::newRow("a separator breaks containment") << "031123456789" << 2;
        QTest::newRow("second number of a list") << "13912345678" << 2;
        QTest::newRow("local number in one with area code: first member") << "23456789" << 1;
        QTest::newRow("inside a number") << "1123456789" << 2;
        QTest::newRow("start of a number") << "0311234" << 2;
        QTest::newRow("mobile column") << "13800001111" << 3;
        QTest::newRow("nobody") << "99999" << 0;
        QTest::newRow("empty number matches no one") << "" << 0;
        QTest::newRow("short number, scanned") << "1380" << 3;
        QTest::newRow("number with a separator, scanned") << "0311-2345" << 1;
    }
    void memberByContainment()
    {
        QFETCH(QString, number);
        QFETCH(int, member);
        // The ids follow the order of adding, so ids[member - 1] is the expected member for the
        // 1-based data value.
        const QList<qint64> ids = {addMember(db, QStringLiteral("A"), QStringLiteral("0311-23456789")),
                                   addMember(db, QStringLiteral("B"), QStringLiteral("031123456789/13912345678")),
                                   addMember(db, QStringLiteral("C"), QString(), QStringLiteral("13800001111"))};
        const auto found = CallerLookup::memberFor(db, number);
        QCOMPARE(found.has_value(), member != 0);
        if (found) {
            QCOMPARE(found->id, ids[member - 1]);
            // Names are letters in adding order: member 2 gives 'A' + 1, which is "B".
            QCOMPARE(found->name, QString(QChar('A' + member - 1)));
        }
        // shownMember gives the member's name, or the fixed text 临时客户 when nobody matched.
        QCOMPARE(CallerLookup::shownMember(found, number), member ? QString(QChar('A' + member - 1)) : QStringLiteral("临时客户"));
    }

    // A randomized equivalence check with a fixed seed, so every run draws the same data. It adds
    // 300 members with varied phone texts, rewrites and deletes some rows with raw SQL, then holds
    // 600 lookups to the scan's answer.
    void indexedLookupFindsWhatAScanFinds()
    {
        QRandomGenerator rng(7);
        auto digits = [&](int n) {
            QString s;
            for (int i = 0; i < n; ++i)
                s += QChar('0' + rng.bounded(10));
            return s;
        };
        QStringList phones;
        // All inserts and the raw update and delete are committed together before any lookup runs.
        Db::Transaction writes(db);
        for (int i = 0; i < 300; ++i) {
            // Short and long runs, several separators, empty and missing values.
            const QString dh = rng.bounded(10) == 0 ? QString()
                                                    : digits(rng.bounded(3, 6)) + QStringLiteral("-/ ,x").at(rng.bounded(5))
                                                          + digits(rng.bounded(4, 13)) + QLatin1Char('/') + digits(rng.bounded(0, 12));
            // One member in three (bounded(3) == 0) has no mobile.
            const QString mobile = rng.bounded(3) == 0 ? QString() : digits(rng.bounded(5, 12));
            addMember(db, QString::number(i), dh, mobile);
            phones << dh << mobile;
        }
        // Change and remove some, as other windows would.
        QVERIFY(Db::run(db, {QStringLiteral("update company set HY_DH = HY_Mobil, HY_Mobil = ? where HY_ID % 7 = 0"), {digits(9)}}));
        // Deleting every eleventh id leaves numbers whose owner is gone, which the lookup must
        // stop finding.
        QVERIFY(Db::run(db, {QStringLiteral("delete from company where HY_ID % 11 = 0"), {}}));
        QVERIFY(writes.commit());

        int matched = 0;
        for (int i = 0; i < 600; ++i) {
            QString number;
            const QString phone = phones.at(rng.bounded(phones.size()));
            // Splitting on non-digits yields the digit runs of a stored phone, the only places
            // containment can succeed.
            const QStringList runs = phone.split(QRegularExpression(QStringLiteral("[^0-9]")), Qt::SkipEmptyParts);
            const QString run = runs.isEmpty() ? QString() : runs.at(rng.bounded(runs.size()));
            // Two queries in three (i % 3 != 0) take a slice of at least five digits from a real
            // run. For a run of 11 digits, length is drawn from 5 to 11 and the start from 0 to 11
            // - length. The other queries, or runs under five digits, use a random number.
            if (i % 3 != 0 && run.size() >= 5) {
                const int length = rng.bounded(5, run.size() + 1);
                number = run.mid(rng.bounded(run.size() - length + 1), length);
            } else {
                // A random number of 5 to 11 digits, which mostly matches nobody.
                number = digits(rng.bounded(5, 12));
            }
            const auto expected = scanFor(number);
            matched += expected.has_value();
            QCOMPARE(lookUp(number), expected);
        }
        // Guards the data itself: unless more than 150 of the 600 queries matched, the test would
        // prove little, so it fails and prints the count.
        QVERIFY2(matched > 150, qPrintable(QString::number(matched)));
    }

    // The keys must follow each kind of write made directly by SQL. Changing HY_DH drops the old
    // number's key. Setting HY_Mobil adds a key and leaves the HY_DH key in place. Deleting the
    // row removes them all.
    void keysFollowEveryWriteOfAMember()
    {
        const qint64 id = addMember(db, QStringLiteral("Bo"), QStringLiteral("87654321"));
        QCOMPARE(lookUp(QStringLiteral("87654321")), id);
        QVERIFY(Db::run(db, {QStringLiteral("update company set HY_DH = ? where HY_ID = ?"), {QStringLiteral("12345678"), id}}));
        QCOMPARE(lookUp(QStringLiteral("87654321")), std::nullopt);
        QCOMPARE(lookUp(QStringLiteral("12345678")), id);
        QVERIFY(Db::run(db, {QStringLiteral("update company set HY_Mobil = ? where HY_ID = ?"), {QStringLiteral("13900000000"), id}}));
        QCOMPARE(lookUp(QStringLiteral("13900000000")), id);
        QCOMPARE(lookUp(QStringLiteral("12345678")), id);
        QVERIFY(Db::run(db, {QStringLiteral("delete from company where HY_ID = ?"), {id}}));
        QCOMPARE(lookUp(QStringLiteral("13900000000")), std::nullopt);
        // After the only member is deleted, no key row remains in CL_PhoneKey.
        QCOMPARE(Db::scalar(db, {QStringLiteral("select count(*) from CL_PhoneKey"), {}})->toInt(), 0);
    }

    // Imitates a database written before the key table existed. It drops the three triggers and
    // the key table, adds a member with no key, and reopens with Create::Never. The reopen must
    // build keys for both earlier members and reinstall the triggers, so a member added afterwards
    // is found too.
    void keysOfMembersWrittenBeforeTheKeysExisted()
    {
        const qint64 id = addMember(db, QStringLiteral("Old"), QStringLiteral("0571-88889999"));
        for (const char *sql : {"drop trigger CL_PhoneKey_added", "drop trigger CL_PhoneKey_changed",
                                "drop trigger CL_PhoneKey_removed", "drop table CL_PhoneKey"})
            QVERIFY(Db::run(db, {QString::fromUtf8(sql), {}}));
        const qint64 later = addMember(db, QStringLiteral("Later"), QStringLiteral("0571-77776666"));
        const QString path = db.databaseName();
        db = Db::Connection();
        // The test's connection is dropped and all connections closed, so the following open reads
        // the file afresh.
        Db::closeAll();

        db = Db::open(path, Schema::mainTables(), Db::Create::Never);
        QVERIFY(db.isValid());
        QCOMPARE(lookUp(QStringLiteral("88889999")), id);
        QCOMPARE(lookUp(QStringLiteral("77776666")), later);
        const qint64 newest = addMember(db, QStringLiteral("New"), QStringLiteral("55554444"));
        QCOMPARE(lookUp(QStringLiteral("55554444")), newest);
    }

    // Banner wording drops the 0 in front of a mobile ("013912345678" becomes "13912345678"); the
    // new-number wording keeps it. The two wordings also differ in their texts for 010 and for an
    // unknown area code. An 8-digit number starting neither 0 nor 1 is local, and "139123" is too
    // short for a prefix and gives "--".
    void areaTexts_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<bool>("banner");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("numberAfter");
        QTest::newRow("mobile prefix") << "13912345678" << true << "江苏省--常州市" << "13912345678";
        QTest::newRow("mobile dialled with 0 loses it") << "013912345678" << true << "江苏省--常州市" << "13912345678";
        QTest::newRow("new-number form keeps the 0") << "013912345678" << false << "江苏省--常州市" << "013912345678";
        QTest::newRow("unknown mobile prefix") << "13800001111" << true << "未知地址--" << "13800001111";
        QTest::newRow("short number starting 1") << "139123" << true << "--" << "139123";
        QTest::newRow("010") << "01012345678" << true << "北京市" << "01012345678";
        QTest::newRow("010 on the new-number form") << "01012345678" << false << "北京" << "01012345678";
        QTest::newRow("020") << "02012345678" << true << "广州市" << "02012345678";
        QTest::newRow("026") << "02612345678" << true << "待定" << "02612345678";
        QTest::newRow("029") << "02912345678" << false << "西安市" << "02912345678";
        QTest::newRow("0xxx") << "031123456789" << true << "河北省--石家庄市" << "031123456789";
        QTest::newRow("unknown area code") << "09991234567" << true << "未知区域--" << "09991234567";
        QTest::newRow("unknown area code, new-number form") << "09991234567" << false << "未知地区--" << "09991234567";
        QTest::newRow("local") << "23456789" << true << "本地电话--" << "23456789";
    }
    void areaTexts()
    {
        QFETCH(QString, number);
        QFETCH(bool, banner);
        QFETCH(QString, text);
        QFETCH(QString, numberAfter);
        // The fixture area database is written into this row's environment, so each row reads a
        // fresh file.
        const QString file = env->path(QStringLiteral("MobilDB.db"));
        writeMobilDb(file);
        const auto area = PhoneArea::lookUp(number, banner ? PhoneArea::Wording::Banner : PhoneArea::Wording::NewNumber, file);
        QVERIFY(area);
        QCOMPARE(area->text, text);
        QCOMPARE(area->number, numberAfter);
    }

    // With no file, a mobile prefix and "0311" give no result, while "020" and a local number
    // still get their texts; those cases do not read the file.
    void areaWithoutTheFile()
    {
        const QString missing = env->path(QStringLiteral("nowhere/MobilDB.db"));
        QVERIFY(!PhoneArea::lookUp(QStringLiteral("13912345678"), PhoneArea::Wording::Banner, missing));
        QVERIFY(!PhoneArea::lookUp(QStringLiteral("031123456789"), PhoneArea::Wording::Banner, missing));
        QCOMPARE(PhoneArea::lookUp(QStringLiteral("02012345678"), PhoneArea::Wording::Banner, missing)->text, QStringLiteral("广州市"));
        QCOMPARE(PhoneArea::lookUp(QStringLiteral("23456789"), PhoneArea::Wording::Banner, missing)->text, QStringLiteral("本地电话--"));
    }

    // Reads the area database at the path given by CLHY_MOBILDB, checks sample texts and checks
    // that its tables are filled: table list for mobile prefixes and ybqh for area codes.
    void shippedAreasComeFromTheGeocodingData()
    {
        const QString shipped = QStringLiteral(CLHY_MOBILDB);
        QVERIFY2(QFile::exists(shipped), qPrintable(shipped));
        auto text = [&](const char *number) {
            const auto a = PhoneArea::lookUp(QLatin1String(number), PhoneArea::Wording::Banner, shipped);
            // A failed lookup becomes a visible text in the comparison output instead of a
            // dereferenced nullopt.
            return a ? a->text : QStringLiteral("<unreadable>");
        };
        QCOMPARE(text("13800138000"), QStringLiteral("北京市--"));
        QCOMPARE(text("031187654321"), QStringLiteral("河北省--石家庄市"));
        QCOMPARE(text("057187654321"), QStringLiteral("浙江省--杭州市"));
        QCOMPARE(text("099112345678"), QStringLiteral("新疆--乌鲁木齐市"));
        Db::Query q(PhoneArea::openConnection(shipped));
        QVERIFY(q.exec(QStringLiteral("select (select count(*) from list), (select count(*) from ybqh),"
                                      " (select count(*) from ybqh where qh = '0330')")) && q.next());
        QVERIFY2(q.value(0).toInt() > 300000, qPrintable(q.value(0).toString())); // every 7-digit prefix in use
        QVERIFY2(q.value(1).toInt() > 300, qPrintable(q.value(1).toString()));    // every area code
        QCOMPARE(q.value(2).toInt(), 0); // a code not in use is not listed
    }

    // Day boundaries: 23:59:59 of the day before and 00:00:00 of the day after are left out, and
    // 00:00:00 of the day itself is kept. The list is newest first, and an invalid QDate gives an
    // empty list.
    void dayOfCalls()
    {
        addCall(db, QStringLiteral("2026-05-30 23:59:59"), QStringLiteral("11111"));
        addCall(db, QStringLiteral("2026-05-31 00:00:00"), QStringLiteral("22222"));
        addCall(db, QStringLiteral("2026-05-31 18:30:00"), QStringLiteral("33333"));
        addCall(db, QStringLiteral("2026-06-01 00:00:00"), QStringLiteral("44444"));
        QStringList numbers;
        for (const CallLog::Call &c : CallLog::dayCalls(db, QDate(2026, 5, 31)))
            numbers << c.callerId;
        QCOMPARE(numbers, (QStringList{"33333", "22222"}));
        QVERIFY(CallLog::dayCalls(db, QDate(2026, 5, 29)).isEmpty());
        QVERIFY(CallLog::dayCalls(db, QDate()).isEmpty());
    }

    // Two calls of the same number share one second. The recording name goes only to the
    // later-added one, and a call of another number is untouched. An empty number or an unknown
    // number still reports success and changes no call.
    void recordingNamesTheNewestCallOfTheNumber()
    {
        const qint64 first = addCall(db, QStringLiteral("2026-05-31 09:00:00"), QStringLiteral("13912345678"));
        const qint64 second = addCall(db, QStringLiteral("2026-05-31 09:00:00"), QStringLiteral("13912345678"));
        const qint64 other = addCall(db, QStringLiteral("2026-05-31 09:01:00"), QStringLiteral("02012345678"));
        QVERIFY(CallLog::nameRecording(db, QStringLiteral("13912345678"), QStringLiteral("a.wav")));
        QVERIFY(CallLog::nameRecording(db, QString(), QStringLiteral("b.wav")));
        QVERIFY(CallLog::nameRecording(db, QStringLiteral("99999"), QStringLiteral("c.wav")));
        QCOMPARE(CallLog::byId(db, first)->wavFile, QString());
        QCOMPARE(CallLog::byId(db, second)->wavFile, QStringLiteral("a.wav"));
        QCOMPARE(CallLog::byId(db, other)->wavFile, QString());
    }

    // A note is stored as given, with its surrounding spaces and its apostrophe. Once the call is
    // removed, both saving a note and removing again report Reason::recordGone().
    void noteAndDeleteOfACallThatIsGone()
    {
        const qint64 id = addCall(db, QStringLiteral("2026-05-31 09:00:00"), QStringLiteral("13912345678"));
        QVERIFY(CallLog::saveNote(db, id, QStringLiteral(" it's a note ")));
        QCOMPARE(CallLog::byId(db, id)->note, QStringLiteral(" it's a note "));
        QVERIFY(CallLog::remove(db, id));
        QCOMPARE(CallLog::saveNote(db, id, QStringLiteral("x")).error, Reason::recordGone());
        QCOMPARE(CallLog::remove(db, id).error, Reason::recordGone());
    }

    void shortDates_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("fourDigits");
        QTest::addColumn<QString>("text");
        QTest::newRow("zh_CN") << "zh_CN" << true << "2006/3/28";
        QTest::newRow("en_US widened") << "en_US" << true << "3/28/2006";
        QTest::newRow("en_US as the user has it") << "en_US" << false << "3/28/06";
        QTest::newRow("de_DE widened") << "de_DE" << true << "28.03.2006";
    }
    // FormatShortDate follows the default locale, and fourDigits widens the year ("3/28/06"
    // becomes "3/28/2006"). readDay must read each text back to the same day.
    void shortDates()
    {
        QFETCH(QString, locale);
        QFETCH(bool, fourDigits);
        QFETCH(QString, text);
        QLocale::setDefault(QLocale(locale));
        QCOMPARE(CallDates::FormatShortDate(QDate(2006, 3, 28), fourDigits), text);
        QCOMPARE(CallDates::readDay(text), QDate(2006, 3, 28));
        // The default locale is set back to Chinese (China) so later tests format as the program
        // does.
        QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    }

    // Matching ignores letter case, replaces every occurrence, and does not rescan inserted text:
    // "y" to "yyyy" in "y/M/d" gives "yyyy/M/d", not an endless growth.
    void replaceAll_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<QString>("result");
        QTest::newRow("replacement holds the search") << "y/M/d" << "y" << "yyyy" << "yyyy/M/d";
        QTest::newRow("letter case ignored") << "YY-M-d" << "yy" << "yyyy" << "yyyy-M-d";
        QTest::newRow("every occurrence") << "d/y/y" << "y" << "yy" << "d/yy/yy";
    }
    void replaceAll()
    {
        QFETCH(QString, text);
        QFETCH(QString, search);
        QFETCH(QString, replacement);
        QFETCH(QString, result);
        CallDates::ReplaceAll(text, search, replacement);
        QCOMPARE(text, result);
    }

    // ordinal pads to two digits and adds a point, so 100 has three digits. listTime zero-pads
    // every field as yyyy/MM/dd HH:mm:ss.
    void listTexts()
    {
        QCOMPARE(CallDates::ordinal(1), QStringLiteral("01."));
        QCOMPARE(CallDates::ordinal(99), QStringLiteral("99."));
        QCOMPARE(CallDates::ordinal(100), QStringLiteral("100."));
        const QDateTime t(QDate(2026, 5, 1), QTime(8, 5, 9));
        QCOMPARE(CallDates::listTime(t), QStringLiteral("2026/05/01 08:05:09"));
    }

    // check returns the first refusal text, or an empty text when all values pass. The outside
    // line must trim to one digit from 0 to 9, and full-width digits count as digits. Days must be
    // an integer from 0 to 32767, and a grouped "1,000" is refused. A folder that trims to nothing
    // is refused. The outside line is checked before days and folder.
    void recordingSettingsChecks_data()
    {
        QTest::addColumn<QString>("outsideLine");
        QTest::addColumn<QString>("days");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("all empty but the folder") << "" << "" << "/rec" << "";
        QTest::newRow("digit with blanks") << " 9 " << "30" << "/rec" << "";
        QTest::newRow("letter") << "a" << "30" << "/rec" << "号码不是一个数值";
        QTest::newRow("days with a point") << "9" << "30.5" << "/rec" << "天数必须是整数（0 至 32767）";
        QTest::newRow("full-width digits") << "\uFF19" << "\uFF13\uFF10" << "/rec" << "";
        QTest::newRow("grouped days") << "9" << "1,000" << "/rec" << "天数不是一个数值";
        QTest::newRow("days beyond what a purge reads") << "9" << "40000" << "/rec" << "天数超出范围（0 至 32767）";
        QTest::newRow("two digits are no outside-line digit") << "12" << "30" << "/rec" << "号码超出范围（0 至 9）";
        QTest::newRow("days not a number") << "9" << "thirty" << "/rec" << "天数不是一个数值";
        QTest::newRow("no folder") << "9" << "30" << "  " << "录音文件保存路径不能为空";
        QTest::newRow("outside line checked first") << "x" << "y" << "" << "号码不是一个数值";
    }
    void recordingSettingsChecks()
    {
        QFETCH(QString, outsideLine);
        QFETCH(QString, days);
        QFETCH(QString, folder);
        QFETCH(QString, refusal);
        RecordingSettings::Values v;
        v.outsideLine = outsideLine;
        v.delRecDay = days;
        v.folder = folder;
        QCOMPARE(RecordingSettings::check(v), refusal);
    }

    // save trims every value and stores numbers, not the typed texts. Full-width "９" is stored as
    // "9", " 30.0 " as "30", and recordCalls as "1". load reads back the stored day count "30",
    // not the typed text.
    void recordingSettingsStoredTrimmed()
    {
        RecordingSettings::Values v;
        v.recordCalls = true;
        v.outsideLine = QStringLiteral(" \uFF19 ");
        v.delRecDay = QStringLiteral(" 30.0 ");
        v.folder = QStringLiteral(" /srv/rec ");
        v.filter = QStringLiteral(" 0 ");
        QVERIFY(RecordingSettings::save(db, v));
        const auto s = DriveInfo::settings(db);
        QCOMPARE(DriveInfo::text(db, QStringLiteral("OutLine")), QStringLiteral("9"));
        // The numbers, never the texts typed.
        QCOMPARE(DriveInfo::text(db, QStringLiteral("DelRecDay")), QStringLiteral("30"));
        QCOMPARE(DriveInfo::text(db, QStringLiteral("RecordFlag")), QStringLiteral("1"));
        QCOMPARE(s->recordingFolder, QStringLiteral("/srv/rec"));
        QCOMPARE(s->filterChar, QStringLiteral("0"));
        const RecordingSettings::Values back = RecordingSettings::load(db);
        QVERIFY(back.recordCalls);
        QCOMPARE(back.delRecDay, QStringLiteral("30"));
    }
};

// QTEST_MAIN supplies main(). The moc include is needed because the Q_OBJECT class is declared in
// this .cpp.
QTEST_MAIN(TestCallerLogic)
#include "tst_callerlogic.moc"
