// The index of the members' names' folded substrings follows the names as
// they are written: added, renamed (the old name no longer found, the new
// one found), emptied and deleted; on the file, its own check finds it sound
// and it holds the folded name of each member that has one, and no other.
#include "mainwindow/quicksearch.h"

#include "shared/data/aside/snapshotmodel.h"
#include "shared/data/state/appstate.h"
#include "shared/data/sessions/database.h"
#include "shared/data/schema/schema.h"

#include "support/fixturefiles.h"
#include "support/testengines.h"
#include "support/testenvironment.h"
#include "support/tablerows.h"

#include <QTest>


namespace {

// The names 包含 `typed` finds, read as a search reads them; said where it
// does not go through the index.
QStringList found(const Db::Connection &db, const QString &typed)
{
    const QuickSearch::Outcome outcome =
        QuickSearch::search(ListMode::Members, QStringLiteral("会员姓名"), QStringLiteral("包含"), typed,
                            TestEnvironment::rights(QStringLiteral("1")), QStringLiteral("anna"));
    if (outcome.query.rowTest.isEmpty())
        return {QStringLiteral("not through the index")};
    SnapshotModel model;
    if (!model.setRead(db, outcome.query, SnapshotModel::readWhole(db, outcome.query)))
        return {QStringLiteral("failed: ") + model.lastError()};
    QStringList out;
    for (int row = 0; row < model.rowCount(); ++row)
        out << model.value(row, 2).toString();
    return out;
}

} // namespace

class TestSubstringIndexInStep : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data() { TestEngines::addRows(); }
    void init() { TestEngines::skipUnavailable(); }

    void theIndexFollowsEveryWrite()
    {
        TestEnvironment env;
        Db::Connection db = env.useDatabase(TestEngines::current());
        const auto found = [&](const QString &typed) { return ::found(db, typed); };
        const qint64 first = TableRows::addMember(db, {{"HY_XM", "张三丰"}, {"HY_CZZ", "anna"}});
        const qint64 second = TableRows::addMember(db, {{"HY_XM", "李四"}, {"HY_CZZ", "anna"}});
        const qint64 nameless = TableRows::addMember(db, {{"HY_NO", "N1"}, {"HY_CZZ", "anna"}});
        QVERIFY(first > 0 && second > 0 && nameless > 0);
        QCOMPARE(found("张三丰"), QStringList{"张三丰"});

        QVERIFY(Db::run(db, {QStringLiteral("update company set HY_XM = ? where HY_ID = ?"), {QStringLiteral("张三丰二世"), second}}));
        QVERIFY(Db::run(db, {QStringLiteral("update company set HY_XM = ? where HY_ID = ?"), {QStringLiteral("ＷＡＮＧ五"), nameless}}));
        QCOMPARE(found("张三丰"), (QStringList{"张三丰二世", "张三丰"}));
        QCOMPARE(found("李四"), QStringList{"not through the index"}); // two characters
        QCOMPARE(found("wang五"), QStringList{"ＷＡＮＧ五"});

        QVERIFY(Db::run(db, {QStringLiteral("update company set HY_XM = ? where HY_ID = ?"), {QStringLiteral("王五六"), first}}));
        QCOMPARE(found("张三丰"), QStringList{"张三丰二世"});
        QCOMPARE(found("王五六"), QStringList{"王五六"});

        QVERIFY(Db::run(db, {QStringLiteral("update company set HY_XM = null where HY_ID = ?"), {nameless}}));
        QCOMPARE(found("wang五"), QStringList{});
        QVERIFY(Db::run(db, {QStringLiteral("delete from company where HY_ID = ?"), {second}}));
        QCOMPARE(found("张三丰"), QStringList{});
        QCOMPARE(found("王五六"), QStringList{"王五六"});

        if (!TestEngines::onServer()) {
            // The file's index holds the folded name of each member that has one, and no other.
            const QString index = Schema::substringIndexOf(QStringLiteral("company"), QStringLiteral("HY_XM"))->name;
            QVERIFY(Db::run(db, {QStringLiteral("insert into %1 (%1) values ('integrity-check')").arg(index), {}}));
            QCOMPARE(TableRows::column(db, {QStringLiteral("select rowid || ':' || folded from %1 order by rowid").arg(index), {}}),
                     TableRows::column(db, {QStringLiteral("select HY_ID || ':' || textfold(HY_XM) from company"
                                                           " where HY_XM is not null order by HY_ID"),
                                            {}}));
        }
    }

    // An index made under an earlier fold rule holds texts the rule no
    // longer gives: the next start makes it anew, and a search through it
    // finds what the rule says.
    void anIndexOfAnEarlierRuleIsMadeAnew()
    {
        TestEnvironment env;
        env.useDatabase(TestEngines::current());
        const QString where = appState().ConnectionString;
        Db::closeAll();
        if (TestEngines::onServer()) {
            // The earlier rule's function, the index made of it.
            Db::Connection db = Db::open(where, {}, Db::Create::Never);
            for (const char *made :
                 {"CREATE FUNCTION clhy_textfold(t text) RETURNS text LANGUAGE sql IMMUTABLE AS $$ select t $$",
                  "DROP INDEX company_hy_xm_substrings",
                  "CREATE INDEX company_hy_xm_substrings ON company USING gin (clhy_textfold(cast(hy_xm as text)) gin_trgm_ops)"})
                QVERIFY2(Db::run(db, {QLatin1String(made), {}}), made);
            QVERIFY(Db::run(db, {QStringLiteral("insert into company (HY_XM, HY_CZZ) values ('ＡＢＣＤ', 'anna')"), {}}));
            db = Db::Connection();
            Db::closeAll();
        } else {
            // The file as the earlier rule left it: its texts as typed.
            FixtureFiles::writeUnderEarlierFold(
                where, {QStringLiteral("PRAGMA user_version = 0; insert into company (HY_XM, HY_CZZ) values ('ＡＢＣＤ', 'anna')")});
        }
        const Db::Connection db = Db::inUse();
        QVERIFY(db.isValid());
        QCOMPARE(found(db, QStringLiteral("abcd")), QStringList{"ＡＢＣＤ"});
        QCOMPARE(found(db, QStringLiteral("ＢＣＤ")), QStringList{"ＡＢＣＤ"});
    }
};

QTEST_GUILESS_MAIN(TestSubstringIndexInStep)
#include "tst_namesubstrings.moc"
