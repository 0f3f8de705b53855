// The queue row the sending program reads, the recipient box, the send time,
// the message counter, and where SMS.db lies and who may read it.
#include "smsqueue/smsfiles.h"
#include "smsqueue/smsqueue.h"
#include "smsqueue/smsrecipients.h"

#include "members/memberpicker.h"
#include "shared/data/state/appstate.h"
#include "shared/data/sessions/database.h"
#include "shared/data/files/folders.h"

#include "support/testenvironment.h"

#include <QDir>
#include <QFile>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

// Returns the sms table's single row. It returns an empty record when the query fails, when the
// table is empty or when it holds more than one row, so a test's isEmpty check also catches a
// duplicate enqueue.
QSqlRecord onlyQueueRow(Db::Connection db)
{
    Db::Query q(db);
    if (!q.exec(QStringLiteral("select * from sms")) || !q.next())
        return {};
    const QSqlRecord row = q.record();
    return q.next() ? QSqlRecord() : row; // more than one row is a fault
}

// Row count of the sms table on the given connection, used to check that a refused request writes
// nothing.
int queueRows(Db::Connection db)
{
    return Db::scalar(db, {QStringLiteral("select count(*) from sms"), {}})->toInt();
}

// Permission bits of a file as stat reports them, masked to the nine rwx bits. On a stat failure
// it returns 07777, which the 0777 mask can never produce, so a missing file never matches an
// expected mode.
mode_t modeOf(const QString &path)
{
    struct stat st{};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 07777;
    return st.st_mode & 0777;
}

// Inserts one member in the insert's column order: name, mobile, operator, public flag. A failed
// insert records a test failure carrying the database error.
void addMember(Db::Connection db, const QString &name, const QVariant &mobile, const QString &owner, const QString &isPublic)
{
    const Result r = Db::insert(db, {QStringLiteral("insert into company (HY_XM, HY_Mobil, HY_CZZ, HY_GK) values (?, ?, ?, ?)"),
                                     {name, mobile, owner, isPublic}});
    QVERIFY2(r.ok(), qPrintable(r.error));
}

} // namespace

class TestSmsQueue : public QObject
{
    Q_OBJECT
private slots:
    void immediateRequest()
    {
        TestEnvironment env;
        // The queue file sits beside the database in use, so a database is chosen before
        // SmsFiles::queue opens it.
        env.useLocalDatabase();
        Db::Connection db = SmsFiles::queue();
        QVERIFY(db.isValid());
        // The numbers mix ";", a full-width comma and outer blanks, and the message has outer
        // blanks and single quotes. The time text is ignored because the request is not timed.
        const SmsQueue::Request request{QStringLiteral("  13800000001;13900000002，13700000003  "),
                                        QStringLiteral("  您好，'周末'八折 "), false, QStringLiteral("not looked at")};
        const Result r = SmsQueue::enqueue(db, request, QStringLiteral("anna"), QDate(2026, 5, 31));
        QVERIFY2(r.ok(), qPrintable(r.error));
        const QSqlRecord row = onlyQueueRow(db);
        QVERIFY(!row.isEmpty());
        QCOMPARE(row.value("LmtSend").toString(), QStringLiteral("1"));
        QVERIFY(row.value("SendTime").isNull());
        // Only the full-width comma becomes "," and only the outer blanks go; the ";" stays.
        QCOMPARE(row.value("MobilNO").toString(), QStringLiteral("13800000001;13900000002,13700000003"));
        // The content is stored exactly as typed, with its blanks and quotes.
        QCOMPARE(row.value("Content").toString(), QStringLiteral("  您好，'周末'八折 "));
        QCOMPARE(row.value("RecState").toString(), QStringLiteral("0"));
        QCOMPARE(row.value("SMSCZZ").toString(), QStringLiteral("anna"));
        // RecTime comes from the date passed to enqueue, written as zero-padded year-month-day,
        // not from the system clock.
        QCOMPARE(row.value("RecTime").toString(), QStringLiteral("2026-05-31"));
    }

