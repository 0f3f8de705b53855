/*
 * Runs a pretend modem over a pseudo-terminal with two threads of its own. serve reads the
 * program's bytes from the master end, cuts them into commands at CR or LF, and hands each to
 * handleCommand. handleCommand asks HayesModem for the echo and the reply under m_mutex and writes
 * both straight to the terminal. send drains m_queue, writing each Piece and then pausing, so
 * calls and played lines come out spaced in time, one behind another. Every write goes through
 * write, whose mutex keeps each one whole, and closeMaster stops both threads before the master
 * end is closed.
 */
#include "fakemodem.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

FakeModem::FakeModem()
{
    // Raw mode means the line discipline neither echoes nor turns CR into LF, so the program sees
    // only the bytes the fake writes, its echo included.
    termios raw{};
    cfmakeraw(&raw);
    char name[256] = {};
    // A failed openpty leaves both ends at -1: isOpen then reports false and write skips every
    // write.
    if (openpty(&m_master, &m_slave, name, &raw, nullptr) != 0) {
        m_master = m_slave = -1;
        return;
    }
    // The device by a name of its own, as udev names a plugged modem: a
    // serial port's lock file is named after the device, in a folder every
    // account shares, and one another account left behind for a terminal's
    // number would keep this account from opening it.
    m_path = m_folder.filePath(QStringLiteral("ttyModem"));
    // If the link fails, both ends are closed and the modem stays closed; no thread is started.
    if (!QFile::link(QString::fromLocal8Bit(name), m_path)) {
        ::close(m_master);
        ::close(m_slave);
        m_master = m_slave = -1;
        return;
    }
    fcntl(m_master, F_SETFD, FD_CLOEXEC);
    fcntl(m_slave, F_SETFD, FD_CLOEXEC);
    // Without the pipe, both wake ends stay at -1 and stopThreads writes no wake byte.
    if (pipe2(m_wake, O_CLOEXEC) != 0)
        m_wake[0] = m_wake[1] = -1;
    // The threads start last, once every descriptor they use is set.
    m_thread = std::thread([this] { serve(); });
    m_sender = std::thread([this] { send(); });
}

FakeModem::~FakeModem()
{
    closeMaster();
    // The slave end is held for the modem's whole life and closed only here, after closeMaster has
    // stopped both threads.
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
    m_hayes.answer(command, reply);
}

void FakeModem::beSilent()
{
    std::lock_guard lock(m_mutex);
    m_silent = true;
}

void FakeModem::switchOn()
{
    std::lock_guard lock(m_mutex);
    m_silent = false;
    m_hayes.losePower();
}

void FakeModem::storeNumericResults()
{
    std::lock_guard lock(m_mutex);
    m_hayes.storeNumericResults();
}

void FakeModem::storeCallerId()
{
    std::lock_guard lock(m_mutex);
    m_hayes.storeCallerId();
}

void FakeModem::losePower()
{
    std::lock_guard lock(m_mutex);
    m_hayes.losePower();
}

bool FakeModem::sendsCallerId() const
{
    std::lock_guard lock(m_mutex);
    return m_hayes.sendsCallerId();
}

void FakeModem::ring(const QByteArray &number)
{
    QList<Piece> pieces;
    {
        std::lock_guard lock(m_mutex);
        pieces = callPieces(number);
    }
    for (const Piece &piece : std::as_const(pieces))
        queuePiece(piece);
}

void FakeModem::ringWhenSent(const QByteArray &command, const QByteArray &number)
{
    std::lock_guard lock(m_mutex);
    // insert replaces an earlier caller for the same command, and handleCommand takes the entry
    // out, so it rings only for the first such command.
    m_callWhenSent.insert(command, {number, false});
}

void FakeModem::blockWhenSent(const QByteArray &command, const QByteArray &number)
{
    std::lock_guard lock(m_mutex);
    m_callWhenSent.insert(command, {number, true});
}

