/*
 * Tests the member export to a spreadsheet workbook and the two database copies: the backup taken
 * at exit into the data folder's bak, and a copy to a file the user picks. Before each test, init
 * gives a fresh TestEnvironment with a local database, and cleanup drops both. Tests write rows
 * with run, call MemberExport or DatabaseBackup, then read the result back: workbooks through
 * XlsxSheet::read, copied databases through OtherFile on a connection of their own. Failure cases
 * check the start of the error text and that no files ending in .part remain in the folder written
 * to.
 */
#include "xlsxsheet.h"

#include "mainwindow/listqueries.h"
#include "mainwindow/memberexport.h"
#include "mainwindow/quicksearch.h"

#include "shared/backup/databasebackup.h"
#include "shared/data/state/appstate.h"
#include "shared/data/sessions/database.h"
#include "shared/data/files/folders.h"

#include "support/fixturefiles.h"
#include "support/testenvironment.h"
#include "support/workwaiter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace {

// QVERIFY2 returns from this helper only. A failed statement marks the test failed with the SQL as
// its message, but the calling test keeps running.
void run(Db::Connection db, const QString &sql, const QVariantList &values = {})
{
    QVERIFY2(Db::run(db, {sql, values}), qPrintable(sql));
}

// A database file opened on its own connection, for reading a copy.
class OtherFile
{
public:
    // Opens with Db::Create::Never, because the file under test must already exist for its
    // contents to mean anything.
    explicit OtherFile(const QString &path)
        : m_path(path)
        , m_db(Db::open(path, {}, Db::Create::Never))
    {
    }
    // Closing on scope exit releases the copy before a later backup writes over the same path.
    ~OtherFile() { close(); }
    Db::Connection db() const { return m_db; }
    // Yields the first cell of the statement, or an invalid QVariant when Db::scalar gives
    // nothing. That invalid value reads as an empty string or 0.
    QVariant value(const QString &sql) const { return Db::scalar(db(), {sql, {}}).value_or(QVariant()); }
    // Drops this object's handle before Db::close is called for the path, so no handle of its own
    // is still held when the path is closed.
    void close()
    {
        m_db = {};
        Db::close(m_path);
    }

private:
    QString m_path;
    Db::Connection m_db;
};

// Member names in HY_ID order, joined by commas, for example "m0,m1". On an empty table
// group_concat yields null, which reads as an empty string.
QString names(Db::Connection db)
{
    return Db::scalar(db, {QStringLiteral("select group_concat(HY_XM, ',') from (select HY_XM from company order by HY_ID)"), {}})
        .value_or(QVariant())
        .toString();
}

// Day numbers as a spreadsheet counts them.
QString serial(const QDate &day)
{
    // Counts days from 1899-12-30, so 1899-12-31 gives "1" and 1900-01-01 gives "2".
    return QString::number(QDate(1899, 12, 30).daysTo(day));
}

// Export and backup tests expect this list to be empty after both success and failure.
QStringList leftovers(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("*.part")}, QDir::Files);
}

} // namespace

// The member export and the two database copies.
class TestMemberData : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    // Connection to the environment's local database. It is reset before env in cleanup, so no
    // handle outlives the environment that made it.
    Db::Connection db;

