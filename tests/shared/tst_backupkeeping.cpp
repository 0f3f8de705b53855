// Which exit backups stay, on a file and on a server: a shop emptied in
// steps or at once keeps the day's largest backup whatever the number of
// exits; a real clean-up is said once, with the day its backup goes; a
// backup that cannot be read is never deleted unread, and the owner is told
// once what to install. Every backup a message names as kept is there until
// the day it names.

#include "shared/backup/backupgenerations.h"
#include "shared/backup/databasebackup.h"
#include "shared/backup/keepingrule.h"
#include "shared/backup/restoresteps.h"
#include "shared/backup/serverdump.h"
#include "shared/data/sessions/database.h"
#include "shared/data/saves/result.h"

#include "support/backupexits.h"
#include "support/fixturefiles.h"
#include "support/fulldisk.h"
#include "support/tablerows.h"
#include "support/testengines.h"
#include "support/testenvironment.h"
#include "support/workwaiter.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

#include <optional>

namespace {

// PATH with pg_dump but without pg_restore while it lives: a counter that
// can dump but not read its dumps.
class WithoutPgRestore
{
public:
    explicit WithoutPgRestore(const QString &folder)
        : m_path(qgetenv("PATH"))
    {
        QDir().mkpath(folder);
        QFile::link(QStandardPaths::findExecutable(QStringLiteral("pg_dump")), folder + QStringLiteral("/pg_dump"));
        qputenv("PATH", folder.toUtf8());
    }
    ~WithoutPgRestore() { qputenv("PATH", m_path); }

private:
    QByteArray m_path;
};

// A backup as the expectations name it: when it was made, "MMdd-HHmm".
QString madeOf(const QString &backup, const QString &newest)
{
    if (backup == newest)
        return QFileInfo(backup).lastModified().toString(QStringLiteral("MMdd-HHmm"));
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("-\\d{4}(\\d{4})-(\\d{4})\\d{2}(-\\d+)?\\.")).match(backup);
    return m.captured(1) + QLatin1Char('-') + m.captured(2);
}

QStringList left(const QString &newest)
{
    QStringList made;
    for (const QString &backup : BackupGenerations::all(newest))
        made << madeOf(backup, newest);
    return made;
}

// The backups a message says are held, with the last day of each.
QList<std::pair<QString, QDate>> heldIn(const QString &said)
{
    QList<std::pair<QString, QDate>> held;
    static const QRegularExpression named(QStringLiteral("那个备份 (\\S+?)（[^）]*）保留到 (\\d{4}-\\d{2}-\\d{2})，"));
    for (auto it = named.globalMatch(said); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        held.append({m.captured(1), QDate::fromString(m.captured(2), Qt::ISODate)});
    }
    return held;
}

// The shop as the test changes it: 200 members and 200 consumptions.
struct Shop
{
    Db::Connection db;

    bool fill() const
    {
        if (!TableRows::addNumberedMembers(db, 200))
            return false;
        for (int n = 1; n <= 200; ++n) {
            if (TableRows::insert(db, QStringLiteral("sales"), {{QStringLiteral("Sal_NO"), QStringLiteral("XF%1").arg(n)}}) <= 0)
                return false;
        }
        return true;
    }
    // Deletes all but the first `kept` rows of `table`.
    bool keep(const QString &table, const QString &key, int kept) const
    {
        return bool(Db::run(db, {QStringLiteral("delete from %1 where %2 not in (select %2 from %1 order by %2 limit ?)")
                                     .arg(table, key),
                                 {kept}}));
    }
    bool keepMembers(int kept) const { return keep(QStringLiteral("company"), QStringLiteral("HY_ID"), kept); }
    bool keepConsumptions(int kept) const { return keep(QStringLiteral("sales"), QStringLiteral("Sal_ID"), kept); }
    // The shop brought to `members` and `consumptions`: rows deleted, or
    // added again (entered anew, or put back by hand).
    bool holdOnly(int members, int consumptions)
    {
        const int nowMembers = TableRows::count(db, QStringLiteral("company"));
        const int nowConsumptions = TableRows::count(db, QStringLiteral("sales"));
        if (!(members <= nowMembers ? keepMembers(members) : TableRows::addNumberedMembers(db, members - nowMembers)))
            return false;
        if (consumptions <= nowConsumptions)
            return keepConsumptions(consumptions);
        for (int n = nowConsumptions; n < consumptions; ++n) {
            if (TableRows::insert(db, QStringLiteral("sales"), {{QStringLiteral("Sal_NO"), QStringLiteral("YF%1").arg(++added)}}) <= 0)
                return false;
        }
        return true;
    }
    int added = 0;
};

