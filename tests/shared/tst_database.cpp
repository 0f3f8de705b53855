/*
 * Tests the database layer against each engine the run offers: a SQLite file and, where reachable,
 * a server. TestEngines tells which engine the current global row stands for. Each test makes a
 * TestEnvironment, then opens either the program's own database through useDatabase and Db::inUse,
 * or a scratch database holding only the tables it names, most often the sample table below.
 * Statements travel as BoundSql text plus values through Db::run, Db::scalar and Db::insert. Their
 * Result converts to bool and carries an error text and a new key. Holder and raiseCount model a
 * second workstation and a single save, so lock, transaction and retry rules can be tested within
 * one process.
 */
#include "mainwindow/listqueries.h"

#include "shared/data/state/appstate.h"
#include "shared/data/sessions/database.h"
#include "shared/data/sessions/dbtrouble.h"
#include "shared/data/sessions/dialect.h"
#include "shared/data/schema/drivesettings.h"
#include "shared/data/files/folders.h"
#include "shared/data/state/passwords.h"
#include "shared/data/sessions/rowreader.h"
#include "shared/data/saves/rowvalues.h"
#include "shared/data/names/textfold.h"

#include "support/fixturefiles.h"
#include "support/testengines.h"
#include "support/testenvironment.h"
#include "support/testserver.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QSqlRecord>
#include <QTest>
#include <algorithm>
#include <optional>


// The table most tests use: an automatic key, a text, three numeric columns, and a date. The tests
// read the third col argument back as the column default: amount 0, ratio 100, count 7.
static const TableDef sample{QStringLiteral("sample"),
                             {
                                 col("id", ColumnKind::AutoKey),
                                 col("name"),
                                 col("amount", ColumnKind::Money, 0),
                                 col("ratio", ColumnKind::Real, 100),
                                 col("count", ColumnKind::Integer, 7),
                                 col("day", ColumnKind::Date),
                             }};

namespace {

// Another workstation's connection to the same database, which holds the
// write lock (SQLite) or the row of `sample` with id 1 (a server) while it
// holds, and a connection of ours that gives up waiting for it at once.
class Holder
{
public:
    // Opens the second connection from ours, and shortens how long ours waits for a lock to 50 ms.
    // An attempt blocked by hold() then fails quickly instead of waiting out the engine's default.
    explicit Holder(Db::Connection ours)
        : m_db(ours.another())
    {
        QVERIFY(m_db.isValid());
        Db::Query wait(ours);
        QVERIFY(wait.exec(TestEngines::onServer() ? QStringLiteral("set lock_timeout = 50")
                                                  : QStringLiteral("PRAGMA busy_timeout = 50")));
    }
    // Releasing here rolls back a hold even when a failed check ends the test early, so no lock
    // outlives the test.
    ~Holder()
    {
        release();
    }
    void hold()
    {
        Db::Query q(m_db);
        // On the server, an update that changes nothing still takes row 1's lock and blocks other
        // writers to that row; on SQLite, begin immediate takes the file's write lock.
        if (TestEngines::onServer()) {
            QVERIFY(q.exec(QStringLiteral("begin")));
            QVERIFY(q.exec(QStringLiteral("update sample set count = count where id = 1")));
        } else {
            QVERIFY(q.exec(QStringLiteral("begin immediate")));
        }
        m_holding = true;
    }
    // Does nothing unless a hold is open, so calling it again, or from the destructor after an
    // explicit call, sends no second rollback.
    void release()
    {
        if (m_holding)
            Db::Query(m_db).exec(QStringLiteral("rollback"));
        m_holding = false;
    }

private:
    Db::Connection m_db;
    bool m_holding = false;
};

// One save: raises the count of row 1 in a transaction of its own.
// `bound`: the step given as a value, as saves give theirs (on a server,
// such a statement goes another way than one without values).
Result raiseCount(Db::Connection db, bool bound = false)
{
    // The update and the commit run in one transaction; any early return leaves t to its
    // destructor, which rolls back the uncommitted work.
    Db::Transaction t(db);
    if (!t.isActive())
        return Result::failed(Reason::noTransaction());
    // Both forms add 1 to row 1; the bound form passes the amount and the key as values.
    const BoundSql raise = bound ? BoundSql{QStringLiteral("update sample set count = count + ? where id = ?"), {1, 1}}
                                 : BoundSql{QStringLiteral("update sample set count = count + 1 where id = 1"), {}};
    if (Result r = Db::run(db, raise); !r)
        return r;
    // The commit's own Result is returned, so a commit refused under the lock counts as the save's
    // failure.
    return t.commit();
}

} // namespace

class TestDatabase : public QObject
{
    Q_OBJECT
private slots:
    // QTest repeats every test once for each global row added here, and TestEngines::current and
    // onServer name that row's engine.
    void initTestCase_data() { TestEngines::addRows(); }
    void init() { TestEngines::skipUnavailable(); }