private slots:
    void init()
    {
        env = std::make_unique<TestEnvironment>();
        db = env->useLocalDatabase();
    }
    void cleanup()
    {
        db = Db::Connection();
        env.reset();
    }

    void exportWritesTheMembersOfTheList()
    {
        // Anna owns 0012 and 0014 and bob owns 0013. Row 0014 has an empty birthday and expiry.
        // The remark "备注<&>" and the quote in "bob's" check that special characters survive the
        // export.
        run(db, QStringLiteral("insert into company (HY_NO, HY_XM, HY_XB, HY_SR, HY_DQRQ, HY_KLX, HY_YE, HY_JF, HY_CS, HY_ZJE,"
                               " HY_BZ, HY_CZZ) values"
                               " ('0012', '张三', '男', '1990-05-31', '2027-01-31', '储值卡', 12.5, 30, 0, 100, '备注<&>', 'anna'),"
                               " ('0013', 'bob''s', '女', '', '2027-02-01', '计次卡', 0, 0, 4, 0, '', 'bob'),"
                               " ('0014', '李四', '', '', '', '储值卡', 1, 2, 3, 4, '', 'anna')"));
        // The three numbers all contain "001", but scope 3 keeps only anna's two members. The
        // sheet therefore has a caption row plus two rows.
        const ListQuery last = QuickSearch::search(ListMode::Members, QStringLiteral("会员编号"), QStringLiteral("包含"),
                                                   QStringLiteral("001"), TestEnvironment::rights("3"), QStringLiteral("anna"))
                                   .query;
        const QString path = MemberExport::defaultPath();
        QCOMPARE(path, DataFolder::file(QStringLiteral("Export2excel.xlsx")));
        const Result written = MemberExport::write(db, last, path);
        QVERIFY2(written, qPrintable(written.error));

        const XlsxSheet::Workbook book = XlsxSheet::read(path);
        QVERIFY(book.read);
        QCOMPARE(book.sheets, QStringList{"data"});
        QCOMPARE(book.rows.size(), 3);
        QCOMPARE(book.rows.at(0), (QStringList{"编号", "姓名", "性别", "职业", "地址", "生日", "电话", "手机", "Email",
                                               "证件", "证件号", "消费方式", "卡类别", "办卡日期", "到期日期", "卡状态",
                                               "余额", "积分", "剩余次数", "总消费", "备注"}));
        // The caption row written must match MemberExport::captions exactly, so both lists change
        // together.
        QCOMPARE(book.rows.at(0), MemberExport::captions());
        // Anna's members, newest first, as the list showed them.
        const QStringList newest = book.rows.at(1);
        QCOMPARE(newest.value(0), QStringLiteral("0014"));
        QCOMPARE(newest.value(1), QStringLiteral("李四"));
        // An empty stored birthday gives an empty cell, not day number 0.
        QCOMPARE(newest.value(5), QString());
        QCOMPARE(newest.value(16), QStringLiteral("1"));
        QCOMPARE(newest.value(19), QStringLiteral("4"));
        const QStringList oldest = book.rows.at(2);
        QCOMPARE(oldest.value(0), QStringLiteral("0012"));
        QCOMPARE(oldest.value(2), QStringLiteral("男"));
        // Dates are written as spreadsheet day numbers, not as the text that was stored.
        QCOMPARE(oldest.value(5), serial(QDate(1990, 5, 31)));
        QCOMPARE(oldest.value(14), serial(QDate(2027, 1, 31)));
        // The insert gives no card status, yet the export writes "可用" in that column.
        QCOMPARE(oldest.value(15), QStringLiteral("可用"));
        // The balance keeps its fraction, 12.5, while points are written as a whole 30.
        QCOMPARE(oldest.value(16), QStringLiteral("12.5"));
        QCOMPARE(oldest.value(17), QStringLiteral("30"));
        QCOMPARE(oldest.value(20), QStringLiteral("备注<&>"));
        QVERIFY(leftovers(DataFolder::path()).isEmpty());
    }

    // Bob owns all three members. An empty ListQuery, the all-members list, the scope-1 list and a
    // list sorted by column 2 must each export a, b, c in the order they were added.
    void listWithoutConditionExportsEveryMemberInTheOrderAdded()
    {
        for (const char *name : {"a", "b", "c"})
            run(db, QStringLiteral("insert into company (HY_XM, HY_CZZ) values (?, 'bob')"), {QLatin1String(name)});
        for (const ListQuery &last : {ListQueries::allMembers(), ListQueries::list(ListMode::Members, TestEnvironment::rights("1"), QStringLiteral("anna")),
                                      ListQueries::membersSortedBy(2, TestEnvironment::rights("1"), QStringLiteral("anna")), ListQuery()}) {
            QVERIFY(MemberExport::write(db, last, MemberExport::defaultPath()));
            const XlsxSheet::Workbook book = XlsxSheet::read(MemberExport::defaultPath());
            QCOMPARE(book.rows.size(), 4);
            QCOMPARE(book.rows.at(1).value(1), QStringLiteral("a"));
            QCOMPARE(book.rows.at(3).value(1), QStringLiteral("c"));
        }
        // Scope 3 keeps its condition: the other operator's members stay out.
        QVERIFY(MemberExport::write(db, ListQueries::list(ListMode::Members, TestEnvironment::rights("3"), QStringLiteral("anna")),
                                    MemberExport::defaultPath()));
        // Only the caption row remains, because anna owns none of bob's members.
        QCOMPARE(XlsxSheet::read(MemberExport::defaultPath()).rows.size(), 1);
    }

    // An earlier export sits at the path. The broken where clause makes the read fail, so the
    // error starts with Reason::readFailed. The earlier file is removed as well, and no .part file
    // remains.
    void failedExportLeavesNoWorkbook()
    {
        const QString path = MemberExport::defaultPath();
        FixtureFiles::write(path, "an earlier export");
        ListQuery broken = ListQueries::allMembers();
        broken.where = {QStringLiteral("no_such_column = ?"), {1}};
        const Result written = MemberExport::write(db, broken, path);
        QVERIFY(!written);
        QVERIFY(written.error.startsWith(Reason::readFailed()));
        QVERIFY(!QFile::exists(path));
        QVERIFY(leftovers(DataFolder::path()).isEmpty());
        // A null connection also fails before anything is written.
        QVERIFY(!MemberExport::write(Db::Connection(), ListQueries::allMembers(), path));
    }

    // An earlier export that cannot be replaced is said as the file it is,
    // never as the database.
    void anExportThatCannotReplaceTheOldFileSaysSo()
    {
        // A folder with a child sits at the export path, so it cannot be replaced. The error must
        // name that path and not the database, and the folder with its child must survive.
        const QString path = MemberExport::defaultPath();
        QVERIFY(QDir().mkpath(path + QStringLiteral("/kept")));
        const Result written = MemberExport::write(db, ListQueries::allMembers(), path);
        QVERIFY(!written);
        QVERIFY2(written.error.startsWith(QStringLiteral("无法替换以前导出的文件 ") + path), qPrintable(written.error));
        QVERIFY2(!written.error.contains(QStringLiteral("数据库")), qPrintable(written.error));
        QVERIFY(QFileInfo::exists(path + QStringLiteral("/kept")));
        QVERIFY(leftovers(DataFolder::path()).isEmpty());
    }

    // 3000 rows of 200 characters, with all but two deleted, leave free pages in the file. A
    // backup with no free pages that is smaller than the server file therefore shows the copy was
    // compacted.
    void exitBackupIsACompactedCopyOfTheDatabaseInUse()
    {
        {
            Db::Transaction t(db);
            for (int i = 0; i < 3000; ++i)
                run(db, QStringLiteral("insert into company (HY_XM, HY_BZ) values (?, ?)"),
                    {QStringLiteral("m%1").arg(i), QString(200, QLatin1Char('x'))});
            QVERIFY(t.commit());
        }
        run(db, QStringLiteral("delete from company where HY_ID > 2"));
        QVERIFY(Db::scalar(db, {QStringLiteral("pragma freelist_count"), {}})->toInt() > 0);
        // On a workstation the database in use is the shared one; the
        // backup copies it, not this machine's own file, into this
        // machine's bak.
        const QString server = env->path(QStringLiteral("server/clcrm.db"));
        QDir().mkpath(QFileInfo(server).absolutePath());
        QVERIFY(QFile::copy(db.databaseName(), server));
        // The server path becomes the database in use. Renaming member 1 to 'local' in the local
        // file then shows which file was copied: the backup still reads "m0,m1".
        appState().ConnectionString = server;
        run(db, QStringLiteral("update company set HY_XM = 'local' where HY_ID = 1"));

        const Result done = DatabaseBackup::exitBackup();
        QVERIFY2(done, qPrintable(done.error));
        const QString backup = DatabaseBackup::exitBackupPath();
        QCOMPARE(backup, DataFolder::file(QStringLiteral("bak/clcrm.db")));
        QVERIFY(QFileInfo(backup).size() < QFileInfo(server).size());
        {
            OtherFile copy(backup);
            QCOMPARE(copy.value(QStringLiteral("pragma integrity_check")).toString(), QStringLiteral("ok"));
            QCOMPARE(copy.value(QStringLiteral("pragma freelist_count")).toInt(), 0);
            QCOMPARE(names(copy.db()), QStringLiteral("m0,m1"));
            copy.close();
        }
        // A second backup takes the fixed name; the first stays beside it
        // under its time, and nothing else is left.
        run(Db::inUse(), QStringLiteral("insert into company (HY_XM) values ('later')"));
        QVERIFY(DatabaseBackup::exitBackup());
        const QStringList kept = QDir(QFileInfo(backup).absolutePath()).entryList(QDir::Files);
        QCOMPARE(kept.size(), 2);
        QVERIFY(kept.contains(QStringLiteral("clcrm.db")));
        OtherFile copy(backup);
        QCOMPARE(names(copy.db()), QStringLiteral("m0,m1,later"));
        copy.close();
    }

    // Three failures are checked in turn: bak is a file, the backup's name is a folder, and the
    // local database is missing. Each step undoes its own setup before the next.
    void exitBackupReportsWhatFails()
    {
        // "bak" is taken by a file: no folder can be made there.
        FixtureFiles::write(DataFolder::file(QStringLiteral("bak")), "not a folder");
        Result done = DatabaseBackup::exitBackup();
        QVERIFY(!done);
        QVERIFY(done.error.startsWith(Reason::noFolder()));
        QCOMPARE(FixtureFiles::contentOf(DataFolder::file(QStringLiteral("bak"))), QByteArray("not a folder"));
        QVERIFY(QFile::remove(DataFolder::file(QStringLiteral("bak"))));

        // The backup's name is taken by a folder.
        QVERIFY(QDir().mkpath(DatabaseBackup::exitBackupPath()));
        QVERIFY(!DatabaseBackup::exitBackup());
        QVERIFY(leftovers(DataFolder::file(QStringLiteral("bak"))).isEmpty());
        QVERIFY(QDir().rmdir(DatabaseBackup::exitBackupPath()));

        // No database of this machine's own.
        db = Db::Connection();
        Db::closeAll();
        QVERIFY(QFile::remove(DataFolder::localDatabase()));
        done = DatabaseBackup::exitBackup();
        QVERIFY(!done);
        QVERIFY(done.error.startsWith(Reason::noDatabase()));
        QVERIFY(!QFile::exists(DatabaseBackup::exitBackupPath()));
    }

    // A large shop's copy takes seconds: it runs away from the caller's
    // thread, which waits for it as its waiter lets it (the window thread's
    // keeps the windows painting).
    void copiesRunAsideWhileTheCallerKeepsWorking()
    {
        {
            Db::Transaction t(db);
            for (int i = 0; i < 3000; ++i)
                run(db, QStringLiteral("insert into company (HY_XM, HY_BZ) values (?, ?)"),
                    {QStringLiteral("m%1").arg(i), QString(200, QLatin1Char('x'))});
            QVERIFY(t.commit());
        }
        // The waiter records what each copy says while the test thread waits. The two copies give
        // two identical waiting messages.
        const WorkWaiter waiter;
        const Result done = DatabaseBackup::exitBackup();
        QVERIFY2(done, qPrintable(done.error));
        const QString target = env->path(QStringLiteral("copies/mine.db"));
        const Result copied = DatabaseBackup::copyTo(db, target);
        QVERIFY2(copied, qPrintable(copied.error));
        QCOMPARE(waiter.said, QStringList(2, QStringLiteral("正在备份数据，请稍候…")));
        for (const QString &file : {DatabaseBackup::exitBackupPath(), target}) {
            OtherFile copy(file);
            QCOMPARE(copy.value(QStringLiteral("pragma integrity_check")).toString(), QStringLiteral("ok"));
            QCOMPARE(copy.value(QStringLiteral("select count(*) from company")).toInt(), 3000);
            copy.close();
        }
    }

    // A file already at the target is overwritten. Afterwards only mine.db is in the folder, and
    // the copy also carries DriveInfo with its one row.
    void copyToAChosenFile()
    {
        run(db, QStringLiteral("insert into company (HY_XM) values ('a'), ('b')"));
        const QString target = env->path(QStringLiteral("copies/mine.db"));
        FixtureFiles::write(target, "an older file of that name");
        const Result copied = DatabaseBackup::copyTo(db, target);
        QVERIFY2(copied, qPrintable(copied.error));
        {
            OtherFile copy(target);
            QCOMPARE(copy.value(QStringLiteral("pragma integrity_check")).toString(), QStringLiteral("ok"));
            QCOMPARE(names(copy.db()), QStringLiteral("a,b"));
            QCOMPARE(copy.value(QStringLiteral("select count(*) from DriveInfo")).toInt(), 1);
            copy.close();
        }
        QCOMPARE(QDir(env->path(QStringLiteral("copies"))).entryList(QDir::Files), QStringList{"mine.db"});

        // The database may not be copied onto itself.
        const Result onto = DatabaseBackup::copyTo(db, db.databaseName());
        QVERIFY(!onto);
        QCOMPARE(names(db), QStringLiteral("a,b"));
        QVERIFY(!DatabaseBackup::copyTo(Db::Connection(), target));
    }
};

QTEST_GUILESS_MAIN(TestMemberData)
#include "tst_memberdata.moc"