    void timedRequest()
    {
        TestEnvironment env;
        env.useLocalDatabase();
        Db::Connection db = SmsFiles::queue();
        const SmsQueue::Request request{QStringLiteral("13800000001"), QStringLiteral("明天见"), true,
                                        QStringLiteral("2027/3/3 9:05:07")};
        QVERIFY(SmsQueue::enqueue(db, request, QStringLiteral("anna"), QDate(2026, 5, 31)).ok());
        const QSqlRecord row = onlyQueueRow(db);
        // A timed request stores LmtSend "0" and SendTime as fourteen digits yyyyMMddhhmmss, so
        // "2027/3/3 9:05:07" becomes "20270303090507".
        QCOMPARE(row.value("LmtSend").toString(), QStringLiteral("0"));
        QCOMPARE(row.value("SendTime").toString(), QStringLiteral("20270303090507"));
    }

    void refusedRequestStoresNothing_data()
    {
        QTest::addColumn<QString>("recipients");
        QTest::addColumn<QString>("content");
        QTest::addColumn<bool>("timed");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("refusal"); // empty: queued
        QTest::newRow("blank numbers") << " \n " << "hi" << false << "" << "发送手机号不能为空";
        QTest::newRow("blank message") << "138" << "   " << false << "" << "发送内容不能为空";
        // Both boxes are blank and the time is bad, yet the numbers refusal wins: numbers are
        // checked before content and time.
        QTest::newRow("numbers checked first") << "" << "" << true << "x" << "发送手机号不能为空";
        // A day or hour that does not exist is refused, not rolled over into the next one.
        QTest::newRow("no such day") << "138" << "hi" << true << "2026-02-30 10:00" << "定时发送时间非法";
        QTest::newRow("no such hour") << "138" << "hi" << true << "2026-3-1 25:00" << "定时发送时间非法";
        QTest::newRow("empty time") << "138" << "hi" << true << "" << "定时发送时间非法";
        // An immediate request never parses the time box, so an impossible time still queues.
        QTest::newRow("immediate ignores the time box") << "138" << "hi" << false << "2026-02-30 10:00" << "";
        QTest::newRow("timed") << "138" << "hi" << true << "2026/3/1 10:00" << "";
    }

    void refusedRequestStoresNothing()
    {
        QFETCH(QString, recipients);
        QFETCH(QString, content);
        QFETCH(bool, timed);
        QFETCH(QString, time);
        QFETCH(QString, refusal);
        TestEnvironment env;
        env.useLocalDatabase();
        const SmsQueue::Request request{recipients, content, timed, time};
        // refusal() gives the text of the check that fails, or nothing; value_or maps nothing to
        // the empty string this table uses for "queued".
        QCOMPARE(SmsQueue::refusal(request).value_or(QString()), refusal);
        Db::Connection db = SmsFiles::queue();
        // enqueue must agree with refusal(): it succeeds exactly when there is no refusal, and a
        // refused request leaves the queue empty.
        QCOMPARE(SmsQueue::enqueue(db, request, QStringLiteral("anna"), QDate(2026, 5, 31)).ok(), refusal.isEmpty());
        QCOMPARE(queueRows(db), refusal.isEmpty() ? 1 : 0);
    }