    void newDatabaseShipsItsRows()
    {
        TestEnvironment env;
        Db::Connection db = env.useDatabase(TestEngines::current());
        QVERIFY(db.isOpen());
        // Only the SQLite engine makes a file under the test home; a server database leaves none.
        QCOMPARE(QFile::exists(env.path(QStringLiteral("clcrm/clcrm.db"))), !TestEngines::onServer());

        const auto settings = DriveInfo::read(db);
        QVERIFY(settings.has_value());
        QCOMPARE(settings->value(QStringLiteral("workmodel")).toString(), QStringLiteral("3"));

        Db::Query q(db);
        QVERIFY(q.exec(QStringLiteral("select user_name, user_pwd, permission, Uright, b_rept from sys_user")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("system"));
        // The single seeded operator's password is stored as an argon2 hash, and the empty
        // password matches it.
        QVERIFY(q.value(1).toString().startsWith(QLatin1String("$argon2")));
        QVERIFY(Passwords::matches(q.value(1), QString()));
        QCOMPARE(q.value(2).toString(), QStringLiteral("1"));
        QCOMPARE(q.value(3).toString(), QStringLiteral("1"));
        QVERIFY(!q.next());

        // Each of these two tables ships exactly one row.
        for (const char *table : {"setJiFen", "JSQ"}) {
            QVERIFY2(q.exec(QStringLiteral("select count(*) from %1").arg(QLatin1String(table))) && q.next(), table);
            QCOMPARE(q.value(0).toInt(), 1);
        }
        QVERIFY(q.exec(QStringLiteral("select industry from industry order by id")));
        QStringList kinds;
        while (q.next())
            kinds << q.value(0).toString();
        // The industry table ships two rows, compared here in key order.
        QCOMPARE(kinds, (QStringList{QStringLiteral("储值卡"), QStringLiteral("计次卡")}));
    }

    void reopeningAddsNoSecondRow()
    {
        TestEnvironment env;
        env.useDatabase(TestEngines::current());
        // Closing every connection makes inUse open the configured database again, and reopening
        // must not seed its rows a second time.
        Db::closeAll();
        Db::Connection db = Db::inUse();
        QCOMPARE(Db::scalar(db, {QStringLiteral("select count(*) from DriveInfo"), {}})->toInt(), 1);
        QCOMPARE(Db::scalar(db, {QStringLiteral("select count(*) from sys_user"), {}})->toInt(), 1);
    }

    void missingDatabaseIsNotMadeWhenAskedNotTo()
    {
        TestEnvironment env;
        QString error;
        if (!TestEngines::onServer()) {
            const QString path = env.path(QStringLiteral("server/clcrm.db"));
            // On SQLite, with Create::Never, a path that does not exist gives an invalid
            // connection and an error, and no file appears.
            Db::Connection db = Db::open(path, Schema::mainTables(), Db::Create::Never, &error);
            QVERIFY(!db.isValid());
            QVERIFY(!error.isEmpty());
            QVERIFY(!QFile::exists(path));
            return;
        }
        // A server's database without tables opens as it is: empty.
        appState().ConnectionString = env.emptyServerDatabase();
        Db::Connection db = Db::inUse(&error);
        QVERIFY2(db.isOpen(), qPrintable(error));
        QVERIFY(Db::isEmptyServer(db));
        QVERIFY(db.tables().isEmpty());
        QVERIFY(Db::createTables(db));
        QVERIFY(!Db::isEmptyServer(db));
        QCOMPARE(Db::scalar(db, {QStringLiteral("select count(*) from sys_user"), {}})->toInt(), 1);
        // A file is never taken for an empty server.
        QVERIFY(!Db::isEmptyServer(env.scratchDatabase(Dialect::Engine::Sqlite, {})));
    }

    // Indexes an earlier fold rule made hold keys the rule no longer gives:
    // the next start makes them anew, so that what a search or sort finds
    // through them is what the rule says; a unique name index that the rule
    // now finds broken stays off until the names are told apart.
    void foldIndexesOfAnEarlierRuleAreMadeAnew()
    {
        TestEnvironment env;
        env.useDatabase(TestEngines::current());
        const QString where = appState().ConnectionString;
        // Differs from amy only by a zero-width space. The old rule kept that character in its
        // keys; the current rule, as the checks below show, does not.
        const QString amy = QStringLiteral("amy\u200B");
        // A full-width capital A, a zero-width space and b; the search below finds it by the key
        // of ab under the current rule.
        const QString member = QStringLiteral("Ａ\u200Bb");
        Db::closeAll();
        if (TestEngines::onServer()) {
            // The earlier rule's function, its indexes made of it.
            Db::Connection db = Db::open(where, {}, Db::Create::Never);
            for (const char *made :
                 {"CREATE FUNCTION clhy_textfold(t text) RETURNS text LANGUAGE sql IMMUTABLE AS $$ select lower(t) $$",
                  "DROP INDEX company_hy_xm_folded", "DROP INDEX sys_user_name_key",
                  "CREATE INDEX company_hy_xm_folded ON company (clhy_textfold(cast(hy_xm as text)) desc nulls last,"
                  " hy_id desc nulls last)",
                  "CREATE UNIQUE INDEX sys_user_name_key ON sys_user ((trim(clhy_textfold(cast(user_name as text)))))"})
                QVERIFY2(Db::run(db, {QLatin1String(made), {}}), made);
            // These rows are keyed through the old function, which only lowers case and keeps
            // format characters.
            QVERIFY(Db::run(db, {QStringLiteral("insert into company (HY_XM) values (?)"), {member}}));
            // Under lower() the two names differ, so the old unique index takes both; under the
            // current rule they are one name.
            QVERIFY(Db::run(db, {QStringLiteral("insert into sys_user (user_name) values ('amy'), (?)"), {amy}}));
            // The handle is dropped before closeAll so that inUse opens a fresh connection.
            db = Db::Connection();
            Db::closeAll();
        } else {
            // The file as the earlier rule left it: its keys kept the format
            // characters, and its version says nothing of the rule.
            FixtureFiles::writeUnderEarlierFold(
                where,
                {QStringLiteral("PRAGMA user_version = 0; insert into company (HY_XM) values (?);"
                                " insert into sys_user (user_name) values ('amy'), (?);")},
                {member, amy});
        }

        // Opening through inUse is the start that must notice the old keys and make the indexes
        // anew.
        Db::Connection db = Db::inUse();
        QVERIFY(db.isValid());
        const Dialect &sql = Dialect::of(db);
        // Found through the index by the rule's key.
        QCOMPARE(Db::scalar(db, {QStringLiteral("select count(*) from company where %1 = ?").arg(sql.foldKey(QStringLiteral("HY_XM"))),
                                 {QStringLiteral("ab")}})
                     ->toInt(),
                 1);
        if (TestEngines::onServer()) {
            // After the start, no index on the server still calls the old function.
            QCOMPARE(Db::scalar(db, {QStringLiteral("select count(*) from pg_indexes where schemaname = current_schema()"
                                                    " and strpos(indexdef, 'clhy_textfold(') > 0"),
                                     {}})
                         ->toInt(),
                     0);
        } else {
            QCOMPARE(Db::scalar(db, {QStringLiteral("PRAGMA integrity_check"), {}})->toString(), QStringLiteral("ok"));
            // The rebuild leaves the file intact, with user_version set to TextFold::version.
            QCOMPARE(Db::scalar(db, {QStringLiteral("PRAGMA user_version"), {}})->toInt(), TextFold::version);
        }
        // Two operators the rule reads as one: no unique index until renamed.
        QVERIFY(Db::run(db, {QStringLiteral("insert into sys_user (user_name) values ('AMY')"), {}}));
        // The preceding insert of AMY succeeded only because the unique name index is off. The
        // exact comparison deletes AMY and the zero-width name but keeps amy, so the names are
        // told apart.
        QVERIFY(Db::run(db, {QStringLiteral("delete from sys_user where %1 in ('AMY', ?)").arg(sql.exact(QStringLiteral("user_name"))),
                             {amy}}));
        // After another start the unique index is back, and a name that folds to amy is refused.
        Db::closeAll();
        db = Db::inUse();
        QVERIFY(!Db::run(db, {QStringLiteral("insert into sys_user (user_name) values (?)"), {amy}}));
    }

    void ensureAddsWhatIsMissingAndKeepsRows()
    {
        TestEnvironment env;
        // scratchLocation names a database without making any tables; IfMissing then creates it
        // empty.
        const QString path = env.scratchLocation(TestEngines::current());
        Db::Connection db = Db::open(path, {}, Db::Create::IfMissing);
        // An old-style sample table with only id and name, holding one row.
        QVERIFY(Db::run(db, {TestEngines::onServer()
                                 ? QStringLiteral("create table sample (id bigint generated by default as identity primary key, name text)")
                                 : QStringLiteral("create table sample (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT)"),
                             {}}));
        QVERIFY(Db::run(db, {QStringLiteral("insert into sample (name) values (?)"), {QStringLiteral("kept")}}));
        db = Db::Connection();
        Db::closeAll();
        // Reopening with the full definition under Create::Never adds the missing columns to the
        // existing table, and the kept row takes their defaults, 100 and 7.
        db = Db::open(path, {sample}, Db::Create::Never);
        QVERIFY(db.isOpen());
        Db::Query q(db);
        QVERIFY(q.exec(QStringLiteral("select name, ratio, count from sample")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("kept"));
        QCOMPARE(q.value(1).toDouble(), 100.0);
        QCOMPARE(q.value(2).toInt(), 7);
    }

    // A database made before a list's order had its indexes gets them when
    // opened, in the order the list reads, its rows kept.
    void ensureAddsMissingIndexesInTheirOrder()
    {
        TestEnvironment env;
        // The database is made with sample, which has no indexes; the reopen below adds two.
        Db::Connection db = env.scratchDatabase(TestEngines::current(), {sample});
        QVERIFY(Db::run(db, {QStringLiteral("insert into sample (name, amount) values (?, ?)"), {QStringLiteral("kept"), 5}}));
        const QString location = db.location();
        db = Db::Connection();
        Db::closeAll();
        TableDef sorted = sample;
        // Each index holds two columns, a value and id; the check below expects each column sorted
        // from highest down, so each definition holds two desc words.
        sorted.indexes = {foldedIndex("sample_name_folded", {"name", "id"}), descendingIndex("sample_amount_desc", {"amount", "id"})};
        db = Db::open(location, {sorted}, Db::Create::Never);
        QVERIFY(db.isOpen());
        QCOMPARE(Db::scalar(db, {QStringLiteral("select name from sample"), {}})->toString(), QStringLiteral("kept"));
        for (const QString &index : {QStringLiteral("sample_name_folded"), QStringLiteral("sample_amount_desc")}) {
            // The server keeps unquoted index names in lower case, so its catalogue is searched by
            // the lowered name.
            const auto made = Db::scalar(db, {TestEngines::onServer()
                                                  ? QStringLiteral("select indexdef from pg_indexes where indexname = ?")
                                                  : QStringLiteral("select sql from sqlite_master where type = 'index' and name = ?"),
                                              {TestEngines::onServer() ? index.toLower() : index}});
            QVERIFY2(made && !made->isNull(), qPrintable(index));
            // Each part from its highest down, as the list sorts.
            QCOMPARE(made->toString().count(QStringLiteral(" desc"), Qt::CaseInsensitive), 2);
        }
    }

    void typedTextsConvertPerColumn_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QVariant>("stored"); // null: left out
        // Each row sets one typed text on a fresh RowValues. A null expected value means setText
        // returns false and the column is left out.
        QTest::newRow("money rounded to 4") << "amount" << " 12.34565 " << QVariant(12.3456);
        QTest::newRow("money letters") << "amount" << "12元" << QVariant();
        QTest::newRow("money empty") << "amount" << "" << QVariant();
        QTest::newRow("real") << "ratio" << "85" << QVariant(85.0);
        // 2.5 rounds to even, giving 2, and 3000000000 is past the 32-bit range, so it is left out
        // instead of wrapped.
        QTest::newRow("whole half even") << "count" << "2.5" << QVariant(2);
        QTest::newRow("whole too large") << "count" << "3000000000" << QVariant();
        // A typed date is stored in zero-padded ISO form; an empty one is stored as an empty text
        // rather than left out.
        QTest::newRow("date short form") << "day" << "2026/3/5" << QVariant(QStringLiteral("2026-03-05"));
        QTest::newRow("date empty") << "day" << "" << QVariant(QString(""));
        QTest::newRow("date invalid") << "day" << "2026/2/30" << QVariant();
        // Texts are kept as typed; trimming is the business of the few
        // boxes whose Parts ask for it.
        QTest::newRow("text as typed") << "name" << " O'Brien \n" << QVariant(QStringLiteral(" O'Brien \n"));
        QTest::newRow("text empty") << "name" << "" << QVariant(QString(""));
        // A number the column cannot hold exactly is left out, never cut.
        QTest::newRow("money at its largest") << "amount" << "99999999999.9999" << QVariant(99999999999.9999);
        // Eleven whole digits plus four decimals is the largest money value kept. 1e15 is beyond
        // it, and -99999999999.99995 would carry into a twelfth whole digit once rounded to four
        // decimals.
        QTest::newRow("money beyond") << "amount" << "1e15" << QVariant();
        QTest::newRow("money rounding beyond") << "amount" << "-99999999999.99995" << QVariant();
        QTest::newRow("real beyond") << "ratio" << "1e20" << QVariant();
        // A real column keeps up to fifteen whole digits here, so 1e20 is left out.
        QTest::newRow("real at its largest") << "ratio" << "-999999999999999" << QVariant(-999999999999999.0);
    }
    void typedTextsConvertPerColumn()
    {
        QFETCH(QString, column);
        QFETCH(QString, typed);
        QFETCH(QVariant, stored);
        RowValues row(sample);
        // setText's return value and contains agree, so a text that cannot convert leaves no value
        // behind for the insert or update to write.
        QCOMPARE(row.setText(column, typed), !stored.isNull());
        QCOMPARE(row.contains(column), !stored.isNull());
        if (!stored.isNull())
            QCOMPARE(row.value(column), stored);
    }

    // A box left empty holds an empty text: an unchosen list's null text is
    // stored as one, not as no value.
    void emptyTextsAreStoredAsEmptyTexts()
    {
        TestEnvironment env;
        Db::Connection db = env.scratchDatabase(TestEngines::current(), {sample});
        RowValues row(sample);
        // A null QString, as an unchosen list gives, is written as an empty text, which the name =
        // '' count finds.
        row.setValue(QStringLiteral("name"), QString());
        QVERIFY(Db::run(db, row.insertSql()));
        const auto stored = Db::scalar(db, {QStringLiteral("select name from sample"), {}});
        QVERIFY(stored);
        QVERIFY(!stored->isNull());
        QCOMPARE(stored->toString(), QString());
        QCOMPARE(Db::scalar(db, {QStringLiteral("select count(*) from sample where name = ''"), {}})->toInt(), 1);
    }

    // A text reads back as it was stored, every character of it: one that
    // begins with U+FEFF, which a decoder may take for a byte-order mark,
    // too. Its length on the database says what was stored.
    void textsReadBackWhole_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("characters");
        QTest::newRow("U+FEFF before a name") << QStringView(u"\uFEFF李四").toString() << 3;
        QTest::newRow("U+FEFF twice") << QStringView(u"\uFEFF\uFEFF茶杯").toString() << 4;
        QTest::newRow("U+FEFF alone") << QStringView(u"\uFEFF").toString() << 1;
        QTest::newRow("U+FEFF inside") << QStringView(u"茶\uFEFF杯").toString() << 3;
    }
    void textsReadBackWhole()
    {
        QFETCH(QString, text);
        QFETCH(int, characters);
        TestEnvironment env;
        Db::Connection db = env.scratchDatabase(TestEngines::current(), {sample});
        QVERIFY(Db::run(db, {QStringLiteral("insert into sample (name) values (?)"), {text}}));
        // length() counts characters on both engines, so a dropped U+FEFF would show as one
        // character fewer.
        QCOMPARE(Db::scalar(db, {QStringLiteral("select length(name) from sample"), {}})->toInt(), characters);
        QCOMPARE(Db::scalar(db, {QStringLiteral("select name from sample"), {}})->toString(), text);
        // The bound text also matches the stored one, so the mark survives binding as well as
        // reading.
        QCOMPARE(Db::scalar(db, {QStringLiteral("select count(*) from sample where name = ?"), {text}})->toInt(), 1);
    }

