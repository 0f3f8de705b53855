#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <atomic>
#include <mutex>
#include <thread>

// A caller-ID modem on a pseudo-terminal. The program opens the terminal's
// device (devicePath) as its serial port; the fake answers the AT commands
// from a thread of its own, so that it answers while the program waits for
// it, keeps every command it got, and plays what a telephone line makes a
// modem say. Like a modem it echoes commands until "ATE0".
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
    // Answers nothing at all.
    void beSilent();
    // Every command written to the terminal, in order.
    QList<QByteArray> commands() const;
    // Writes each command to standard output as it comes.
    void setVerbose(bool verbose) { m_verbose = verbose; }

    // Writes bytes to the program, as the modem would.
    void play(const QByteArray &bytes);
    // The other end hangs up: the terminal's device goes away for the program.
    void closeMaster();

    // What a modem says for a call with caller ID between the first and the
    // second ring (fields spaced "NMBR = ..."; the number as given).
    static QByteArray callBlock(const QByteArray &number, const QByteArray &name = "ZHANG SAN");

private:
    void serve();
    void handleCommand(const QByteArray &command);
    void stopThread();

    int m_master = -1;
    int m_slave = -1;
    int m_wake[2] = {-1, -1};
    QString m_path;
    std::thread m_thread;
    std::atomic<bool> m_verbose{false};

    mutable std::mutex m_mutex;
    QList<QByteArray> m_commands;
    QHash<QByteArray, QByteArray> m_answers;
    bool m_silent = false;
    bool m_echo = true;
    QByteArray m_pending;
};
