#include "shared/data/sessions/dbtrouble.h"

#include "shared/data/saves/result.h"
#include "shared/data/sessions/serveraddress.h"

#include <QFile>
#include <QRegularExpression>

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>

namespace DbTrouble {

namespace {

// SQLite's primary result codes that say what became of the file.
constexpr int sqliteIoError = 10, sqliteCorrupt = 11, sqliteCantOpen = 14, sqlitePermission = 3, sqliteAuth = 23, sqliteNotADatabase = 26;

// Waits for a socket that connects without blocking.
bool connected(int fd, const sockaddr *to, socklen_t length, int timeoutMs)
{
    if (::connect(fd, to, length) == 0)
        return true;
    if (errno != EINPROGRESS)
        return false;
    pollfd p{fd, POLLOUT, 0};
    if (::poll(&p, 1, timeoutMs) != 1)
        return false;
    int error = 0;
    socklen_t size = sizeof error;
    return ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
}

bool socketAnswers(const QString &folder, int port, int timeoutMs)
{
    const QByteArray path = QFile::encodeName(folder + QStringLiteral("/.s.PGSQL.") + QString::number(port));
    sockaddr_un to{};
    to.sun_family = AF_UNIX;
    if (size_t(path.size()) >= sizeof to.sun_path)
        return false;
    std::memcpy(to.sun_path, path.constData(), size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool ok = connected(fd, reinterpret_cast<const sockaddr *>(&to), sizeof to, timeoutMs);
    ::close(fd);
    return ok;
}

bool hostAnswers(const QString &host, int port, int timeoutMs)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    if (::getaddrinfo(host.toUtf8().constData(), QByteArray::number(port).constData(), &hints, &found) != 0)
        return false;
    bool ok = false;
    for (addrinfo *a = found; a && !ok; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0)
            continue;
        ok = connected(fd, a->ai_addr, a->ai_addrlen, timeoutMs);
        ::close(fd);
    }
    ::freeaddrinfo(found);
    return ok;
}

bool says(const QString &text, const char *pattern)
{
    return text.contains(QRegularExpression(QString::fromUtf8(pattern), QRegularExpression::CaseInsensitiveOption));
}

} // namespace

int sqliteCode(const QSqlError &error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    return ok ? code & 0xff : -1;
}

QString reason(Kind kind)
{
    switch (kind) {
    case Kind::NoFile: return QStringLiteral("数据库文件不存在");
    case Kind::EmptyFile: return QStringLiteral("数据库文件是空的");
    case Kind::Damaged: return QStringLiteral("数据库文件已损坏，或不是本程序的数据库");
    case Kind::NotOurs: return QStringLiteral("数据库文件不是本程序的数据库");
    case Kind::CoreMissing: return QStringLiteral("数据库文件中有本店的数据，但缺少本程序的数据表");
    case Kind::NoAccess: return QStringLiteral("没有读写数据库文件的权限");
    case Kind::ReadOnlyFile: return QStringLiteral("数据库文件是只读的，本程序所用的账户不能写入");
    case Kind::FolderInPlace: return QStringLiteral("数据库文件的位置上是一个文件夹，不是数据库文件");
    case Kind::BadAddress: return QStringLiteral("服务器地址不正确，应写成 postgresql://用户名@服务器:端口/数据库名");
    case Kind::BadShare: return QStringLiteral("共享目录应是完整的文件夹路径，如 /mnt/clcrm");
    case Kind::NoAnswer: return QStringLiteral("数据库服务器没有响应，请检查服务器是否开着、地址和端口是否正确、网络是否连通");
    case Kind::LoginRefused: return QStringLiteral("数据库服务器拒绝登录，请检查地址中的用户名和本机保存的密码");
    case Kind::NoPassword:
        return QStringLiteral("数据库服务器要求密码，本机保存的密码中没有与这个地址相符的一行，请检查地址中的数据库名和用户名，以及本机保存的密码");
    case Kind::PasswordFileOpen:
        return QStringLiteral("本机保存密码的文件其他账户也能读取，数据库客户端因此不使用它；请用 chmod 600 让它只有本账户能读写");
    case Kind::NoSuchDatabase: return QStringLiteral("服务器上没有这个数据库，请检查地址中的数据库名");
    case Kind::Refused: return QStringLiteral("数据库服务器拒绝了连接");
    case Kind::ConnectionLost: return QStringLiteral("与数据库服务器的连接中断了");
    case Kind::PoolerMode:
        return QStringLiteral("数据库服务器前面的连接池按事务分配连接，本程序需要会话模式："
                              "请在连接池的设置文件（PgBouncer 是 pgbouncer.ini）里写上 pool_mode = session，再重新启动连接池");
    case Kind::NoTables: return QStringLiteral("无法建立数据表");
    case Kind::Busy: return Reason::busy();
    case Kind::NoDataFolder: return QStringLiteral("本程序所用的账户不能建立或写入数据文件夹");
    case Kind::Other: break;
    }
    return QStringLiteral("数据库出错");
}

