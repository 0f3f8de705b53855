#pragma once

#include <QString>

// The folder "beside the program": $CLCRM_HOME when set, else the folder of the
// executable. Databases, pictures and recordings are found relative to it.
namespace ProgramFolder {

QString path();
// A path inside the program folder; `relative` uses '/' separators.
QString file(const QString &relative);
// The main database on this machine: <program folder>/clcrm/clcrm.db
QString localDatabase();

} // namespace ProgramFolder
