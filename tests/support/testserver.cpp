/*
 * Makes and removes throwaway databases on the PostgreSQL server named by CLHY_TEST_POSTGRES, and
 * drives that server's sessions for tests through statements run on its maintenance database. Each
 * database gets a name unique to this process, and its address is the admin address with only the
 * database swapped. The database with the shipped main tables is built once per program, and every
 * shipped test database is copied from it as a template. Ending sessions signals the server, then
 * polls pg_stat_activity, and for a local server also the process, until each one is gone.
 */
#include "testserver.h"

#include "shared/data/sessions/database.h"
#include "shared/data/sessions/serveraddress.h"
#include "shared/data/sessions/serversession.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSqlError>
#include <QThread>

#include <cerrno>
#include <csignal>

namespace TestServer {

namespace {

// Opens the maintenance database without ever creating it. When that fails, a warning is logged
// and the invalid connection is still returned, so the caller's query then fails.
Db::Connection adminDb()
{
    QString error;
    const Db::Connection db = Db::open(adminAddress(), {}, Db::Create::Never, &error);
    if (!db.isValid())
        qWarning("test server: %s", qPrintable(error));
    return db;
}

QString addressOf(const QString &database)
{
    // Keeps the user, host and port of the admin address and replaces only the database.
    auto address = ServerAddress::parse(adminAddress());
    address->database = database;
    return address->text();
}

QString newName()
{
    static int made = 0;
    // The process id keeps concurrent test programs apart, and the counter keeps one program's
    // databases apart; for example, pid 4242 on its third call gives clhy_4242_3.
    return QStringLiteral("clhy_%1_%2").arg(QCoreApplication::applicationPid()).arg(++made);
}

QString create(const QString &templateName = {})
{
    const QString name = newName();
    QString sql = QStringLiteral("create database \"%1\"").arg(name);
    if (!templateName.isEmpty())
        sql += QStringLiteral(" template \"%1\"").arg(templateName);
    // An empty address means the database could not be made; callers check for it.
    if (!admin(sql))
        return {};
    return addressOf(name);
}

// The main tables with their shipped rows, built once; each test gets a copy.
QString shippedTemplate()
{
    // The lambda runs once per program. If it fails, the empty name is cached, so every later
    // newShippedDatabase() also returns empty.
    static const QString name = [] {
        const QString address = create();
        if (address.isEmpty())
            return QString();
        QString error;
        if (!Db::open(address, Schema::mainTables(), Db::Create::IfMissing, &error).isValid())
            qWarning("test server, shipped database: %s", qPrintable(error));
        // PostgreSQL refuses to copy a template database while a session is open on it, so the
        // program's connection is closed before any copy is made.
        Db::close(address);
        // Runs when QCoreApplication is torn down; the inner shippedTemplate() call returns the
        // cached name.
        qAddPostRoutine([] { drop(addressOf(shippedTemplate())); });
        // Only the bare database name is kept, because create() needs it as the template name.
        return ServerAddress::parse(address)->database;
    }();
    return name;
}

} // namespace

bool available()
{
    return ServerAddress::parse(adminAddress()).has_value();
}

QString missing()
{
    return QStringLiteral("no PostgreSQL test server: set CLHY_TEST_POSTGRES (scripts/test.sh starts one)");
}

QString adminAddress()
{
    return qEnvironmentVariable("CLHY_TEST_POSTGRES");
}

bool admin(const QString &sql)
{
    Db::Query q(adminDb());
    if (q.exec(sql))
        return true;
    qWarning("test server: %s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    return false;
}

bool addLoginRole(const QString &role, const QString &password)
{
    return admin(QStringLiteral("create role %1 login password '%2'").arg(role, password));
}

void dropRole(const QString &role)
{
    admin(QStringLiteral("drop role if exists %1").arg(role));
}

QString newDatabase()
{
    return create();
}

QString newDatabase(const QList<TableDef> &tables)
{
    const QString address = create();
    QString error;
    if (!address.isEmpty() && !Db::open(address, tables, Db::Create::IfMissing, &error).isValid())
        qWarning("test server: %s", qPrintable(error));
    return address;
}

QString newShippedDatabase()
{
    const QString from = shippedTemplate();
    return from.isEmpty() ? QString() : create(from);
}

Db::Connection connectWatched(const QString &address, const Watched &watched, QString *error)
{
    const auto at = ServerAddress::parse(address);
    if (!at) {
        if (error)
            *error = QStringLiteral("not a server address: ") + address;
        return {};
    }
    QSqlError why;
    std::unique_ptr<Db::ServerSession> server = Db::ServerSession::open(*at, &why);
    if (!server) {
        if (error)
            *error = why.text();
        return {};
    }
    // Only this first session passes through `watched`; the factory opens plain server sessions,
    // so a reconnect is not watched. `at` is captured by value and stays valid for the factory.
    return Db::Connection::add(address, watched(std::move(server)),
                               [at](Db::Access, QSqlError *reason) -> std::unique_ptr<Db::Session> {
                                   return Db::ServerSession::open(*at, reason);
                               });
}

namespace {

// The server processes of the sessions on `database`.
QList<qint64> sessionsOn(const QString &database)
{
    QList<qint64> pids;
    Db::Query q(adminDb());
    // The admin query's own backend is excluded, so it never waits on itself.
    if (!q.exec({QStringLiteral("select pid from pg_stat_activity where datname = ? and pid <> pg_backend_pid()"), {database}}))
        return pids;
    while (q.next())
        pids << q.value(0).toLongLong();
    return pids;
}

// Whether the server process `pid` has ended, and with it its end of the
// connection. A server on another machine is asked only whether its
// session is gone.
bool ended(qint64 pid)
{
    // A host starting with '/' is a Unix socket directory, so the server runs on this machine.
    // Signal 0 only probes the process, and ESRCH means it no longer exists.
    if (!ServerAddress::parse(adminAddress())->host.startsWith(QLatin1Char('/')))
        return true;
    return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

// Ends the sessions of the server processes `pids` and waits until they are
// gone. pg_terminate_backend only signals a process: its session ends a
// moment later, as a restarted server is gone before it is back.
bool terminate(const QList<qint64> &pids)
{
    for (const qint64 pid : pids) {
        if (!admin(QStringLiteral("select pg_terminate_backend(%1)").arg(pid)))
            return false;
    }
    // One 60-second budget is shared by all pids, not given to each.
    QDeadlineTimer patience(60000);
    const auto running = [](qint64 pid) {
        Db::Query q(adminDb());
        // A failed count query also counts as still running, so polling goes on until the
        // deadline.
        return !q.exec({QStringLiteral("select count(*) from pg_stat_activity where pid = ?"), {pid}}) || !q.next()
               || q.value(0).toInt() > 0 || !ended(pid);
    };
    for (const qint64 pid : pids) {
        while (running(pid)) {
            if (patience.hasExpired()) {
                qWarning("test server: the session of process %lld did not end", pid);
                return false;
            }
            QThread::msleep(5);
        }
    }
    return true;
}

} // namespace

bool endSessions(const QString &database)
{
    return terminate(sessionsOn(database));
}

bool endSession(qint64 pid)
{
    return terminate({pid});
}

bool closeToSessions(const QString &database)
{
    // Connections are refused first so that no new session can replace an ended one; if the alter
    // fails, no session is ended.
    return admin(QStringLiteral("alter database \"%1\" allow_connections false").arg(database)) && endSessions(database);
}

bool openToSessions(const QString &database)
{
    return admin(QStringLiteral("alter database \"%1\" allow_connections true").arg(database));
}

void drop(const QString &address)
{
    const auto parsed = ServerAddress::parse(address);
    if (!parsed)
        return;
    Db::close(address);
    // "with (force)" also ends any remaining sessions, and "if exists" makes a second drop
    // harmless.
    admin(QStringLiteral("drop database if exists \"%1\" with (force)").arg(parsed->database));
}

QString changed(const QString &address, const QString &user, int port, const QString &database)
{
    auto a = ServerAddress::parse(address);
    if (!a)
        return address;
    if (!user.isEmpty())
        a->user = user;
    // A port of 0 keeps the old one, just as an empty user or database does.
    if (port)
        a->port = port;
    if (!database.isEmpty())
        a->database = database;
    return a->text();
}

} // namespace TestServer