    void storedNumbers_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("stored");
        QTest::newRow("full-width comma") << "13800000001，13900000002" << "13800000001,13900000002";
        // Every full-width comma is replaced, a trailing one too; no number is dropped or
        // validated.
        QTest::newRow("every one") << "1，2，3，" << "1,2,3,";
        // Only the ends are trimmed, the trailing newline included; blanks between numbers stay.
        QTest::newRow("trimmed, inner blanks kept") << " 1 ; 2 \n" << "1 ; 2";
        // The full-width semicolon is left as it is; only the full-width comma is converted.
        QTest::newRow("other separators kept") << "1;2,3；4" << "1;2,3；4";
    }

    void storedNumbers()
    {
        QFETCH(QString, box);
        QFETCH(QString, stored);
        QCOMPARE(SmsRecipients::storedNumbers(box), stored);
    }

    void sendTime_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDateTime>("moment"); // invalid: refused
        QTest::newRow("short date, long time") << "2027/3/3 9:05:07" << QDateTime(QDate(2027, 3, 3), QTime(9, 5, 7));
        QTest::newRow("iso, minutes") << "2027-03-03 21:05" << QDateTime(QDate(2027, 3, 3), QTime(21, 5));
        QTest::newRow("blanks around") << "  2027-3-3   09:05:07 " << QDateTime(QDate(2027, 3, 3), QTime(9, 5, 7));
        // A date without a time reads as midnight, while a time without a date is refused.
        QTest::newRow("date alone is midnight") << "2027-3-3" << QDateTime(QDate(2027, 3, 3), QTime(0, 0));
        // Impossible dates and times are refused instead of normalised.
        QTest::newRow("30 February") << "2026-02-30 10:00" << QDateTime();
        QTest::newRow("minute 60") << "2026-3-1 10:60" << QDateTime();
        QTest::newRow("time alone") << "10:00" << QDateTime();
        QTest::newRow("words") << "明天上午" << QDateTime();
    }

    void sendTime()
    {
        QFETCH(QString, typed);
        QFETCH(QDateTime, moment);
        TestEnvironment env; // the zh_CN locale
        const auto read = SmsQueue::sendTime(typed);
        QCOMPARE(read.has_value(), moment.isValid());
        if (read)
            QCOMPARE(*read, moment);
    }

    void suggestedTimeReadsBack()
    {
        TestEnvironment env;
        // Adding ten minutes to this moment crosses into the next year, so the date must roll over
        // with the time.
        const QDateTime now(QDate(2026, 12, 31), QTime(23, 55, 30));
        const QString suggested = SmsQueue::suggestedSendTime(now);
        // The suggestion is the moment plus 600 seconds, with unpadded month and day and a
        // zero-padded 24-hour time. sendTime must read that form back to the same moment.
        QCOMPARE(suggested, QStringLiteral("2027/1/1 00:05:30"));
        QCOMPARE(SmsQueue::sendTime(suggested).value_or(QDateTime()), now.addSecs(600));
    }

    void weightedLength_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("length");
        // After trimming, each Chinese character weighs 2 and each letter 1: 你好 gives 4, ab gives
        // 2 and the trailing blank 0, for 6.
        QTest::newRow("Chinese and letters, trailing blank") << "你好ab " << 6;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("blanks only") << "   " << 0;
        // Trimmed to "a b", the inner blank counts 1, for a total of 3.
        QTest::newRow("inner blank counts") << " a b " << 3;
        // The full-width comma weighs 2, like a Chinese character: 2 + 2 = 4.
        QTest::newRow("full-width punctuation") << "好，" << 4;
        QTest::newRow("one character beyond the BMP") << QString::fromUtf8("\xF0\x9F\x98\x80") << 2;
    }

    void weightedLength()
    {
        QFETCH(QString, text);
        QFETCH(int, length);
        QCOMPARE(SmsQueue::weightedLength(text), length);
    }

    void addNumber_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("mobile");
        QTest::addColumn<QString>("after");
        QTest::newRow("no number: unchanged") << "138" << "" << "138";
        QTest::newRow("empty box") << "" << "139" << "139";
        // A blank box gets no separator, but its blanks stay in front of the number.
        QTest::newRow("blank box keeps its blanks") << "  " << "139" << "  139";
        // A number goes after ";" unless the box ends with ","; a box ending in ";" still gets
        // another ";", as the next rows show.
        QTest::newRow("one number") << "138" << "139" << "138;139";
        QTest::newRow("ends with a comma") << "138," << "139" << "138,139";
        QTest::newRow("ends with a semicolon") << "138;" << "139" << "138;;139";
        // Duplicates are not filtered out.
        QTest::newRow("same number again") << "139" << "139" << "139;139";
    }

    void addNumber()
    {
        QFETCH(QString, box);
        QFETCH(QString, mobile);
        QFETCH(QString, after);
        QCOMPARE(SmsRecipients::withNumber(box, mobile), after);
    }

    void selectAllSkipsMembersWithoutMobile()
    {
        TestEnvironment env;
        Db::Connection db = env.useLocalDatabase();
        // Only two of the four members have a mobile; both the null and the empty mobile are
        // skipped.
        addMember(db, QStringLiteral("张三"), QStringLiteral("13800000001"), QStringLiteral("anna"), QStringLiteral("0"));
        addMember(db, QStringLiteral("李四"), QVariant(QMetaType::fromType<QString>()), QStringLiteral("anna"), QStringLiteral("0"));
        addMember(db, QStringLiteral("王五"), QStringLiteral("13900000002"), QStringLiteral("anna"), QStringLiteral("0"));
        addMember(db, QStringLiteral("赵六"), QString(""), QStringLiteral("anna"), QStringLiteral("0"));
        // Scope "1" with an empty search field and key, so no search narrows the members.
        const auto query = SmsRecipients::selectAllQuery(TestEnvironment::rights("1"), QStringLiteral("anna"), QString(), QString());
        QVERIFY(query);
        const auto mobiles = SmsRecipients::mobilesOf(db, *query);
        QVERIFY(mobiles);
        // Newest member first: the number inserted later leads.
        QCOMPARE(*mobiles, (QStringList{"13900000002", "13800000001"}));
        // withNumbers appends each number followed by ";" straight after the existing text, with
        // no separator before the first one, so "137" runs into the first number.
        QCOMPARE(SmsRecipients::withNumbers(QStringLiteral("137"), *mobiles), QStringLiteral("13713900000002;13800000001;"));
    }

    void membersKeepToTheRecordScope_data()
    {
        QTest::addColumn<QString>("uright");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("mobiles");
        // Mobiles 1 to 4 identify the members inserted below. anna owns 1 and 2, and bob owns 3
        // (private) and 4 (public); results come newest first.
        QTest::newRow("scope 1") << "1" << "" << "" << QStringList{"4", "3", "2", "1"};
        QTest::newRow("scope 2: own and public") << "2" << "" << "" << QStringList{"4", "2", "1"};
        QTest::newRow("scope 3: own only") << "3" << "" << "" << QStringList{"2", "1"};
        // The search binds every row: an own member that does not match stays out.
        QTest::newRow("scope 2 search") << "2" << "会员姓名" << "张" << QStringList{"4", "1"};
        QTest::newRow("scope 3 search") << "3" << "会员姓名" << "张" << QStringList{"1"};
        // The single quote is matched literally; only O'Brien 张 contains it.
        QTest::newRow("quote in the key") << "1" << "会员姓名" << "O'B" << QStringList{"4"};
        // A key of blanks applies no search and leaves the plain scope-2 set.
        QTest::newRow("blank key: every member") << "2" << "会员姓名" << "  " << QStringList{"4", "2", "1"};
        QTest::newRow("field that is no entry") << "1" << "会员" << "张" << QStringList{"<none>"};
    }

    void membersKeepToTheRecordScope()
    {
        QFETCH(QString, uright);
        QFETCH(QString, field);
        QFETCH(QString, key);
        QFETCH(QStringList, mobiles);
        TestEnvironment env;
        Db::Connection db = env.useLocalDatabase();
        addMember(db, QStringLiteral("张三"), QStringLiteral("1"), QStringLiteral("anna"), QStringLiteral("0"));
        addMember(db, QStringLiteral("李四"), QStringLiteral("2"), QStringLiteral("anna"), QStringLiteral("0"));
        addMember(db, QStringLiteral("张敏"), QStringLiteral("3"), QStringLiteral("bob"), QStringLiteral("0"));
        addMember(db, QStringLiteral("O'Brien 张"), QStringLiteral("4"), QStringLiteral("bob"), QStringLiteral("1"));
        const auto query = SmsRecipients::selectAllQuery(TestEnvironment::rights(uright), QStringLiteral("anna"), field, key);
        if (!query) {
            QCOMPARE(mobiles, QStringList{"<none>"});
            return;
        }
        // <failed> marks a read failure, so it cannot pass for an empty result.
        QCOMPARE(SmsRecipients::mobilesOf(db, *query).value_or(QStringList{"<failed>"}), mobiles);
    }

    void searchFieldsAreTheDialogEntries()
    {
        // The eleven entries that the search box offers, in dialog order.
        QCOMPARE(SmsRecipients::searchFields(),
                 (QStringList{"会员编号", "会员姓名", "会员类别", "卡类型", "会员地址", "电话", "手机", "email", "到期日期",
                              "证件号", "操作者"}));
        // A sample of entries with the member column MemberPicker maps each one to; these are the
        // same names the search list offers.
        const QList<QPair<QString, QString>> columns = {{"会员编号", "HY_NO"}, {"卡类型", "HY_KLX"}, {"手机", "HY_Mobil"},
                                                        {"到期日期", "HY_DQRQ"}, {"操作者", "HY_CZZ"}};
        for (const auto &[field, column] : columns)
            QCOMPARE(MemberPicker::searchedColumn(field).value_or(QString()), column);
    }

    // A new SMS.db is readable by its owner only, whatever the process's umask.
    void newFileIsPrivate()
    {
        TestEnvironment env;
        env.useLocalDatabase();
        // umask(0) makes the mode come only from how SmsFiles creates the file. The old mask is
        // restored straight after, so later steps see the usual umask.
        const mode_t previous = ::umask(0);
        Db::Connection db = SmsFiles::account();
        ::umask(previous);
        QVERIFY(db.isValid());
        // The account file lives in the data folder under clcrm/SMS.db.
        QCOMPARE(SmsFiles::accountPath(), DataFolder::file(QStringLiteral("clcrm/SMS.db")));
        QCOMPARE(modeOf(SmsFiles::accountPath()), mode_t(0600));
        // It comes with the one account row.
        QCOMPARE(Db::scalar(db, {QStringLiteral("select count(*) from SMSSET"), {}})->toInt(), 1);
    }

    // On a workstation the queue is beside the server's database; the account
    // stays in this machine's data folder.
    void queueBesideTheDatabaseInUse()
    {
        TestEnvironment env;
        env.useLocalDatabase();
        // The server's folder, outside this machine's data folder.
        QTemporaryDir server;
        const QString share = server.filePath(QStringLiteral("server share"));
        QVERIFY(QDir().mkpath(share));
        QVERIFY(QFile::copy(DataFolder::localDatabase(), share + QStringLiteral("/clcrm.db")));
        // Pointing ConnectionString at the copy moves the queue: queuePath becomes the database's
        // folder plus SMS.db.
        appState().ConnectionString = share + QStringLiteral("/clcrm.db");
        QCOMPARE(SmsFiles::queuePath(), share + QStringLiteral("/SMS.db"));

        Db::Connection queue = SmsFiles::queue();
        QVERIFY(queue.isValid());
        QVERIFY(SmsQueue::enqueue(queue, {QStringLiteral("138"), QStringLiteral("hi"), false, {}}, QStringLiteral("anna"),
                                  QDate(2026, 5, 31)).ok());
        QCOMPARE(queueRows(queue), 1);
        // In the shared folder the other counters' accounts write to it too:
        // it follows the umask (it holds no password).
        const mode_t mask = ::umask(0);
        ::umask(mask);
        // The queue is created with 0666 less the current umask; for example, a mask of 022 gives
        // 0644.
        QCOMPARE(modeOf(SmsFiles::queuePath()), mode_t(0666 & ~mask));
        // The account file holds none of the queued rows, and its path differs from the queue's.
        QCOMPARE(queueRows(SmsFiles::account()), 0);
        QVERIFY(SmsFiles::accountPath() != SmsFiles::queuePath());
    }

    void queueFileThatCannotBeMade()
    {
        TestEnvironment env;
        env.useLocalDatabase();
        // A folder where the file should be.
        QVERIFY(QDir().mkpath(SmsFiles::queuePath()));
        QString error;
        // The failure yields an invalid connection and a non-empty error text through the optional
        // out-parameter.
        QVERIFY(!SmsFiles::queue(&error).isValid());
        QVERIFY(!error.isEmpty());
    }
};

QTEST_MAIN(TestSmsQueue)
#include "tst_smsqueue.moc"
