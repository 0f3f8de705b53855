/*
 * Runs the record-scope helpers against a real database once for each engine row from TestEngines.
 * Every test starts from five members, each with one matching sale. MemberScopeClause turns an
 * operator's rights code and name into a condition, which whereClause or andJoin joins to a
 * listing statement. Each test compares the listed names, newest first, with the expected ones.
 * The rows cover listing everything, own and public, own only, an unknown code, a quote in a name,
 * names that differ only in case, a search inside the scope, and sales joined to members.
 */
#include "shared/data/sessions/database.h"
#include "shared/data/state/rights.h"

#include "support/tablerows.h"
#include "support/testengines.h"
#include "support/testenvironment.h"

#include <QTest>

// Three operators' members and sales on a real database, on each engine.
class TestRecordScope : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    Db::Connection db;

    // Adds a member, then its sale. The sale's companyid is read back as max(HY_ID), so it points
    // at the member just inserted as long as ids grow with each insert.
    void addMember(const QString &name, const QString &owner, const QString &isPublic)
    {
        QVERIFY(Db::run(db, {QStringLiteral("insert into company (HY_XM, HY_CZZ, HY_GK) values (?, ?, ?)"), {name, owner, isPublic}}));
        const qint64 id = Db::scalar(db, {QStringLiteral("select max(HY_ID) from company"), {}})->toLongLong();
        // Each member has one sale, owned by the member's owner and public like the member.
        QVERIFY(Db::run(db, {QStringLiteral("insert into sales (companyid, Sal_NO, sal_CZZ, sal_gk) values (?, ?, ?, ?)"),
                             {id, name, owner, isPublic}}));
    }

    // Runs a statement and returns its result column as strings through TableRows::column.
    QStringList list(const BoundSql &sql) { return TableRows::column(db, sql); }

