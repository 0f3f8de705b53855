#pragma once

#include "hayesmodem.h"

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QSet>

// A caller-ID modem in the test's own process, given to the line as its
// port. It takes the program's commands as a Hayes modem does (HayesModem)
// and answers each one once the program's write has returned, as a modem
// answers after a moment; an answer held for the test comes when the test
// says, wherever that falls among a caller's lines. The test hands the
// program what the telephone line makes the modem say a line at a time, and
// the program has read each line when the call returns: nothing waits for a
// time.
class StandInModem : public QIODevice
{
    Q_OBJECT
public:
    HayesModem &hayes() { return m_hayes; }

    // The answer to `command`, the next time it comes, waits for answerHeld.
    void holdAnswerTo(const QByteArray &command) { m_holdFor.insert(command); }
    bool holdsAnswer() const { return !m_held.isEmpty(); }
    // The held answer comes now: the command echoed (while echo is on), then
    // its result code.
    void answerHeld();
    // A line as the modem prints it, ended by CR LF; "" is a blank line.
    void sendLine(const QByteArray &line);
    // A ring as the modem prints it now ("\r\nRING\r\n", or "2\r").
    void ring();
    // Every command the program wrote, in order.
    QList<QByteArray> commands() const { return m_commands; }

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return m_toProgram.size() + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    void send(const QByteArray &bytes);
    void take(const QByteArray &command);

    HayesModem m_hayes;
    QByteArray m_coming; // a command not yet ended
    QList<QByteArray> m_commands;
    QSet<QByteArray> m_holdFor;
    QByteArray m_held;
    QByteArray m_toProgram;
};
