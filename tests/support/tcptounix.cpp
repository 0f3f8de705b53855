// Forwards every TCP connection it takes at <address> <port> to the Unix
// socket <path>: the test server, reached over a network path a test can cut.
//
// usage: tcptounix <address> <port> <unix socket>
#include <QCoreApplication>
#include <QHostAddress>
#include <QLocalSocket>
#include <QTcpServer>
#include <QTcpSocket>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: tcptounix <address> <port> <unix socket>\n");
        return 2;
    }
    const QString socketPath = args.at(3);
    QTcpServer server;
    if (!server.listen(QHostAddress(args.at(1)), quint16(args.at(2).toUInt()))) {
        std::fprintf(stderr, "tcptounix: %s\n", qPrintable(server.errorString()));
        return 1;
    }
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        while (QTcpSocket *outside = server.nextPendingConnection()) {
            auto *inside = new QLocalSocket(outside);
            QObject::connect(outside, &QTcpSocket::readyRead, inside, [outside, inside] { inside->write(outside->readAll()); });
            QObject::connect(inside, &QLocalSocket::readyRead, outside, [outside, inside] { outside->write(inside->readAll()); });
            QObject::connect(outside, &QTcpSocket::disconnected, outside, &QObject::deleteLater);
            QObject::connect(inside, &QLocalSocket::disconnected, outside, &QTcpSocket::disconnectFromHost);
            inside->connectToServer(socketPath);
        }
    });
    std::printf("listening\n");
    std::fflush(stdout);
    return app.exec();
}