// The writes of a call as the modem plays it now, the caller-ID block only
// when it sends them, between the first two rings or before the first (the
// caller holds m_mutex).
QList<FakeModem::Piece> FakeModem::callPieces(const QByteArray &number, bool blockFirst) const
{
    // callLines gives nine lines: 0 blank, 1 RING, 2 blank, 3 to 6 the DATE, TIME, NMBR and NAME
    // fields, 7 blank, 8 RING.
    QByteArrayList lines = HayesModem::callLines(number);
    // Without caller ID only the blank, RING and RING are kept, and blockFirst has no effect.
    if (!m_hayes.sendsCallerId())
        lines = {lines.first(), lines.at(1), lines.last()};
    else if (blockFirst)
        lines = lines.mid(2, 5) + lines.mid(0, 2) + lines.mid(7);
    QList<Piece> pieces;
    for (const QByteArray &line : std::as_const(lines)) {
        // RING is written in the current result form, and a blank line becomes a lone CR LF. Only
        // the field lines contain '=', which marks them as caller-ID data for dropCallerIdData.
        if (line == "RING")
            pieces.append({m_hayes.result(line), 20});
        else
            pieces.append({line + "\r\n", 20, line.contains('=')});
    }
    return pieces;
}

QList<QByteArray> FakeModem::commands() const
{
    std::lock_guard lock(m_mutex);
    return m_commands;
}

void FakeModem::play(const QByteArray &bytes)
{
    write(bytes);
}

void FakeModem::playLines(const QByteArrayList &lines, const QByteArray &end, int pauseMs)
{
    for (const QByteArray &line : lines)
        queue(line + end, pauseMs);
}

void FakeModem::queue(const QByteArray &bytes, int pauseMs)
{
    queuePiece({bytes, pauseMs});
}

void FakeModem::queuePiece(const Piece &piece)
{
    {
        std::lock_guard lock(m_queueMutex);
        m_queue.push_back(piece);
    }
    // The notify comes after the lock is released, so the woken sender can take the lock at once.
    m_queueChanged.notify_all();
}

void FakeModem::dropCallerIdData()
{
    std::lock_guard lock(m_queueMutex);
    // Only pieces still queued are removed; a piece the sender has already taken is written
    // anyway.
    std::erase_if(m_queue, [](const Piece &piece) { return piece.callerIdData; });
}

bool FakeModem::allSent() const
{
    std::lock_guard lock(m_queueMutex);
    // m_sending keeps this false while a taken piece is being written or its pause is running.
    return m_queue.empty() && !m_sending;
}

void FakeModem::send()
{
    std::unique_lock lock(m_queueMutex);
    for (;;) {
        m_queueChanged.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
        // Pieces still queued when stopping begins are never sent.
        if (m_stopping)
            return;
        const Piece piece = m_queue.front();
        m_queue.pop_front();
        m_sending = true;
        // The lock is dropped for the write and taken back for the pause, so other threads can
        // queue meanwhile. An empty piece writes nothing and acts only as a pause.
        lock.unlock();
        write(piece.bytes);
        lock.lock();
        // The pause is cut short when the modem goes away.
        m_queueChanged.wait_for(lock, std::chrono::milliseconds(piece.pauseMs), [this] { return m_stopping; });
        m_sending = false;
    }
}

