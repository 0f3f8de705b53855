#include "serverdump.h"

#include "dbtrouble.h"
#include "serveraddress.h"
#include "serversession.h"

#include <QProcess>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>

namespace ServerDump {

namespace {

QString program()
{
    return QStandardPaths::findExecutable(QStringLiteral("pg_dump"));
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

Result dump(const QString &address, const QString &target)
{
    const auto server = ServerAddress::parse(address);
    if (!server)
        return Result::failed(Reason::noDatabase(), QStringLiteral("服务器地址不正确"));
    const QString pgDump = program();
    if (pgDump.isEmpty())
        return Result::failed(serverBackupsApply());
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    // The program's own connection settings: its password file, and the
    // time-outs after which a dead network path ends the copy.
    process.start(pgDump, {QStringLiteral("--format=custom"), QStringLiteral("--no-password"),
                           QStringLiteral("--file=") + target,
                           QStringLiteral("--dbname=") + Db::ServerSession::conninfo(*server)});
    if (!process.waitForStarted(10000))
        return Result::failed(Reason::writeFailed(), process.errorString());
    // A large database takes a while; the server is never held up by it.
    if (!process.waitForFinished(30 * 60 * 1000)) {
        process.kill();
        process.waitForFinished();
        return Result::failed(Reason::writeFailed(), QStringLiteral("pg_dump 没有结束"));
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        // pg_dump writes several lines, indented with tabs.
        const QString said = QString::fromLocal8Bit(process.readAllStandardError()).simplified();
        return Result::failed(reasonOf(*server, said), said);
    }
    return Result::done();
}

std::optional<bool> holdsRows(const QString &path, const QStringList &tables)
{
    const QString pgRestore = QStandardPaths::findExecutable(QStringLiteral("pg_restore"));
    if (pgRestore.isEmpty())
        return std::nullopt;
    QStringList arguments = {QStringLiteral("--data-only"), QStringLiteral("--file=-")};
    for (const QString &table : tables)
        arguments << QStringLiteral("--table=") + table.toLower();
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(pgRestore, arguments << path);
    if (!process.waitForStarted(10000))
        return std::nullopt;
    // A table's data comes as "COPY … FROM stdin;", its rows, then "\.":
    // the first row is enough, the rest is not read.
    bool inData = false;
    do {
        while (process.canReadLine()) {
            const QByteArray line = process.readLine().trimmed();
            if (inData && line != "\\.") {
                process.kill();
                process.waitForFinished();
                return true;
            }
            inData = line.startsWith("COPY ") && line.endsWith("FROM stdin;");
        }
    } while (process.waitForReadyRead(60000));
    if (process.state() != QProcess::NotRunning) {
        process.kill(); // silent for a minute
        process.waitForFinished();
        return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return false;
}

} // namespace ServerDump
