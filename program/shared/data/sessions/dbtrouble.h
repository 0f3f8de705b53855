#pragma once

#include <QSqlError>
#include <QString>

struct ServerAddress;

// Why a database cannot be opened or read, said the way a shop owner reads
// it: one fixed Chinese reason for each kind of trouble, then what the
// database or the system said, once, in brackets.
namespace DbTrouble {

enum class Kind {
    NoFile,         // the database file is not there
    EmptyFile,      // the file is there and holds nothing (a failed copy, a full disk)
    Damaged,        // not a database, or a damaged one
    NotOurs,        // a sound database of another program, or one without tables
    CoreMissing,    // the shop's members or consumptions, but a core table missing
    NoAccess,       // this account may not read or write the file
    ReadOnlyFile,   // this account may read the file but not write it
    FolderInPlace,  // a folder stands where the database file should be
    BadAddress,     // a server address that is malformed
    BadShare,       // a shared folder that is no full path
    NoAnswer,       // nothing answers at the server's address and port
    LoginRefused,   // the server answers and refuses the user or the password
    NoPassword,     // the server asks for a password and this machine has none for the address
    PasswordFileOpen, // the password file is readable by others, so the client library ignores it
    NoSuchDatabase, // the server has no database of that name
    Refused,        // the server answers and refuses for another reason
    ConnectionLost, // the server went away while the program ran
    PoolerMode,     // a connection pooler before the server hands out connections by the transaction
    NoTables,       // the tables could not be made or brought up to date
    Busy,           // another workstation held what was needed
    NoDataFolder,   // the data folder cannot be made or written by this account
    Other,
};

// The fixed reason of a kind, in Chinese.
QString reason(Kind kind);

// Why a database could not be opened: the kind and what was said.
struct Trouble
{
    Kind kind = Kind::Other;
    QString detail; // what the database or the system said, on one line; may be empty

    // "数据库无法打开，" then the kind's reason, then the detail in brackets.
    QString text() const;
};

// What the database (SQLite, or the server through libpq) said, on one line.
QString said(const QSqlError &error);

// The trouble behind an error of a SQLite file that was opened.
Kind ofFile(const QSqlError &error);
// The trouble behind a server connection that could not be made: whether
// anything answers at the address first, then what the server said.
Kind ofServerLogin(const ServerAddress &address, const QSqlError &error);
// SQLite's primary result code of an error (extended codes keep it in their
// low byte); -1 when it carries none.
int sqliteCode(const QSqlError &error);
constexpr int sqliteBusy = 5, sqliteLocked = 6, sqliteReadOnly = 8, sqliteFull = 13;
// The server's SQLSTATE of a lock waited for in vain (lock_timeout).
constexpr QLatin1String serverLockNotAvailable("55P03");

// Whether an error of a statement on a server says that the connection is
// gone (the server stopped or restarted, the network went down).
bool connectionLost(const QSqlError &error);
// Whether an error of a statement on a server says that the session's
// prepared statements are not its own: a pooler that hands each transaction
// whichever server connection is free (PgBouncer's pool_mode = transaction)
// gave it one where another counter prepared the same names.
bool pooledByTransaction(const QSqlError &error);

// Whether something listens at the server's address and port (its Unix
// socket, for a host that is a folder); gives up after `timeoutMs`.
bool answers(const ServerAddress &address, int timeoutMs = 2000);

} // namespace DbTrouble
