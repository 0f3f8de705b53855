#include "localdatanotice.h"

#include "shared/data/database.h"
#include "shared/data/folders.h"
#include "shared/data/programinfo.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace LocalDataNotice {

namespace {

const QString key = QStringLiteral("Settings/LocalDataNoticeGiven");

QStringList givenFor()
{
    return QSettings(ProgramInfo::title(), ProgramInfo::title()).value(key).toStringList();
}

qint64 rowsIn(const Db::Connection &db, const QString &table)
{
    return Db::scalar(db, {QStringLiteral("select count(*) from ") + table, {}}).value_or(-1).toLongLong();
}

// What the notice is remembered by: the server's system identifier with
// the database's name, which stay the same under any address; the address
// itself where the server does not let this role read its identifier.
QString serverKey(const Db::Connection &server)
{
    const auto id = Db::scalar(server, {QStringLiteral("select system_identifier::text from pg_control_system()"), {}});
    const auto database = Db::scalar(server, {QStringLiteral("select current_database()"), {}});
    if (!id || !database || id->toString().isEmpty())
        return server.location();
    return QStringLiteral("postgresql-system:%1/%2").arg(id->toString(), database->toString());
}

} // namespace

std::optional<QString> due(const Db::Connection &server)
{
    // Given before under the server's key, or (by an earlier version) under the address.
    const QStringList given = givenFor();
    if (given.contains(serverKey(server)) || given.contains(server.location()))
        return std::nullopt;
    const QString file = DataFolder::localDatabase();
    if (!QFileInfo::exists(file))
        return std::nullopt;
    // Only read: a file that is not there is never made for this.
    const Db::Connection local = Db::open(file, Schema::mainTables(), Db::Create::Never);
    if (!local.isValid())
        return std::nullopt;
    const qint64 members = rowsIn(local, QStringLiteral("company"));
    if (members <= 0)
        return std::nullopt;
    const qint64 sales = rowsIn(local, QStringLiteral("sales"));
    return QStringLiteral("本机自己的数据库中有 %1 位会员、%2 条消费记录，它们没有复制到这台服务器上："
                          "服务器上的数据是另一台收银机复制或录入的。\n"
                          "本机的数据没有丢失，仍在 %3 中，保持不变。这个提示只显示一次。")
        .arg(members)
        .arg(qMax<qint64>(0, sales))
        .arg(QDir::toNativeSeparators(file));
}

void given(const Db::Connection &server)
{
    const QString remembered = serverKey(server);
    QSettings settings(ProgramInfo::title(), ProgramInfo::title());
    QStringList list = settings.value(key).toStringList();
    if (!list.contains(remembered))
        list << remembered;
    settings.setValue(key, list);
    settings.sync();
}

} // namespace LocalDataNotice
