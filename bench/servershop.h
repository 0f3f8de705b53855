#pragma once

#include "shared/data/sessions/connection.h"

#include <QString>

// The generated shop on a PostgreSQL server, as a shop that outgrows one
// counter moves there: a database of its own on the server, the shop's file
// copied into it by the program's own copy.
namespace ServerShop {

// A new database on the server whose maintenance database `admin` names (a
// superuser's address), holding a copy of the shop file `file`, its
// statistics gathered as the server's autovacuum gathers them soon after a
// copy. Its address, or empty with the reason in `error`.
QString make(const QString &admin, const QString &file, const QString &name, QString *error);

// Drops the database `address` names again.
void drop(const QString &admin, const QString &address);

// Whether the server `db` is on keeps its durable defaults, waiting for the
// disk at each commit (fsync and synchronous_commit on) as a shop's server
// does, rather than the throwaway server's settings (fsync off).
bool durable(const Db::Connection &db);
// How the tables name either: "durable" or "fsync off".
QString setting(bool durable);

} // namespace ServerShop