private slots:
    // Global data: each test below runs once for every engine row that TestEngines adds.
    void initTestCase_data() { TestEngines::addRows(); }
    void init()
    {
        // When the current engine is reported unavailable, init returns before it creates an
        // environment or adds any rows.
        if (TestEngines::skipUnavailable())
            return;
        env = std::make_unique<TestEnvironment>();
        db = env->useDatabase(TestEngines::current());
        addMember(QStringLiteral("anna-own"), QStringLiteral("anna"), QStringLiteral("0"));
        addMember(QStringLiteral("anna-public"), QStringLiteral("anna"), QStringLiteral("1"));
        addMember(QStringLiteral("bob-own"), QStringLiteral("bob"), QStringLiteral("0"));
        addMember(QStringLiteral("bob-public"), QStringLiteral("bob"), QStringLiteral("1"));
        // An owner name containing a quote, used by the O'Brien data rows for the own and
        // own-and-public lists.
        addMember(QStringLiteral("quote-own"), QStringLiteral("O'Brien"), QStringLiteral("0"));
    }
    void cleanup()
    {
        db = Db::Connection();
        env.reset();
    }

    void memberList_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("uright");
        QTest::addColumn<QStringList>("names");
        // Expected names are newest first, matching order by HY_ID desc; code 1 lists all five
        // members.
        QTest::newRow("all") << "anna" << "1"
                             << QStringList{"quote-own", "bob-public", "bob-own", "anna-public", "anna-own"};
        // Code 2 adds other operators' public members to anna's own, so bob-own and quote-own stay
        // out. Code 3 keeps only the owner's members, whether public or not.
        QTest::newRow("own and public") << "anna" << "2" << QStringList{"bob-public", "anna-public", "anna-own"};
        QTest::newRow("own") << "anna" << "3" << QStringList{"anna-public", "anna-own"};
        QTest::newRow("quote in name, own") << "O'Brien" << "3" << QStringList{"quote-own"};
        QTest::newRow("quote in name, own and public") << "O'Brien" << "2"
                                                       << QStringList{"quote-own", "bob-public", "anna-public"};
        // A rights code the scope does not know lists nothing.
        QTest::newRow("unknown scope") << "anna" << "x" << QStringList{};
    }
    void memberList()
    {
        QFETCH(QString, op);
        QFETCH(QString, uright);
        QFETCH(QStringList, names);
        const BoundSql scope = MemberScopeClause(RecordKind::Member, TestEnvironment::rights(uright), op);
        // Places the scope in the statement's where part and lists the newest member first.
        const BoundSql sql = BoundSql{QStringLiteral("select HY_XM from company"), {}} + whereClause(scope)
                             + QStringLiteral(" order by HY_ID desc");
        QCOMPARE(list(sql), names);
    }

    // An old shop's twin operators, "amy" and "AMY": each sees the records
    // spelled his own way; records of a third spelling are nobody's own.
    // An operator without a twin owns every spelling of his name. The same
    // for a joined list's records.
    void ownRecordsOfTwins_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("uright");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("amy's own") << "amy" << "3" << QStringList{"amy-own"};
        QTest::newRow("AMY's own") << "AMY" << "3" << QStringList{"AMY-own"};
        QTest::newRow("AMY's own and public") << "AMY" << "2" << QStringList{"Amy-public", "AMY-own", "bob-public", "anna-public"};
        QTest::newRow("bob's own, his name in capitals") << "bob" << "3" << QStringList{"BOB-own", "bob-public", "bob-own"};
    }
    void ownRecordsOfTwins()
    {
        QFETCH(QString, op);
        QFETCH(QString, uright);
        QFETCH(QStringList, names);
        // The index on user_name is dropped before both amy and AMY are inserted as users.
        QVERIFY(Db::run(db, {QStringLiteral("drop index sys_user_name_key"), {}}));
        for (const char *name : {"amy", "AMY", "bob"})
            QVERIFY(Db::run(db, {QStringLiteral("insert into sys_user (user_name) values (?)"), {QLatin1String(name)}}));
        addMember(QStringLiteral("amy-own"), QStringLiteral("amy"), QStringLiteral("0"));
        addMember(QStringLiteral("AMY-own"), QStringLiteral("AMY"), QStringLiteral("0"));
        // Amy is a third spelling: no data row lists Amy-own, and Amy-public shows up only because
        // it is public.
        addMember(QStringLiteral("Amy-own"), QStringLiteral("Amy"), QStringLiteral("0"));
        addMember(QStringLiteral("Amy-public"), QStringLiteral("Amy"), QStringLiteral("1"));
        // bob has no twin, so BOB-own counts among bob's own records.
        addMember(QStringLiteral("BOB-own"), QStringLiteral("BOB"), QStringLiteral("0"));
        // The member list and the sales joined to their members must give the same names. The
        // sales statement already has a where part, so the scope is appended with and. Ordering by
        // Sal_ID desc matches HY_ID desc because each sale is inserted right after its member.
        for (const auto &[kind, sql] :
             {std::pair{RecordKind::Member, QStringLiteral("select HY_XM from company")},
              std::pair{RecordKind::Sale, QStringLiteral("select a.HY_XM from sales b, company a where a.HY_ID = b.companyid")}}) {
            const BoundSql scope = MemberScopeClause(kind, TestEnvironment::rights(uright), op);
            const BoundSql listed = BoundSql{sql, {}} + (kind == RecordKind::Member ? whereClause(scope) : BoundSql{QStringLiteral(" and "), {}} + scope)
                                    + (kind == RecordKind::Member ? QStringLiteral(" order by HY_ID desc") : QStringLiteral(" order by b.Sal_ID desc"));
            QCOMPARE(list(listed), names);
        }
    }

    void searchStaysInsideTheScope()
    {
        // anna, own and public, searching "own": bob's public member does not
        // match the search, bob's own member is not public.
        const BoundSql scope = MemberScopeClause(RecordKind::Member, TestEnvironment::rights("2"), QStringLiteral("anna"));
        const BoundSql search{QStringLiteral("HY_XM like ?"), {QStringLiteral("%own%")}};
        const BoundSql sql = BoundSql{QStringLiteral("select HY_XM from company"), {}} + whereClause(andJoin({scope, search}))
                             + QStringLiteral(" order by HY_ID desc");
        QCOMPARE(list(sql), QStringList{QStringLiteral("anna-own")});

        // A search for public keeps anna-own out, while both public members pass the scope.
        const BoundSql search2{QStringLiteral("HY_XM like ?"), {QStringLiteral("%public%")}};
        const BoundSql sql2 = BoundSql{QStringLiteral("select HY_XM from company"), {}}
                              + whereClause(andJoin({scope, search2})) + QStringLiteral(" order by HY_ID desc");
        QCOMPARE(list(sql2), (QStringList{QStringLiteral("bob-public"), QStringLiteral("anna-public")}));
    }

    void joinedListShowsEachRecordOnceWithItsOwnMember()
    {
        // Scope for sales, joined to company through the sale's companyid. Each of the three
        // visible sales must appear once, paired with its own member's name.
        const BoundSql scope = MemberScopeClause(RecordKind::Sale, TestEnvironment::rights("2"), QStringLiteral("anna"));
        const BoundSql join{QStringLiteral("a.HY_ID=b.companyid"), {}};
        // || joins the sale number and the member name into one string per row.
        const BoundSql sql = BoundSql{QStringLiteral("select b.Sal_NO || '/' || a.HY_XM from company a, sales b"), {}}
                             + whereClause(andJoin({scope, join})) + QStringLiteral(" order by b.Sal_ID desc");
        QCOMPARE(list(sql), (QStringList{QStringLiteral("bob-public/bob-public"), QStringLiteral("anna-public/anna-public"),
                                         QStringLiteral("anna-own/anna-own")}));
    }
};

QTEST_GUILESS_MAIN(TestRecordScope)
#include "tst_recordscope.moc"
