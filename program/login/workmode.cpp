/*
 * Stores this machine's work mode in the local settings row and judges the share a workstation
 * types. A share is either a folder or a server address, told apart by
 * ServerAddress::looksLikeOne. save checks and trims it, serverNote adds dialog text for
 * addresses, and shareReachable tests the folder's database file or the server connection through
 * the login's own path resolution.
 */
#include "workmode.h"

#include "loginservice.h"

#include "shared/data/sessions/database.h"
#include "shared/data/schema/drivesettings.h"
#include "shared/data/sessions/serveraddress.h"

#include <QFileInfo>

namespace WorkMode {

QString serverNote(const QString &typedShare)
{
    if (!ServerAddress::looksLikeOne(typedShare.trimmed()))
        return {};
    // Two lines, as the instructions above it: the box does not wrap.
    return QStringLiteral("使用PostgreSQL服务器时，每台收银机（包括服务器本机）\n  都选择“工作站”。\n");
}

SaveOutcome save(Db::Connection local, const QString &mode, const QString &typedShare)
{
    QVariantMap columns;
    if (mode == QLatin1String(workstation)) {
        const QString share = typedShare.trimmed();
        // Checked after trimming, so a share of only spaces counts as empty.
        if (share.isEmpty())
            return {Status::EmptyShare, {}};
        // An address is kept only well formed and without a password, which
        // the settings row would hold in clear.
        if (ServerAddress::looksLikeOne(share) && !ServerAddress::parse(share))
            return {Status::BadAddress, {}};
        columns = {{QStringLiteral("WorkModel"), mode}, {QStringLiteral("WorkPath"), share}};
    } else if (mode == QLatin1String(server) || mode == QLatin1String(standAlone)) {
        columns = {{QStringLiteral("WorkModel"), mode}};
    } else {
        // An unknown mode returns a default SaveOutcome, whose status is Saved, with nothing
        // written.
        return {};
    }
    const Result written = DriveInfo::write(local, columns);
    return written ? SaveOutcome{} : SaveOutcome{Status::Failed, written.error};
}

QString badAddressMessage()
{
    return QStringLiteral("服务器地址不正确，应写成 postgresql://用户名@服务器:端口/数据库名，地址中不能写密码");
}

bool shareReachable(const QString &typedShare)
{
    if (ServerAddress::looksLikeOne(typedShare)) {
        const QString address = Login::serverDatabase(typedShare);
        // An address the login cannot turn into a database address is unreachable without any
        // connection being tried.
        return !address.isEmpty() && Db::reachable(address);
    }
    const QString database = Login::shareDatabase(typedShare);
    return !database.isEmpty() && QFileInfo(database).isFile();
}

} // namespace WorkMode
