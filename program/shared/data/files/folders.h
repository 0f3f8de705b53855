#pragma once

#include <QString>

// Where the program finds its files.
//
// The data (the clcrm folder with the databases, recordings, photos,
// attachments and backups) lives in $CLCRM_HOME when it is set, else in the
// user's data folder, so that rebuilding or removing the program loses nothing.
namespace DataFolder {

QString path();
// A path inside the data folder; `relative` uses '/' separators.
QString file(const QString &relative);
// The main database on this machine: <data folder>/clcrm/clcrm.db
QString localDatabase();
// Whether `path` names that file.
bool isLocalDatabase(const QString &path);

// Whether the data folder already holds the shop's data beside its database:
// a bak folder, member photos or attachments, the SMS database or call
// recordings. Such a folder never gets a new, empty database in place of a
// missing one.
bool holdsData();

// Whether `path` lies inside the data folder.
bool contains(const QString &path);

} // namespace DataFolder

// What ships with the program and sits beside the executable: the pictures,
// the gateway library, the help file and the SMS sending program.
namespace ProgramFiles {

QString path();
QString file(const QString &relative);
// Points at another folder (tests, which run from the build tree); empty
// returns to the executable's folder.
void setPath(const QString &folder);

} // namespace ProgramFiles
