// Database trouble said plainly: a database that cannot be opened names the
// kind of trouble once, what the database said at most once in brackets; a missing
// or empty file is reported, never filled afresh, unless it is a new data
// folder's; a read that fails says "读取数据失败"; a server connection lost
// while the program runs is made again at its next use.

#include "shared/data/state/appstate.h"
#include "shared/data/sessions/database.h"
#include "shared/data/sessions/dbtrouble.h"
#include "shared/data/files/folders.h"
#include "shared/data/sessions/serveraddress.h"

#include "support/fixturefiles.h"
#include "support/othercounter.h"
#include "support/tablerows.h"
#include "support/testengines.h"
#include "support/testenvironment.h"
#include "support/testserver.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using DbTrouble::Kind;
Q_DECLARE_METATYPE(Kind)

namespace {

const QString secret = QStringLiteral("tuesday-42");

QString role()
{
    return QStringLiteral("clhy_trouble_%1").arg(QCoreApplication::applicationPid());
}

// Ends the server's sessions on the database in use and takes no new one
// for now, as a server that stops does.
bool endSessions()
{
    const auto address = ServerAddress::parse(appState().ConnectionString);
    return TestServer::closeToSessions(address->database);
}

// A PostgreSQL socket that takes connections and never answers, as a server
// that hangs does.
class SilentServer
{
public:
    SilentServer()
    {
        const QByteArray path = QFile::encodeName(m_folder.filePath(QStringLiteral(".s.PGSQL.5432")));
        sockaddr_un at{};
        at.sun_family = AF_UNIX;
        std::memcpy(at.sun_path, path.constData(), size_t(path.size()));
        m_fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (::bind(m_fd, reinterpret_cast<const sockaddr *>(&at), sizeof at) != 0 || ::listen(m_fd, 8) != 0)
            qWarning("silent server: %s", std::strerror(errno));
    }
    ~SilentServer() { ::close(m_fd); }
    QString folder() const { return m_folder.path(); }

private:
    QTemporaryDir m_folder;
    int m_fd = -1;
};

} // namespace

