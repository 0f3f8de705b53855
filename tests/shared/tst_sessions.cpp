#include "sales/salefixture.h"

#include "shared/data/sessions/database.h"
#include "shared/data/sessions/rowreader.h"
#include "shared/data/saves/rowvalues.h"
#include "shared/data/sessions/serveraddress.h"
#include "shared/data/sessions/serversession.h"
#include "shared/data/sessions/serverwait.h"
#include "shared/ui/windowwait.h"

#include "support/heldpath.h"
#include "support/othercounter.h"
#include "support/passingsession.h"
#include "support/testengines.h"
#include "support/testenvironment.h"
#include "support/testserver.h"

#include <QDate>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <libpq-fe.h>

#include <memory>
#include <optional>

namespace {

// A window that counts how often it was painted.
class Painted final : public QWidget
{
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *) override { ++paints; }
};

} // namespace

// The sessions the program opens itself: the same rules for binding and
// reading values on both engines, and a transaction that belongs to the
// session it began on.
// A session that notes the exchanges with the server a transaction makes
// from the one that takes the writers' turn to the one of its COMMIT, both
// counted: how long, in round trips, the turn holds the other counters.
class TurnCounting final : public PassingSession
{
public:
    using PassingSession::PassingSession;
    Db::Outcome run(const BoundSql &sql, Db::RowSink *sink) override
    {
        return note({sql}, [&] { return QList<Db::Outcome>{PassingSession::run(sql, sink)}; }).constFirst();
    }
    QList<Db::Outcome> runTogether(const QList<BoundSql> &statements, const QList<Db::RowSink *> &sinks) override
    {
        return note(statements, [&] { return PassingSession::runTogether(statements, sinks); });
    }

    // Of the last transaction that took the turn.
    quint64 heldFor = 0;

private:
    template <typename Run>
    QList<Db::Outcome> note(const QList<BoundSql> &statements, Run run)
    {
        const quint64 before = roundTrips();
        const QList<Db::Outcome> outs = run();
        for (const BoundSql &sql : statements) {
            if (sql.sql.contains(QLatin1String("pg_advisory_xact_lock")) && !m_from)
                m_from = before;
            if (m_from && sql.sql == QLatin1String("COMMIT")) {
                heldFor = roundTrips() - *m_from;
                m_from.reset();
            }
        }
        return outs;
    }

    std::optional<quint64> m_from;
};

class TestSessions : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    Db::Connection db;

    static TableDef kinds()
    {
        return {QStringLiteral("kinds"),
                {col("id", ColumnKind::AutoKey), col("t"), col("d", ColumnKind::Date), col("dt", ColumnKind::DateTime),
                 col("m", ColumnKind::Money), col("n", ColumnKind::Integer), col("r", ColumnKind::Real)}};
    }

    // Every cell of the rows of `sql`, as every reader of the program reads them.
    QList<QVariant> cells(const BoundSql &sql)
    {
        QList<QVariant> out;
        QString error;
        const bool ok = RowReader::eachRow(
            db, sql,
            [&](const QList<RowReader::Cell> &row) {
                for (const RowReader::Cell &cell : row)
                    out << cell.toVariant();
            },
            &error);
        if (!ok)
            qWarning("%s", qPrintable(error));
        return out;
    }

    qint64 rowsIn(const QString &table)
    {
        return Db::scalar(db, {QStringLiteral("select count(*) from ") + table, {}}).value_or(-1).toLongLong();
    }

    // Ends this connection's session from the server's side, as a restart does.
    void endSessionFromServer()
    {
        const qint64 pid = Db::scalar(db, {QStringLiteral("select pg_backend_pid()"), {}}).value_or(0).toLongLong();
        QVERIFY(pid > 0);
        QVERIFY(TestServer::endSession(pid));
    }

    // The server's settings as a session the program opens reads them back.
    static QHash<QString, QString> settingsOfANewSession()
    {
        QSqlError error;
        const auto session = Db::ServerSession::open(*ServerAddress::parse(TestServer::adminAddress()), &error);
        if (!session) {
            qWarning("%s", qPrintable(error.text()));
            return {};
        }
        struct Pairs final : Db::RowSink
        {
            void row(const RowReader::Cell *cells, int count) override
            {
                if (count == 2)
                    read.insert(cells[0].toString(), cells[1].toString());
            }
            QHash<QString, QString> read;
        } pairs;
        session->run({QStringLiteral("select lower(name), setting from pg_settings"), {}}, &pairs);
        return pairs.read;
    }

    static QVariant nullText() { return QVariant(QMetaType::fromType<QString>()); }

    // The same value, no value where none is expected and a value (an empty
    // text too) where one is: a null text and '' compare equal otherwise.
    static void sameValue(const QVariant &read, const QVariant &expected)
    {
        QCOMPARE(read.isNull(), expected.isNull());
        QCOMPARE(read.typeId(), expected.typeId());
        QCOMPARE(read, expected);
    }

