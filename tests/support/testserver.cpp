#include "testserver.h"

#include "shared/data/database.h"
#include "shared/data/serveraddress.h"

#include <QCoreApplication>
#include <QSqlError>

namespace TestServer {

namespace {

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
    auto address = ServerAddress::parse(adminAddress());
    address->database = database;
    return address->text();
}

QString newName()
{
    static int made = 0;
    return QStringLiteral("clhy_%1_%2").arg(QCoreApplication::applicationPid()).arg(++made);
}

QString create(const QString &templateName = {})
{
    const QString name = newName();
    QString sql = QStringLiteral("create database \"%1\"").arg(name);
    if (!templateName.isEmpty())
        sql += QStringLiteral(" template \"%1\"").arg(templateName);
    if (!admin(sql))
        return {};
    return addressOf(name);
}

// The main tables with their shipped rows, built once; each test gets a copy.
QString shippedTemplate()
{
    static const QString name = [] {
        const QString address = create();
        if (address.isEmpty())
            return QString();
        QString error;
        if (!Db::open(address, Schema::mainTables(), Db::Create::IfMissing, &error).isValid())
            qWarning("test server, shipped database: %s", qPrintable(error));
        Db::close(address);
        qAddPostRoutine([] { drop(addressOf(shippedTemplate())); });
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

bool endSessions(const QString &database)
{
    return admin(QStringLiteral("select pg_terminate_backend(pid) from pg_stat_activity where datname = '%1'").arg(database));
}

bool closeToSessions(const QString &database)
{
    return admin(QStringLiteral("alter database \"%1\" allow_connections false").arg(database)) && endSessions(database);
}

void drop(const QString &address)
{
    const auto parsed = ServerAddress::parse(address);
    if (!parsed)
        return;
    Db::close(address);
    admin(QStringLiteral("drop database if exists \"%1\" with (force)").arg(parsed->database));
}

QString changed(const QString &address, const QString &user, int port, const QString &database)
{
    auto a = ServerAddress::parse(address);
    if (!a)
        return address;
    if (!user.isEmpty())
        a->user = user;
    if (port)
        a->port = port;
    if (!database.isEmpty())
        a->database = database;
    return a->text();
}

} // namespace TestServer
