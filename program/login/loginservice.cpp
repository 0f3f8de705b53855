/*
 * Turns the local settings into the database location, writes the startup messages for a database
 * or data folder that cannot be used, and carries the login checks. locateDatabase feeds
 * startTrouble, which joins the location with a DbTrouble into one text and decides whether the
 * work-mode dialog is offered. A login first runs named, which reads the operator rows for a name,
 * then checked, which matches the typed password against those rows. check does both in one call.
 * applyLogin then copies the accepted row into the shared AppState.
 */
#include "loginservice.h"

#include "operators.h"
#include "recordingpurge.h"

#include "shared/backup/backupgenerations.h"
#include "shared/data/state/appstate.h"
#include "shared/data/saves/commitkeys.h"
#include "shared/data/sessions/database.h"
#include "shared/data/schema/drivesettings.h"
#include "shared/data/state/passwords.h"
#include "shared/data/files/folders.h"
#include "shared/data/state/rights.h"
#include "shared/data/sessions/serveraddress.h"
#include "shared/data/files/shellquoting.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/statvfs.h>

namespace Login {

namespace {

// "<what>：<path>（<time>）" of a backup.
QString backupLine(const QString &what, const QString &backup)
{
    return what + QStringLiteral("：") + BackupGenerations::shown(backup);
}

// What lets this account write a database file it may only read.
QString readOnlyAdvice(const QString &file)
{
    // A read-only mount is checked first, because no change of owner or mode helps there; if
    // statvfs itself fails, the disk counts as writable and the ownership advice follows.
    const QString account = DataFolderAccess::accountName();
    struct statvfs disk{};
    if (::statvfs(QFile::encodeName(file).constData(), &disk) == 0 && (disk.f_flag & ST_RDONLY))
        return QStringLiteral("这个文件所在的磁盘是只读挂载的：请把它重新挂载为可写（或把数据库放到可写的磁盘上），再启动本程序。");
    // Built once and shown in both remaining answers; only the sentence around it differs between
    // an own file and another account's.
    const QString command = DataFolderAccess::writeCommand(file, false);
    if (DataFolderAccess::ownedByAccount(file))
        return QStringLiteral("这个文件属于账户 %1，但没有写入权限：请给它加上写入权限（例如：%2），再启动本程序。")
            .arg(account, command);
    return QStringLiteral("这个文件属于别的账户：请把它交给账户 %1（例如：%2），再启动本程序。").arg(account, command);
}

} // namespace

// Starts from the local database and keeps it whenever the local settings cannot be read, so a
// standalone machine and an unreadable settings row both end on the local file with no work path.
Location locateDatabase()
{
    Location where{DataFolder::localDatabase(), {}, {}};
    const auto local = DriveInfo::settings(Db::local());
    if (!local)
        return where;
    // Only WorkModel "1" redirects: a WorkPath that parses as a server address goes to
    // serverDatabase, any other to shareDatabase. Either may return an empty path, which
    // startTrouble reports as unreachable. delRecDay is taken from the local row in every mode.
    if (local->workModel == QLatin1String("1")) {
        where.databasePath = ServerAddress::looksLikeOne(local->workPath) ? serverDatabase(local->workPath)
                                                                          : shareDatabase(local->workPath);
        where.workPath = local->workPath;
    }
    where.delRecDay = local->delRecDay;
    return where;
}

// Builds the message line by line: a header, the place, the reason, then advice chosen by the
// trouble kind. An empty databasePath replaces the given trouble with BadAddress or BadShare,
// since the work path itself is at fault.
StartTrouble startTrouble(const Location &where, const DbTrouble::Trouble &why)
{
    using DbTrouble::Kind;
    // Decided from workPath, not databasePath, because it only names which setting is wrong when
    // the path is empty.
    const bool server = ServerAddress::looksLikeOne(where.workPath);
    QString place;
    DbTrouble::Trouble trouble = why;
    if (where.databasePath.isEmpty()) {
        // A workstation whose WorkPath leads nowhere.
        place = QStringLiteral("联网设置中的%1“%2”").arg(server ? QStringLiteral("服务器地址") : QStringLiteral("共享目录"),
                                                     where.workPath.trimmed());
        trouble = {server ? Kind::BadAddress : Kind::BadShare, {}};
    } else if (ServerAddress::looksLikeOne(where.databasePath)) {
        // A server database is named by its address text, a file by its native path.
        place = QStringLiteral("数据库服务器 ") + where.databasePath;
    } else {
        place = QStringLiteral("数据库文件 ") + QDir::toNativeSeparators(where.databasePath);
    }
    // The path is said once, as the place.
    const bool pathAsDetail = trouble.kind == Kind::NoFile || trouble.kind == Kind::EmptyFile
                              || trouble.kind == Kind::FolderInPlace || trouble.kind == Kind::ReadOnlyFile;
    // For NoFile, EmptyFile, FolderInPlace and ReadOnlyFile the detail is dropped, because it
    // would repeat the path already shown as the place; other kinds keep it after the reason.
    QStringList lines = {QStringLiteral("数据库无法打开。"), QStringLiteral("查找的位置：") + place,
                         QStringLiteral("原因：") + Result::failed(DbTrouble::reason(trouble.kind),
                                                                pathAsDetail ? QString() : trouble.detail).error};

    // Only this machine's own database file gets backup advice, and this flag also decides the
    // return: the dialog is never offered for it.
    const bool ownFile = DataFolder::isLocalDatabase(where.databasePath);
    // The kinds that copying a backup over the file can cure; ReadOnlyFile is not among them, as
    // it needs rights, not data.
    const bool putBack = trouble.kind == Kind::NoFile || trouble.kind == Kind::EmptyFile || trouble.kind == Kind::Damaged
                         || trouble.kind == Kind::NotOurs || trouble.kind == Kind::CoreMissing
                         || trouble.kind == Kind::FolderInPlace;
    const QString database = QDir::toNativeSeparators(where.databasePath);
    const bool folder = trouble.kind == Kind::FolderInPlace;
    // Read-only advice is given for any location, own file or not.
    if (trouble.kind == Kind::ReadOnlyFile)
        lines << readOnlyAdvice(where.databasePath);
    // NotOurs and CoreMissing say the file was left untouched, and a folder says the folder was
    // left. NoFile and EmptyFile add, when the data folder already holds data, that no empty
    // database replaces it.
    if (ownFile && putBack) {
        if (trouble.kind == Kind::NotOurs || trouble.kind == Kind::CoreMissing)
            lines << QStringLiteral("程序没有改动这个文件，也不会在其中建立数据表。");
        else if (folder)
            lines << QStringLiteral("程序没有改动这个文件夹。");
        else if (trouble.kind != Kind::Damaged && DataFolder::holdsData())
            lines << QStringLiteral("数据文件夹中已有数据（备份、照片、附件或短信），程序不会用一个新的空数据库代替它。");
        // A folder in the file's place goes first.
        const QString moveFolder = folder ? QStringLiteral("把文件夹 %1 移到别处，再").arg(database) : QString();
        // The first entry is the one the text presents as the newest backup, and the one the
        // restore steps name.
        const QStringList backups = BackupGenerations::all(BackupGenerations::localBackup());
        // With no backup, only the searched folder is named; for a folder in the file's place, the
        // instruction to move it aside is still given.
        if (backups.isEmpty()) {
            lines << QStringLiteral("在 %1 中没有找到备份。")
                         .arg(QDir::toNativeSeparators(QFileInfo(BackupGenerations::localBackup()).absolutePath()));
            if (folder)
                lines << QStringLiteral("请先关闭本程序，%1启动本程序。").arg(moveFolder);
        } else {
            lines << backupLine(QStringLiteral("最新的备份"), backups.first());
            // The file holds the shop: a backup older than it loses what came after.
            if (trouble.kind == Kind::CoreMissing)
                lines << QStringLiteral("这个文件中有本店的数据：用备份替换它，备份时间（%1）之后录入的会员、消费和充值都会丢失；"
                                        "替换之前，请先把这个文件另外复制保存一份。")
                             .arg(BackupGenerations::madeAt(backups.first()));
            // moveFolder is empty unless a folder sits in the file's place, so for other kinds the
            // step reads straight into the copy. The journal clause appears only when a file
            // "<database>-journal" exists.
            lines << QStringLiteral("恢复方法：先关闭本程序，%1把这个备份文件复制为 %2（替换原来的文件）%3，再启动本程序。")
                         .arg(moveFolder, database,
                              // A journal left beside a damaged file would be played into the backup.
                              QFileInfo::exists(where.databasePath + QStringLiteral("-journal"))
                                  ? QStringLiteral("，并删除旁边的 %1-journal 文件").arg(QFileInfo(where.databasePath).fileName())
                                  : QString());
            // An empty shop's backups never push out the shop's: say where it is.
            const QString shop = BackupGenerations::newestHoldingShop(BackupGenerations::localBackup());
            // Named only when it differs from the newest backup, so a newest backup that already
            // holds the shop is not listed twice.
            if (!shop.isEmpty() && shop != backups.first())
                lines << backupLine(QStringLiteral("最新的备份中没有会员和消费记录；有数据的最新备份"), shop);
            if (backups.size() > 1)
                lines << QStringLiteral("更早的备份也在同一文件夹中，文件名里是备份的时间。");
        }
    }
    // The work mode is kept in this machine's own file: only while that one
    // can be read can the dialog's save mend anything.
    if (ownFile)
        return {lines.join(QLatin1Char('\n')), false};
    // Every other location (a server, a share, or an empty path) gets a blank line and the
    // question about opening the network settings.
    lines << QString() << QStringLiteral("现在打开“联网设置”吗？");
    return {lines.join(QLatin1Char('\n')), true};
}

// Same shape as startTrouble, but it never offers the work-mode dialog: header, folder, reason
// with the system's text, then one advice line chosen by what stands in the way.
StartTrouble dataFolderTrouble(const DataFolderAccess::Problem &problem)
{
    const QString folder = QDir::toNativeSeparators(problem.folder);
    const QString account = DataFolderAccess::accountName();
    QStringList lines = {QStringLiteral("数据库无法打开。"), QStringLiteral("查找的位置：数据文件夹 ") + folder,
                         QStringLiteral("原因：") + Result::failed(DbTrouble::reason(DbTrouble::Kind::NoDataFolder),
                                                                problem.systemText)
                                                        .error};
    // When CLCRM_HOME is set, each advice also offers pointing it at another folder.
    const bool chosen = !qEnvironmentVariable("CLCRM_HOME").isEmpty();
    // A file where the folder should be is handled first: nothing else helps until it is moved.
    if (!problem.fileInPlace.isEmpty()) {
        lines << QStringLiteral("%1 是一个文件，不是文件夹：请把它移走%2，再启动本程序。")
                     .arg(QDir::toNativeSeparators(problem.fileInPlace),
                          chosen ? QStringLiteral("，或者把 CLCRM_HOME 设为别的文件夹") : QString());
    } else if (!problem.ownLocked.isEmpty() || QFileInfo(problem.folder).isDir()) {
        // A folder that is there: the account's own gives itself the right;
        // another account's is given to it, and made writable when its mode
        // forbids its owner too.
        lines << DataFolderAccess::folderAdvice(problem.ownLocked.isEmpty() ? problem.folder : problem.ownLocked)
                     + (chosen ? QStringLiteral("，或者把 CLCRM_HOME 设为账户 %1 可以写入的文件夹").arg(account) : QString())
                     + QStringLiteral("，再启动本程序。");
    } else {
        // No folder at all: the advice creates it and hands it to the account, with the path
        // shell-quoted so the command can be pasted as is.
        lines << QStringLiteral("请建立这个文件夹并交给账户 %1（例如：sudo mkdir -p %2 && sudo chown %1: %2）%3，再启动本程序。")
                     .arg(account, ShellQuoting::quoted(folder),
                          chosen ? QStringLiteral("，或者把 CLCRM_HOME 设为账户 %1 可以写入的文件夹").arg(account) : QString());
    }
    return {lines.join(QLatin1Char('\n')), false};
}

QString shareDatabase(const QString &workPath)
{
    // Never resolved against the working folder: a relative share names
    // whatever file happens to lie there.
    const QString share = QDir::fromNativeSeparators(workPath.trimmed());
    // An empty or relative share yields an empty path. For example, " /mnt/shop " trims to
    // "/mnt/shop" and gives "/mnt/shop/clcrm.db", while "shop" gives "".
    return QDir::isAbsolutePath(share) && !share.isEmpty() ? QDir(share).filePath(QStringLiteral("clcrm.db")) : QString();
}

QString serverDatabase(const QString &workPath)
{
    // An address that parse rejects yields an empty path, which startTrouble then reports as
    // BadAddress.
    const auto address = ServerAddress::parse(workPath);
    return address ? address->text() : QString();
}

// An invalid connection returns no names and leaves error untouched; a failed query fills error
// only when a pointer was passed.
QStringList operatorNames(Db::Connection db, QString *error)
{
    QStringList names;
    if (!db.isValid())
        return names;
    Db::Query q(db);
    if (q.exec(QStringLiteral("select user_name from sys_user order by User_id"))) {
        while (q.next())
            names << q.value(0).toString();
    } else if (error) {
        *error = Db::readFailure(db, DbTrouble::said(q.lastError()));
    }
    return names;
}

Attempt check(Db::Connection db, const QString &name, const QString &password)
{
    // Runs both steps on the caller's thread, for callers that need no split.
    return checked(named(db, name), password);
}

// A blank name stays EmptyName without touching the database; a failed read and a name with no
// rows both give UnknownName.
Named named(Db::Connection db, const QString &name)
{
    Named found;
    if (name.trimmed().isEmpty())
        return found;
    const auto rows = Operators::named(db, name);
    if (!rows || rows->isEmpty()) {
        found.outcome = Outcome::UnknownName;
        return found;
    }
    // LoggedIn here only means rows were found; checked still has to match the password.
    found.outcome = Outcome::LoggedIn;
    found.rows = *rows;
    return found;
}

Attempt checked(const Named &named, const QString &password)
{
    Attempt attempt;
    attempt.outcome = named.outcome;
    if (named.outcome != Outcome::LoggedIn)
        return attempt;
    const QSqlRecord *match = Operators::withPassword(named.rows, password);
    // Without a match the first row is still kept, so a WrongPassword attempt carries an operator
    // row too.
    attempt.operatorRow = match ? *match : named.rows.first();
    attempt.outcome = match ? Outcome::LoggedIn : Outcome::WrongPassword;
    return attempt;
}

bool mayBuildTables(const QSqlRecord &operatorRow)
{
    // The rights are built from the row itself, not read from AppState, so this can be asked
    // before applyLogin runs.
    return Rights::has(Rights::buildUserRights(operatorRow), QStringLiteral("per"));
}

QString buildQuestion()
{
    return QStringLiteral("服务器上的数据库还没有数据表。\n现在建立数据表并写入初始数据吗？");
}

QString buildNotAllowed()
{
    return QStringLiteral("服务器上的数据库还没有数据表，请用有系统设置权限的操作员登录后建立");
}

std::optional<QString> commitKeysNotice(const Db::Connection &db)
{
    // A notice is returned only when the connection lacks the commit-key table and its location
    // parses as a server address; a local file or an unparsable location gives nothing.
    if (!db.lacksCommitKeys())
        return std::nullopt;
    const auto address = ServerAddress::parse(db.location());
    if (!address)
        return std::nullopt;
    // The role that logged in, also where the address leaves it out.
    const QString role = Db::scalar(db, {QStringLiteral("select session_user"), {}}).value_or(address->user).toString();
    // The owner is shown the table's own creation SQL, followed by a grant of select, insert and
    // delete to the role found above.
    const QString table = CommitKeys::tableSql();
    return QStringLiteral("服务器 %1（端口 %2）上的数据库 %3 里没有保存核对表 commitkeys，本工作站的登录角色 %4 无权建立它。"
                          "没有这张表，保存时网络一旦中断，程序就无法查明那次保存是否已经存入，只能说结果未知。\n"
                          "请数据库的所有者在服务器上执行一次：\n"
                          "psql -h %1 -p %2 -d %3\n"
                          "%5;\n"
                          "GRANT SELECT, INSERT, DELETE ON commitkeys TO %4;\n"
                          "或者用所有者的角色启动一次本程序。")
        .arg(address->host, QString::number(address->port), db.databaseName(), role, table);
}

QString refusal(Outcome outcome)
{
    // Each enum value has its text; the trailing return only covers a value outside the enum.
    switch (outcome) {
    case Outcome::LoggedIn: return {};
    case Outcome::EmptyName: return QStringLiteral("用户名不能为空");
    case Outcome::UnknownName: return QStringLiteral("用户名不存在,系统默认帐号选system，密码为空");
    case Outcome::WrongPassword: return QStringLiteral("用户密码不对,系统默认帐号选system，密码为空");
    }
    return {};
}

// Meant for the row of a LoggedIn attempt, because a WrongPassword attempt also carries a row.
// Besides the rights, it stores the operator's id and reads the recording folder through the
// connection.
void applyLogin(Db::Connection db, const QSqlRecord &operatorRow)
{
    AppState &state = appState();
    state.OperatorName = operatorRow.value(QStringLiteral("user_name")).toString();
    state.OperatorId = operatorRow.value(QStringLiteral("User_id")).toLongLong();
    state.UserRights = Rights::buildUserRights(operatorRow);
    state.RecordFolder = RecordingPurge::recordingFolder(db);
}

} // namespace Login
