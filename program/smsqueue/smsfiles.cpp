#include "smsfiles.h"

#include "smstables.h"

#include "shared/data/state/appstate.h"
#include "shared/data/sessions/database.h"
#include "shared/data/files/folders.h"

#include <QDir>

namespace SmsFiles {

QString queuePath()
{
    if (appState().ConnectionString.isEmpty())
        return {};
    return QDir(Db::databaseFolder()).filePath(QStringLiteral("SMS.db"));
}

QString accountPath()
{
    return DataFolder::file(QStringLiteral("clcrm/SMS.db"));
}

Db::Connection open(const QString &path, QString *error)
{
    // A new file in this machine's data folder is its owner's alone (see FileModes).
    return Db::open(path, SmsTables::tables(), Db::Create::IfMissing, error);
}

} // namespace SmsFiles
