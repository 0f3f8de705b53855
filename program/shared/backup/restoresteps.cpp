/*
 * Lists the backups that 数据恢复 offers and writes the by-hand steps that put one back, for a
 * database file or for a PostgreSQL server. backups() reads the notes and the exit generations
 * away from the calling thread, adds other files of the same kind found beside them, copies each
 * one's hold from the notes and sorts the result with inOrder(). shown(), noteOf() and lossOf()
 * turn a Backup into text, and chosen() opens both kinds of steps. forDatabaseInUse() chooses
 * between forFile() and forServer(); for a server it first asks the server for the database's name
 * and owner, and gives a failure message instead of steps when it cannot.
 */
#include "restoresteps.h"

#include "backupnotes.h"
#include "databasebackup.h"

#include "shared/data/aside/asidework.h"
#include "shared/data/state/appstate.h"
#include "shared/data/values/clock.h"
#include "shared/data/sessions/database.h"
#include "shared/data/sessions/dbtrouble.h"
#include "shared/data/files/folders.h"
#include "shared/data/sessions/serveraddress.h"
#include "shared/data/files/shellquoting.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QStringList>

#include <algorithm>

namespace RestoreSteps {

namespace {

// The other backups of `newest`'s kind in its folder: copies 数据备份 wrote
// there under names of the owner's.
QStringList copiesBeside(const QString &newest, const QStringList &generations)
{
    const QFileInfo fixed(newest);
    QStringList copies;
    // The pattern comes from newest's suffix, so for bak/clcrm.dump it matches *.dump, and only
    // files directly in that folder.
    const QStringList kind{QStringLiteral("*.") + fixed.suffix()};
    for (const QFileInfo &file : QDir(fixed.absolutePath()).entryInfoList(kind, QDir::Files)) {
        // Any file of that suffix that is not an exit generation counts as a copy, whatever its
        // name.
        if (!generations.contains(file.absoluteFilePath()))
            copies << file.absoluteFilePath();
    }
    return copies;
}

// Which decline a held backup belongs to, as its time: one held by notes
// of earlier versions stands alone.
QString declineOf(const Backup &backup)
{
    // A decline recorded in the notes wins. Otherwise the ISO text of heldAt (or of made) stands
    // in, so such a backup forms a group of its own unless another has the same time.
    if (!backup.decline.isEmpty())
        return backup.decline;
    return (backup.heldAt.isValid() ? backup.heldAt : backup.made).toString(Qt::ISODate);
}

// Held after a loss first, by decline, the newest first; in each, the shop
// from before it first (see backups()); then the others, newest first.
void inOrder(QList<Backup> &found)
{
    // stable_sort keeps equal backups in the order they were found. ISO times compare as text in
    // time order, so a descending string comparison puts the newest decline first.
    std::stable_sort(found.begin(), found.end(), [](const Backup &a, const Backup &b) {
        const bool aHeld = a.heldUntil.isValid(), bHeld = b.heldUntil.isValid();
        if (aHeld != bHeld)
            return aHeld;
        if (aHeld && declineOf(a) != declineOf(b))
            return declineOf(a) > declineOf(b);
        if (aHeld && a.asBefore != b.asBefore)
            return a.asBefore;
        return a.made > b.made;
    });
}

} // namespace

QList<Backup> backups(const QString &newest)
{
    // The date is taken once, on the calling thread, before the work starts.
    const QDate today = Clock::today();
    // Asked to stop, it lists the rest unread.
    std::optional<QList<Backup>> listed = AsideWork::run<QList<Backup>>(
        Db::Connection(),
        [newest, today](AsideWork::Control &control) {
            BackupNotes notes(newest);
            // Holds that ended before today are dropped first, so a backup past its day is listed
            // as an ordinary one.
            notes.endHoldsBefore(today);
            // Maps each exit generation to its time. A path that is missing here is a copy, and
            // its time falls back to the file's last modification (see below).
            QHash<QString, QDateTime> timed;
            for (const BackupGenerations::Earlier &backup : BackupGenerations::earlier(newest))
                timed.insert(backup.path, backup.made);
            const QStringList generations = BackupGenerations::all(newest);
            const QString fixed = QFileInfo(newest).absoluteFilePath();
            QList<Backup> found;
            // The generations come first and the copies after them; the fixed name is compared as
            // an absolute path, matching how copiesBeside() names files.
            for (const QString &path : generations + copiesBeside(newest, generations)) {
                const Backup::Kind kind = path == fixed          ? Backup::Kind::Newest
                                          : timed.contains(path) ? Backup::Kind::Earlier
                                                                 : Backup::Kind::Copy;
                Backup backup{kind, path, timed.value(path, QFileInfo(path).lastModified()), std::nullopt, {}, {}};
                // Once stopping has been asked, every backup that is left gets this reason and no
                // counts, so the list stays complete but unread.
                if (control.stopped())
                    backup.why = QStringLiteral("读取已停止");
                else
                    backup.holds = notes.holdings(path, &backup.why);
                // Holds are matched by file name alone. When several match, the last one in the
                // notes fills the fields.
                for (const BackupNotes::Hold &hold : notes.holds()) {
                    if (hold.name != QFileInfo(path).fileName())
                        continue;
                    backup.heldUntil = hold.until;
                    backup.heldAt = hold.since;
                    backup.left = hold.left;
                    backup.decline = hold.decline;
                    backup.asBefore = hold.asBefore;
                }
                found << backup;
            }
            inOrder(found);
            return found;
        },
        QStringLiteral("正在读取备份，请稍候…"), AsideWork::Stopping::Asks);
    // When the work gives no list, an empty one is returned.
    return listed.value_or(QList<Backup>());
}

QString shown(const Backup &backup)
{
    const QString made = backup.made.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    if (!backup.holds)
        return QStringLiteral("%1，无法读取（%2）").arg(made, backup.why);
    return made + QStringLiteral("，") + BackupGenerations::shown(*backup.holds);
}

namespace {

// The loss a held backup is kept for, "（2026-06-30 15:00 会员从 200 位减到
// 60 位）"; nothing when its notes do not say.
QString lossOf(const Backup &backup)
{
    // Holds noted without what the exit's backup left, or without the exit's time, give no loss
    // text.
    if (!backup.left || !backup.holds || !backup.heldAt.isValid())
        return {};
    const BackupGenerations::Holdings &before = *backup.holds, &after = *backup.left;
    QStringList fell;
    // A count has fell when the later value is under half the earlier. For 200 members down to 60:
    // 60 * 2 = 120 < 200, so it fell.
    const bool members = after.members * 2 < before.members;
    const bool consumptions = after.consumptions * 2 < before.consumptions;
    // The members line is also written when neither count fell, so the parentheses are never
    // empty.
    if (members || !consumptions)
        fell << QStringLiteral("会员从 %1 位减到 %2 位").arg(before.members).arg(after.members);
    if (consumptions)
        fell << QStringLiteral("消费记录从 %1 条减到 %2 条").arg(before.consumptions).arg(after.consumptions);
    return QStringLiteral("（%1 %2）").arg(backup.heldAt.toString(QStringLiteral("yyyy-MM-dd HH:mm")), fell.join(QStringLiteral("、")));
}

} // namespace

QString noteOf(const Backup &backup)
{
    // Unreadable comes before held, and held comes before the kind of backup, so a held backup
    // that cannot be read shows only the reason.
    if (!backup.holds)
        return QStringLiteral("无法读取：") + backup.why;
    if (backup.heldUntil.isValid())
        return QStringLiteral("数据大量减少之前的%1，保留到 %2").arg(lossOf(backup), backup.heldUntil.toString(Qt::ISODate));
    switch (backup.kind) {
    case Backup::Kind::Newest: return QStringLiteral("最近一次退出时的备份");
    case Backup::Kind::Earlier: return QStringLiteral("退出时的备份");
    case Backup::Kind::Copy: return QStringLiteral("数据备份另存的副本");
    }
    return {};
}

namespace {

// The first lines of the steps: which backup goes back, and what is lost.
QStringList chosen(const QString &named, const Backup &backup)
{
    // `named` is the file as the following steps refer to it, relative to the data folder or
    // absolute.
    QStringList lines{QStringLiteral("本程序不会自动恢复数据，备份要手工放回。要放回的备份：%1（%2）。").arg(named, shown(backup))};
    if (backup.heldUntil.isValid())
        lines << QStringLiteral("这个备份是%1。").arg(noteOf(backup));
    lines << QStringLiteral("放回后，数据库就是备份时的样子：备份之后录入和修改的数据都不在里面。");
    return lines;
}

} // namespace

QString forFile(const QString &dataFolder, const QString &databaseFile, const Backup &backup)
{
    const QString folder = QDir::toNativeSeparators(QDir::cleanPath(dataFolder));
    const QString local = QDir::cleanPath(dataFolder + QStringLiteral("/clcrm/clcrm.db"));
    const QString database = QDir::cleanPath(QDir(dataFolder).absoluteFilePath(databaseFile));
    // A workstation's database is the shared file; its backups are this
    // machine's own.
    const bool shared = database != local;
    // This machine's own database is named relative to the data folder because the terminal steps
    // cd there first; a shared file is named by its full path, quoted for the shell in `target`.
    const QString shownDatabase = shared ? QDir::toNativeSeparators(database) : QStringLiteral("clcrm/clcrm.db");
    const QString target = shared ? ShellQuoting::quoted(database) : QStringLiteral("clcrm/clcrm.db");
    // The backups are in the data folder's bak; named from there.
    const QString inFolder = QDir(dataFolder).relativeFilePath(backup.path);
    // A backup inside the data folder gets a relative path: /d/bak/clcrm.db from /d gives
    // bak/clcrm.db. One outside it gives ../..., and then its full path is used.
    const QString source = inFolder.startsWith(QLatin1String("../")) ? backup.path : inFolder;
    QStringList steps = chosen(QDir::toNativeSeparators(source), backup);
    steps << (shared ? QStringLiteral("1. 在每台使用共享数据库的收银机上关闭本程序（所有窗口）。")
                     : QStringLiteral("1. 关闭本程序（所有窗口）。"))
          << (shared ? QStringLiteral("2. 把这个备份文件复制为共享的数据库文件 %1，替换原来的文件。").arg(shownDatabase)
                     : QStringLiteral("2. 把这个备份文件复制为数据文件夹中的 clcrm/clcrm.db，替换原来的文件。"))
          << QStringLiteral("3. 如果数据库文件旁边有 clcrm.db-journal 文件，把它删除。")
          << QStringLiteral("4. 再启动本程序。")
          << QString()
          << QStringLiteral("数据文件夹：%1").arg(folder)
          << QStringLiteral("在终端中：")
          << QStringLiteral("    cd %1").arg(ShellQuoting::quoted(folder))
          << QStringLiteral("    cp %1 %2").arg(ShellQuoting::quoted(source), target)
          << QStringLiteral("    rm -f %1-journal").arg(target);
    return steps.join(QLatin1Char('\n'));
}

std::optional<ServerDatabase> serverDatabase(const Db::Connection &db, const QString &address)
{
    const auto reached = ServerAddress::parse(address);
    if (!reached)
        return std::nullopt;
    Db::Query q(db);
    // The server itself reports the connected database and the role that owns it (datdba resolved
    // through pg_get_userbyid). Either a failed query or no row gives nothing.
    if (!q.exec(QStringLiteral("select current_database(), pg_get_userbyid(datdba) from pg_database"
                               " where datname = current_database()"))
        || !q.next())
        return std::nullopt;
    // Host and port are taken as the counter parsed them from the address; the name and owner come
    // from the server.
    return ServerDatabase{reached->host, reached->port, q.value(0).toString(), q.value(1).toString()};
}

namespace {

// `sql` as a shell takes it pasted: in double quotes, unless it holds what a
// shell reads inside them.
QString shellSql(const QString &sql)
{
    // These are the characters a shell still reads inside double quotes: $, backslash, backtick
    // and the history mark !.
    static const QString read = QStringLiteral("\"$\\`!");
    const bool plain = std::none_of(sql.cbegin(), sql.cend(), [](QChar c) { return read.contains(c); });
    return plain ? QLatin1Char('"') + sql + QLatin1Char('"') : ShellQuoting::quoted(sql);
}

// The script that puts a dump back on the server, run by `sh -e`: it stops
// at the first command that fails, and begins by refusing while any
// connection is open on the database (the database, its owner and the
// server's options come after it). Whole or not at all: pg_restore in one
// transaction.
const char *const putBackScript[] = {
    "db=$1 owner=$2; shift 2",
    "on=$(psql \"$@\" -d postgres -X -A -t -c \"select datname from pg_stat_activity\")",
    "n=$(printf \"%s\\n\" \"$on\" | grep -c -x -F -- \"$db\" || true)",
    "if [ \"$n\" != 0 ]; then echo \"还有 $n 个连接连着数据库 $db，什么都没有改动：用第 3 步的命令查看是哪几台收银机，"
    "关闭它们上面的程序后，再执行这条命令。\" >&2; exit 1; fi",
    "dropdb \"$@\" --if-exists \"$db\"",
    "createdb \"$@\" -O \"$owner\" -E UTF8 -T template0 \"$db\"",
    "pg_restore \"$@\" --no-owner --role=\"$owner\" --single-transaction -d \"$db\"",
    "echo \"已经放回数据库 $db。\"",
};

} // namespace

QString forServer(const Backup &backup, const ServerDatabase &database)
{
    const QString dump = QDir::toNativeSeparators(backup.path);
    const QString db = ShellQuoting::quoted(database.database);
    // The copy on the server is named after the database, for example shop.dump, and both steps 2
    // and 4 refer to that name.
    const QString onServer = ShellQuoting::quoted(database.database + QStringLiteral(".dump"));
    // A server reached through its socket folder is on this machine; its
    // tools are pointed at that folder, at any other host at their own.
    const bool socket = database.host.startsWith(QLatin1Char('/'));
    const bool here = socket || database.host.isEmpty() || database.host == QLatin1String("localhost")
                      || database.host == QLatin1String("127.0.0.1") || database.host == QLatin1String("::1");
    QStringList at;
    // -h is passed only for a socket folder; -p is always passed. The same options go both to the
    // query in step 3 and to the script.
    if (socket)
        at << QStringLiteral("-h") << ShellQuoting::quoted(database.host);
    at << QStringLiteral("-p") << QString::number(database.port);
    const QString where = here ? QStringLiteral("本机（%1）").arg(database.host.isEmpty() ? QStringLiteral("localhost") : database.host)
                               : database.host;
    // The database's name goes in as psql's variable, which psql quotes.
    const QString connected = QStringLiteral("select client_addr, application_name, backend_start from pg_stat_activity"
                                             " where datname = :'db'");
    QStringList script;
    // Each script line is indented so that it sits inside the single-quoted argument of sh -c that
    // step 4 opens.
    for (const char *line : putBackScript)
        script << QStringLiteral("      ") + QString::fromUtf8(line);
    // In step 4, after sh -c '…', the word 放回备份 becomes $0; the database, the owner and the -h/-p
    // options become $1, $2 and the rest. The script shifts away the first two and passes "$@" to
    // every tool. The dump arrives on standard input, which pg_restore reads when no file is
    // given.
    return (chosen(dump, backup) + QStringList{
        QStringLiteral("数据库在 PostgreSQL 服务器上，备份（*.dump）要在服务器上放回："),
        QStringLiteral("本机使用的数据库：服务器 %1，端口 %2，数据库 %3，所有者 %4。")
            .arg(where).arg(database.port).arg(database.database, database.owner),
        QStringLiteral("备份文件只有本机的账户能读取（权限 0600）。"),
        QStringLiteral("1. 在每台使用数据库 %1 的收银机上关闭本程序。").arg(database.database),
        here ? QStringLiteral("2. 服务器就是本机：把备份文件复制到当前文件夹中，例如：")
             : QStringLiteral("2. 把备份文件复制到服务器上，例如："),
        here ? QStringLiteral("    cp %1 %2").arg(ShellQuoting::quoted(dump), onServer)
             : QStringLiteral("    scp %1 用户名@%2:%3").arg(ShellQuoting::quoted(dump), database.host, onServer),
        QStringLiteral("3. 在服务器上查看还有哪些收银机连着数据库 %1：列出的每一行是一个连接，client_addr 是那台收银机的地址"
                       "（空的是服务器本机），application_name 是 Cl_HY 的是本程序。一行也没有，才能放回：")
            .arg(database.database),
        QStringLiteral("    echo %1 | sudo -u postgres psql %2 -d postgres -v db=%3")
            .arg(shellSql(connected), at.join(QLatin1Char(' ')), db),
        QStringLiteral("4. 在服务器上，在 %1 所在的文件夹中，执行下面这一条命令（从 sudo 到 < %1 是一条命令，要整段一起复制）。"
                       "它先确认没有连接连着数据库 %2，有就停下，什么都不改动；再重新建立数据库 %2，以它的所有者 %3 恢复备份"
                       "（只动这一个数据库，同一台服务器上的其他数据库不受影响）。任何一步失败，它都停在那一步，不接着做后面的：")
            .arg(database.database + QStringLiteral(".dump"), database.database, database.owner),
        QStringLiteral("    sudo -u postgres sh -e -c '"),
    } + script + QStringList{
        QStringLiteral("    ' 放回备份 %1 %2 %3 < %4").arg(db, ShellQuoting::quoted(database.owner), at.join(QLatin1Char(' ')), onServer),
        QStringLiteral("   最后一行是“已经放回数据库 %1。”才算放回了。停下时，上面说明在哪一步、为什么：改正以后，再执行同一条命令。")
            .arg(database.database),
        QStringLiteral("   备份文件用 < 交给 pg_restore：postgres 账户不能读取别的账户权限 0600 的文件。"),
        QStringLiteral("   不加 --role=%1，数据表就属于 postgres，各收银机都会被拒绝访问（permission denied）。").arg(database.owner),
        QStringLiteral("   服务器上没有 sudo 时：先用 su 成为 root（只输入 su，不加 -，以便留在这个文件夹中），"
                       "再执行第 3 步和第 4 步的命令，把其中的 sudo -u postgres 换成 runuser -u postgres --。"),
        QStringLiteral("5. 再启动各收银机上的程序。"),
    }).join(QLatin1Char('\n'));
}

ForDatabaseInUse forDatabaseInUse()
{
    // For a file database, the steps need only the data folder and the connection string, both
    // captured by value.
    if (!Db::inUseIsOnServer()) {
        const QString dataFolder = DataFolder::path();
        const QString database = appState().ConnectionString;
        return {backups(DatabaseBackup::exitBackupPath()), {},
                [dataFolder, database](const Backup &backup) { return forFile(dataFolder, database, backup); }};
    }
    // Every name in the steps is the server's own, asked now.
    ForDatabaseInUse restore{backups(DatabaseBackup::serverBackupPath()), {}, {}};
    QString error;
    // On failure, `error` says why no connection could be made.
    const Db::Connection db = Db::inUse(&error);
    const auto database = serverDatabase(db, appState().ConnectionString);
    if (!database) {
        // A valid connection means the query failed, so its last error is shown; otherwise the
        // connect error is shown. `steps` stays empty in this case.
        restore.failure = Result::failed(Reason::readFailed(), db.isValid() ? DbTrouble::said(db.lastError()) : error).error;
        return restore;
    }
    // The lambda keeps its own copy of the server's details, so the steps can be written after
    // this function returns.
    restore.steps = [database = *database](const Backup &backup) { return forServer(backup, database); };
    return restore;
}

} // namespace RestoreSteps
