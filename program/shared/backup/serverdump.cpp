#include "serverdump.h"

#include "shared/data/sessions/dbtrouble.h"
#include "shared/data/sessions/serveraddress.h"
#include "shared/data/sessions/serversession.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <functional>

#include <cerrno>
#include <cstring>

namespace ServerDump {

namespace {

QString program()
{
    return QStandardPaths::findExecutable(QStringLiteral("pg_dump"));
}

// Starts a PostgreSQL client tool under a locale every system has: Debian's
// tools are a perl wrapper that warns about a LANG naming a locale that is not
// installed, and the tools' own messages are read in English below.
void startTool(QProcess &process, const QString &tool, const QStringList &arguments)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    environment.remove(QStringLiteral("LANGUAGE"));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(tool, arguments);
}

// What the tool itself said, on one line: its lines begin with its name
// ("pg_dump: error: …"), their continuations with a tab; a wrapper's
// warnings ("perl: warning: …") and whatever else came along are left out.
QString toolSaid(const QString &tool, const QByteArray &stderrText)
{
    const QString prefix = QFileInfo(tool).fileName() + QLatin1Char(':');
    QStringList kept;
    bool inOwn = false;
    for (const QString &line : QString::fromUtf8(stderrText).split(QLatin1Char('\n'))) {
        if (line.trimmed().isEmpty())
            continue;
        const bool continued = line.front().isSpace();
        if (!continued)
            inOwn = line.startsWith(prefix);
        if (inOwn)
            kept << line;
    }
    return kept.join(QLatin1Char(' ')).simplified();
}

// Whether what pg_dump or pg_restore said is that the disk is full.
bool saysDiskFull(const QString &said)
{
    return said.contains(QLatin1String("No space left on device"))
           || said.contains(QString::fromLocal8Bit(std::strerror(ENOSPC)));
}

// Why pg_dump failed: a server that does not answer or does not let this
// machine in is said as the login says it; anything else is the copy's own
// failure.
QString reasonOf(const ServerAddress &server, const QString &said)
{
    // The login's reasons begin by asking whether the server answers: asked
    // once only, since a server that does not costs its time-out.
    if (saysDiskFull(said))
        return Reason::diskFull();
    if (said.contains(QLatin1String("connection to server"), Qt::CaseInsensitive))
        return DbTrouble::reason(DbTrouble::ofServerLogin(server, QSqlError(QString(), said)));
    return DbTrouble::answers(server) ? Reason::writeFailed() : DbTrouble::reason(DbTrouble::Kind::NoAnswer);
}

} // namespace

bool available()
{
    return !program().isEmpty();
}

QString serverBackupsApply()
{
    return QStringLiteral("数据库在服务器上，本机没有安装 pg_dump，不能在本机备份；请使用服务器自己的备份。");
}

Result dump(const QString &address, const QString &target, const std::function<bool()> &stopped)
{
    const auto server = ServerAddress::parse(address);
    if (!server)
        return Result::failed(Reason::noDatabase(), QStringLiteral("服务器地址不正确"));
    const QString pgDump = program();
    if (pgDump.isEmpty())
        return Result::failed(serverBackupsApply());
    QProcess process;
    // The program's own connection settings: its password file, and the
    // time-outs after which a dead network path ends the copy.
    startTool(process, pgDump,
              {QStringLiteral("--format=custom"), QStringLiteral("--no-password"), QStringLiteral("--file=") + target,
               QStringLiteral("--dbname=") + Db::ServerSession::conninfo(*server)});
    if (!process.waitForStarted(10000))
        return Result::failed(Reason::writeFailed(), process.errorString());
    // A large database takes a while; the server is never held up by it.
    // Asked a few times a second whether it was stopped.
    constexpr int limitMs = 30 * 60 * 1000;
    QElapsedTimer took;
    took.start();
    while (!process.waitForFinished(stopped ? 200 : limitMs) && process.state() != QProcess::NotRunning) {
        const bool stop = stopped && stopped();
        if (!stop && took.elapsed() < limitMs)
            continue;
        process.kill();
        process.waitForFinished();
        return Result::failed(Reason::writeFailed(), stop ? QStringLiteral("已停止") : QStringLiteral("pg_dump 没有结束"));
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        // pg_dump writes several lines, indented with tabs.
        const QString said = toolSaid(pgDump, process.readAllStandardError());
        return Result::failed(reasonOf(*server, said), said);
    }
    return Result::done();
}