    void unconvertibleTextKeepsDefaultOrOldValue()
    {
        TestEnvironment env;
        Db::Connection db = env.scratchDatabase(TestEngines::current(), {sample});
        RowValues insert(sample);
        insert.setText(QStringLiteral("name"), QStringLiteral("a"));
        // abc cannot be read as a number, so the insert omits ratio and the column default 100
        // applies.
        insert.setText(QStringLiteral("ratio"), QStringLiteral("abc"));
        QVERIFY(Db::run(db, insert.insertSql()));
        QCOMPARE(Db::scalar(db, {QStringLiteral("select ratio from sample"), {}})->toDouble(), 100.0);

        RowValues update(sample);
        // The unreadable ratio is left out of the update, so the old 100 stays while count becomes
        // 9 in the same statement.
        update.setText(QStringLiteral("ratio"), QStringLiteral("xyz"));
        update.setText(QStringLiteral("count"), QStringLiteral("9"));
        QVERIFY(Db::run(db, update.updateSql({QStringLiteral("name = ?"), {QStringLiteral("a")}})));
        Db::Query q(db);
        const QString typeOf = TestEngines::onServer() ? QStringLiteral("pg_typeof") : QStringLiteral("typeof");
        QVERIFY(q.exec(QStringLiteral("select ratio, count, %1(ratio) from sample").arg(typeOf)) && q.next());
        QCOMPARE(q.value(0).toDouble(), 100.0);
        QCOMPARE(q.value(1).toInt(), 9);
        // The type check shows the stored ratio is still a floating-point value and not the typed
        // text.
        QCOMPARE(q.value(2).toString(), TestEngines::onServer() ? QStringLiteral("double precision") : QStringLiteral("real"));
    }

