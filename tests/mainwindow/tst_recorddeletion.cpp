/*
 * Tests RecordDeletion::remove once per engine row that TestEngines::addRows adds. Deleting a
 * member removes its rows in every member table and its stored photo and attachment, while other
 * members and the call log keep theirs. A refusal partway leaves everything as it was. A sale
 * takes only the lines that share its tie, other lists' records go one at a time, and a null
 * connection fails with the no-database reason. init builds a fresh TestEnvironment and database
 * before each test function, and cleanup clears the connection before the environment.
 */
#include "mainwindow/recorddeletion.h"

#include "members/memberfiles.h"
#include "shared/data/sessions/database.h"

#include "support/fixturefiles.h"
#include "support/tablerows.h"
#include "support/testengines.h"
#include "support/testenvironment.h"

#include <QFile>
#include <QTest>

// Registered so ListMode can be a QTest data column, as in oneRecordOfTheOtherLists_data.
Q_DECLARE_METATYPE(ListMode)

namespace {

// Every table a member leaves rows in, with its member column.
const char *const memberTables[] = {"charge", "KH_ACT", "chance", "chanceMX", "sales", "SalesMX", "service"};

// Returns -1 when the scalar has no value, so a failed count neither equals 0 nor passes a "> 0"
// check.
qint64 count(Db::Connection db, const QString &table, const QString &where = QString(), const QVariantList &values = {})
{
    // An empty where gives a plain count of the whole table. Values bind to the "?" placeholders
    // in order.
    const QString sql = QStringLiteral("select count(*) from ") + table + (where.isEmpty() ? QString() : QStringLiteral(" where ") + where);
    return Db::scalar(db, {sql, values}).value_or(-1).toLongLong();
}

// On failure QVERIFY2 returns only from this helper and names the failing SQL. The calling test is
// still marked failed.
void run(Db::Connection db, const QString &sql, const QVariantList &values = {})
{
    QVERIFY2(Db::run(db, {sql, values}), qPrintable(sql));
}

// A member with two recharges, one interaction, one points exchange with a
// line, two consumptions with two lines each, one feedback, a call in the
// call log, and a photo and an attachment copy.
qint64 addMemberWithRecords(Db::Connection db, const QString &name)
{
    // The file names are built from the member name, e.g. "gone" gives "gone-photo.jpg" and
    // "gone-file.doc". photoOf and attachmentOf rebuild the same names.
    const QString photo = name + QStringLiteral("-photo.jpg");
    const QString attachment = name + QStringLiteral("-file.doc");
    Db::run(db, {QStringLiteral("insert into company (HY_XM, HY_YE, HY_pic, HY_Attfile) values (?, 50, ?, ?)"),
                 {name, photo, attachment}});
    // Takes the highest HY_ID as the member just inserted; the rows below attach to it.
    const qint64 id = Db::scalar(db, {QStringLiteral("select max(HY_ID) from company"), {}})->toLongLong();
    // Real files go into both member folders, so the test can see whether a deletion removed or
    // kept them.
    FixtureFiles::write(MemberFiles::folder(MemberFiles::Kind::Photo) + QLatin1Char('/') + photo, "jpg");
    FixtureFiles::write(MemberFiles::folder(MemberFiles::Kind::Attachment) + QLatin1Char('/') + attachment, "doc");
    for (int i = 0; i < 2; ++i)
        Db::run(db, {QStringLiteral("insert into charge (companyid, chr_JE) values (?, 100)"), {id}});
    Db::run(db, {QStringLiteral("insert into KH_ACT (companyid) values (?)"), {id}});
    Db::run(db, {QStringLiteral("insert into chance (companyid) values (?)"), {id}});
    Db::run(db, {QStringLiteral("insert into chanceMX (companyid) values (?)"), {id}});
    for (int i = 0; i < 2; ++i) {
        // Each sale gets its own tie, e.g. "gone0" and "gone1", and both of its two SalesMX lines
        // carry it. That makes four lines per member.
        const QString tie = name + QString::number(i);
        Db::run(db, {QStringLiteral("insert into sales (companyid, indexflag) values (?, ?)"), {id, tie}});
        for (int line = 0; line < 2; ++line)
            Db::run(db, {QStringLiteral("insert into SalesMX (companyid, indexflag) values (?, ?)"), {id, tie}});
    }
    Db::run(db, {QStringLiteral("insert into service (companyid) values (?)"), {id}});
    // The call log is keyed by the name, not by the member id.
    Db::run(db, {QStringLiteral("insert into CL_Cidlist (UserNO) values (?)"), {name}});
    return id;
}

// Path where the photo written for this name is stored; the tests check it with QFile::exists.
QString photoOf(const QString &name)
{
    return MemberFiles::storedPath(name + QStringLiteral("-photo.jpg"), MemberFiles::Kind::Photo);
}

QString attachmentOf(const QString &name)
{
    return MemberFiles::storedPath(name + QStringLiteral("-file.doc"), MemberFiles::Kind::Attachment);
}

} // namespace