QString Trouble::text() const
{
    return Result::failed(Reason::noDatabase() + QStringLiteral("，") + reason(kind), detail).error;
}

QString said(const QSqlError &error)
{
    // libpq writes several lines, indented with tabs.
    return error.databaseText().simplified();
}

Kind ofFile(const QSqlError &error)
{
    switch (sqliteCode(error)) {
    case sqliteNotADatabase:
    case sqliteCorrupt: return Kind::Damaged;
    case sqliteCantOpen:
    case sqlitePermission:
    case sqliteReadOnly:
    case sqliteAuth: return Kind::NoAccess;
    case sqliteBusy:
    case sqliteLocked: return Kind::Busy;
    case sqliteIoError: return Kind::Other;
    default: break;
    }
    return Kind::Other;
}

Kind ofServerLogin(const ServerAddress &address, const QSqlError &error)
{
    if (!answers(address))
        return Kind::NoAnswer;
    // The server's own words, in English or in the Chinese a server may be set to.
    const QString text = error.databaseText();
    // Something takes the connection and never answers (a server that hangs,
    // a port held by another program): libpq gives up after connect_timeout.
    if (says(text, "timeout expired|超时满"))
        return Kind::NoAnswer;
    // libpq skipped the password file for its mode (pg_dump passes on
    // libpq's own warning, a session says it in its error).
    if (says(text, "has group or world access"))
        return Kind::PasswordFileOpen;
    // libpq found no line for the address in the password file: a mistyped
    // database name gives this as well as a missing password.
    if (says(text, "no password supplied"))
        return Kind::NoPassword;
    if (says(text, "password authentication failed|认证失败|role \"[^\"]*\" does not exist|角色 \"[^\"]*\" 不存在"))
        return Kind::LoginRefused;
    if (says(text, "database \"[^\"]*\" does not exist|数据库 \"[^\"]*\" 不存在"))
        return Kind::NoSuchDatabase;
    return Kind::Refused;
}

bool connectionLost(const QSqlError &error)
{
    // libpq says it lost the server without a SQLSTATE; a server that shuts
    // down or ends the session says so with the classes 08 and 57P, and with
    // 25P03 and 57P05 a session it ended for its time-outs (idle inside a
    // transaction, or idle): the path was cut, the database refused nothing.
    const QString code = error.nativeErrorCode();
    if (code.isEmpty())
        return error.type() != QSqlError::NoError;
    return code.startsWith(QLatin1String("08")) || code == QLatin1String("57P01") || code == QLatin1String("57P02")
           || code == QLatin1String("57P03") || code == QLatin1String("57P05") || code == QLatin1String("25P03");
}

bool pooledByTransaction(const QSqlError &error)
{
    // SQLSTATE 42P05: duplicate prepared statement.
    return error.nativeErrorCode() == QLatin1String("42P05");
}

bool answers(const ServerAddress &address, int timeoutMs)
{
    // libpq's own default: the local server's socket folder.
    const QString host = address.host.isEmpty() ? QStringLiteral("/var/run/postgresql") : address.host;
    if (host.startsWith(QLatin1Char('/')))
        return socketAnswers(host, address.port, timeoutMs);
    return hostAnswers(host, address.port, timeoutMs);
}

} // namespace DbTrouble