// An exit of a loss shape: when, and what the shop holds then
// ("07-01 18:00 60 200": 60 members, 200 consumptions on 2026-07-01 at 18:00).
struct Step
{
    QDateTime when;
    int members = 0;
    int consumptions = 0;
};

Step stepOf(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(' '));
    return {QDateTime::fromString(QStringLiteral("2026-") + parts.at(0) + QLatin1Char(' ') + parts.at(1),
                                  QStringLiteral("yyyy-MM-dd HH:mm")),
            parts.at(2).toInt(), parts.at(3).toInt()};
}

} // namespace

class TestBackupKeeping : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    Shop shop;
    QString newest;
    QStringList said; // what each exit said, in order

    // An exit at `when`; false (with the failure) when the backup failed.
    bool exitAt(const QDateTime &when)
    {
        QString kept;
        const Result done = BackupExits::at(newest, when, &kept);
        said << kept;
        if (!done)
            qWarning("%s", qPrintable(done.error));
        return bool(done);
    }
    // The exits of the days before the bad one, the shop whole: three
    // evenings and the bad day's first hour.
    bool history()
    {
        for (const QDate &day : {QDate(2026, 6, 27), QDate(2026, 6, 28), QDate(2026, 6, 29)}) {
            if (!exitAt(QDateTime(day, QTime(18, 0))))
                return false;
        }
        return exitAt(badDay(13, 0));
    }
    static QDateTime badDay(int hour, int minute) { return QDateTime(QDate(2026, 6, 30), QTime(hour, minute)); }
    // The indexes of the exits that said anything.
    QList<int> spoke() const
    {
        QList<int> at;
        for (int i = 0; i < said.size(); ++i) {
            if (!said.at(i).isEmpty())
                at << i;
        }
        return at;
    }