private slots:
    void placeholdersNumbered_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("numbered");
        QTest::newRow("in order") << "a = ? and b in (?, ?)" << "a = $1 and b in ($2, $3)";
        QTest::newRow("none") << "select 1" << "select 1";
        QTest::newRow("in a text") << "a = '?' and b = ?" << "a = '?' and b = $1";
        QTest::newRow("in a name") << "\"we?rd\" = ?" << "\"we?rd\" = $1";
        QTest::newRow("doubled quote") << "a = 'it''s ?' and b = ?" << "a = 'it''s ?' and b = $1";
        QTest::newRow("quote in a name") << "\"a'b\" = ? and c = '?'" << "\"a'b\" = $1 and c = '?'";
    }
    void placeholdersNumbered()
    {
        QFETCH(QString, sql);
        QFETCH(QString, numbered);
        QCOMPARE(Db::numbered(sql), numbered);
    }

    // What libpq said of a connection that failed, as the window says it: the
    // first message once, its indented lines with it, never the messages
    // libpq gathered after it.
    void libpqSaysOneReason_data()
    {
        QTest::addColumn<QByteArray>("said");
        QTest::addColumn<QString>("reason");
        QTest::newRow("timed out, then found closed")
            << QByteArray("could not receive data from server: Connection timed out\ninvalid socket\n")
            << "could not receive data from server: Connection timed out";
        QTest::newRow("one message on several lines")
            << QByteArray("server closed the connection unexpectedly\n\tThis probably means the server terminated abnormally\n"
                          "\tbefore or while processing the request.\n")
            << "server closed the connection unexpectedly This probably means the server terminated abnormally before or "
               "while processing the request.";
        QTest::newRow("the server's goodbye first")
            << QByteArray("FATAL:  terminating connection due to idle-in-transaction timeout\n"
                          "server closed the connection unexpectedly\n\tThis probably means the server terminated abnormally\n")
            << "FATAL: terminating connection due to idle-in-transaction timeout";
        QTest::newRow("nothing") << QByteArray() << "";
    }
    void libpqSaysOneReason()
    {
        QFETCH(QByteArray, said);
        QFETCH(QString, reason);
        QCOMPARE(Db::ServerSession::firstMessage(said.constData()), reason);
    }

    // What a session's settings read back as, against what the program set:
    // the TCP ones count only over TCP, where the server acts on them.
    void settingsThatDidNotHoldAreNamed_data()
    {
        QTest::addColumn<QStringList>("changed"); // name=value read back otherwise than set
        QTest::addColumn<bool>("overTcp");
        QTest::addColumn<QStringList>("unheld");
        const QStringList none;
        QTest::newRow("all held, local socket") << none << false << none;
        QTest::newRow("all held, TCP") << none << true << none;
        QTest::newRow("TCP ones read as 0 on a local socket") << QStringList{"tcp_keepalives_idle=0", "tcp_user_timeout=0"} << false << none;
        QTest::newRow("TCP ones dropped on TCP") << QStringList{"tcp_keepalives_idle=7200", "tcp_user_timeout=0"} << true
                                                 << QStringList{"tcp_keepalives_idle", "tcp_user_timeout"};
        QTest::newRow("limits dropped") << QStringList{"lock_timeout=0", "idle_in_transaction_session_timeout=0"} << false
                                        << QStringList{"lock_timeout", "idle_in_transaction_session_timeout"};
        QTest::newRow("one missing") << QStringList{"lock_timeout"} << true << QStringList{"lock_timeout"};
    }
    void settingsThatDidNotHoldAreNamed()
    {
        QFETCH(QStringList, changed);
        QFETCH(bool, overTcp);
        QFETCH(QStringList, unheld);
        // Everything as set, from what a fresh session reads back …
        if (!TestServer::available())
            QSKIP(qPrintable(TestServer::missing()));
        QHash<QString, QString> readBack = settingsOfANewSession();
        QVERIFY(!readBack.isEmpty());
        if (overTcp) {
            readBack[QStringLiteral("tcp_keepalives_idle")] = QStringLiteral("5");
            readBack[QStringLiteral("tcp_keepalives_interval")] = QStringLiteral("2");
            readBack[QStringLiteral("tcp_keepalives_count")] = QString::number((Db::ServerSession::deadPathSeconds - 5) / 2);
            readBack[QStringLiteral("tcp_user_timeout")] = QString::number(Db::ServerSession::deadPathSeconds * 1000);
        }
        QCOMPARE(Db::ServerSession::unheldSettings(readBack, overTcp), QStringList());
        // … then otherwise.
        for (const QString &c : changed) {
            const QStringList parts = c.split(QLatin1Char('='));
            if (parts.size() == 2)
                readBack[parts.at(0)] = parts.at(1);
            else
                readBack.remove(parts.at(0));
        }
        QCOMPARE(Db::ServerSession::unheldSettings(readBack, overTcp), unheld);
    }

    void init()
    {
        if (!QByteArray(QTest::currentTestFunction()).startsWith("both")
            && !QByteArray(QTest::currentTestFunction()).startsWith("server"))
            return;
        const bool server = QByteArray(QTest::currentTestFunction()).startsWith("server")
                            || QByteArray(QTest::currentDataTag()).startsWith("postgresql");
        if (server && !TestServer::available())
            QSKIP(qPrintable(TestServer::missing()));
        env = std::make_unique<TestEnvironment>();
        db = env->scratchDatabase(server ? Dialect::Engine::Postgres : Dialect::Engine::Sqlite, {kinds()});
        QVERIFY(db.isOpen());
    }
    void cleanup()
    {
        db = Db::Connection();
        env.reset();
    }

    // Values bound and read back by a statement: the same on both engines.
    void bothEnginesBindAndReadAlike_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<QVariant>("expected");
        struct Case
        {
            const char *name;
            QString expression;
            QVariantList values;
            QVariant expected;
        };
        const QList<Case> cases = {
            {"whole number", "7", {}, qlonglong(7)},
            {"negative", "-3", {}, qlonglong(-3)},
            {"real", "2.5", {}, 2.5},
            {"text", "'张三'", {}, QStringLiteral("张三")},
            {"no value", "null", {}, nullText()},
            {"bound text", "cast(? as text)", {QStringLiteral("x'y?")}, QStringLiteral("x'y?")},
            {"after a ? in a text", "'?' || cast(? as text)", {QStringLiteral("a")}, QStringLiteral("?a")},
            {"bound number", "cast(? as bigint) + 1", {41}, qlonglong(42)},
            {"bound real", "cast(? as double precision)", {0.1}, 0.1},
            {"bound truth", "cast(? as bigint)", {true}, qlonglong(1)},
            {"bound no value", "coalesce(cast(? as text), 'none')", {QVariant()}, QStringLiteral("none")},
            {"null text is no value", "cast(? as text) is null", {QString()}, qlonglong(1)},
            {"empty text is a text", "cast(? as text) is null", {QStringLiteral("")}, qlonglong(0)},
            {"null bytes are no value", "cast(? as text) is null", {QByteArray()}, qlonglong(1)},
            {"bytes are their text", "cast(? as text)", {QByteArray("张三")}, QStringLiteral("张三")},
            {"no date is no value", "cast(? as text) is null", {QDate()}, qlonglong(1)},
            {"a date is its ISO text", "cast(? as text)", {QDate(2026, 5, 31)}, QStringLiteral("2026-05-31")},
            {"beyond the BMP", "cast(? as text)", {QStringLiteral("𠀀😀")}, QStringLiteral("𠀀😀")},
        };
        for (const char *engine : {"sqlite", "postgresql"}) {
            for (const Case &c : cases) {
                QString expression = c.expression;
                if (QByteArrayView(engine) == "sqlite")
                    expression.replace(QStringLiteral("double precision"), QStringLiteral("real"))
                        .replace(QStringLiteral("bigint"), QStringLiteral("integer"));
                QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(engine), QLatin1String(c.name))))
                    << engine << expression << c.values << c.expected;
            }
        }
    }
    void bothEnginesBindAndReadAlike()
    {
        QFETCH(QString, expression);
        QFETCH(QVariantList, values);
        QFETCH(QVariant, expected);
        const QList<QVariant> read = cells({QStringLiteral("select ") + expression, values});
        QCOMPARE(read.size(), 1);
        sameValue(read.first(), expected);
        // A single value and a query's value are read the same way.
        Db::Query q(db);
        QVERIFY(q.exec({QStringLiteral("select ") + expression, values}) && q.next());
        QCOMPARE(q.isNull(0), expected.isNull());
        sameValue(q.value(0), expected);
        sameValue(Db::scalar(db, {QStringLiteral("select ") + expression, values}).value_or(QVariant()), expected);
    }

    // What a save stores, typed into a box or computed, read back the same on
    // both engines.
    void bothEnginesStoreValueKindsAlike_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("column");
        QTest::addColumn<bool>("typed");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("expected");
        struct Case
        {
            const char *name;
            const char *column;
            bool typed;
            QVariant value;
            QVariant expected;
        };
        const QList<Case> cases = {
            // A box's text is a text, a null one too; a value no box gave is none.
            {"null text", "t", false, QString(), QStringLiteral("")},
            {"no value for a text", "t", false, QVariant(), nullText()},
            {"no value for a number", "n", false, QVariant(), nullText()},
            {"empty text", "t", false, QStringLiteral(""), QStringLiteral("")},
            {"empty box", "t", true, QStringLiteral(""), QStringLiteral("")},
            {"text with blanks", "t", true, QStringLiteral(" 张三 "), QStringLiteral(" 张三 ")},
            {"quotes and marks", "t", true, QStringLiteral("O'Brien?%_"), QStringLiteral("O'Brien?%_")},
            {"null bytes", "t", false, QByteArray(), nullText()},
            {"bytes", "t", false, QByteArray("张三"), QStringLiteral("张三")},
            {"beyond the BMP", "t", true, QStringLiteral("𠀀😀"), QStringLiteral("𠀀😀")},
            {"empty date box", "d", true, QStringLiteral(""), nullText()},
            {"no date", "d", false, QDate(), nullText()},
            {"typed date", "d", true, QStringLiteral("2026-5-31"), QStringLiteral("2026-05-31")},
            {"date", "d", false, QDate(2026, 5, 31), QStringLiteral("2026-05-31")},
            {"moment", "dt", true, QStringLiteral("2026-05-31 12:34:56"), QStringLiteral("2026-05-31 12:34:56")},
            {"empty moment box", "dt", true, QStringLiteral(""), nullText()},
            {"money at the top", "m", true, QStringLiteral("99999999999.9999"), 99999999999.9999},
            {"money at the bottom", "m", true, QStringLiteral("-99999999999.9999"), -99999999999.9999},
            {"smallest money", "m", true, QStringLiteral("0.0001"), 0.0001},
            {"largest whole number", "n", true, QStringLiteral("2147483647"), qlonglong(2147483647)},
            {"smallest whole number", "n", true, QStringLiteral("-2147483648"), qlonglong(-2147483647 - 1)},
            {"largest key", "n", false, qlonglong(std::numeric_limits<qint64>::max()),
             qlonglong(std::numeric_limits<qint64>::max())},
            {"real", "r", true, QStringLiteral("0.1"), 0.1},
        };
        for (const char *engine : {"sqlite", "postgresql"}) {
            for (const Case &c : cases)
                QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(engine), QLatin1String(c.name))))
                    << engine << c.column << c.typed << c.value << c.expected;
        }
    }
    void bothEnginesStoreValueKindsAlike()
    {
        QFETCH(QString, column);
        QFETCH(bool, typed);
        QFETCH(QVariant, value);
        QFETCH(QVariant, expected);
        const TableDef table = kinds();
        RowValues row(table);
        if (typed)
            row.setText(column, value.toString());
        else
            row.setValue(column, value);
        const Result inserted = Db::insert(db, row.insertSql());
        QVERIFY2(inserted.ok(), qPrintable(inserted.error));
        QVERIFY(inserted.newId > 0);
        Db::Query q(db);
        QVERIFY(q.exec({QStringLiteral("select %1 from kinds where id = ?").arg(column), {inserted.newId}}) && q.next());
        QCOMPARE(q.isNull(0), expected.isNull());
        sameValue(q.value(0), expected);
        // The database itself tells no value from an empty text.
        QCOMPARE(Db::scalar(db, {QStringLiteral("select count(*) from kinds where id = ? and %1 is null").arg(column),
                                 {inserted.newId}})
                     .value_or(-1)
                     .toInt(),
                 expected.isNull() ? 1 : 0);
        // An update stores it the same way.
        QVERIFY(Db::run(db, {QStringLiteral("update kinds set %1 = 'other' where id = ?").arg(column == QLatin1String("t") ? column : QStringLiteral("t")), {inserted.newId}}));
        RowValues again(table);
        if (typed)
            again.setText(column, value.toString());
        else
            again.setValue(column, value);
        QVERIFY(Db::run(db, again.updateSql({QStringLiteral("id = ?"), {inserted.newId}})));
        sameValue(Db::scalar(db, {QStringLiteral("select %1 from kinds where id = ?").arg(column), {inserted.newId}})
                      .value_or(QVariant()),
                  expected);
    }

    // Bytes that are no text would be stored changed by one engine and
    // refused by the other: both refuse them, storing nothing.
    void bothEnginesRefuseBytesThatAreNoText_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::newRow("sqlite") << "sqlite";
        QTest::newRow("postgresql") << "postgresql";
    }
    void bothEnginesRefuseBytesThatAreNoText()
    {
        const Result r = Db::run(db, {QStringLiteral("insert into kinds (t) values (?)"), {QByteArray("\xe5\xbc\xa0\xff", 4)}});
        QVERIFY(!r.ok());
        QVERIFY2(r.error.contains(QLatin1String("UTF-8")), qPrintable(r.error));
        QCOMPARE(rowsIn(QStringLiteral("kinds")), 0);
    }

    // The server keeps no NUL in a text: refused, never stored cut short.
    void serverRefusesTextWithNul()
    {
        const QString withNul = QStringLiteral("张") + QChar(0) + QStringLiteral("三");
        const Result r = Db::run(db, {QStringLiteral("insert into kinds (t) values (?)"), {withNul}});
        QVERIFY(!r.ok());
        QCOMPARE(rowsIn(QStringLiteral("kinds")), 0);
    }

    void serverReadsItsOwnTypes_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("numeric") << "cast(3.25 as numeric(19,4))" << QVariant(3.25);
        QTest::newRow("integer") << "cast(-3 as integer)" << QVariant(qlonglong(-3));
        QTest::newRow("oid") << "cast(5 as oid)" << QVariant(QStringLiteral("5"));
        QTest::newRow("truth") << "1 = 1" << QVariant(qlonglong(1));
        QTest::newRow("bytes") << "cast('\\x00ff' as bytea)" << QVariant(QByteArray("\x00\xff", 2));
        QTest::newRow("date") << "cast('2026-05-31' as date)" << QVariant(QStringLiteral("2026-05-31"));
        QTest::newRow("moment") << "cast('2026-05-31 12:34:56' as timestamp)" << QVariant(QStringLiteral("2026-05-31 12:34:56"));
    }
    void serverReadsItsOwnTypes()
    {
        QFETCH(QString, expression);
        QFETCH(QVariant, expected);
        const QList<QVariant> read = cells({QStringLiteral("select ") + expression, {}});
        QCOMPARE(read.size(), 1);
        QCOMPARE(read.first().typeId(), expected.typeId());
        QCOMPARE(read.first(), expected);
    }

    // A statement of a transaction fails and the save goes on all the same:
    // nothing of the transaction is kept, and the reason said is that first
    // failure, not what the server said of the statements after it.
    void bothEnginesNeverCommitPastAFailedStatement_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QString>("reason");
        for (const char *engine : {"sqlite", "postgresql"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1: a read").arg(QLatin1String(engine))))
                << engine << "select t from nowhere" << "读取数据失败：数据库无法执行查询（";
            QTest::newRow(qPrintable(QStringLiteral("%1: a write").arg(QLatin1String(engine))))
                << engine << "insert into nowhere (t) values ('x')" << "数据库拒绝写入（";
        }
    }
    void bothEnginesNeverCommitPastAFailedStatement()
    {
        QFETCH(QString, failing);
        QFETCH(QString, reason);
        {
            Db::Transaction transaction(db);
            QVERIFY(transaction.isActive());
            QVERIFY(Db::run(db, {QStringLiteral("insert into kinds (t) values ('before')"), {}}));
            Db::Query ignored(db);
            QVERIFY(!ignored.exec(failing));
            const Result after = Db::run(db, {QStringLiteral("insert into kinds (t) values ('after')"), {}});
            // A server refuses what follows, for that first failure.
            QVERIFY(after.ok() || after.error.contains(QLatin1String("nowhere")));
            const Result committed = transaction.commit();
            QVERIFY(!committed.ok());
            QVERIFY2(committed.error.startsWith(reason), qPrintable(committed.error));
            QVERIFY2(committed.error.contains(QLatin1String("nowhere")), qPrintable(committed.error));
        }
        QCOMPARE(Db::scalar(db, {QStringLiteral("select count(*) from kinds"), {}}).value_or(-1).toInt(), 0);
        // The next transaction commits as always.
        Db::Transaction next(db);
        QVERIFY(Db::run(db, {QStringLiteral("insert into kinds (t) values ('next')"), {}}));
        QVERIFY(next.commit());
    }

    void serverFailureSaysWhyAndTheSessionGoesOn()
    {
        QString error;
        QVERIFY(!RowReader::keys(db, {QStringLiteral("select id from nowhere"), {}}, &error));
        QVERIFY2(error.contains(QLatin1String("nowhere")), qPrintable(error));
        QVERIFY(db.isOpen());
        const auto names = RowReader::columnNames(db, {QStringLiteral("select 1 as one, 'b' as \"Two\""), {}});
        QVERIFY(names);
        QCOMPARE(*names, (QStringList{QStringLiteral("one"), QStringLiteral("Two")}));
    }

    // Statements run again and again are kept prepared by the session: they
    // still run, and a row read whole still has every column, after another
    // counter's newer program has added a column to the table.
    void serverStatementsRunOnAfterAColumnIsAdded()
    {
        const BoundSql one{QStringLiteral("select t from kinds where id = ?"), {1}};
        const BoundSql texts{QStringLiteral("select t from kinds order by id"), {}}; // a read without values
        QVERIFY(Db::run(db, {QStringLiteral("insert into kinds (t) values (?)"), {QStringLiteral("a")}}));
        QCOMPARE(Db::scalar(db, one).value_or(QVariant()).toString(), QStringLiteral("a"));
        QCOMPARE(Db::scalar(db, texts).value_or(QVariant()).toString(), QStringLiteral("a"));
        Db::Query whole(db);
        QVERIFY(whole.exec({QStringLiteral("select * from kinds where id = ?"), {1}}) && whole.next());
        const int columns = whole.record().count();

        const Db::Connection other = db.another();
        QVERIFY(Db::run(other, {QStringLiteral("alter table kinds add column added text"), {}}));

        QCOMPARE(Db::scalar(db, one).value_or(QVariant()).toString(), QStringLiteral("a"));
        QCOMPARE(Db::scalar(db, texts).value_or(QVariant()).toString(), QStringLiteral("a"));
        QVERIFY(Db::run(db, {QStringLiteral("insert into kinds (t) values (?)"), {QStringLiteral("b")}}));
        QVERIFY2(whole.exec({QStringLiteral("select * from kinds where id = ?"), {1}}) && whole.next(),
                 qPrintable(whole.lastError().text()));
        QCOMPARE(whole.record().count(), columns + 1);
    }

    // A statement prepared before the server's state changed under it runs
    // after the change: at once outside a transaction; inside one, the
    // transaction fails with the server's reason and its next try runs.
    void serverStatementRunsAfterItsPreparedStateChanged_data()
    {
        QTest::addColumn<QString>("change");  // made on another session, else on this one
        QTest::addColumn<QString>("changeBack");
        QTest::addColumn<bool>("elsewhere");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QVariant>("changed"); // what the statement reads after the change
        QTest::newRow("a column changes its type")
            << "alter table kinds alter column n type text" << "alter table kinds alter column n type bigint using n::bigint"
            << true << "cached plan must not change result type" << QVariant(QStringLiteral("7"));
        QTest::newRow("the prepared statements are gone")
            << "deallocate all" << "deallocate all" << false << "does not exist" << QVariant(qlonglong(7));
    }
    void serverStatementRunsAfterItsPreparedStateChanged()
    {
        QFETCH(QString, change);
        QFETCH(QString, changeBack);
        QFETCH(bool, elsewhere);
        QFETCH(QString, reason);
        QFETCH(QVariant, changed);
        QVERIFY(Db::run(db, {QStringLiteral("insert into kinds (t, n) values ('a', 7)"), {}}));
        const BoundSql read{QStringLiteral("select n from kinds where t = ?"), {QStringLiteral("a")}};
        QCOMPARE(Db::scalar(db, read).value_or(QVariant()), QVariant(qlonglong(7)));
        const Db::Connection other = db.another();
        const Db::Connection &changing = elsewhere ? other : db;

        QVERIFY(Db::run(changing, {change, {}}));
        QCOMPARE(Db::scalar(db, read).value_or(QVariant()), changed);

        QVERIFY(Db::run(changing, {changeBack, {}}));
        {
            Db::Transaction transaction(db);
            QVERIFY(transaction.isActive());
            Db::Query q(db);
            QVERIFY(!q.exec(read));
            QVERIFY2(q.lastError().text().contains(reason), qPrintable(q.lastError().text()));
            QVERIFY(db.isOpen());
        }
        {
            Db::Transaction transaction(db);
            QCOMPARE(Db::scalar(db, read).value_or(QVariant()), QVariant(qlonglong(7)));
            QVERIFY(transaction.commit());
        }
    }

    // Whether a transaction that wrote a commit key was stored, asked on
    // another session: after its end, and while it is still open, waiting
    // for its end as long as a lock is waited for.
    void serverFindsOutWhetherACommitWasStored_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("stored");
        QTest::newRow("committed") << "committed" << int(Db::Stored::Yes);
        QTest::newRow("rolled back") << "rolled back" << int(Db::Stored::No);
        QTest::newRow("committed while asked") << "committed while asked" << int(Db::Stored::Yes);
        QTest::newRow("ended by the server while asked") << "ended while asked" << int(Db::Stored::No);
        QTest::newRow("open longer than a lock is waited for") << "open" << int(Db::Stored::Unknown);
    }
    void serverFindsOutWhetherACommitWasStored()
    {
        QFETCH(QString, how);
        QFETCH(int, stored);
        {
            // The first transaction on a database makes the table of keys.
            Db::Transaction first(db);
            QVERIFY(first.isActive());
        }
        OtherCounter counter(db.location());
        QCOMPARE(PQstatus(counter.connection), CONNECTION_OK);
        if (how == QLatin1String("ended while asked"))
            QVERIFY(counter.run("set idle_in_transaction_session_timeout = 1000"));
        QVERIFY(counter.run("begin"));
        QVERIFY(counter.run("insert into kinds (t) values ('sold')"));
        QVERIFY(counter.run("insert into commitkeys (commitkey) values ('k1')"));
        if (how == QLatin1String("committed"))
            QVERIFY(counter.run("commit"));
        else if (how == QLatin1String("rolled back"))
            QVERIFY(counter.run("rollback"));
        else if (how == QLatin1String("committed while asked"))
            QVERIFY(counter.send("select pg_sleep(1); commit"));

        QSqlError why;
        QCOMPARE(int(db.stored(QStringLiteral("k1"), &why)), stored);
        if (stored == int(Db::Stored::Unknown))
            QCOMPARE(why.nativeErrorCode(), QStringLiteral("55P03"));
        counter.drain();
        if (how == QLatin1String("open"))
            QVERIFY(counter.run("rollback"));
        // Asking keeps nothing.
        QCOMPARE(rowsIn(QStringLiteral("kinds")), stored == int(Db::Stored::Yes) ? 1 : 0);
        QCOMPARE(Db::scalar(db, {QStringLiteral("select count(*) from commitkeys where commitkey = 'k1'"), {}}).value_or(-1).toInt(),
                 stored == int(Db::Stored::Yes) ? 1 : 0);
    }

    // A transaction left idle past the server's limit (its path cut for a
    // while): the server ended the session, which is a lost connection, not
    // a refusal to write, and nothing of it is stored.
    void serverIdleLimitIsALostConnection()
    {
        QVERIFY(Db::run(db, {QStringLiteral("set idle_in_transaction_session_timeout = 300"), {}}));
        const qint64 pid = Db::scalar(db, {QStringLiteral("select pg_backend_pid()"), {}}).value_or(0).toLongLong();
        Result saved;
        {
            Db::Transaction transaction(db, Db::Lock::Immediate);
            QVERIFY(transaction.isActive());
            QVERIFY(Db::run(db, {QStringLiteral("insert into kinds (t) values ('first')"), {}}));
            // Until the server has ended the session.
            QTRY_VERIFY_WITH_TIMEOUT(TestServer::admin(QStringLiteral("do $$ begin if exists (select 1 from pg_stat_activity"
                                                                      " where pid = %1) then raise 'alive'; end if; end $$")
                                                           .arg(pid)),
                                     20000);
            saved = Db::run(db, {QStringLiteral("insert into kinds (t) values ('second')"), {}});
            if (saved)
                saved = transaction.commit();
        }
        QVERIFY(!saved.ok());
        QVERIFY2(saved.error.startsWith(DbTrouble::reason(DbTrouble::Kind::ConnectionLost) + QStringLiteral("（")),
                 qPrintable(saved.error));
        QCOMPARE(rowsIn(QStringLiteral("kinds")), 0);
    }

    // Behind a pooler that hands each transaction whichever server connection
    // is free, the session meets statements another counter prepared under
    // the names it gives its own: said as the pooler's mode to change, naming
    // the setting, whether a read or a save meets it.
    void serverPoolerByTransactionIsNamed()
    {
        // Another counter's statements on the same server connection.
        for (int n = 1; n <= 300; ++n)
            Db::run(db, {QStringLiteral("prepare clhy_%1 as select 1").arg(n), {}});
        Db::Query q(db);
        QVERIFY(!q.exec({QStringLiteral("select t from kinds where id = ?"), {1}}));
        const QString read = Db::readFailure(db, DbTrouble::said(q.lastError()));
        QVERIFY2(read.startsWith(QStringLiteral("读取数据失败：") + DbTrouble::reason(DbTrouble::Kind::PoolerMode)), qPrintable(read));
        QVERIFY2(read.contains(QStringLiteral("pool_mode = session")) && read.contains(QStringLiteral("already exists")),
                 qPrintable(read));
        const Result saved = Db::run(db, {QStringLiteral("insert into kinds (t) values (?)"), {QStringLiteral("a")}});
        QVERIFY2(saved.error.startsWith(DbTrouble::reason(DbTrouble::Kind::PoolerMode)), qPrintable(saved.error));
    }

    // The session a transaction began on is lost after its first write:
    // every later statement and the commit fail with the reason, nothing of
    // it is stored, and no other session takes its place meanwhile, whoever
    // asks for the database.
    void serverTransactionOnALostSessionKeepsNothing()
    {
        const qint64 pid = Db::scalar(db, {QStringLiteral("select pg_backend_pid()"), {}}).value_or(0).toLongLong();
        {
            Db::Transaction transaction(db, Db::Lock::Immediate);
            QVERIFY(transaction.isActive());
            QVERIFY(Db::run(db, {QStringLiteral("insert into kinds (t) values ('first')"), {}}));
            QVERIFY(TestServer::admin(QStringLiteral("select pg_terminate_backend(%1)").arg(pid)));
            QTest::qWait(200);

            const Result second = Db::run(db, {QStringLiteral("insert into kinds (t) values ('second')"), {}});
            QVERIFY(!second.ok());
            QVERIFY2(second.error.startsWith(QStringLiteral("与数据库服务器的连接中断了（")), qPrintable(second.error));
            // A timer asks for the database meanwhile, and reads.
            const Db::Connection asked = Db::open(db.location(), {}, Db::Create::Never);
            QVERIFY(asked == db);
            QVERIFY(!Db::scalar(asked, {QStringLiteral("select count(*) from kinds"), {}}));
            QVERIFY(!Db::run(db, {QStringLiteral("insert into kinds (t) values ('third')"), {}}).ok());

            const Result committed = transaction.commit();
            QVERIFY(!committed.ok());
            QVERIFY2(committed.error.startsWith(QStringLiteral("与数据库服务器的连接中断了（")), qPrintable(committed.error));
        }
        // Once it has ended, the next statement has a session again.
        QCOMPARE(rowsIn(QStringLiteral("kinds")), 0);
        QVERIFY(db.isOpen());
    }

    // The server's side of the session is set once connected, not as a
    // startup option a pooler may refuse or drop, and reads back as set.
    void serverSessionSettingsHold_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::newRow("lock wait") << "lock_timeout" << QString::number(Db::ServerSession::lockWaitSeconds * 1000);
        QTest::newRow("idle in a transaction") << "idle_in_transaction_session_timeout"
                                               << QString::number(Db::ServerSession::idleInTransactionSeconds * 1000);
        QTest::newRow("dates") << "datestyle" << "ISO, YMD";
        QTest::newRow("messages") << "client_min_messages" << "warning";
    }
    void serverSessionSettingsHold()
    {
        QFETCH(QString, name);
        QFETCH(QString, value);
        QVERIFY(!Db::ServerSession::conninfo(*ServerAddress::parse(TestServer::adminAddress())).contains(QLatin1String("options")));
        QCOMPARE(Db::scalar(db, {QStringLiteral("select setting from pg_settings where lower(name) = ?"), {name}}).value_or(QString()).toString(),
                 value);
        // And on a session opened again after the server ended the first.
        endSessionFromServer();
        QCOMPARE(Db::scalar(db, {QStringLiteral("select setting from pg_settings where lower(name) = ?"), {name}}).value_or(QString()).toString(),
                 value);
        QCOMPARE(Db::ServerSession::takeUnheldNote(), QString());
    }

    // A server that restarted has ended every session: the first save after
    // it saves, on a session opened again.
    void serverFirstSaveAfterTheSessionEndedSaves()
    {
        endSessionFromServer();
        {
            Db::Transaction transaction(db);
            QVERIFY2(transaction.isActive(), qPrintable(transaction.failure().error));
            QVERIFY(Db::run(db, {QStringLiteral("insert into kinds (t) values ('saved')"), {}}));
            QVERIFY(transaction.commit());
        }
        QCOMPARE(rowsIn(QStringLiteral("kinds")), 1);
        // And a read on its own after another restart.
        endSessionFromServer();
        const auto after = Db::scalar(db, {QStringLiteral("select count(*) from kinds"), {}});
        QVERIFY2(after, qPrintable(db.lastError().text()));
        QCOMPARE(after->toLongLong(), 1);
    }

    // While a statement, or the opening of a session, waits on a path that
    // answers nothing, the window thread goes on: windows paint, timers run.
    // What a timer needs from the database meanwhile takes its turn after
    // the wait; a statement that would enter the session in flight is
    // refused at once, and the one waiting gets its own answer.
    void serverWaitLeavesTheWindowPainting_data()
    {
        QTest::addColumn<bool>("opening");
        QTest::newRow("a statement") << false;
        QTest::newRow("a session opened") << true;
    }
    void serverWaitLeavesTheWindowPainting()
    {
        QFETCH(bool, opening);
        HeldPath path(db.location());
        QVERIFY(!path.through.isEmpty());
        const auto address = ServerAddress::parse(path.through);
        QSqlError error;
        const auto openOver = [&] { return Db::Connection::aside(Db::ServerSession::open(*address, &error)); };
        Db::Connection over = opening ? Db::Connection() : openOver();
        QVERIFY2(opening || over.isOpen(), qPrintable(error.text()));

        WindowWait::install();
        const auto uninstall = qScopeGuard([] { Db::ServerWait::install(nullptr); });
        Painted window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        int ticks = 0;
        int paintsBefore = window.paints;
        bool released = false;
        bool turnTakenInTheWait = false;
        std::optional<QVariant> turnRead;
        std::optional<QVariant> entered;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (released)
                return;
            ++ticks;
            window.update();
            if (ticks == 1) {
                paintsBefore = window.paints;
                Db::ServerWait::afterWaits(&window, [&] {
                    turnTakenInTheWait = !released;
                    turnRead = Db::scalar(db, {QStringLiteral("select 7"), {}});
                });
                if (over.isValid())
                    entered = Db::scalar(over, {QStringLiteral("select 1"), {}});
            }
            if (ticks >= 10 && window.paints >= paintsBefore + 3) {
                released = true;
                QVERIFY(path.command("release"));
            }
        });
        QVERIFY(path.command("hold"));
        timer.start(20);

        if (opening)
            over = openOver();
        QVERIFY2(over.isOpen(), qPrintable(error.text()));
        QCOMPARE(Db::scalar(over, {QStringLiteral("select 42"), {}}).value_or(0).toInt(), 42);
        QVERIFY(released);
        QVERIFY(!entered);
        QVERIFY(over.isOpen());

        QVERIFY(ticks >= 10);
        QVERIFY(window.paints >= paintsBefore + 3);
        QTRY_VERIFY(turnRead.has_value());
        QVERIFY(!turnTakenInTheWait);
        QCOMPARE(turnRead->toInt(), 7);
    }

    // A sale's save waits for the server the same few times whatever its
    // lines: its statements go out together, and the network's delay counts
    // once for them rather than once for each.
    void serverSaleSaveRoundTrips_data()
    {
        QTest::addColumn<int>("lines");
        QTest::newRow("one line") << 1;
        QTest::newRow("ten lines") << 10;
    }
    void serverSaleSaveRoundTrips()
    {
        // Every exchange a save of a consumption waits for, from its
        // transaction's beginning to its commit's answer; and those while it
        // holds the writers' turn, the one that takes it and the COMMIT's.
        constexpr quint64 roundTripsASave = 4;
        constexpr quint64 roundTripsInTheTurn = 2;
        QFETCH(int, lines);
        const QString address = TestServer::newShippedDatabase();
        QVERIFY(!address.isEmpty());
        Db::close(address);
        const TurnCounting *counted = nullptr;
        QString error;
        const Db::Connection shop = TestServer::connectWatched(
            address,
            [&counted](std::unique_ptr<Db::Session> server) {
                auto session = std::make_unique<TurnCounting>(std::move(server));
                counted = session.get();
                return session;
            },
            &error);
        QVERIFY2(shop.isValid(), qPrintable(error));
        SaleFixture::shop(shop);
        QVERIFY(Db::run(shop, {QStringLiteral("update product set kcl = 1000"), {}}));
        const qint64 member = SaleFixture::addMember(shop, QStringLiteral("储值卡"), 1000);
        SaleEntry entry = SaleFixture::threeCoffees(member);
        entry.lines = QList<SaleLine>(lines, entry.lines.constFirst()) << SaleLine{};
        const QDateTime now(QDate(2026, 5, 31), QTime(9, 7, 2));

        // The first save prepares the statements the counter then keeps.
        QCOMPARE(SaleRecord::save(shop, entry, QStringLiteral("anna"), now).outcome, SaleSaved::Outcome::Saved);
        const quint64 before = counted->roundTrips();
        const SaleSaved saved = SaleRecord::save(shop, entry, QStringLiteral("anna"), now);
        const quint64 trips = counted->roundTrips() - before;
        QCOMPARE(saved.outcome, SaleSaved::Outcome::Saved);
        QCOMPARE(SaleFixture::value(shop, QStringLiteral("select count(*) from SalesMX")).toInt(), 2 * lines);
        QCOMPARE(SaleFixture::value(shop, QStringLiteral("select kcl from product")).toInt(), 1000 - 2 * 3 * lines);
        QVERIFY2(trips <= roundTripsASave, qPrintable(QString::number(trips)));
        QVERIFY2(counted->heldFor > 0 && counted->heldFor <= roundTripsInTheTurn, qPrintable(QString::number(counted->heldFor)));
        Db::close(address);
    }
};

QTEST_MAIN(TestSessions)
#include "tst_sessions.moc"
