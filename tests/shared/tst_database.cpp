#include "shared/data/database.h"
#include "shared/data/drivesettings.h"
#include "shared/data/passwords.h"
#include "shared/data/rowvalues.h"

#include "support/testenvironment.h"

#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

static const TableDef sample{QStringLiteral("sample"),
                             {
                                 col("id", ColumnKind::AutoKey),
                                 col("name"),
                                 col("amount", ColumnKind::Money, 0),
                                 col("ratio", ColumnKind::Real, 100),
                                 col("count", ColumnKind::Integer, 7),
                                 col("day", ColumnKind::Date),
                             }};

class TestDatabase : public QObject
{
    Q_OBJECT
private slots:
    void newDatabaseShipsItsRows()
    {
        TestEnvironment env;
        QSqlDatabase db = env.useLocalDatabase();
        QVERIFY(db.isOpen());
        QVERIFY(QFile::exists(env.path(QStringLiteral("clcrm/clcrm.db"))));

        const auto settings = DriveInfo::read(db);
        QVERIFY(settings.has_value());
        QCOMPARE(settings->value(QStringLiteral("workmodel")).toString(), QStringLiteral("3"));

        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("select user_name, user_pwd, permission, Uright, b_rept from sys_user")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("system"));
        QVERIFY(q.value(1).toString().startsWith(QLatin1String("$argon2")));
        QVERIFY(Passwords::matches(q.value(1), QString()));
        QCOMPARE(q.value(2).toString(), QStringLiteral("1"));
        QCOMPARE(q.value(3).toString(), QStringLiteral("1"));
        QVERIFY(!q.next());