    void transactionRollsBackUnlessCommitted()
    {
        TestEnvironment env;
        Db::Connection db = env.scratchDatabase(TestEngines::current(), {sample});
        {
            // Leaving the block without commit rolls the insert back in the transaction's
            // destructor.
            Db::Transaction t(db);
            QVERIFY(t.isActive());
            QVERIFY(Db::run(db, {QStringLiteral("insert into sample (name) values (?)"), {QStringLiteral("lost")}}));
        }
        {
            Db::Transaction t(db);
            QVERIFY(Db::run(db, {QStringLiteral("insert into sample (name) values (?)"), {QStringLiteral("kept")}}));
            QVERIFY(t.commit());
        }
        Db::Query q(db);
        QVERIFY(q.exec(QStringLiteral("select name from sample")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("kept"));
        QVERIFY(!q.next());
    }

    void settingsSwitchesReadBackAsText()
    {
        TestEnvironment env;
        Db::Connection db = env.useDatabase(TestEngines::current());
        // Integers and a text holding a quote are written to the single settings row.
        QVERIFY(DriveInfo::write(db, {{QStringLiteral("Sys_alert"), 1}, {QStringLiteral("RecordFlag"), 0},
                                      {QStringLiteral("KH_name"), QStringLiteral("小'店")}}));
        // Keys are matched without regard to letter case, and integers written come back as their
        // text.
        QCOMPARE(DriveInfo::text(db, QStringLiteral("sys_alert")), QStringLiteral("1"));
        QCOMPARE(DriveInfo::text(db, QStringLiteral("RecordFlag")), QStringLiteral("0"));
        QCOMPARE(DriveInfo::text(db, QStringLiteral("KH_NAME")), QStringLiteral("小'店"));
    }

    void settingsWithoutRowReadNothingAndRefuseWrites()
    {
        TestEnvironment env;
        Db::Connection db = env.useDatabase(TestEngines::current());
        // With the settings row gone, reads give nothing, and a write fails with an error rather
        // than creating a row.
        QVERIFY(Db::run(db, {QStringLiteral("delete from DriveInfo"), {}}));
        QVERIFY(!DriveInfo::read(db).has_value());
        QCOMPARE(DriveInfo::text(db, QStringLiteral("Serno")), QString());
        const Result written = DriveInfo::write(db, {{QStringLiteral("Serno"), QStringLiteral("/x")}});
        QVERIFY(!written);
        QCOMPARE(written.error, QStringLiteral("设置记录不存在"));
    }

    void dataAndProgramFilesLiveApart()
    {
        TestEnvironment env;
        // TestEnvironment points the data folder at its home through CLCRM_HOME, the variable
        // unset below.
        QCOMPARE(DataFolder::path(), QDir::cleanPath(env.home()));
        QCOMPARE(DataFolder::localDatabase(), env.path(QStringLiteral("clcrm/clcrm.db")));
        // What ships with the program stays beside the executable, whatever
        // the data folder is.
        ProgramFiles::setPath(QString());
        QCOMPARE(ProgramFiles::file(QStringLiteral("bmp/top.bmp")),
                 QCoreApplication::applicationDirPath() + QStringLiteral("/bmp/top.bmp"));
        // Without CLCRM_HOME the data folder falls back to the platform's application data
        // location; the variable is then set back to the test home.
        qunsetenv("CLCRM_HOME");
        QCOMPARE(DataFolder::path(), QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)));
        qputenv("CLCRM_HOME", env.home().toUtf8());
    }

    void textComparesWithoutLetterCase()
    {
        TestEnvironment env;
        Db::Connection db = env.scratchDatabase(TestEngines::current(), {sample});
        for (const char *name : {"A001", "b002", "a003"})
            QVERIFY(Db::run(db, {QStringLiteral("insert into sample (name) values (?)"), {QLatin1String(name)}}));
        // Plain = and LIKE ignore case: a001 finds A001, and A% finds both A001 and a003.
        QCOMPARE(Db::scalar(db, {QStringLiteral("select count(*) from sample where name = ?"), {QStringLiteral("a001")}})->toInt(), 1);
        QCOMPARE(Db::scalar(db, {QStringLiteral("select count(*) from sample where name like ?"), {QStringLiteral("A%")}})->toInt(), 2);
        Db::Query q(db);
        QVERIFY(q.exec(QStringLiteral("select name from sample order by name")));
        QStringList order;
        while (q.next())
            order << q.value(0).toString();
        // Ordering by the plain column ignores case, so a003 sorts between A001 and b002.
        QCOMPARE(order, (QStringList{"A001", "a003", "b002"}));
        // Where the program compares exactly, the SQL says so.
        const QString exact = Dialect::of(db).exact(QStringLiteral("name"));
        QCOMPARE(Db::scalar(db, {QStringLiteral("select count(*) from sample where %1 = ?").arg(exact), {QStringLiteral("a001")}})->toInt(), 0);
        QCOMPARE(Db::scalar(db, {QStringLiteral("select count(*) from sample where %1 = ?").arg(exact), {QStringLiteral("A001")}})->toInt(), 1);
        QVERIFY(q.exec(QStringLiteral("select name from sample order by %1").arg(exact)));
        order.clear();
        while (q.next())
            order << q.value(0).toString();
        // The exact order gives the same sequence for these names, because uppercase A sorts
        // before lowercase a.
        QCOMPARE(order, (QStringList{"A001", "a003", "b002"}));
        QVERIFY(q.exec(QStringLiteral("select name from sample order by name desc")));
        order.clear();
        while (q.next())
            order << q.value(0).toString();
        QCOMPARE(order, (QStringList{"b002", "a003", "A001"}));
    }

    void insertsTellTheirKey()
    {
        TestEnvironment env;
        Db::Connection db = env.scratchDatabase(TestEngines::current(), {sample});
        // An insert with nothing set still succeeds, filling every column from its default, and
        // reports the new key.
        const Result first = Db::insert(db, RowValues(sample).insertSql()); // nothing but defaults
        QVERIFY2(first, qPrintable(first.error));
        RowValues row(sample);
        row.setText(QStringLiteral("name"), QStringLiteral("second"));
        const Result second = Db::insert(db, row.insertSql());
        QVERIFY(second);
        QVERIFY(first.newId > 0);
        // Keys are handed out in sequence: the second insert's key is the first one's plus one.
        QCOMPARE(second.newId, first.newId + 1);
        QCOMPARE(Db::scalar(db, {QStringLiteral("select name from sample where id = ?"), {second.newId}})->toString(),
                 QStringLiteral("second"));
        QCOMPARE(Db::scalar(db, {QStringLiteral("select amount from sample where id = ?"), {first.newId}})->toDouble(), 0.0);
    }

    void moneyKeepsFourDecimals()
    {
        TestEnvironment env;
        Db::Connection db = env.scratchDatabase(TestEngines::current(), {sample});
        RowValues row(sample);
        // 12345678901.2345 has fifteen significant digits, the number a double always keeps
        // (DBL_DIG), so adding 0.0001 in SQL must land exactly on the next four-decimal value.
        row.setText(QStringLiteral("amount"), QStringLiteral("12345678901.2345"));
        QVERIFY(Db::insert(db, row.insertSql()));
        QVERIFY(Db::run(db, {QStringLiteral("update sample set amount = amount + ?"), {0.0001}}));
        QCOMPARE(Db::scalar(db, {QStringLiteral("select amount from sample"), {}})->toDouble(), 12345678901.2346);
    }

    // A save that meets another workstation's lock runs again until it gets
    // through, never after it committed, and gives up after a few attempts.
    void savesAreRetriedWhileAnotherHoldsTheLock_data()
    {
        QTest::addColumn<int>("releasedBefore"); // attempt; 0: never
        QTest::addColumn<bool>("saved");
        QTest::addColumn<bool>("bound");
        for (const bool bound : {false, true}) {
            const char *how = bound ? ", values bound" : "";
            // releasedBefore is the attempt at whose start the hold is let go. With 1 the first
            // attempt runs free; with 3, attempts one and two meet the lock.
            QTest::addRow("free%s", how) << 1 << true << bound;
            QTest::addRow("released before the third%s", how) << 3 << true << bound;
            QTest::addRow("held throughout%s", how) << 0 << false << bound;
        }
    }
    void savesAreRetriedWhileAnotherHoldsTheLock()
    {
        QFETCH(int, releasedBefore);
        QFETCH(bool, saved);
        QFETCH(bool, bound);
        TestEnvironment env;
        Db::Connection db = env.scratchDatabase(TestEngines::current(), {sample});
        QVERIFY(Db::insert(db, RowValues(sample).insertSql()));
        Holder other(db);
        other.hold();
        int attempts = 0;
        // Db::retried runs the lambda again while it fails on the lock; attempts counts the runs
        // and releases the hold at the chosen one.
        const Result r = Db::retried(db, [&] {
            if (++attempts == releasedBefore)
                other.release();
            return raiseCount(db, bound);
        });
        QCOMPARE(bool(r), saved);
        // Free gives one attempt, released before the third gives three, and held gives exactly
        // Db::saveAttempts, after which the error begins with the busy reason.
        QCOMPARE(attempts, saved ? qMax(1, releasedBefore) : Db::saveAttempts);
        if (!saved)
            QVERIFY2(r.error.startsWith(Reason::busy()), qPrintable(r.error));
        other.release();
        // count starts at its default 7. One save that got through makes it 8, and repeated failed
        // attempts leave it at 7, so no rolled-back attempt left its increment behind.
        QCOMPARE(Db::scalar(db, {QStringLiteral("select count from sample"), {}})->toInt(), saved ? 8 : 7);
    }

    // A save whose transaction cannot begin says why: another workstation
    // holds the file, or the server ended the session and takes no new one.
    void transactionThatCannotBeginSaysWhy()
    {
        TestEnvironment env;
        Db::Connection db = env.scratchDatabase(TestEngines::current(), {sample});
        std::optional<Holder> other;
        QString expected;
        if (TestEngines::onServer()) {
            // The 200 ms wait gives the server time to end the open session before the transaction
            // is tried.
            QVERIFY(TestServer::closeToSessions(db.databaseName()));
            QTest::qWait(200);
            expected = DbTrouble::reason(DbTrouble::Kind::ConnectionLost);
        } else {
            other.emplace(db);
            other->hold();
            expected = Reason::busy();
        }
        // Lock::Immediate asks for the lock as the transaction begins, so the failure shows at
        // construction: isActive is false and failure() holds the reason.
        Db::Transaction t(db, Db::Lock::Immediate);
        QVERIFY(!t.isActive());
        const QString said = t.failure().error;
        // Exactly one full-width opening parenthesis follows the reason, so the detail is added
        // once and not repeated.
        QVERIFY2(said.startsWith(expected + QStringLiteral("（")), qPrintable(said));
        QCOMPARE(said.count(QStringLiteral("（")), 1);
    }

    void committedSaveIsNotRunAgain()
    {
        TestEnvironment env;
        Db::Connection db = env.scratchDatabase(TestEngines::current(), {sample});
        QVERIFY(Db::insert(db, RowValues(sample).insertSql()));
        Holder other(db);
        int attempts = 0;
        const Result r = Db::retried(db, [&] {
            ++attempts;
            // The first step commits the raise of count to 8; the hold taken next makes the
            // following step fail on the lock.
            if (Result first = raiseCount(db); !first)
                return first;
            other.hold(); // a later step of the same save meets the other's lock
            return Db::run(db, {QStringLiteral("update sample set count = count + 10 where id = 1"), {}});
        });
        // The save fails but runs only once; repeating it would raise the committed count again,
        // to 9.
        QVERIFY(!r);
        QCOMPARE(attempts, 1);
        other.release();
        QCOMPARE(Db::scalar(db, {QStringLiteral("select count from sample"), {}})->toInt(), 8);
    }

    void settingsAreParsedOnce_data()
    {
        QTest::addColumn<QString>("sysAlert");
        QTest::addColumn<QString>("delRecDay");
        QTest::addColumn<QString>("threshold");
        QTest::addColumn<bool>("reminders");
        QTest::addColumn<int>("days");     // -1: none
        QTest::addColumn<QString>("money"); // empty: none
        // Sys_alert turns reminders on only when it reads as the number 1, so 1.0 counts, while 2
        // or a word does not.
        QTest::newRow("switched on") << "1" << "30" << "10" << true << 30 << "10";
        // DelRecDay is read as a whole number of days after trimming; empty, negative and 40000
        // give none.
        QTest::newRow("written as a number") << "1.0" << " 7 " << "9.5" << true << 7 << "9.5";
        QTest::newRow("off") << "0" << "" << "" << false << -1 << "";
        QTest::newRow("other number") << "2" << "-1" << "abc" << false << -1 << "";
        // HYJE is read as a money threshold: 1,000 reads as 1000 under the Chinese default, and
        // abc gives none.
        QTest::newRow("text") << "on" << "40000" << "1,000" << false << -1 << "1000";
    }
    void settingsAreParsedOnce()
    {
        QFETCH(QString, sysAlert);
        QFETCH(QString, delRecDay);
        QFETCH(QString, threshold);
        QFETCH(bool, reminders);
        QFETCH(int, days);
        QFETCH(QString, money);
        TestEnvironment env;
        Db::Connection db = env.useDatabase(TestEngines::current());
        QVERIFY(DriveInfo::write(db, {{QStringLiteral("Sys_alert"), sysAlert}, {QStringLiteral("DelRecDay"), delRecDay},
                                      {QStringLiteral("HYJE"), threshold}}));
        const auto s = DriveInfo::settings(db);
        QVERIFY(s);
        QCOMPARE(s->reminders, reminders);
        QCOMPARE(s->delRecDay.value_or(-1), days);
        QCOMPARE(s->lowBalanceThreshold ? s->lowBalanceThreshold->toString() : QString(), money);
    }

    void storedDateTest_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("isDate");
        // Dialect::isDate yields a condition that holds only for a zero-padded year-month-day
        // naming a real day, from year 1 on: no time, no short form, no month 13.
        QTest::newRow("iso") << "2026-05-01" << true;
        QTest::newRow("not a day") << "2026-02-30" << false;
        QTest::newRow("text") << "abc" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("leap day") << "2024-02-29" << true;
        QTest::newRow("no leap day") << "2023-02-29" << false;
        QTest::newRow("with a time") << "2026-05-01 10:00:00" << false;
        QTest::newRow("month 13") << "2026-13-01" << false;
        QTest::newRow("short") << "2026-5-1" << false;
        QTest::newRow("year 0000: the calendar has none") << "0000-01-01" << false;
        QTest::newRow("year 1") << "0001-01-01" << true;
    }
    void storedDateTest()
    {
        QFETCH(QString, value);
        QFETCH(bool, isDate);
        TestEnvironment env;
        Db::Connection db = env.scratchDatabase(TestEngines::current(), {sample});
        // The text goes into the date column unchanged, so the SQL condition alone decides what
        // counts as a date.
        QVERIFY(Db::run(db, {QStringLiteral("insert into sample (day) values (?)"), {value}}));
        const QString storedDate = Dialect::of(db).isDate(QStringLiteral("day"));
        const auto n = Db::scalar(db, {QStringLiteral("select count(*) from sample where ") + storedDate, {}});
        QCOMPARE(n->toInt(), isDate ? 1 : 0);
    }

    // A clerk who sees his own members alone reads them along the owner's
    // index in the list's order: his first page is at hand whether he owns
    // many members or none, never after every member was read or sorted.
    void ownMembersAreReadAlongTheOwnersIndex()
    {
        TestEnvironment env;
        Db::Connection db = env.useDatabase(TestEngines::current());
        const bool server = TestEngines::onServer();
        // Another clerk's members, enough that the server plans by them.
        QVERIFY(Db::run(db, {server ? QStringLiteral("insert into company (HY_XM, HY_CZZ) select 'm' || n, ? from generate_series(1, 3000) n")
                                    : QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 3000)"
                                                     " insert into company (HY_XM, HY_CZZ) select 'm' || i, ? from n"),
                             {QStringLiteral("李娜")}}));
        // The server may sort a few rows where an index would give them in
        // order; told not to, it shows whether an index does.
        if (server)
            QVERIFY(Db::run(db, {QStringLiteral("analyze company"), {}}) && Db::run(db, {QStringLiteral("set enable_sort = off"), {}}));
        // One clerk owns none of the 3000 members just inserted, the other owns all of them, so
        // both extremes are planned.
        for (const QString &clerk : {QStringLiteral("新店员"), QStringLiteral("李娜")}) {
            // With rights 3 the member list holds only the clerk's own members, which the key
            // counts below confirm.
            const ListQuery list = ListQueries::list(ListMode::Members, TestEnvironment::rights(QStringLiteral("3")), clerk);
            // The first page of 64 rows and a page of keys after key 2000 are planned, covering
            // both the start and a later keyset page.
            for (const BoundSql &sql : {list.rowsAfter(std::nullopt, 64), list.keysAfter(qint64(2000), 8192)}) {
                Db::Query q(db);
                QVERIFY(q.exec({(server ? QStringLiteral("explain (costs off) ") : QStringLiteral("explain query plan ")) + sql.sql,
                                sql.values}));
                QStringList steps;
                // The plan text is in the first column of the server's explain output and in the
                // fourth column of SQLite's explain query plan.
                while (q.next())
                    steps << q.value(server ? 0 : 3).toString();
                const QString plan = steps.join(QLatin1String(" / "));
                // Along an index in order, never the whole table read or
                // sorted (the operators, a handful, may be read whole: who
                // else reads as the clerk's name).
                QVERIFY2(!plan.contains(server ? QStringLiteral("Sort") : QStringLiteral("TEMP B-TREE")), qPrintable(plan));
                QVERIFY2(!plan.contains(server ? QStringLiteral("Seq Scan on company") : QStringLiteral("SCAN company")), qPrintable(plan));
                // Owning none, by the index of the owners' names (the server
                // goes along the key where most rows are his).
                if (clerk == QStringLiteral("新店员"))
                    QVERIFY2(plan.contains(server ? QStringLiteral("using company_czz_name") : QStringLiteral("INDEX company_CZZ_name")),
                             qPrintable(plan));
            }
            // His own, newest first.
            const auto keys = RowReader::keys(db, list.keysAfter(std::nullopt, std::nullopt));
            // Read without a start or a limit, the keys show exactly which members the list holds.
            QVERIFY(keys);
            QCOMPARE(int(keys->size()), clerk == QStringLiteral("李娜") ? 3000 : 0);
            // is_sorted over the reversed range means the keys descend, newest key first.
            QVERIFY(std::is_sorted(keys->rbegin(), keys->rend()));
        }
    }
};

QTEST_GUILESS_MAIN(TestDatabase)
#include "tst_database.moc"
