#pragma once

#include "shared/data/sessions/connection.h"
#include "shared/data/files/datafolderaccess.h"
#include "shared/data/sessions/dbtrouble.h"

#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <optional>

// The logic of the login dialog: where the database is, who may log in, and
// the login state a successful login sets.
namespace Login {

// Where the database in use is: the local file, or on a workstation (local
// WorkModel "1") the server's file WorkPath/clcrm.db, or the PostgreSQL
// database WorkPath names when it is a server address. Creates the local file
// when it is missing; never creates the server's. A workstation whose
// WorkPath is empty, not an absolute folder or a malformed address has no
// reachable database: its path stays empty, and no operator is listed.
struct Location
{
    QString databasePath;
    std::optional<int> delRecDay; // from the local settings row
    QString workPath;             // a workstation's WorkPath as stored; empty otherwise
};
Location locateDatabase();

// What the start says when the database in use cannot be opened, in one
// message: where the program looked and why; for this machine's own file
// that is missing, empty, damaged or another program's, the newest backup in
// bak and how to put it back. The work-mode dialog is offered only where its
// save can mend it: a server or a shared folder that cannot be used, while
// this machine's own file (which keeps the work mode) can.
struct StartTrouble
{
    QString text;
    bool offerWorkMode = false; // the text ends in the question whether to open it
};
StartTrouble startTrouble(const Location &where, const DbTrouble::Trouble &why);
// The same when the data folder itself cannot be made or written: the
// folder, why, and how to give it to this account.
StartTrouble dataFolderTrouble(const DataFolderAccess::Problem &problem);

// The server's database in a shared folder given as WorkPath; empty when the
// folder names no reachable place (empty, or not an absolute folder).
QString shareDatabase(const QString &workPath);

// The server database a WorkPath names (the address without anything but
// user, host, port and database); empty when it is no well-formed address.
QString serverDatabase(const QString &workPath);

// The operator names in table order; empty when the database cannot be opened.
// Why they could not be read goes to `error` ("读取数据失败：…"), when given.
QStringList operatorNames(Db::Connection db, QString *error = nullptr);

enum class Outcome { LoggedIn, EmptyName, UnknownName, WrongPassword };

struct Attempt
{
    Outcome outcome = Outcome::EmptyName;
    QSqlRecord operatorRow;
};

// Checks a name and a typed password (blanks around either are ignored).
Attempt check(Db::Connection db, const QString &name, const QString &password);

// The same in two steps, so that the slow one may run away from the window
// (a password hash is slow to check on purpose): the operators the name
// reads as, read at once; then the typed password checked against theirs,
// on any thread.
struct Named
{
    Outcome outcome = Outcome::EmptyName; // LoggedIn: operators found, their password to check
    QList<QSqlRecord> rows;
};
Named named(Db::Connection db, const QString &name);
Attempt checked(const Named &named, const QString &password);

// A server database without the tables gets them only from an operator of
// this machine's own database who holds the administrator key, after a
// question; these are the rule and the texts.
bool mayBuildTables(const QSqlRecord &operatorRow);
QString buildQuestion();
QString buildNotAllowed();

// On a server without the table of commit keys, which this machine's role
// may not make: what the owner must run, naming the server, the database
// and the role in use. Nothing otherwise.
std::optional<QString> commitKeysNotice(const Db::Connection &db);

// The refusal text of an outcome; empty for LoggedIn.
QString refusal(Outcome outcome);

// Sets OperatorName, UserRights and RecordFolder from a checked operator row.
void applyLogin(Db::Connection db, const QSqlRecord &operatorRow);

} // namespace Login