        for (const char *table : {"setJiFen", "JSQ"}) {
            QVERIFY2(q.exec(QStringLiteral("select count(*) from %1").arg(QLatin1String(table))) && q.next(), table);
            QCOMPARE(q.value(0).toInt(), 1);
        }
        QVERIFY(q.exec(QStringLiteral("select industry from industry order by id")));
        QStringList kinds;
        while (q.next())
            kinds << q.value(0).toString();
        QCOMPARE(kinds, (QStringList{QStringLiteral("储值卡"), QStringLiteral("计次卡")}));
    }

    void reopeningAddsNoSecondRow()
    {
        TestEnvironment env;
        env.useLocalDatabase();
        Db::closeAll();
        QSqlDatabase db = env.useLocalDatabase();
        QCOMPARE(Db::scalar(db, {QStringLiteral("select count(*) from DriveInfo"), {}})->toInt(), 1);
        QCOMPARE(Db::scalar(db, {QStringLiteral("select count(*) from sys_user"), {}})->toInt(), 1);
    }

    void missingFileIsNotCreatedWhenAskedNotTo()
    {
        TestEnvironment env;
        QString error;
        const QString path = env.path(QStringLiteral("server/clcrm.db"));
        QSqlDatabase db = Db::open(path, Schema::mainTables(), Db::Create::Never, &error);
        QVERIFY(!db.isValid());
        QVERIFY(!error.isEmpty());
        QVERIFY(!QFile::exists(path));
    }

    void ensureAddsWhatIsMissingAndKeepsRows()
    {
        TestEnvironment env;
        const QString path = env.path(QStringLiteral("old.db"));
        {
            QSqlDatabase db = Db::open(path, {}, Db::Create::IfMissing);
            QVERIFY(Db::run(db, {QStringLiteral("create table sample (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT)"), {}}));
            QVERIFY(Db::run(db, {QStringLiteral("insert into sample (name) values (?)"), {QStringLiteral("kept")}}));
        }
        Db::closeAll();
        QSqlDatabase db = Db::open(path, {sample}, Db::Create::Never);
        QVERIFY(db.isOpen());
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("select name, ratio, count from sample")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("kept"));
        QCOMPARE(q.value(1).toDouble(), 100.0);
        QCOMPARE(q.value(2).toInt(), 7);
    }

    void typedTextsConvertPerColumn_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QVariant>("stored"); // null: left out
        QTest::newRow("money rounded to 4") << "amount" << " 12.34565 " << QVariant(12.3456);
        QTest::newRow("money letters") << "amount" << "12元" << QVariant();
        QTest::newRow("money empty") << "amount" << "" << QVariant();
        QTest::newRow("real") << "ratio" << "85" << QVariant(85.0);
        QTest::newRow("whole half even") << "count" << "2.5" << QVariant(2);
        QTest::newRow("whole too large") << "count" << "3000000000" << QVariant();
        QTest::newRow("date short form") << "day" << "2026/3/5" << QVariant(QStringLiteral("2026-03-05"));
        QTest::newRow("date empty") << "day" << "" << QVariant(QString(""));
        QTest::newRow("date invalid") << "day" << "2026/2/30" << QVariant();
        QTest::newRow("text trimmed") << "name" << " O'Brien " << QVariant(QStringLiteral("O'Brien"));
    }
    void typedTextsConvertPerColumn()
    {
        QFETCH(QString, column);
        QFETCH(QString, typed);
        QFETCH(QVariant, stored);
        RowValues row(sample);
        QCOMPARE(row.setText(column, typed), !stored.isNull());
        QCOMPARE(row.contains(column), !stored.isNull());
        if (!stored.isNull())
            QCOMPARE(row.value(column), stored);
    }

    void unconvertibleTextKeepsDefaultOrOldValue()
    {
        TestEnvironment env;
        QSqlDatabase db = Db::open(env.path(QStringLiteral("t.db")), {sample}, Db::Create::IfMissing);
        RowValues insert(sample);
        insert.setText(QStringLiteral("name"), QStringLiteral("a"));
        insert.setText(QStringLiteral("ratio"), QStringLiteral("abc"));
        QVERIFY(Db::run(db, insert.insertSql()));
        QCOMPARE(Db::scalar(db, {QStringLiteral("select ratio from sample"), {}})->toDouble(), 100.0);

        RowValues update(sample);
        update.setText(QStringLiteral("ratio"), QStringLiteral("xyz"));
        update.setText(QStringLiteral("count"), QStringLiteral("9"));
        QVERIFY(Db::run(db, update.updateSql({QStringLiteral("name = ?"), {QStringLiteral("a")}})));
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("select ratio, count, typeof(ratio) from sample")) && q.next());
        QCOMPARE(q.value(0).toDouble(), 100.0);
        QCOMPARE(q.value(1).toInt(), 9);
        QCOMPARE(q.value(2).toString(), QStringLiteral("real"));
    }

    void transactionRollsBackUnlessCommitted()
    {
        TestEnvironment env;
        QSqlDatabase db = Db::open(env.path(QStringLiteral("t.db")), {sample}, Db::Create::IfMissing);
        {
            Db::Transaction t(db);
            QVERIFY(t.isActive());
            QVERIFY(Db::run(db, {QStringLiteral("insert into sample (name) values (?)"), {QStringLiteral("lost")}}));
        }
        {
            Db::Transaction t(db);
            QVERIFY(Db::run(db, {QStringLiteral("insert into sample (name) values (?)"), {QStringLiteral("kept")}}));
            QVERIFY(t.commit());
        }
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("select name from sample")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("kept"));
        QVERIFY(!q.next());
    }

    void settingsSwitchesReadBackAsText()
    {
        TestEnvironment env;
        QSqlDatabase db = env.useLocalDatabase();
        QVERIFY(DriveInfo::write(db, {{QStringLiteral("Sys_alert"), 1}, {QStringLiteral("RecordFlag"), 0},
                                      {QStringLiteral("KH_name"), QStringLiteral("小'店")}}));
        QCOMPARE(DriveInfo::text(db, QStringLiteral("sys_alert")), QStringLiteral("1"));
        QCOMPARE(DriveInfo::text(db, QStringLiteral("RecordFlag")), QStringLiteral("0"));
        QCOMPARE(DriveInfo::text(db, QStringLiteral("KH_NAME")), QStringLiteral("小'店"));
    }

    void settingsWithoutRowReadNothingAndRefuseWrites()
    {
        TestEnvironment env;
        QSqlDatabase db = env.useLocalDatabase();
        QVERIFY(Db::run(db, {QStringLiteral("delete from DriveInfo"), {}}));
        QVERIFY(!DriveInfo::read(db).has_value());
        QCOMPARE(DriveInfo::text(db, QStringLiteral("Serno")), QString());
        const Result written = DriveInfo::write(db, {{QStringLiteral("Serno"), QStringLiteral("/x")}});
        QVERIFY(!written);
        QCOMPARE(written.error, QStringLiteral("设置记录不存在"));
    }

    void textComparesWithoutLetterCase()
    {
        TestEnvironment env;
        QSqlDatabase db = Db::open(env.path(QStringLiteral("t.db")), {sample}, Db::Create::IfMissing);
        for (const char *name : {"A001", "b002", "a003"})
            QVERIFY(Db::run(db, {QStringLiteral("insert into sample (name) values (?)"), {QLatin1String(name)}}));
        QCOMPARE(Db::scalar(db, {QStringLiteral("select count(*) from sample where name = ?"), {QStringLiteral("a001")}})->toInt(), 1);
        QCOMPARE(Db::scalar(db, {QStringLiteral("select count(*) from sample where name like ?"), {QStringLiteral("A%")}})->toInt(), 2);
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("select name from sample order by name")));
        QStringList order;
        while (q.next())
            order << q.value(0).toString();
        QCOMPARE(order, (QStringList{"A001", "a003", "b002"}));
        // Where the program compares exactly, the SQL says so.
        QCOMPARE(Db::scalar(db, {QStringLiteral("select count(*) from sample where name = ? collate binary"), {QStringLiteral("a001")}})->toInt(), 0);
    }

    void settingsAreParsedOnce_data()
    {
        QTest::addColumn<QString>("sysAlert");
        QTest::addColumn<QString>("delRecDay");
        QTest::addColumn<QString>("threshold");
        QTest::addColumn<bool>("reminders");
        QTest::addColumn<int>("days");     // -1: none
        QTest::addColumn<QString>("money"); // empty: none
        QTest::newRow("switched on") << "1" << "30" << "10" << true << 30 << "10";
        QTest::newRow("written as a number") << "1.0" << " 7 " << "9.5" << true << 7 << "9.5";
        QTest::newRow("off") << "0" << "" << "" << false << -1 << "";
        QTest::newRow("other number") << "2" << "-1" << "abc" << false << -1 << "";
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
        QSqlDatabase db = env.useLocalDatabase();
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
        QTest::newRow("iso") << "2026-05-01" << true;
        QTest::newRow("not a day") << "2026-02-30" << false;
        QTest::newRow("text") << "abc" << false;
        QTest::newRow("empty") << "" << false;
    }
    void storedDateTest()
    {
        QFETCH(QString, value);
        QFETCH(bool, isDate);
        TestEnvironment env;
        QSqlDatabase db = Db::open(env.path(QStringLiteral("t.db")), {sample}, Db::Create::IfMissing);
        QVERIFY(Db::run(db, {QStringLiteral("insert into sample (day) values (?)"), {value}}));
        const auto n = Db::scalar(db, {QStringLiteral("select count(*) from sample where ") + Db::isDateSql(db, QStringLiteral("day")), {}});
        QCOMPARE(n->toInt(), isDate ? 1 : 0);
    }
};

QTEST_GUILESS_MAIN(TestDatabase)
#include "tst_database.moc"
