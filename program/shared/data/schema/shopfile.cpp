#include "shared/data/schema/shopfile.h"

#include "shared/data/sessions/dbtrouble.h"
#include "shared/data/sessions/sqlitesession.h"

#include "shared/backup/backupgenerations.h"

#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace ShopFile {

namespace {

QSet<QString> &made()
{
    static QSet<QString> where;
    return where;
}

// The first few of `names`, and how many there are in all.
QString tableList(const QStringList &names)
{
    const int first = 5;
    QString list = names.mid(0, first).join(QStringLiteral("、"));
    if (names.size() > first)
        list += QStringLiteral("等 %1 个").arg(names.size());
    return list;
}

// What the shop's file at `path` holds, read as it stands: "其中有 N 位会员、
// M 条消费记录，最新的消费在 yyyy-MM-dd"; nothing when it holds neither
// members nor consumptions, or cannot be read.
std::optional<QString> shopIn(const QString &path)
{
    QSqlError error;
    const Db::Connection look = Db::Connection::aside(Db::SqliteSession::open(path, Db::SqliteSession::Mode::Unchanged, &error));
    const auto holds = BackupGenerations::holdings(look);
    const auto newest = Db::scalar(look, {QStringLiteral("select max(Sal_date) from sales"), {}});
    if (!holds || !newest || (holds->members == 0 && holds->consumptions == 0))
        return std::nullopt;
    QString text = QStringLiteral("其中有 ") + BackupGenerations::shown(*holds);
    if (!newest->toString().isEmpty())
        text += QStringLiteral("，最新的消费在 ") + newest->toString().left(10);
    return text;
}

QString key(const QString &where)
{
    // A file by its full path, an address as it is.
    return where.contains(QLatin1String("://")) ? where : QFileInfo(where).absoluteFilePath();
}

} // namespace

std::optional<QStringList> tablesIn(const QString &path, QSqlError *error)
{
    using Db::SqliteSession;
    for (const SqliteSession::Mode mode : {SqliteSession::Mode::ReadOnly, SqliteSession::Mode::Unchanged}) {
        std::unique_ptr<SqliteSession> session = SqliteSession::open(path, mode, error);
        if (!session)
            return std::nullopt;
        const Db::Connection look = Db::Connection::aside(std::move(session));
        const QStringList held = look.tables();
        if (!look.lastError().isValid())
            return held;
        *error = look.lastError();
        // A journal that a writer left when it stopped (or a write-ahead log
        // to recover): a reader would play it back first. The file is read
        // as it stands instead (SQLITE_READONLY_ROLLBACK, _RECOVERY).
        if (mode != SqliteSession::Mode::ReadOnly || DbTrouble::sqliteCode(*error) != DbTrouble::sqliteReadOnly)
            return std::nullopt;
    }
    return std::nullopt;
}

std::optional<DbTrouble::Trouble> refusal(const QString &path, const QStringList &held, const QList<TableDef> &tables)
{
    // A file opened for none of the program's tables (the phone areas) is
    // taken as it is.
    if (tables.isEmpty())
        return std::nullopt;
    const auto holds = [&held](const QString &name) {
        return std::any_of(held.cbegin(), held.cend(), [&name](const QString &t) {
            return t.compare(name, Qt::CaseInsensitive) == 0;
        });
    };
    QStringList missing;
    bool any = false;
    for (const TableDef &t : tables) {
        any = any || holds(t.name);
        if (t.core && !holds(t.name))
            missing << t.name;
    }
    if (any && missing.isEmpty())
        return std::nullopt;
    if (held.isEmpty())
        return DbTrouble::Trouble{DbTrouble::Kind::NotOurs, QStringLiteral("其中没有数据表")};
    const QString lacks = QStringLiteral("缺少本程序的数据表：") + tableList(missing);
    if (holds(QStringLiteral("company")) && holds(QStringLiteral("sales"))) {
        if (const auto shop = shopIn(path))
            return DbTrouble::Trouble{DbTrouble::Kind::CoreMissing, *shop + QStringLiteral("；") + lacks};
    }
    QString detail = QStringLiteral("其中的数据表：") + tableList(held);
    if (any)
        detail += QStringLiteral("；") + lacks;
    return DbTrouble::Trouble{DbTrouble::Kind::NotOurs, detail};
}

void noteMade(const QString &where)
{
    made().insert(key(where));
}

bool madeThisRun(const QString &where)
{
    return !where.isEmpty() && made().contains(key(where));
}

} // namespace ShopFile
