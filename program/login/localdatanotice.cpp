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

} // namespace

std::optional<QString> due(const QString &address)
{
    if (givenFor().contains(address))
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

void given(const QString &address)
{
    QSettings settings(ProgramInfo::title(), ProgramInfo::title());
    QStringList list = settings.value(key).toStringList();
    if (!list.contains(address))
        list << address;
    settings.setValue(key, list);
    settings.sync();
}

} // namespace LocalDataNotice