namespace {

QString restoreProgram()
{
    return QStandardPaths::findExecutable(QStringLiteral("pg_restore"));
}

// Reads the rows of `tables` in the dump at `path` with pg_restore, handing
// `row` the table of each until it answers false; false when the dump cannot
// be read (no pg_restore, one older than the dump's format, a damaged file),
// with what stood in the way in `why`.
bool readRows(const QString &path, const QStringList &tables, const std::function<bool(const QString &table)> &row,
              QString *why)
{
    const QString pgRestore = restoreProgram();
    if (pgRestore.isEmpty()) {
        *why = QStringLiteral("本机没有 pg_restore");
        return false;
    }
    QStringList arguments = {QStringLiteral("--data-only"), QStringLiteral("--file=-")};
    for (const QString &table : tables)
        arguments << QStringLiteral("--table=") + table.toLower();
    QProcess process;
    startTool(process, pgRestore, arguments << path);
    if (!process.waitForStarted(10000)) {
        *why = process.errorString();
        return false;
    }
    // A table's data comes as "COPY public.name (…) FROM stdin;", its rows,
    // then "\.".
    QString table;
    do {
        while (process.canReadLine()) {
            const QByteArray line = process.readLine();
            if (!table.isEmpty() && line != "\\.\n") {
                if (!row(table)) {
                    process.kill();
                    process.waitForFinished();
                    return true;
                }
                continue;
            }
            table.clear();
            if (line.startsWith("COPY ") && line.trimmed().endsWith("FROM stdin;")) {
                const QByteArray name = line.mid(5, line.indexOf(' ', 5) - 5);
                table = QString::fromUtf8(name.mid(name.lastIndexOf('.') + 1)).remove(QLatin1Char('"')).toLower();
            }
        }
    } while (process.waitForReadyRead(60000));
    if (process.state() != QProcess::NotRunning) {
        process.kill(); // silent for a minute
        process.waitForFinished();
        *why = QStringLiteral("pg_restore 没有结束");
        return false;
    }
    if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return true;
    *why = toolSaid(pgRestore, process.readAllStandardError());
    return false;
}

} // namespace

bool restoreAvailable()
{
    return !restoreProgram().isEmpty();
}

QString installRestore()
{
    return QStringLiteral("读取以前的备份（*.dump）要用 pg_restore，本机没有安装它：在能读取之前，bak 中的备份都保留不变，"
                          "不会自动删除，占用的磁盘空间会越来越大。请安装 Debian 软件包 postgresql-client"
                          "（例如：sudo apt-get install postgresql-client），以后的备份就会照常清理。");
}

std::optional<bool> holdsRows(const QString &path, const QStringList &tables)
{
    bool any = false;
    QString why;
    // The first row is enough, the rest is not read.
    if (!readRows(path, tables, [&any](const QString &) { return !(any = true); }, &why))
        return std::nullopt;
    return any;
}

std::optional<QHash<QString, qint64>> rowCounts(const QString &path, const QStringList &tables, QString *why)
{
    QHash<QString, qint64> counts;
    for (const QString &table : tables)
        counts.insert(table.toLower(), 0);
    QString said;
    if (!readRows(path, tables,
                  [&counts](const QString &table) {
                      ++counts[table];
                      return true;
                  },
                  &said)) {
        if (why)
            *why = said;
        return std::nullopt;
    }
    return counts;
}

} // namespace ServerDump