void FakeModem::write(const QByteArray &bytes)
{
    std::lock_guard lock(m_writeMutex);
    if (m_master < 0)
        return;
    qsizetype done = 0;
    while (done < bytes.size()) {
        // Writes until every byte is taken, retrying on EINTR; any other failure, or a write of
        // zero bytes, drops the rest.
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
    // The threads stop first, so neither one writes to or polls a descriptor that is being closed.
    // A second call finds both threads joined and the master at -1, so the destructor may call
    // this after a test already has.
    stopThreads();
    std::lock_guard lock(m_writeMutex);
    if (m_master >= 0) {
        ::close(m_master);
        m_master = -1;
    }
}

bool FakeModem::stopping() const
{
    std::lock_guard lock(m_queueMutex);
    return m_stopping;
}

void FakeModem::stopThreads()
{
    {
        std::lock_guard lock(m_queueMutex);
        m_stopping = true;
    }
    m_queueChanged.notify_all();
    // The sender is joined first: any pause it is in ends at once through m_stopping.
    if (m_sender.joinable())
        m_sender.join();
    if (!m_thread.joinable())
        return;
    if (m_wake[1] >= 0) {
        const char stop = 1;
        // One byte on the wake pipe makes serve's poll return through its second entry.
        [[maybe_unused]] const ssize_t n = ::write(m_wake[1], &stop, 1);
    }
    m_thread.join();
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
        // Any event on the wake pipe ends the thread before it reads further command bytes.
        if (fds[1].revents)
            return;
        if (!(fds[0].revents & POLLIN)) {
            // Nobody holds the terminal open: wait for the program to open it.
            ::usleep(5000);
            continue;
        }
        char buffer[256];
        const ssize_t n = ::read(m_master, buffer, sizeof buffer);
        // A failed or empty read also waits 5 ms rather than spinning.
        if (n <= 0) {
            ::usleep(5000);
            continue;
        }
        // m_pending lives across reads, so a command split over two reads is joined. CR LF ends a
        // command once, and the empty piece after the CR is skipped. Only this thread touches
        // m_pending.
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
    // Ticks are counted from the moment the command arrived, not from when its reply is due.
    const int framesThen = m_frames;
    HayesModem::Taken taken;
    QList<Piece> call;
    bool blockFirst = false;
    {
        std::lock_guard lock(m_mutex);
        // Every command is kept and clears the queued caller-ID fields, even while the modem is
        // silent: a character coming in stops the decoding of a block.
        m_commands.append(command);
        dropCallerIdData();
        if (m_silent)
            return;
        if (m_callWhenSent.contains(command)) {
            const Caller caller = m_callWhenSent.take(command);
            blockFirst = caller.blockFirst;
            // The pieces are built after the drop, so this caller's own fields survive it.
            call = callPieces(caller.number, blockFirst);
        }
        taken = m_hayes.take(command);
    }
    if (m_verbose) {
        std::printf("<- %s\n", command.constData());
        std::fflush(stdout);
    }
    write(taken.echo);
    // A caller's first ring (after the blank line that begins a call), or
    // his block that comes before it, comes before the answer, the rest of
    // his call after it.
    qsizetype beforeAnswer = 0;
    // Without blockFirst, the first two pieces (blank and RING) go before the answer. With
    // blockFirst, the loop takes piece 0 (the blank) and the fields 1 to 4, then stops at the
    // blank before RING: five pieces. Without caller ID it stops after piece 0.
    while (beforeAnswer < call.size() && (blockFirst ? call.at(beforeAnswer).callerIdData || beforeAnswer == 0
                                                   : beforeAnswer < 2))
        ++beforeAnswer;
    for (qsizetype i = 0; i < beforeAnswer; ++i)
        write(call.at(i).bytes);
    if (!taken.reply.isEmpty()) {
        // The echo has already gone out. The reply waits out the delay and then the window
        // thread's ticks, giving up once stopping so stopThreads is not held by ticks that never
        // come. serve reads no further command meanwhile.
        std::this_thread::sleep_for(std::chrono::milliseconds(m_replyDelayMs.load()));
        while (m_frames - framesThen < m_framesBeforeAnswer && !stopping())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        write(taken.reply);
    }
    // The rest of the call goes through the queue, behind anything queued earlier, and the next
    // command's drop can still remove its fields.
    for (qsizetype i = beforeAnswer; i < call.size(); ++i)
        queuePiece(call.at(i));
}
