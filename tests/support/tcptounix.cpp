// Forwards every TCP connection it takes at <address> <port> to the Unix
// socket <path>: the test server, reached over a network path a test can cut.
//
// usage: tcptounix <address> <port> <unix socket> [<link>]
//
// A line on its standard input arms it for the next COMMIT a program sends:
// it passes the COMMIT on to the server, then the path fails before the
// server's answer comes back, as a real network can at exactly that moment:
//   drop   the connection to the program is closed (a router that resets it);
//   cut    the link <link> goes down (a cable pulled): nothing more passes
//          either way, and the program hears nothing at all.
//   stall  the path holds (below): the connection stays up, acknowledged by
//          this end, and nothing of the server's comes back.
//   late   the connection to the program is closed as with drop, and what
//          it sent last (the COMMIT with what came with it) reaches the
//          server only a second later, the server's side closed after it:
//          a server that has not read its input yet when the program asks
//          what became of it.
// It answers "armed" and, when the path has failed, "dropped", "late", "cut" or "stalled".
// "build" arms it for the next statement that builds an index: it passes
// that on whole, then holds (below) as a server silent while it builds, and
// answers "building"; everything passes again at "release".
// "hold" stops everything either way, as a path that died, until "release"
// (or a minute, so that a test waiting on it ends) passes on what came
// meanwhile; it answers "held" and "released". A port
// of 0 listens on a free one, said after "listening".
#include <QCoreApplication>
#include <QHostAddress>
#include <QLocalSocket>
#include <QProcess>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QtEndian>

#include <cstdio>
#include <unistd.h>

namespace {

enum class Failure { None, Drop, Late, Cut, Stall, Build };

Failure armed = Failure::None;
QString linkName;
bool held = false;

void say(const char *what)
{
    std::printf("%s\n", what);
    std::fflush(stdout);
}

// Reads what a program sends to the server, message by message, to find the
// end of the first COMMIT once armed: the Sync after it (the extended
// protocol), or the simple query itself; armed for a build, the end of the
// message that holds a statement building an index.
class ProgramMessages
{
public:
    // Takes the next bytes; how many of them end with an armed COMMIT, or -1
    // when they hold the end of none.
    qsizetype take(const QByteArray &bytes)
    {
        const qsizetype earlier = m_bytes.size(); // bytes of messages not yet whole
        m_bytes += bytes;
        qsizetype at = 0;
        qsizetype commitEnd = -1;
        while (commitEnd < 0) {
            const bool typed = m_started;
            const qsizetype header = typed ? 5 : 4;
            if (at + header > m_bytes.size())
                break;
            const qint32 length = qFromBigEndian<qint32>(m_bytes.constData() + at + (typed ? 1 : 0));
            const qsizetype end = at + (typed ? 1 : 0) + length;
            if (length < 4 || end > m_bytes.size())
                break;
            bool commitEnds = false;
            if (!typed) {
                // The SSL and GSS requests come before the startup message.
                const qint32 code = length >= 8 ? qFromBigEndian<qint32>(m_bytes.constData() + at + 4) : 0;
                m_started = code == 196608; // protocol 3.0
            } else {
                const char type = m_bytes.at(at);
                const QByteArray body = m_bytes.mid(at + 5, end - at - 5);
                if (armed == Failure::Build && (type == 'Q' || type == 'P')) {
                    commitEnds = buildsIndex(type == 'Q' ? body : body.mid(body.indexOf('\0') + 1));
                } else if (type == 'Q') {
                    commitEnds = isCommit(body);
                } else if (type == 'P') {
                    m_commit = isCommit(body.mid(body.indexOf('\0') + 1));
                } else if (type == 'S') {
                    commitEnds = m_commit;
                    m_commit = false;
                }
            }
            at = end;
            if (commitEnds && armed != Failure::None)
                commitEnd = at - earlier;
        }
        m_bytes.remove(0, at);
        return commitEnd;
    }

private:
    static bool isCommit(const QByteArray &text)
    {
        return QByteArray(text.constData()).trimmed().compare("COMMIT", Qt::CaseInsensitive) == 0;
    }
    static bool buildsIndex(const QByteArray &text)
    {
        const QByteArray statement = QByteArray(text.constData()).simplified().toUpper();
        return statement.startsWith("CREATE INDEX") || statement.startsWith("CREATE UNIQUE INDEX");
    }

