#pragma once

#include "shared/data/sessions/serveraddress.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <libpq-fe.h>

// Another counter's session with the test server, opened and driven directly
// through libpq, beside the program's own.
struct OtherCounter
{
    explicit OtherCounter(const QString &address)
        : connection(PQconnectdb(ServerAddress::parse(address)->conninfo().toUtf8().constData()))
    {
    }
    ~OtherCounter() { PQfinish(connection); }
    OtherCounter(const OtherCounter &) = delete;
    OtherCounter &operator=(const OtherCounter &) = delete;

    bool run(const char *sql) { return run(sql, {}); }
    // `sql` with its values bound to $1, $2, …
    bool run(const char *sql, const QList<QByteArray> &values)
    {
        QList<const char *> bound;
        for (const QByteArray &v : values)
            bound << v.constData();
        PGresult *r = PQexecParams(connection, sql, int(bound.size()), nullptr, bound.constData(), nullptr, nullptr, 0);
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
        if (!ok)
            qWarning("%s", PQerrorMessage(connection));
        PQclear(r);
        return ok;
    }
    // The first column of the first row of `sql`; empty without one.
    QByteArray value(const QByteArray &sql)
    {
        PGresult *r = PQexec(connection, sql.constData());
        const QByteArray out = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0 ? QByteArray(PQgetvalue(r, 0, 0))
                                                                                         : QByteArray();
        PQclear(r);
        return out;
    }
    // Sent without waiting for the answer; the server runs it meanwhile.
    bool send(const char *sql) { return PQsendQuery(connection, sql) == 1; }
    void drain()
    {
        while (PGresult *r = PQgetResult(connection))
            PQclear(r);
    }
    pg_conn *connection;
};
