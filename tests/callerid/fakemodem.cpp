#include "fakemodem.h"

#include <QDateTime>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

FakeModem::FakeModem()
{
    termios raw{};
    cfmakeraw(&raw);
    char name[256] = {};
    if (openpty(&m_master, &m_slave, name, &raw, nullptr) != 0) {
        m_master = m_slave = -1;
        return;
    }
    m_path = QString::fromLocal8Bit(name);
    fcntl(m_master, F_SETFD, FD_CLOEXEC);
    fcntl(m_slave, F_SETFD, FD_CLOEXEC);
    if (pipe2(m_wake, O_CLOEXEC) != 0)
        m_wake[0] = m_wake[1] = -1;
    m_thread = std::thread([this] { serve(); });
}

FakeModem::~FakeModem()
{
    closeMaster();
    if (m_slave >= 0)
        ::close(m_slave);
    for (int fd : m_wake) {
        if (fd >= 0)
            ::close(fd);
    }
}

void FakeModem::answer(const QByteArray &command, const QByteArray &reply)
{
    std::lock_guard lock(m_mutex);
    m_answers.insert(command, reply);
}

void FakeModem::beSilent()
{
    std::lock_guard lock(m_mutex);
    m_silent = true;
}

QList<QByteArray> FakeModem::commands() const
{
    std::lock_guard lock(m_mutex);
    return m_commands;
}

void FakeModem::play(const QByteArray &bytes)
{
    if (m_master < 0)
        return;
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_master, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += n;
    }
}

void FakeModem::closeMaster()
{
    stopThread();
    if (m_master >= 0) {
        ::close(m_master);
        m_master = -1;
    }
}

void FakeModem::stopThread()
{
    if (!m_thread.joinable())
        return;
    if (m_wake[1] >= 0) {
        const char stop = 1;
        [[maybe_unused]] const ssize_t n = ::write(m_wake[1], &stop, 1);
    }
    m_thread.join();
}

QByteArray FakeModem::callBlock(const QByteArray &number, const QByteArray &name)
{
    const QDateTime now = QDateTime::currentDateTime();
    return "\r\nRING\r\n\r\nDATE = " + now.toString(QStringLiteral("MMdd")).toLatin1() + "\r\nTIME = "
           + now.toString(QStringLiteral("HHmm")).toLatin1() + "\r\nNMBR = " + number + "\r\nNAME = " + name
           + "\r\n\r\nRING\r\n";
}

void FakeModem::serve()
{
    for (;;) {
        pollfd fds[2] = {{m_master, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[1].revents)
            return;
        if (!(fds[0].revents & POLLIN)) {
            // Nobody holds the terminal open: wait for the program to open it.
            ::usleep(5000);
            continue;
        }
        char buffer[256];
        const ssize_t n = ::read(m_master, buffer, sizeof buffer);
        if (n <= 0) {
            ::usleep(5000);
            continue;
        }
        for (ssize_t i = 0; i < n; ++i) {
            const char c = buffer[i];
            if (c == '\r' || c == '\n') {
                if (!m_pending.isEmpty())
                    handleCommand(std::exchange(m_pending, QByteArray()));
                continue;
            }
            m_pending.append(c);
        }
    }
}

void FakeModem::handleCommand(const QByteArray &command)
{
    QByteArray reply;
    bool echo = false;
    {
        std::lock_guard lock(m_mutex);
        m_commands.append(command);
        echo = m_echo;
        if (command == "ATE0")
            m_echo = false;
        if (command == "ATZ")
            m_echo = true;
        if (m_silent)
            return;
        reply = m_answers.value(command, QByteArrayLiteral("OK"));
    }
    if (m_verbose) {
        std::printf("<- %s\n", command.constData());
        std::fflush(stdout);
    }
    if (echo)
        play(command + '\r');
    if (!reply.isEmpty())
        play("\r\n" + reply + "\r\n");
}
