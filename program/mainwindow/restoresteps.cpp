/*
 * Composes the restore instructions shown to an operator as newline-joined text, one version for a
 * database file and one for a PostgreSQL server dump. forFile tells this machine's own file from a
 * shared one by comparing cleaned paths. Both versions pass paths through forShell, so their
 * terminal commands can be pasted as they stand.
 */
#include "restoresteps.h"

#include <QDir>
#include <QStringList>

#include <algorithm>

namespace RestoreSteps {

namespace {

// `path` as a shell takes it when pasted: quoted when it holds a blank or a
// character the shell reads itself.
QString forShell(const QString &path)
{
    // Non-ASCII characters count as plain, so a Chinese folder name stays unquoted; any blank or
    // other shell character makes the whole path quoted.
    const bool plain = std::all_of(path.cbegin(), path.cend(), [](QChar c) {
        return c.unicode() > 127 || c.isLetterOrNumber() || QStringLiteral("/._-+,:@%").contains(c);
    });
    if (plain)
        return path;
    QString quoted = path;
    // A quote cannot be escaped inside single quotes, so each ' becomes '\'' (close, escaped
    // quote, reopen): it's becomes 'it'\''s'.
    return QLatin1Char('\'') + quoted.replace(QLatin1Char('\''), QLatin1String("'\\''")) + QLatin1Char('\'');
}

} // namespace

QString forFile(const QString &dataFolder, const QString &databaseFile)
{
    const QString folder = QDir::toNativeSeparators(QDir::cleanPath(dataFolder));
    // The machine's own file, cleaned like `database` so that the two compare equal whatever
    // separators or dots the folder held.
    const QString local = QDir::cleanPath(dataFolder + QStringLiteral("/clcrm/clcrm.db"));
    // A relative databaseFile is taken against the data folder; an absolute one stays as it is.
    const QString database = QDir::cleanPath(QDir(dataFolder).absoluteFilePath(databaseFile));
    // A workstation's database is the shared file; its backups are this
    // machine's own.
    const bool shared = database != local;
    const QString shownDatabase = shared ? QDir::toNativeSeparators(database) : QStringLiteral("clcrm/clcrm.db");
    // The commands run after cd into the data folder, so the own file is named relatively and a
    // shared one by its absolute, shell-quoted path.
    const QString target = shared ? forShell(database) : QStringLiteral("clcrm/clcrm.db");
    QStringList steps{
        QStringLiteral("本程序不会自动恢复数据，备份要手工放回："),
        shared ? QStringLiteral("1. 在每台使用共享数据库的收银机上关闭本程序（所有窗口）。")
               : QStringLiteral("1. 关闭本程序（所有窗口）。"),
        shared ? QStringLiteral("2. 把备份文件复制为共享的数据库文件 %1，替换原来的文件。").arg(shownDatabase)
               : QStringLiteral("2. 把备份文件复制为数据文件夹中的 clcrm/clcrm.db，替换原来的文件。"),
        QStringLiteral("   退出时的备份是 bak/clcrm.db；更早的备份也在 bak 中，文件名里是备份的时间（clcrm-时间.db）。"),
        QStringLiteral("3. 如果数据库文件旁边有 clcrm.db-journal 文件，把它删除。"),
        QStringLiteral("4. 再启动本程序。"),
        QString(),
        QStringLiteral("数据文件夹：%1").arg(folder),
        QStringLiteral("在终端中："),
        QStringLiteral("    cd %1").arg(forShell(folder)),
        QStringLiteral("    cp bak/clcrm.db %1").arg(target),
        QStringLiteral("    rm -f %1-journal").arg(target),
    };
    return steps.join(QLatin1Char('\n'));
}

QString forServer(const QString &dump)
{
    // The text shows the native path; only the scp line quotes it for the shell.
    const QString shown = QDir::toNativeSeparators(dump);
    return QStringList{
        QStringLiteral("数据库在 PostgreSQL 服务器上，备份（*.dump）要在服务器上放回："),
        QStringLiteral("退出时的备份在本机的 %1；更早的备份也在同一文件夹中，文件名里是备份的时间（clcrm-时间.dump）。")
            .arg(shown),
        QStringLiteral("备份文件只有本机的账户能读取（权限 0600）。"),
        QStringLiteral("1. 在每台收银机上关闭本程序。"),
        QStringLiteral("2. 把备份文件复制到服务器上（服务器就是本机时不用复制），例如："),
        QStringLiteral("    scp %1 用户名@服务器:clcrm.dump").arg(forShell(shown)),
        QStringLiteral("3. 在服务器上，在 clcrm.dump 所在的文件夹中，重新建立数据库，再以店铺的角色 clcrm 恢复备份："),
        QStringLiteral("    sudo -u postgres dropdb clcrm"),
        QStringLiteral("    sudo -u postgres createdb -O clcrm -E UTF8 -T template0 clcrm"),
        QStringLiteral("    sudo -u postgres pg_restore --no-owner --role=clcrm -d clcrm < clcrm.dump"),
        QStringLiteral("   备份文件用 < 交给 pg_restore：postgres 账户不能读取别的账户权限 0600 的文件。"),
        QStringLiteral("   不加 --role=clcrm，数据表就属于 postgres，各收银机都会被拒绝访问（permission denied）。"),
        QStringLiteral("4. 再启动各收银机上的程序。"),
    }.join(QLatin1Char('\n'));
}

} // namespace RestoreSteps
