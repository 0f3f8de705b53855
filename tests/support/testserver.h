#pragma once

#include "shared/data/sessions/connection.h"
#include "shared/data/schema/schema.h"

#include <QString>
#include <functional>
#include <memory>

// The PostgreSQL server tests may use. Its address (a superuser's, on a
// throwaway server) comes from the environment variable CLHY_TEST_POSTGRES;
// scripts/test.sh starts such a server with scripts/test-postgres.sh. Every
// database a test program makes is its own and dropped again.
namespace TestServer {

bool available();
// Why the server rows of a test are skipped when there is no server.
QString missing();

// The address of the server's maintenance database, as set.
QString adminAddress();

// A new database on the server: empty, or holding `tables` made the way the
// program makes them (the main tables with their shipped rows come from a
// copy made once per test program). Its address.
QString newDatabase();
QString newDatabase(const QList<TableDef> &tables);
QString newShippedDatabase();

// Runs a statement on the maintenance database (roles, grants); false when
// it fails.
bool admin(const QString &sql);
// A role that logs in with `password`, made for a test and dropped after it.
bool addLoginRole(const QString &role, const QString &password);
void dropRole(const QString &role);

// Ends every session on `database`, as a restarted server does, and returns
// once they are gone; false when the statement fails or they stay.
bool endSessions(const QString &database);
// The same for the session of the server process `pid`.
bool endSession(qint64 pid);
// Refuses new sessions on `database` and ends the ones it has, as a server
// that went away; false when a statement fails.
bool closeToSessions(const QString &database);
// Takes new sessions on `database` again, as a server that is back.
bool openToSessions(const QString &database);

// The program's connection to `address` (a database made here, that the
// program has not opened or has closed again), its session `watched` makes
// of a server session: a test's session that notes what the program sends.
// Opened again without it. Invalid, with the reason in `error`, when the
// server cannot be reached.
using Watched = std::function<std::unique_ptr<Db::Session>(std::unique_ptr<Db::Session> server)>;
Db::Connection connectWatched(const QString &address, const Watched &watched, QString *error = nullptr);

// Drops a database made by newDatabase(), closing the program's connection to it.
void drop(const QString &address);

// `address` with another user, port or database (an empty or 0 one kept).
QString changed(const QString &address, const QString &user, int port = 0, const QString &database = {});

} // namespace TestServer