private slots:
    void initTestCase_data() { TestEngines::addRows(); }
    void init()
    {
        if (TestEngines::skipUnavailable())
            return;
        if (TestEngines::onServer() && !ServerDump::available())
            QSKIP("pg_dump is not installed");
        env = std::make_unique<TestEnvironment>();
        shop.db = env->useDatabase(TestEngines::current());
        QVERIFY(shop.fill());
        newest = TestEngines::onServer() ? DatabaseBackup::serverBackupPath() : DatabaseBackup::exitBackupPath();
        said.clear();
    }
    void cleanup()
    {
        shop.db = Db::Connection();
        env.reset();
    }

    // A bad afternoon: members or consumptions deleted in steps of less than
    // half (200, 110, 60, 35, 20) or at once, then many more exits. The
    // backup the shop had before the first deletion is held, said once when
    // the shop first holds fewer than half of it, and stays.
    void aBadAfternoonKeepsTheDaysLargest_data()
    {
        QTest::addColumn<QString>("deleted"); // "members", "consumptions" or "both"
        QTest::addColumn<QList<int>>("steps");
        QTest::addColumn<int>("heldAt"); // the exit that says it holds the 13:00 backup
        const QList<int> steps{110, 60, 35, 20};
        QTest::newRow("members in steps") << "members" << steps << 1;
        QTest::newRow("consumptions in steps") << "consumptions" << steps << 1;
        QTest::newRow("both at once") << "both" << QList<int>{20} << 0;
    }
    void aBadAfternoonKeepsTheDaysLargest()
    {
        QFETCH(QString, deleted);
        QFETCH(QList<int>, steps);
        QFETCH(int, heldAt);
        QVERIFY(history());
        said.clear();
        QDateTime when = badDay(14, 0);
        for (const int kept : std::as_const(steps)) {
            if (deleted != QLatin1String("consumptions"))
                QVERIFY(shop.keepMembers(kept));
            if (deleted != QLatin1String("members"))
                QVERIFY(shop.keepConsumptions(kept));
            QVERIFY(exitAt(when));
            when = when.addSecs(600);
        }
        // Whatever the number of exits after.
        const int more = KeepingRule::keptNewest + KeepingRule::keptDays + 2;
        for (int exit = 0; exit < more; ++exit) {
            QVERIFY(exitAt(when));
            when = when.addSecs(600);
        }

        QCOMPARE(spoke(), QList<int>{heldAt});
        const auto held = heldIn(said.at(heldAt));
        QCOMPARE(held.size(), 1);
        QCOMPARE(madeOf(held.first().first, newest), QStringLiteral("0630-1300"));
        QCOMPARE(held.first().second, QDate(2026, 7, 30));
        const BackupGenerations::Holdings whole{200, 200};
        QCOMPARE(BackupGenerations::shown(*BackupGenerations::holdingsOf(held.first().first)), BackupGenerations::shown(whole));
        const QString last = when.addSecs(-600).toString(QStringLiteral("MMdd-HHmm"));
        QCOMPARE(left(newest), (QStringList{last, when.addSecs(-1200).toString(QStringLiteral("MMdd-HHmm")),
                                            when.addSecs(-1800).toString(QStringLiteral("MMdd-HHmm")), "0630-1300",
                                            "0629-1800", "0628-1800", "0627-1800"}));

        // 数据恢复 lists the held one first, then the others newest first,
        // each with what it holds.
        Clock::Pinned later(when);
        const QList<RestoreSteps::Backup> listed = RestoreSteps::backups(newest);
        QStringList order;
        for (const RestoreSteps::Backup &backup : listed) {
            order << backup.made.toString(QStringLiteral("MMdd-HHmm"));
            QVERIFY(backup.holds);
            QCOMPARE(BackupGenerations::shown(*backup.holds), BackupGenerations::shown(*BackupGenerations::holdingsOf(backup.path)));
        }
        QCOMPARE(order, (QStringList{"0630-1300", last, when.addSecs(-1200).toString(QStringLiteral("MMdd-HHmm")),
                                     when.addSecs(-1800).toString(QStringLiteral("MMdd-HHmm")), "0629-1800", "0628-1800",
                                     "0627-1800"}));
        QCOMPARE(listed.first().heldUntil, QDate(2026, 7, 30));
        QCOMPARE(listed.first().path, held.first().first);
        QVERIFY(!listed.at(1).heldUntil.isValid());
        QCOMPARE(listed.at(1).kind, RestoreSteps::Backup::Kind::Newest);
    }

    // Losses of every shape after the evenings of the shop whole (200
    // members, 200 consumptions; the last exit at 13:00 on 2026-06-30).
    // 数据恢复 puts first the backup from before the first loss of the
    // newest decline, saying which loss, and the hold is said once per
    // decline. A decline goes on while the shop does not grow again in a
    // count it lost (sales going on meanwhile, an exit with no change); once
    // it does (members entered again, put back, or coming in after a
    // clean-up), a later loss is another decline, said again, whose backup
    // from before it goes first.
    void aLossOverDaysIsOneDecline_data()
    {
        QTest::addColumn<QStringList>("steps"); // the exits after 13:00, each with what the shop holds
        QTest::addColumn<QList<int>>("spoke");  // the exits that said anything
        QTest::addColumn<QStringList>("named"); // the backups they said are held
        QTest::addColumn<QStringList>("held");  // the held ones as 数据恢复 lists them, first to last
        QTest::addColumn<QStringList>("losses"); // the loss each is held for, as its note says
        QTest::addColumn<int>("members");        // what the first, picked one holds
        QTest::addColumn<int>("consumptions");
        QTest::newRow("one afternoon") << QStringList{"06-30 14:00 140 200", "06-30 15:00 60 200"} << QList<int>{1}
                                       << QStringList{"0630-1300"} << QStringList{"0630-1300"}
                                       << QStringList{"2026-06-30 15:00 会员从 200 位减到 60 位"} << 200 << 200;
        QTest::newRow("two days")
            << QStringList{"06-30 14:00 140 200", "06-30 15:00 60 200", "07-01 09:00 60 200", "07-01 18:00 20 200"}
            << QList<int>{1} << QStringList{"0630-1300"} << QStringList{"0630-1300", "0701-0900"}
            << QStringList{"2026-06-30 15:00 会员从 200 位减到 60 位", "2026-07-01 18:00 会员从 60 位减到 20 位"} << 200 << 200;
        QTest::newRow("a week")
            << QStringList{"06-30 18:00 170 200", "07-01 18:00 145 200", "07-02 18:00 123 200", "07-03 18:00 105 200",
                           "07-04 18:00 89 200",  "07-05 18:00 76 200",  "07-06 18:00 64 200",  "07-07 18:00 55 200",
                           "07-08 18:00 47 200",  "07-09 18:00 40 200"}
            << QList<int>{4} << QStringList{"0629-1800"}
            << QStringList{"0629-1800", "0704-1800", "0703-1800", "0702-1800", "0701-1800", "0630-1800"}
            << QStringList{"2026-07-04 18:00 会员从 200 位减到 89 位", "2026-07-09 18:00 会员从 89 位减到 40 位",
                           "2026-07-08 18:00 会员从 105 位减到 47 位", "2026-07-07 18:00 会员从 123 位减到 55 位",
                           "2026-07-06 18:00 会员从 145 位减到 64 位", "2026-07-05 18:00 会员从 170 位减到 76 位"}
            << 200 << 200;
        QTest::newRow("consumptions, then members the next day")
            << QStringList{"06-30 15:00 200 60", "07-01 18:00 60 60"} << QList<int>{0} << QStringList{"0630-1300"}
            << QStringList{"0630-1300"} << QStringList{"2026-06-30 15:00 消费记录从 200 条减到 60 条"} << 200 << 200;
        QTest::newRow("two days, selling meanwhile")
            << QStringList{"06-30 14:00 140 205", "06-30 15:00 60 210", "07-01 09:00 60 215", "07-01 18:00 20 230"}
            << QList<int>{1} << QStringList{"0630-1300"} << QStringList{"0630-1300", "0701-0900"}
            << QStringList{"2026-06-30 15:00 会员从 200 位减到 60 位", "2026-07-01 18:00 会员从 60 位减到 20 位"} << 200 << 200;
        QTest::newRow("back in part, then down again")
            << QStringList{"06-30 14:00 140 200", "06-30 15:00 60 200", "07-01 18:00 90 200", "07-02 18:00 20 200"}
            << QList<int>{1, 3} << QStringList{"0630-1300", "0701-1800"} << QStringList{"0701-1800", "0630-1300"}
            << QStringList{"2026-07-02 18:00 会员从 90 位减到 20 位", "2026-06-30 15:00 会员从 200 位减到 60 位"} << 90 << 200;
        QTest::newRow("a clean-up, new members, then a loss")
            << QStringList{"06-30 15:00 50 200", "07-01 18:00 52 200", "07-03 18:00 55 200", "07-05 18:00 10 200"}
            << QList<int>{0, 3} << QStringList{"0630-1300", "0703-1800"} << QStringList{"0703-1800", "0630-1300"}
            << QStringList{"2026-07-05 18:00 会员从 55 位减到 10 位", "2026-06-30 15:00 会员从 200 位减到 50 位"} << 55 << 200;
        QTest::newRow("back whole, then down again")
            << QStringList{"06-30 14:00 140 200", "06-30 15:00 60 200", "07-01 18:00 200 200", "07-02 18:00 30 200"}
            << QList<int>{1, 3} << QStringList{"0630-1300", "0701-1800"} << QStringList{"0701-1800", "0630-1300"}
            << QStringList{"2026-07-02 18:00 会员从 200 位减到 30 位", "2026-06-30 15:00 会员从 200 位减到 60 位"} << 200 << 200;
    }
    void aLossOverDaysIsOneDecline()
    {
        QFETCH(QStringList, steps);
        QFETCH(QList<int>, spoke);
        QFETCH(QStringList, named);
        QFETCH(QStringList, held);
        QFETCH(QStringList, losses);
        QFETCH(int, members);
        QFETCH(int, consumptions);
        QVERIFY(history());
        said.clear();
        QDateTime last;
        for (const QString &text : std::as_const(steps)) {
            const Step step = stepOf(text);
            QVERIFY2(step.when.isValid(), qPrintable(text));
            QVERIFY(shop.holdOnly(step.members, step.consumptions));
            QVERIFY(exitAt(step.when));
            last = step.when;
        }
        QCOMPARE(this->spoke(), spoke);
        QStringList saidHeld;
        for (const int exit : std::as_const(spoke)) {
            const auto inSaid = heldIn(said.at(exit));
            QCOMPARE(inSaid.size(), 1);
            saidHeld << madeOf(inSaid.first().first, newest);
        }
        QCOMPARE(saidHeld, named);

        // 数据恢复 the day after.
        Clock::Pinned nextDay(last.addDays(1));
        const QList<RestoreSteps::Backup> listed = RestoreSteps::backups(newest);
        QStringList listedHeld, notes;
        for (const RestoreSteps::Backup &backup : listed) {
            if (!backup.heldUntil.isValid())
                break;
            listedHeld << backup.made.toString(QStringLiteral("MMdd-HHmm"));
            notes << RestoreSteps::noteOf(backup);
        }
        QCOMPARE(listedHeld, held);
        QStringList expectedNotes;
        for (int i = 0; i < losses.size(); ++i) {
            expectedNotes << QStringLiteral("数据大量减少之前的（%1），保留到 %2")
                                 .arg(losses.at(i), listed.at(i).heldAt.date().addDays(KeepingRule::heldDays).toString(Qt::ISODate));
        }
        QCOMPARE(notes, expectedNotes);
        // The others after the held ones, newest first.
        for (int i = int(held.size()) + 1; i < listed.size(); ++i)
            QVERIFY(listed.at(i - 1).made > listed.at(i).made);
        // The picked one holds the shop from before the loss, as its file says.
        const RestoreSteps::Backup &picked = listed.first();
        QVERIFY(picked.holds);
        const auto inFile = BackupGenerations::holdingsOf(picked.path);
        QVERIFY(inFile);
        QCOMPARE(inFile->members, qint64(members));
        QCOMPARE(inFile->consumptions, qint64(consumptions));
        QCOMPARE(BackupGenerations::shown(*picked.holds), BackupGenerations::shown(*inFile));
        // Its steps say which loss it is from.
        const RestoreSteps::ForDatabaseInUse restore = RestoreSteps::forDatabaseInUse();
        QVERIFY2(restore.steps, qPrintable(restore.failure));
        const QString pickedSteps = restore.steps(restore.backups.first());
        QCOMPARE(restore.backups.first().path, picked.path);
        QVERIFY2(pickedSteps.contains(QStringLiteral("这个备份是%1。").arg(notes.first())), qPrintable(pickedSteps));
    }

    // A shop shrinking day by day for a week (170 members, 145, 123, … 40 of
    // 200): one loss, said once, at the exit that first holds fewer than half
    // of a recent backup; the largest backup of each day of the decline stays
    // held all the same, without another word.
    void aWeekLongDeclineIsSaidOnce()
    {
        QVERIFY(history());
        said.clear();
        QDate day(2026, 6, 30);
        for (const int kept : {170, 145, 123, 105, 89, 76, 64, 55, 47, 40}) {
            QVERIFY(shop.keepMembers(kept));
            QVERIFY(exitAt(QDateTime(day, QTime(18, 0))));
            day = day.addDays(1);
        }
        QCOMPARE(spoke(), QList<int>{4});
        const auto held = heldIn(said.at(4));
        QCOMPARE(held.size(), 1);
        QCOMPARE(madeOf(held.first().first, newest), QStringLiteral("0629-1800"));
        QCOMPARE(held.first().second, QDate(2026, 8, 3));
        // Every day of the decline is there, the first days by their holds.
        QCOMPARE(left(newest), (QStringList{"0709-1800", "0708-1800", "0707-1800", "0706-1800", "0705-1800", "0704-1800",
                                            "0703-1800", "0702-1800", "0701-1800", "0630-1800", "0629-1800", "0628-1800"}));
    }

    // A full disk: the backup fails saying so and naming the folder it was
    // written into, as a folder the account may not write is named; the
    // backups there stay as they were.
    void aFullDiskNamesTheFolder_data()
    {
        QTest::addColumn<bool>("chosen"); // a copy to a chosen file, else the exit backup
        QTest::newRow("exit backup") << false;
        QTest::newRow("a copy to a chosen file") << true;
    }
    void aFullDiskNamesTheFolder()
    {
        QFETCH(bool, chosen);
        QVERIFY(exitAt(badDay(13, 0)));
        const QString bak = QFileInfo(newest).absolutePath();
        const QString target = chosen ? env->path(QStringLiteral("usb stick/shop.") + QFileInfo(newest).suffix()) : newest;
        QVERIFY(QDir().mkpath(QFileInfo(target).absolutePath()));
        const QMap<QString, QByteArray> before = FixtureFiles::tree(bak);
        Result done;
        {
            FullDisk full(env->path(QStringLiteral("full disk")));
            done = chosen ? DatabaseBackup::copyTo(shop.db, target) : BackupExits::at(newest, badDay(14, 0));
        }
        QVERIFY(!done);
        QVERIFY2(done.error.startsWith(Reason::diskFull()), qPrintable(done.error));
        QVERIFY2(done.error.contains(QStringLiteral("备份写入的是文件夹 %1：").arg(QFileInfo(target).absolutePath())),
                 qPrintable(done.error));
        // Nothing half written is left.
        QCOMPARE(FixtureFiles::tree(bak), before);
        if (chosen)
            QCOMPARE(FixtureFiles::filesIn(QFileInfo(target).absolutePath()), QStringList());
    }

    // The owner deletes 150 of 200 members on purpose. The message says once
    // which backup is held and until when, and how it goes; the backup stays
    // until that day and goes after it, without another word.
    void aRealCleanUpIsSaidOnce()
    {
        QVERIFY(history());
        said.clear();
        QVERIFY(shop.keepMembers(50));
        QVERIFY(exitAt(badDay(14, 0)));
        QCOMPARE(spoke(), QList<int>{0});
        const auto held = heldIn(said.first());
        QCOMPARE(held.size(), 1);
        QCOMPARE(madeOf(held.first().first, newest), QStringLiteral("0630-1300"));
        QCOMPARE(held.first().second, QDate(2026, 7, 30));
        QVERIFY2(said.first().contains(QStringLiteral("如果这些会员或消费记录是有意删除的，不用理会：过了那一天，它就按平常的规则删除；"
                                                      "要早点腾出磁盘空间，也可以现在手工删除那个文件。")),
                 qPrintable(said.first()));
        for (const QDate &day : {QDate(2026, 7, 1), QDate(2026, 7, 10), QDate(2026, 7, 20), QDate(2026, 7, 30),
                                 QDate(2026, 7, 31), QDate(2026, 8, 1)}) {
            QVERIFY(exitAt(QDateTime(day, QTime(18, 0))));
            QCOMPARE(QFileInfo::exists(held.first().first), day <= held.first().second);
        }
        QCOMPARE(spoke(), QList<int>{0});
        QCOMPARE(left(newest), (QStringList{"0801-1800", "0731-1800", "0730-1800", "0720-1800", "0710-1800", "0630-1400"}));
    }

    // The owner lets the held backup go by deleting it: the older backups
    // of the shop as it was are not held in its place, nothing more is said.
    void aHeldBackupLetGoStaysGone()
    {
        QVERIFY(history());
        said.clear();
        QVERIFY(shop.keepMembers(50));
        QDateTime when = badDay(14, 0);
        QVERIFY(exitAt(when));
        const auto held = heldIn(said.first());
        QCOMPARE(held.size(), 1);
        QVERIFY(QFile::remove(held.first().first));
        for (int exit = 0; exit < 12; ++exit) {
            when = when.addSecs(600);
            QVERIFY(exitAt(when));
        }
        QVERIFY(exitAt(QDateTime(QDate(2026, 7, 1), QTime(18, 0))));
        QVERIFY(exitAt(QDateTime(QDate(2026, 7, 2), QTime(18, 0))));
        QCOMPARE(spoke(), QList<int>{0});
        QCOMPARE(left(newest), (QStringList{"0702-1800", "0701-1800", "0630-1600", "0629-1800", "0628-1800", "0627-1800"}));
    }

    // A backup in bak that cannot be read stays, whatever its age, and is
    // named once with why.
    void anUnreadableBackupIsNeverDeleted()
    {
        const QString unreadable = QFileInfo(newest).absolutePath() + QStringLiteral("/clcrm-20260302-120000.")
                                   + QFileInfo(newest).suffix();
        FixtureFiles::write(unreadable, TestEngines::onServer() ? QByteArray("PGDMP") + QByteArray(64, '\x07')
                                                                : QByteArray("no database, cut off"));
        QVERIFY(history());
        QDateTime when = badDay(14, 0);
        for (int exit = 0; exit < 12; ++exit) {
            QVERIFY(exitAt(when));
            when = when.addSecs(600);
        }
        QCOMPARE(spoke(), QList<int>{0});
        QVERIFY2(said.first().startsWith(QStringLiteral("以前的备份 %1（").arg(unreadable)), qPrintable(said.first()));
        QVERIFY2(said.first().contains(QStringLiteral("无法读取（")), qPrintable(said.first()));
        QVERIFY2(said.first().endsWith(QStringLiteral("保留不变，不会自动删除；确认不需要时，可以手工删除它。")), qPrintable(said.first()));
        QCOMPARE(left(newest), (QStringList{"0630-1550", "0630-1540", "0630-1530", "0629-1800", "0628-1800", "0627-1800",
                                            "0302-1200"}));
    }

    // A counter that can dump but not read its dumps: none is deleted unread,
    // and the owner is told once to install postgresql-client. Once it is
    // there, the next exit holds the shop's last whole dump and lets the
    // rest go.
    void withoutPgRestoreNoDumpIsDeletedUnread()
    {
        if (!TestEngines::onServer())
            QSKIP("a file's backups are read without pg_restore");
        QVERIFY(history());
        said.clear();
        QDateTime when = badDay(14, 0);
        int exits = 0;
        {
            WithoutPgRestore missing(env->path(QStringLiteral("pg_dump only")));
            QVERIFY(!ServerDump::restoreAvailable());
            for (const int kept : {110, 60, 35, 20, 20, 20, 20, 20, 20, 20, 20, 20}) {
                QVERIFY(shop.keepMembers(kept));
                QVERIFY(exitAt(when));
                when = when.addSecs(600);
                ++exits;
            }
        }
        // Told once; what it can still read is held as ever: the evening
        // before, the newest it can read of the shop whole.
        QCOMPARE(spoke(), (QList<int>{0, 1}));
        QCOMPARE(said.first(), ServerDump::installRestore());
        QCOMPARE(heldIn(said.at(1)).size(), 1);
        QCOMPARE(madeOf(heldIn(said.at(1)).first().first, newest), QStringLiteral("0629-1800"));
        // Every dump since the shop's last whole one, and the days before.
        QStringList since;
        for (int exit = exits - 1; exit >= 0; --exit)
            since << badDay(14, 0).addSecs(600 * exit).toString(QStringLiteral("MMdd-HHmm"));
        QCOMPARE(left(newest), since + QStringList({"0630-1300", "0629-1800", "0628-1800", "0627-1800"}));

        QVERIFY(exitAt(when));
        // The same loss, said already: held without another word, and
        // listed by 数据恢复 as held.
        QCOMPARE(spoke(), (QList<int>{0, 1}));
        Clock::Pinned later(when);
        const QList<RestoreSteps::Backup> listed = RestoreSteps::backups(newest);
        QStringList held;
        for (const RestoreSteps::Backup &backup : listed) {
            if (backup.heldUntil.isValid())
                held << backup.made.toString(QStringLiteral("MMdd-HHmm"));
        }
        QCOMPARE(held, (QStringList{"0630-1300", "0629-1800"}));
        const QStringList afterwards{when.toString(QStringLiteral("MMdd-HHmm")), since.at(0), since.at(1), "0630-1300",
                                     "0629-1800", "0628-1800", "0627-1800"};
        QCOMPARE(left(newest), afterwards);
    }

    // A backup stopped by the operator, at the exit or to a chosen file,
    // leaves no part of itself and every backup as it was, and says so as a
    // notice; the list of backups stopped lists the rest unread, saying so.
    void aStoppedBackupLeavesEveryBackupAsItWas_data()
    {
        QTest::addColumn<bool>("atExit");
        QTest::newRow("the exit backup") << true;
        QTest::newRow("a copy to a chosen file") << false;
    }
    void aStoppedBackupLeavesEveryBackupAsItWas()
    {
        QFETCH(bool, atExit);
        QVERIFY(history());
        const QStringList before = left(newest);
        const QByteArray newestBefore = FixtureFiles::contentOf(newest);
        const QString chosen = env->path(QStringLiteral("copies/chosen") + QFileInfo(newest).suffix().prepend('.'));
        const WorkWaiter stopAtOnce([](AsideWork &work) { work.stop(); });
        const DatabaseBackup::Said said = atExit ? DatabaseBackup::exitBackupSaid() : DatabaseBackup::copySaid(chosen);
        QCOMPARE(stopAtOnce.said, QStringList{QStringLiteral("正在备份数据，请稍候…")});
        QCOMPARE(said.text, QStringLiteral("数据库备份已停止：这次没有备份，以前的备份都没有改动。"));
        QVERIFY(!said.failed);
        QCOMPARE(left(newest), before);
        QCOMPARE(FixtureFiles::contentOf(newest), newestBefore);
        QVERIFY(BackupGenerations::leftovers(newest).isEmpty());
        QVERIFY(!QFileInfo::exists(chosen));
        QCOMPARE(QDir(QFileInfo(chosen).absolutePath()).entryList(QDir::Files), QStringList());
        QVERIFY(DatabaseBackup::unfinishedAtStart().isEmpty());
    }

    void aStoppedListListsTheRestUnread()
    {
        QVERIFY(history());
        const WorkWaiter stopAtOnce([](AsideWork &work) { work.stop(); });
        const QList<RestoreSteps::Backup> listed = RestoreSteps::backups(newest);
        QCOMPARE(stopAtOnce.said, QStringList{QStringLiteral("正在读取备份，请稍候…")});
        // Every backup listed: those read before the stop landed with what
        // they hold, the others said to be unread.
        QCOMPARE(listed.size(), left(newest).size());
        for (const RestoreSteps::Backup &backup : listed) {
            if (!backup.holds)
                QCOMPARE(RestoreSteps::noteOf(backup), QStringLiteral("无法读取：读取已停止"));
            else
                QCOMPARE(BackupGenerations::shown(*backup.holds), BackupGenerations::shown(BackupGenerations::Holdings{200, 200}));
        }
    }
};

QTEST_GUILESS_MAIN(TestBackupKeeping)
#include "tst_backupkeeping.moc"
