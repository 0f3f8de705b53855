#pragma once

#include "shared/data/sessions/serveraddress.h"

#include <QProcess>

// The test server reached over the forwarder tcptounix, whose path a test
// holds: nothing passes either way, the connections kept open, as on a dead
// path or before a server that never answers, until it is released. The
// test program names the forwarder in TCP_TO_UNIX.
class HeldPath
{
public:
    explicit HeldPath(const QString &address)
    {
        auto a = ServerAddress::parse(address);
        forwarder.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        forwarder.start(QStringLiteral(TCP_TO_UNIX), {QStringLiteral("127.0.0.1"), QStringLiteral("0"),
                                                      a->host + QStringLiteral("/.s.PGSQL.") + QString::number(a->port)});
        const QList<QByteArray> said = says().split(' ');
        if (said.size() == 2 && said.at(0) == "listening") {
            a->host = QStringLiteral("127.0.0.1");
            a->port = said.at(1).toInt();
            through = a->text();
        }
    }
    ~HeldPath()
    {
        forwarder.kill();
        forwarder.waitForFinished();
    }
    // "hold" (held from now on), "stall" (held once the next COMMIT reached
    // the server), "build" (held once the next statement building an index
    // reached it) or "release"; whether the forwarder did it.
    bool command(const QByteArray &what)
    {
        forwarder.write(what + '\n');
        const QByteArray answer = what == "hold" ? "held" : what == "stall" || what == "build" ? "armed" : "released";
        return says() == answer;
    }
    // Whether the path held once a COMMIT went by, after "stall".
    bool stalled() { return says() == "stalled"; }
    // Whether the path held once an index build went by, after "build".
    bool heldAtABuild() { return says() == "building"; }

    QString through; // the server's address over the path; empty when it could not start

private:
    QByteArray says()
    {
        while (!forwarder.canReadLine() && forwarder.waitForReadyRead(10000)) {
        }
        return forwarder.readLine().trimmed();
    }
    QProcess forwarder;
};
