#pragma once

#include <QString>
#include <QThread>

#include <atomic>

// A network path with a delay each way, as between a counter and the shop's
// server over Wi-Fi or a VPN: a forwarder on this machine, on a thread of its
// own, taking TCP connections and passing what comes either way on to the
// server (a Unix socket) after the delay. No root needed.
class DelayedPath final : public QThread
{
public:
    // Forwards to `address` (a server database's address on a Unix socket)
    // with `delayMs` each way once started; through() is its address then.
    DelayedPath(const QString &address, int delayMs);
    ~DelayedPath() override;

    // The same database's address over the path; empty when it failed to start.
    QString through() const { return m_through; }
    // From any thread: for `ms` from now nothing passes either way, as on a
    // dead path; then what came meanwhile passes on.
    void stallFor(int ms);

protected:
    void run() override;

private:
    QString m_address;
    QString m_through;
    int m_delayMs;
    QAtomicInt m_started = 0;
    std::atomic<qint64> m_stalledUntil{0}; // QDeadlineTimer::current()'s milliseconds

};