class TestDbTrouble : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (TestServer::available())
            QVERIFY(TestServer::addLoginRole(role(), secret));
    }
    void cleanupTestCase()
    {
        if (TestServer::available())
            TestServer::dropRole(role());
    }

    void openFailuresSayTheirReasonOnce_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<Kind>("kind");
        QTest::newRow("missing file") << "missing" << Kind::NoFile;
        QTest::newRow("empty file") << "empty" << Kind::EmptyFile;
        QTest::newRow("not a database") << "garbage" << Kind::Damaged;
        QTest::newRow("cut short") << "cut" << Kind::Damaged;
        QTest::newRow("another program's database") << "foreign" << Kind::NotOurs;
        QTest::newRow("a database without tables") << "no tables" << Kind::NotOurs;
        QTest::newRow("another program's database with its journal beside it") << "journal" << Kind::NotOurs;
        QTest::newRow("only the operators' table") << "operators" << Kind::NotOurs;
        QTest::newRow("a copy that stopped before the consumptions") << "stopped" << Kind::NotOurs;
        QTest::newRow("a folder in its place") << "folder" << Kind::FolderInPlace;
        QTest::newRow("a file this account may only read") << "read-only" << Kind::ReadOnlyFile;
        QTest::newRow("malformed address") << "malformed" << Kind::BadAddress;
        QTest::newRow("nothing listens at the port") << "port" << Kind::NoAnswer;
        QTest::newRow("something takes the connection and never answers") << "silent" << Kind::NoAnswer;
        QTest::newRow("no such database") << "database" << Kind::NoSuchDatabase;
        QTest::newRow("wrong password") << "password" << Kind::LoginRefused;
    }
    void openFailuresSayTheirReasonOnce()
    {
        QFETCH(QString, what);
        QFETCH(Kind, kind);
        if (what == QLatin1String("read-only") && ::geteuid() == 0)
            QSKIP("the superuser may write any file");
        TestEnvironment env;
        SilentServer silent;
        const bool server = QStringList{"port", "database", "password"}.contains(what);
        if (server && !TestServer::available())
            QSKIP(qPrintable(TestServer::missing()));
        const QString file = env.path(QStringLiteral("elsewhere/clcrm.db"));
        QString where = file;
        if (what == QLatin1String("empty")) {
            FixtureFiles::write(file, QByteArray());
        } else if (what == QLatin1String("garbage")) {
            FixtureFiles::write(file, QByteArray(4096, 'x'));
        } else if (what == QLatin1String("cut")) {
            // Whole first pages, which name every table; the members' last pages gone.
            Db::Connection shop = Db::open(file, Schema::mainTables(), Db::Create::IfMissing);
            QVERIFY(TableRows::addNumberedMembers(shop, 2000));
            shop = Db::Connection();
            Db::closeAll();
            FixtureFiles::cutShort(file, 4 * 4096);
        } else if (what == QLatin1String("foreign")) {
            FixtureFiles::writeSqlite(file, {QStringLiteral("create table sms (id integer primary key, msg text)")});
        } else if (what == QLatin1String("no tables")) {
            FixtureFiles::writeSqlite(file, {QStringLiteral("pragma user_version = 7")});
        } else if (what == QLatin1String("journal")) {
            FixtureFiles::writeSqliteLeftMidWrite(file, {QStringLiteral("create table sms (id integer primary key, msg text)"),
                                                         QStringLiteral("insert into sms (msg) values ('hello')")});
        } else if (what == QLatin1String("operators")) {
            // An old file that shares a table name, or what a copy made first.
            FixtureFiles::writeSqlite(file, {QStringLiteral("create table sys_user (User_id integer primary key, user_name text)"),
                                             QStringLiteral("insert into sys_user (user_name) values ('system')")});
        } else if (what == QLatin1String("stopped") || what == QLatin1String("read-only")) {
            // The tables in the order a copy makes them, up to the consumptions.
            QList<TableDef> made;
            for (const TableDef &t : Schema::mainTables()) {
                if (what == QLatin1String("stopped") && t.name == QLatin1String("sales"))
                    break;
                made << t;
            }
            Db::open(file, made, Db::Create::IfMissing);
            Db::closeAll();
            if (what == QLatin1String("read-only"))
                QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        } else if (what == QLatin1String("silent")) {
            where = ServerAddress{QStringLiteral("someone"), silent.folder(), 5432, QStringLiteral("shop")}.text();
        } else if (what == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(file));
        } else if (what == QLatin1String("malformed")) {
            where = QStringLiteral("postgresql://nowhere");
        } else if (server) {
            const QString address = env.emptyServerDatabase();
            if (what == QLatin1String("port"))
                where = TestServer::changed(address, {}, 1, {});
            else if (what == QLatin1String("database"))
                where = TestServer::changed(address, {}, 0, QStringLiteral("nowhere"));
            else
                where = TestServer::changed(address, role(), 0, {});
            // No password of the tester's own gets in the way.
            qputenv("PGPASSFILE", env.path(QStringLiteral("none")).toUtf8());
            FixtureFiles::write(Db::serverPasswordFile(), QStringLiteral("*:*:*:%1:wrong\n").arg(role()).toUtf8());
            QFile::setPermissions(Db::serverPasswordFile(), QFile::ReadOwner | QFile::WriteOwner);
        }
        const QByteArray before = QFileInfo(file).isFile() ? FixtureFiles::contentOf(file) : QByteArray();
        const QByteArray journal = FixtureFiles::contentOf(file + QStringLiteral("-journal"));

        DbTrouble::Trouble trouble;
        const Db::Connection db = Db::open(where, Schema::mainTables(), Db::Create::Never, &trouble);
        qunsetenv("PGPASSFILE");
        QVERIFY(!db.isValid());
        QCOMPARE(trouble.kind, kind);
        const QString text = trouble.text();
        QVERIFY2(text.startsWith(QStringLiteral("数据库无法打开，") + DbTrouble::reason(kind)), qPrintable(text));
        QCOMPARE(text.count(QStringLiteral("数据库无法打开")), 1);
        QVERIFY2(text.count(QStringLiteral("（")) <= 1, qPrintable(text));
        QVERIFY(!text.contains(secret) && !text.contains(QLatin1Char('\n')));
        // A save that puts it after its own reason says it once all the same.
        QCOMPARE(Result::failed(Reason::noDatabase(), text).error, text);
        // Nothing was made or filled in its place, nor played back into it.
        QCOMPARE(QFileInfo(file).isFile() ? FixtureFiles::contentOf(file) : QByteArray(), before);
        QCOMPARE(FixtureFiles::contentOf(file + QStringLiteral("-journal")), journal);
        const bool noFile = QStringList{"missing", "malformed", "silent"}.contains(what);
        QCOMPARE(QFileInfo::exists(file), !noFile && !server);
    }

    // A full disk is said as what it is, in Chinese, before SQLite's words;
    // the write stores nothing.
    void aFullDiskIsSaidSo()
    {
        TestEnvironment env;
        Db::Connection db = env.useLocalDatabase();
        // The file may grow no further, as on a disk without room.
        const int pages = Db::scalar(db, {QStringLiteral("pragma page_count"), {}})->toInt();
        QVERIFY(Db::run(db, {QStringLiteral("pragma max_page_count = %1").arg(pages), {}}));
        const int before = TableRows::count(db, QStringLiteral("company"));
        Result written;
        int stored = 0;
        for (; stored < 100; ++stored) {
            written = Db::run(db, {QStringLiteral("insert into company (HY_XM, HY_BZ) values ('m', ?)"), {QString(2000, QLatin1Char('x'))}});
            if (!written)
                break;
        }
        QVERIFY(!written);
        QVERIFY2(written.error.startsWith(Reason::diskFull() + QStringLiteral("（")), qPrintable(written.error));
        QVERIFY2(written.error.contains(QLatin1String("database or disk is full")), qPrintable(written.error));
        QCOMPARE(TableRows::count(db, QStringLiteral("company")), before + stored);
    }

    // What a server's error of a statement says of the connection: a
    // session the server ended for its own limits (idle inside a
    // transaction, idle) is a lost connection, as one it ended at a restart;
    // a refusal of the statement is not. A save caught in it is said so.
    void aServerThatEndedTheSessionIsALostConnection_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("lost");
        QTest::newRow("idle inside a transaction") << "25P03" << true;
        QTest::newRow("idle") << "57P05" << true;
        QTest::newRow("ended by an administrator") << "57P01" << true;
        QTest::newRow("the connection failed") << "08006" << true;
        QTest::newRow("no SQLSTATE: libpq lost the server") << "" << true;
        QTest::newRow("a unique key") << "23505" << false;
        QTest::newRow("a lock waited for in vain") << "55P03" << false;
    }
    void aServerThatEndedTheSessionIsALostConnection()
    {
        QFETCH(QString, state);
        QFETCH(bool, lost);
        const QSqlError error(QString(), QStringLiteral("terminating connection"), QSqlError::StatementError, state);
        QCOMPARE(DbTrouble::connectionLost(error), lost);
        if (state == QLatin1String("25P03"))
            QCOMPARE(Db::writeReason(Dialect::Engine::Postgres, error), DbTrouble::reason(DbTrouble::Kind::ConnectionLost));
    }

    // The shop's data folder never gets an empty database in place of its
    // own; a new folder does.
    void aNewDatabaseOnlyForANewDataFolder_data()
    {
        QTest::addColumn<QString>("data");  // what the folder holds beside the database
        QTest::addColumn<bool>("emptyFile"); // the database file is there with 0 bytes
        QTest::addColumn<bool>("made");
        QTest::newRow("new folder") << "" << false << true;
        QTest::newRow("new folder, empty file") << "" << true << true;
        QTest::newRow("backups") << "bak/clcrm.db" << false << false;
        QTest::newRow("backups, empty file") << "bak/clcrm.db" << true << false;
        QTest::newRow("photos") << "clcrm/Photo/p1.jpg" << false << false;
        QTest::newRow("attachments") << "clcrm/AttechFiles/a.doc" << false << false;
        QTest::newRow("SMS database") << "clcrm/SMS.db" << true << false;
        QTest::newRow("recordings") << "WavFile/1.wav" << false << false;
    }
    void aNewDatabaseOnlyForANewDataFolder()
    {
        QFETCH(QString, data);
        QFETCH(bool, emptyFile);
        QFETCH(bool, made);
        TestEnvironment env;
        if (!data.isEmpty())
            FixtureFiles::write(DataFolder::file(data), "the shop's");
        if (emptyFile)
            FixtureFiles::write(DataFolder::localDatabase(), QByteArray());
        DbTrouble::Trouble trouble;
        Db::Connection db = Db::local(&trouble);
        QCOMPARE(db.isValid(), made);
        if (made) {
            QCOMPARE(Db::scalar(db, {QStringLiteral("select count(*) from sys_user"), {}})->toInt(), 1);
            return;
        }
        QCOMPARE(trouble.kind, emptyFile ? Kind::EmptyFile : Kind::NoFile);
        QCOMPARE(QFileInfo::exists(DataFolder::localDatabase()), emptyFile);
        QCOMPARE(QFileInfo(DataFolder::localDatabase()).size(), 0);
        QCOMPARE(FixtureFiles::contentOf(DataFolder::file(data)), QByteArray("the shop's"));
    }

    void failedReadSaysSo_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("reason");
        QTest::newRow("table gone, file") << "table" << "数据库无法执行查询（";
        QTest::newRow("not a database any more, file") << "garbage" << DbTrouble::reason(Kind::Damaged);
        QTest::newRow("table gone, server") << "table" << "数据库无法执行查询（";
        QTest::newRow("session ended, server") << "session" << DbTrouble::reason(Kind::ConnectionLost);
        // Another counter holds the table past the wait: said as the shop
        // reads it, the database's own words kept after it.
        QTest::newRow("held by another counter, file") << "held" << DbTrouble::reason(Kind::Busy) + QStringLiteral("（");
        QTest::newRow("held by another counter, server") << "held" << DbTrouble::reason(Kind::Busy) + QStringLiteral("（");
    }
    void failedReadSaysSo()
    {
        QFETCH(QString, how);
        QFETCH(QString, reason);
        const bool server = QString::fromLatin1(QTest::currentDataTag()).endsWith(QLatin1String("server"));
        if (server && !TestServer::available())
            QSKIP(qPrintable(TestServer::missing()));
        TestEnvironment env;
        Db::Connection db = env.useDatabase(server ? Dialect::Engine::Postgres : Dialect::Engine::Sqlite);
        if (how == QLatin1String("table")) {
            QVERIFY(Db::run(db, {QStringLiteral("alter table company rename to company_gone"), {}}));
        } else if (how == QLatin1String("garbage")) {
            FixtureFiles::write(db.databaseName(), QByteArray(8192, 'x'));
        } else if (how == QLatin1String("session")) {
            QVERIFY(endSessions());
        }
        // Another counter's session holding the members' table: a
        // transaction that locks out readers on either engine.
        std::unique_ptr<OtherCounter> counter;
        sqlite3 *file = nullptr;
        const auto closed = qScopeGuard([&] {
            if (file)
                sqlite3_close(file); // its transaction rolled back
        });
        if (how == QLatin1String("held") && server) {
            counter = std::make_unique<OtherCounter>(appState().ConnectionString);
            QVERIFY(counter->run("begin") && counter->run("lock table company in access exclusive mode"));
        } else if (how == QLatin1String("held")) {
            QCOMPARE(sqlite3_open_v2(db.databaseName().toUtf8().constData(), &file, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
            QCOMPARE(sqlite3_exec(file, "begin exclusive", nullptr, nullptr, nullptr), SQLITE_OK);
        }
        Db::Query q(db);
        QVERIFY(!q.exec({QStringLiteral("select HY_ID from company where HY_NO = ?"), {QStringLiteral("1")}}));
        const QString said = Db::readFailure(db, DbTrouble::said(q.lastError()));
        QVERIFY2(said.startsWith(QStringLiteral("读取数据失败：") + reason), qPrintable(said));
        QVERIFY2(said.count(QStringLiteral("（")) <= 1, qPrintable(said));
        if (how == QLatin1String("held")) {
            QVERIFY2(said.contains(server ? QLatin1String("lock timeout") : QLatin1String("locked")), qPrintable(said));
            QVERIFY(!said.contains(QStringLiteral("数据库无法执行查询")));
        }

        if (how == QLatin1String("session")) {
            // The server is back: the next use of the database talks to it again.
            QVERIFY(TestServer::openToSessions(ServerAddress::parse(appState().ConnectionString)->database));
            Db::Connection again = Db::inUse();
            QVERIFY(again.isValid());
            QCOMPARE(Db::scalar(again, {QStringLiteral("select count(*) from industry"), {}})->toInt(), 2);
            QCOMPARE(Db::scalar(db, {QStringLiteral("select count(*) from industry"), {}})->toInt(), 2);
        }
    }
};

QTEST_GUILESS_MAIN(TestDbTrouble)
#include "tst_dbtrouble.moc"
