/*
 * Forwards TCP connections to a server's Unix socket on a thread of its own. run() listens on a
 * loopback port, and for each connection it opens the socket and puts one Delayed object in each
 * direction. Delayed queues every chunk with a due time of now plus the delay and writes chunks in
 * arrival order once they are due. stallFor sets a shared atomic deadline from any thread, and
 * both directions hold everything until that deadline passes. The constructor blocks until run()
 * has set up listening or given up, so through() can be read straight after construction.
 */
#include "delayedpath.h"

#include "shared/data/sessions/serveraddress.h"

#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QQueue>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace {

// Bytes held until their time has come, then written, in order.
qint64 nowMs()
{
    // Milliseconds on the monotonic clock, used by both the due times and the stall deadline, so
    // the two compare directly.
    return QDeadlineTimer::current().deadline();
}

class Delayed final : public QObject
{
public:
    Delayed(QIODevice *to, int delayMs, const std::atomic<qint64> &stalledUntil)
        : m_to(to)
        , m_delayMs(delayMs)
        , m_stalledUntil(stalledUntil)
    {
        m_timer.setSingleShot(true);
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, &Delayed::due);
    }
    // When the timer is idle, due() runs at once, so with a delay of 0 and no stall the bytes are
    // written immediately.
    void take(const QByteArray &bytes)
    {
        m_held.enqueue({nowMs() + m_delayMs, bytes});
        if (!m_timer.isActive())
            due();
    }

private:
    void due()
    {
        const qint64 now = nowMs();
        // During a stall the timer is aimed at the stall's end. For example, with the stall until
        // 5000 and now at 2000, it fires in 3000 ms, and the queued bytes then pass in order.
        if (const qint64 until = m_stalledUntil.load(); now < until) {
            m_timer.start(int(until - now));
            return;
        }
        // Writes every chunk whose time has come, then rearms the timer for the next chunk still
        // held.
        while (!m_held.isEmpty() && m_held.head().first <= now)
            m_to->write(m_held.dequeue().second);
        if (!m_held.isEmpty())
            m_timer.start(int(m_held.head().first - now));
    }

    QIODevice *m_to;
    int m_delayMs;
    const std::atomic<qint64> &m_stalledUntil;
    QTimer m_timer;
    QQueue<std::pair<qint64, QByteArray>> m_held;
};

} // namespace

DelayedPath::DelayedPath(const QString &address, int delayMs)
    : m_address(address)
    , m_delayMs(delayMs)
{
    start();
    // Spins until run() signals. The flag is set even when listening failed, so this wait always
    // ends.
    while (!m_started.loadAcquire())
        QThread::msleep(1);
}

DelayedPath::~DelayedPath()
{
    quit();
    wait();
}

void DelayedPath::stallFor(int ms)
{
    // An atomic store, read by the Delayed objects on the forwarder's thread.
    m_stalledUntil = nowMs() + ms;
}

void DelayedPath::run()
{
    auto a = ServerAddress::parse(m_address);
    QTcpServer server;
    // Only an address whose host starts with '/' (a socket directory) is forwarded. Otherwise
    // m_through stays empty.
    if (a && a->host.startsWith(QLatin1Char('/')) && server.listen(QHostAddress::LocalHost, 0)) {
        // The socket file is the directory plus "/.s.PGSQL." plus the port, the naming PostgreSQL
        // uses for its local sockets.
        const QString socketPath = a->host + QStringLiteral("/.s.PGSQL.") + QString::number(a->port);
        a->host = QStringLiteral("127.0.0.1");
        // Listening on port 0 lets the system pick a port, and the address handed out carries the
        // chosen one.
        a->port = server.serverPort();
        m_through = a->text();
        QObject::connect(&server, &QTcpServer::newConnection, &server, [&server, this, socketPath] {
            while (QTcpSocket *outside = server.nextPendingConnection()) {
                outside->setSocketOption(QAbstractSocket::LowDelayOption, 1);
                // The server's end first, so that nothing the counter sends is lost.
                auto *inside = new QLocalSocket(outside);
                inside->connectToServer(socketPath);
                // If the server's socket does not accept within 5 s, the client's connection is
                // dropped and the next one is served.
                if (!inside->waitForConnected(5000)) {
                    outside->abort();
                    outside->deleteLater();
                    continue;
                }
                auto *toServer = new Delayed(inside, m_delayMs, m_stalledUntil);
                auto *toCounter = new Delayed(outside, m_delayMs, m_stalledUntil);
                // Both Delayed objects belong to `inside`, which belongs to `outside`, so deleting
                // `outside` on disconnect frees all three.
                toServer->setParent(inside);
                toCounter->setParent(inside);
                QObject::connect(outside, &QTcpSocket::readyRead, toServer, [=] { toServer->take(outside->readAll()); });
                QObject::connect(inside, &QLocalSocket::readyRead, toCounter, [=] { toCounter->take(inside->readAll()); });
                QObject::connect(outside, &QTcpSocket::disconnected, outside, &QObject::deleteLater);
                QObject::connect(inside, &QLocalSocket::disconnected, outside, [outside] { outside->disconnectFromHost(); });
                // Bytes that arrived before the readyRead connection was made would otherwise wait
                // for the next readyRead signal.
                if (outside->bytesAvailable() > 0)
                    toServer->take(outside->readAll());
            }
        });
    }
    m_started.storeRelease(1);
    exec();
}
