#include "localdatanotice.h"

#include "shared/data/sessions/database.h"
#include "shared/data/files/folders.h"
#include "shared/data/state/programinfo.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace LocalDataNotice {

namespace {

// Where an earlier version remembered it: the user's settings.
const QString settingsKey = QStringLiteral("Settings/LocalDataNoticeGiven");

// This machine's own database, as it is: never made for this.
Db::Connection localFile()
{
    const QString file = DataFolder::localDatabase();
    if (!QFileInfo::exists(file))
        return {};
    return Db::open(file, Schema::mainTables(), Db::Create::Never);
}

// The servers this machine's shop went to or was left behind for: kept in
// its own database, with the shop; an earlier version's in the settings.
QStringList givenFor(const Db::Connection &local)
{
    QStringList given = QSettings(ProgramInfo::title(), ProgramInfo::title()).value(settingsKey).toStringList();
    Db::Query q(local);
    if (local.isValid() && q.exec(QStringLiteral("select ServerKey from ServerCopies"))) {
        while (q.next())
            given << q.value(0).toString();
    }
    return given;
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
    Db::Query q(server);
    if (!q.exec(QStringLiteral("select system_identifier::text, current_database() from pg_control_system()"))
        || !q.next() || q.value(0).toString().isEmpty())
        return server.location();
    return QStringLiteral("postgresql-system:%1/%2").arg(q.value(0).toString(), q.value(1).toString());
}

void remember(const QString &serverKey)
{
    const Db::Connection local = localFile();
    if (!local.isValid() || givenFor(local).contains(serverKey))
        return;
    Db::run(local, {QStringLiteral("insert into ServerCopies (ServerKey) values (?)"), {serverKey}});
}

} // namespace

std::optional<Notice> due(const Db::Connection &server)
{
    const QString file = DataFolder::localDatabase();
    const Db::Connection local = localFile();
    if (!local.isValid())
        return std::nullopt;
    // Given before (by an earlier version) under the address, or under the server's key.
    const QStringList given = givenFor(local);
    if (given.contains(server.location()))
        return std::nullopt;
    QString remembered = serverKey(server);
    if (given.contains(remembered))
        return std::nullopt;
    const qint64 members = rowsIn(local, QStringLiteral("company"));
    if (members <= 0)
        return std::nullopt;
    const qint64 sales = rowsIn(local, QStringLiteral("sales"));
    QString text = QStringLiteral("本机自己的数据库中有 %1 位会员、%2 条消费记录，它们没有复制到这台服务器上："
                                  "服务器上的数据是另一台收银机复制或录入的。\n"
                                  "本机的数据没有丢失，仍在 %3 中，保持不变。这个提示只显示一次。")
                       .arg(members)
                       .arg(qMax<qint64>(0, sales))
                       .arg(QDir::toNativeSeparators(file));
    return Notice{std::move(text), std::move(remembered)};
}

void given(const Notice &notice)
{
    remember(notice.serverKey);
}

void given(const Db::Connection &server)
{
    remember(serverKey(server));
}

} // namespace LocalDataNotice