    QByteArray m_bytes;     // the beginning of a message not yet whole
    bool m_started = false; // past the startup message
    bool m_commit = false;  // a COMMIT parsed, its Sync not yet come
};

struct Path
{
    QTcpSocket *outside;
    QLocalSocket *inside;
    ProgramMessages *messages;
};
QList<Path> paths;

void release();

// Nothing passes either way until "release", or a minute, so that a test
// waiting on it ends.
void holdAll()
{
    held = true;
    QTimer::singleShot(60000, [] {
        if (held)
            release();
    });
}

// What the program sent, on to the server.
void toServer(const Path &path)
{
    QTcpSocket *outside = path.outside;
    QLocalSocket *inside = path.inside;
    if (held)
        return;
    const QByteArray bytes = outside->readAll();
    if (outside->property("failed").toBool())
        return;
    const qsizetype commitEnd = path.messages->take(bytes);
    if (commitEnd < 0) {
        inside->write(bytes);
        return;
    }
    if (armed == Failure::Build) {
        // The build reaches the server, which answers into the held path.
        inside->write(bytes);
        armed = Failure::None;
        holdAll();
        say("building");
        return;
    }
    if (armed == Failure::Late) {
        // The server's side outlives the program's, and gets the COMMIT late.
        armed = Failure::None;
        outside->setProperty("failed", true);
        inside->setParent(nullptr);
        const QByteArray last = bytes.left(commitEnd);
        outside->abort();
        say("late");
        QTimer::singleShot(1000, inside, [inside, last] {
            inside->write(last);
            inside->flush();
            inside->disconnectFromServer();
            inside->deleteLater();
        });
        return;
    }
    // The COMMIT reaches the server whole; nothing after it does, and
    // nothing of the server's comes back.
    inside->write(bytes.left(commitEnd));
    if (!inside->flush() || inside->bytesToWrite() > 0)
        inside->waitForBytesWritten(2000);
    outside->setProperty("failed", true);
    const Failure failure = armed;
    armed = Failure::None;
    if (failure == Failure::Drop) {
        outside->abort();
        say("dropped");
    } else if (failure == Failure::Stall) {
        holdAll();
        say("stalled");
    } else {
        QProcess::execute(QStringLiteral("ip"), {QStringLiteral("link"), QStringLiteral("set"), linkName, QStringLiteral("down")});
        say("cut");
    }
}

// What the server answered, back to the program.
void toProgram(const Path &path)
{
    if (held)
        return;
    const QByteArray bytes = path.inside->readAll();
    if (!path.outside->property("failed").toBool())
        path.outside->write(bytes);
}

void release()
{
    held = false;
    for (const Path &path : QList<Path>(paths)) {
        toServer(path);
        toProgram(path);
    }
    say("released");
}

void forward(QTcpSocket *outside, QLocalSocket *inside)
{
    const Path path{outside, inside, new ProgramMessages};
    paths.append(path);
    QObject::connect(outside, &QObject::destroyed, [path] {
        paths.removeIf([&](const Path &p) { return p.outside == path.outside; });
        delete path.messages;
    });
    QObject::connect(outside, &QTcpSocket::readyRead, inside, [path] { toServer(path); });
    QObject::connect(inside, &QLocalSocket::readyRead, outside, [path] { toProgram(path); });
    QObject::connect(outside, &QTcpSocket::disconnected, outside, &QObject::deleteLater);
    QObject::connect(inside, &QLocalSocket::disconnected, outside, [outside] {
        if (!outside->property("failed").toBool())
            outside->disconnectFromHost();
    });
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4 && args.size() != 5) {
        std::fprintf(stderr, "usage: tcptounix <address> <port> <unix socket> [<link>]\n");
        return 2;
    }
    const QString socketPath = args.at(3);
    linkName = args.value(4);
    QTcpServer server;
    if (!server.listen(QHostAddress(args.at(1)), quint16(args.at(2).toUInt()))) {
        std::fprintf(stderr, "tcptounix: %s\n", qPrintable(server.errorString()));
        return 1;
    }
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        while (QTcpSocket *outside = server.nextPendingConnection()) {
            auto *inside = new QLocalSocket(outside);
            forward(outside, inside);
            inside->connectToServer(socketPath);
        }
    });
    QSocketNotifier commands(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&commands, &QSocketNotifier::activated, [&] {
        char line[64] = {};
        const ssize_t n = ::read(STDIN_FILENO, line, sizeof line - 1);
        if (n <= 0) {
            commands.setEnabled(false);
            return;
        }
        const QByteArray command = QByteArray(line, n).trimmed();
        if (command == "drop" || command == "late" || command == "stall" || command == "build"
            || (command == "cut" && !linkName.isEmpty())) {
            armed = command == "drop"    ? Failure::Drop
                    : command == "late"  ? Failure::Late
                    : command == "stall" ? Failure::Stall
                    : command == "build" ? Failure::Build
                                         : Failure::Cut;
            say("armed");
        } else if (command == "hold") {
            holdAll();
            say("held");
        } else if (command == "release") {
            release();
        }
    });
    if (args.at(2).toUInt() == 0)
        say(qPrintable(QStringLiteral("listening %1").arg(server.serverPort())));
    else
        say("listening");
    return app.exec();
}