class TestRecordDeletion : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    // Cleared in cleanup before env is reset.
    Db::Connection db;

private slots:
    void initTestCase_data() { TestEngines::addRows(); }
    void init()
    {
        if (TestEngines::skipUnavailable())
            return;
        env = std::make_unique<TestEnvironment>();
        db = env->useDatabase(TestEngines::current());
    }
    void cleanup()
    {
        db = Db::Connection();
        env.reset();
    }

    void memberGoesWithEverythingOfIt()
    {
        const qint64 other = addMemberWithRecords(db, QStringLiteral("other"));
        const qint64 gone = addMemberWithRecords(db, QStringLiteral("gone"));
        // The second member is the one removed, so the first member's identical records show the
        // delete took nothing that is not its own.
        const RecordDeletion::Outcome outcome = RecordDeletion::remove(db, ListMode::Members, gone);
        QCOMPARE(outcome.status, RecordDeletion::Outcome::Deleted);
        QCOMPARE(count(db, QStringLiteral("company"), QStringLiteral("HY_ID = ?"), {gone}), 0);
        for (const char *table : memberTables) {
            QVERIFY2(count(db, QLatin1String(table), QStringLiteral("companyid = ?"), {gone}) == 0, table);
            QVERIFY2(count(db, QLatin1String(table), QStringLiteral("companyid = ?"), {other}) > 0, table);
        }
        // 2 sales × 2 lines = 4 lines still belong to the other member.
        QCOMPARE(count(db, QStringLiteral("SalesMX"), QStringLiteral("companyid = ?"), {other}), 4);
        QVERIFY(!QFile::exists(photoOf(QStringLiteral("gone"))));
        QVERIFY(!QFile::exists(attachmentOf(QStringLiteral("gone"))));
        QVERIFY(QFile::exists(photoOf(QStringLiteral("other"))));
        QVERIFY(QFile::exists(attachmentOf(QStringLiteral("other"))));
        // The call log keeps callers by name: their calls stay.
        QCOMPARE(count(db, QStringLiteral("CL_Cidlist"), QStringLiteral("UserNO = 'gone'")), 1);
    }

    void failureMidwayLeavesEverything()
    {
        const qint64 member = addMemberWithRecords(db, QStringLiteral("kept"));
        // The last table of the cascade refuses; every earlier step is undone.
        TableRows::refuse(db, QStringLiteral("service"), QStringLiteral("delete"), QStringLiteral("locked"));
        // The refusal on service makes the whole cascade report Failed, with an error that starts
        // with the write-failed reason.
        const RecordDeletion::Outcome outcome = RecordDeletion::remove(db, ListMode::Members, member);
        QCOMPARE(outcome.status, RecordDeletion::Outcome::Failed);
        QVERIFY(outcome.error.startsWith(Reason::writeFailed()));
        // The single member row is still there, along with its files and every dependent row.
        QCOMPARE(count(db, QStringLiteral("company")), 1);
        for (const char *table : memberTables)
            QVERIFY2(count(db, QLatin1String(table), QStringLiteral("companyid = ?"), {member}) > 0, table);
        QVERIFY(QFile::exists(photoOf(QStringLiteral("kept"))));
        QVERIFY(QFile::exists(attachmentOf(QStringLiteral("kept"))));
    }

    void memberWithoutFilesOrWithForeignNames()
    {
        // A stored name that is not a plain name in its folder is never deleted.
        const QString outside = env->path(QStringLiteral("clcrm/keep.jpg"));
        FixtureFiles::write(outside, "jpg");
        // Member 'a' stores "../keep.jpg", which points outside the photo folder to the file
        // written above. Member 'b' stores no file names at all. Both must still delete.
        run(db, QStringLiteral("insert into company (HY_XM, HY_pic, HY_Attfile) values ('a', '../keep.jpg', '')"));
        run(db, QStringLiteral("insert into company (HY_XM) values ('b')"));
        QCOMPARE(RecordDeletion::remove(db, ListMode::Members, 1).status, RecordDeletion::Outcome::Deleted);
        QCOMPARE(RecordDeletion::remove(db, ListMode::Members, 2).status, RecordDeletion::Outcome::Deleted);
        QVERIFY(QFile::exists(outside));
        QCOMPARE(count(db, QStringLiteral("company")), 0);
    }

    void saleGoesWithItsLinesOnly()
    {
        run(db, QStringLiteral("insert into company (HY_XM, HY_YE, HY_JF, HY_ZJE, HY_CS) values ('m', 10, 20, 30, 4)"));
        run(db, QStringLiteral("insert into product (product, kcl) values ('p', 7)"));
        // Sales get ids 1, 2 and 3, with ties T1, T2 and an empty tie. SalesMX gets three T1
        // lines, one T2 line and one untied line.
        run(db, QStringLiteral("insert into sales (companyid, indexflag) values (1, 'T1'), (1, 'T2'), (1, '')"));
        run(db, QStringLiteral("insert into SalesMX (companyid, indexflag, productname) values"
                               " (1, 'T1', 'p'), (1, 'T1', 'p'), (1, 'T1', 'p'), (1, 'T2', 'p'), (1, '', 'p')"));
        // Deleting sale 1 removes its three T1 lines, so 5 − 3 = 2 lines remain: T2 and the untied
        // one.
        QCOMPARE(RecordDeletion::remove(db, ListMode::Sales, 1).status, RecordDeletion::Outcome::Deleted);
        QCOMPARE(count(db, QStringLiteral("sales")), 2);
        QCOMPARE(count(db, QStringLiteral("SalesMX"), QStringLiteral("indexflag = 'T1'")), 0);
        QCOMPARE(count(db, QStringLiteral("SalesMX")), 2);
        // A consumption without a tie takes no other consumption's lines.
        QCOMPARE(RecordDeletion::remove(db, ListMode::Sales, 3).status, RecordDeletion::Outcome::Deleted);
        QCOMPARE(count(db, QStringLiteral("SalesMX")), 2);
        // Nothing is given back.
        QCOMPARE(count(db, QStringLiteral("company"), QStringLiteral("HY_YE = 10 and HY_JF = 20 and HY_ZJE = 30 and HY_CS = 4")), 1);
        QCOMPARE(count(db, QStringLiteral("product"), QStringLiteral("kcl = 7")), 1);
    }

    void oneRecordOfTheOtherLists_data()
    {
        QTest::addColumn<ListMode>("mode");
        QTest::addColumn<QString>("table");
        QTest::newRow("interaction") << ListMode::Interactions << "KH_ACT";
        QTest::newRow("points exchange") << ListMode::PointsExchanges << "chance";
        QTest::newRow("feedback") << ListMode::Feedback << "service";
    }
    void oneRecordOfTheOtherLists()
    {
        QFETCH(ListMode, mode);
        QFETCH(QString, table);
        run(db, QStringLiteral("insert into company (HY_XM, HY_JF) values ('m', 5)"));
        // The two rows get ids 1 and 2, both for member 1. Deleting id 2 must leave id 1 and the
        // member's points of 5 untouched.
        run(db, QStringLiteral("insert into %1 (companyid) values (1), (1)").arg(table));
        QCOMPARE(RecordDeletion::remove(db, mode, 2).status, RecordDeletion::Outcome::Deleted);
        QCOMPARE(count(db, table, QStringLiteral("id = 1")), 1);
        QCOMPARE(count(db, table), 1);
        QCOMPARE(count(db, QStringLiteral("company"), QStringLiteral("HY_JF = 5")), 1);
        // Deleted meanwhile by another workstation.
        QCOMPARE(RecordDeletion::remove(db, mode, 2).status, RecordDeletion::Outcome::Gone);
    }

    void noDatabase()
    {
        // A default-constructed connection stands for having no database.
        const RecordDeletion::Outcome outcome = RecordDeletion::remove(Db::Connection(), ListMode::Members, 1);
        QCOMPARE(outcome.status, RecordDeletion::Outcome::Failed);
        QCOMPARE(outcome.error, Reason::noDatabase());
    }
};

// Runs without a GUI, since these tests open no windows.
QTEST_GUILESS_MAIN(TestRecordDeletion)
#include "tst_recorddeletion.moc"
