/*
 * Sets up the private copy of a generated shop that one benchmark run works on, and tears it down
 * again. make() first undoes whatever an earlier make() left. It then copies the file into a fresh
 * folder and, for a server, copies it on into a database of its own through ServerShop. Either way
 * it opens a raw connection beside the program's connection. remove() releases these, and the
 * destructor calls it, so the folder and the server database last only as long as the RunShop.
 */
#include "runshop.h"

#include "rawpostgres.h"
#include "rawsqlite.h"
#include "servershop.h"

#include "shared/data/sessions/database.h"
#include "shared/data/sessions/serveraddress.h"

#include <QDir>
#include <QFile>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <cstdio>

namespace {

// libpq's version as "15.18".
QString libpqVersion()
{
    const int v = PQlibVersion();
    // PQlibVersion returns major * 10000 + minor, so 150018 prints as 15.18.
    return QStringLiteral("%1.%2").arg(v / 10000).arg(v % 10000);
}

} // namespace

RunShop::~RunShop()
{
    remove();
}

bool RunShop::make(const QString &shop, const QString &home, const QString &server, const QString &name, QString *error)
{
    remove();
    m_home = home;
    // The folder is wiped first, so a leftover copy from an earlier run is never reused;
    // QFile::copy refuses to overwrite an existing file.
    QDir(home).removeRecursively();
    m_file = QDir(home).filePath(QStringLiteral("clcrm/clcrm.db"));
    if (!QDir().mkpath(QDir(home).filePath(QStringLiteral("clcrm"))) || !QFile::copy(shop, m_file)) {
        *error = QStringLiteral("cannot copy the shop to %1").arg(home);
        return false;
    }
    if (server.isEmpty()) {
        // For SQLite, the program's connection string is the file path itself.
        m_connection = m_file;
        m_raw = std::make_unique<RawSqlite>(m_file);
        m_engine = QStringLiteral("SQLite ") + QString::fromUtf8(sqlite3_libversion());
    } else {
        std::fprintf(stderr, "copying the shop to the server\n");
        m_connection = ServerShop::make(server, m_file, name, error);
        if (m_connection.isEmpty())
            return false;
        m_server = server;
        // The raw connection gets the libpq conninfo of the new database's address, not of the
        // maintenance database the copy was made through.
        auto onServer = std::make_unique<RawPostgres>(ServerAddress::parse(m_connection)->conninfo());
        m_engine = QStringLiteral("PostgreSQL %1 on this machine over its Unix socket, libpq %2")
                       .arg(onServer->serverVersion(), libpqVersion());
        m_raw = std::move(onServer);
    }
    if (!m_raw->isOpen()) {
        *error = QStringLiteral("cannot open the shop directly: %1").arg(m_raw->lastError());
        return false;
    }
    return true;
}

void RunShop::remove()
{
    // The raw connection and the program's connection are both released before the server database
    // is dropped and the folder removed.
    m_raw.reset();
    if (!m_connection.isEmpty())
        Db::close(m_connection);
    if (!m_server.isEmpty())
        ServerShop::drop(m_server, m_connection);
    if (!m_home.isEmpty())
        QDir(m_home).removeRecursively();
    // With these cleared, a second remove(), such as the destructor's after an explicit call, does
    // nothing.
    m_server.clear();
    m_connection.clear();
    m_home.clear();
}
