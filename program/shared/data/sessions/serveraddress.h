#pragma once

#include <QString>
#include <optional>

// The address of a PostgreSQL database that several workstations share, as
// it is typed into the work-mode dialog and kept as WorkPath:
//   postgresql://user@host:port/dbname
// The user and the port may be left out (the login name of this machine's
// user, 5432). A host that is a folder (the server's Unix socket) is written
// percent-encoded ("%2Fvar%2Frun%2Fpostgresql") or as "?host=/var/run/postgresql".
// An address never holds a password: the password comes from this machine's
// password file or the user's ~/.pgpass.
struct ServerAddress
{
    QString user;
    QString host;
    int port = 5432;
    QString database;

    // The parts of `text`, or nothing when it is no server address, or when it
    // holds a password.
    static std::optional<ServerAddress> parse(const QString &text);

    // Whether `text` is meant as a server address (it starts with the scheme),
    // well formed or not.
    static bool looksLikeOne(const QString &text);

    // The address written out again; holds no password.
    QString text() const;

    // The address as libpq's key=value connection string.
    QString conninfo() const;
    // A value of such a string, between single quotes.
    static QString quotedValue(const QString &value);

    bool operator==(const ServerAddress &) const = default;
};
