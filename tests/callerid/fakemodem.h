#pragma once

#include "hayesmodem.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QHash>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

// A caller-ID modem on a pseudo-terminal. The program opens the terminal's
// device by a name in a folder of the modem's own (devicePath) as its serial
// port; the fake answers the AT commands as a Hayes modem does (HayesModem)
// from a thread of its own, so that it answers while the program waits for
// it, keeps every command it got, and plays what a telephone line makes a
// modem say. It answers every command after a short while, whether the
// program waits for it or not, and sends caller-ID blocks only while it
// decodes them. Like many modems it stops decoding a caller's block when a
// character comes in: a command it takes while a block is still to come
// loses that block.
class FakeModem
{
public:
    FakeModem();
    ~FakeModem();
    FakeModem(const FakeModem &) = delete;
    FakeModem &operator=(const FakeModem &) = delete;

    bool isOpen() const { return m_master >= 0; }
    QString devicePath() const { return m_path; }

    // The answer to one command (as sent, without its CR): "OK" unless set
    // here; an empty answer is silence.
    void answer(const QByteArray &command, const QByteArray &reply);
    // Answers nothing at all: it is switched off (or its cable is).
    void beSilent();
    // Switched on again: it answers from now on, as after a reset.
    void switchOn();
    // How long the modem takes to answer a command (30 ms unless set).
    void setReplyDelay(int milliseconds) { m_replyDelayMs = milliseconds; }
    // A modem slow to answer, slower than a program that waited for its
    // answer could ever see: it answers a command only once the program's
    // window thread has ticked `ticks` times (frameDrawn) since it came.
    void answerAfterFrames(int ticks) { m_framesBeforeAnswer = ticks; }
    // The window thread of the program ticked (called there, by a timer).
    void frameDrawn() { ++m_frames; }
    // Its stored profile gives numeric result codes (ATV0), from now on and
    // after each reset.
    void storeNumericResults();
    // Its stored profile keeps caller ID on, from now on and after each reset.
    void storeCallerId();
    // The power went for a moment: the modem is as after a reset.
    void losePower();
    // Whether it sends caller-ID blocks.
    bool sendsCallerId() const;
    // A caller rings (see callLines): the lines the modem prints for the call
    // as it is set now, the caller-ID block only when it sends them.
    void ring(const QByteArray &number);
    // A caller rings as the modem takes `command`: his first ring comes
    // before its answer, the rest of his call (as ring) after it.
    void ringWhenSent(const QByteArray &command, const QByteArray &number);
    // A caller whose block comes before his first ring (the usual order on
    // Chinese lines) calls as the modem takes `command`: his whole block
    // comes before its answer, his rings after it.
    void blockWhenSent(const QByteArray &command, const QByteArray &number);
    // Every command written to the terminal, in order.
    QList<QByteArray> commands() const;
    // Writes each command to standard output as it comes.
    void setVerbose(bool verbose) { m_verbose = verbose; }

    // Writes bytes to the program at once, in one write: for the ways a
    // modem's bytes may be cut into pieces.
    void play(const QByteArray &bytes);
    // Sends `lines` as a modem prints them: one line at a time, each ended
    // by `end`, `pauseMs` apart. A thread of the modem's own sends them,
    // after whatever was queued before; this returns at once.
    void playLines(const QByteArrayList &lines, const QByteArray &end = "\r\n", int pauseMs = 20);
    // Queues `bytes` for that thread as one write, followed by a pause.
    void queue(const QByteArray &bytes, int pauseMs);
    // Whether everything queued has been sent.
    bool allSent() const;
    // The other end hangs up: the terminal's device goes away for the program.
    void closeMaster();

private:
    struct Piece
    {
        QByteArray bytes;
        int pauseMs = 0;
        bool callerIdData = false; // a field of a caller's block
    };
    struct Caller
    {
        QByteArray number;
        bool blockFirst = false; // his block before his first ring
    };

    void serve();
    void send();
    void handleCommand(const QByteArray &command);
    void write(const QByteArray &bytes);
    void queuePiece(const Piece &piece);
    QList<Piece> callPieces(const QByteArray &number, bool blockFirst = false) const;
    bool stopping() const;
    void dropCallerIdData();
    void stopThreads();

    QTemporaryDir m_folder;
    int m_master = -1;
    int m_slave = -1;
    int m_wake[2] = {-1, -1};
    QString m_path;
    std::thread m_thread;
    std::atomic<bool> m_verbose{false};
    std::atomic<int> m_replyDelayMs{30};

    mutable std::mutex m_mutex;
    QList<QByteArray> m_commands;
    HayesModem m_hayes;
    QHash<QByteArray, Caller> m_callWhenSent; // command -> caller
    bool m_silent = false;
    std::atomic<int> m_frames{0};
    std::atomic<int> m_framesBeforeAnswer{0};
    QByteArray m_pending;

    // One write at a time reaches the terminal, whole.
    std::mutex m_writeMutex;

    std::thread m_sender;
    mutable std::mutex m_queueMutex;
    std::condition_variable m_queueChanged;
    std::deque<Piece> m_queue;
    bool m_sending = false;
    bool m_stopping = false;
};
