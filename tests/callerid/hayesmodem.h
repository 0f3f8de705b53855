#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QHash>

// What a Hayes modem makes of the AT commands it takes, whatever carries
// them. It echoes each command until "ATE0" (and again after "ATZ"), and
// answers it "OK" unless told otherwise: in words, or as numbers after
// "ATV0" (and after "ATZ" when its stored profile says so). It decodes
// caller IDs once "AT+VCID=1" or "AT#CID=1" was taken, and forgets that, as
// its echo and result form, when it is reset ("ATZ") or its power goes.
// Not locked: its owner keeps it to one thread at a time.
class HayesModem
{
public:
    // What the modem writes for a command it takes: the command echoed (or
    // nothing), then its answer as a result code (nothing for silence).
    struct Taken
    {
        QByteArray echo;
        QByteArray reply;
    };
    Taken take(const QByteArray &command);

    // The answer to one command (as sent, without its CR): "OK" unless set
    // here; an empty answer is silence.
    void answer(const QByteArray &command, const QByteArray &reply) { m_answers.insert(command, reply); }
    // Its stored profile gives numeric result codes (ATV0), from now on and
    // after each reset.
    void storeNumericResults() { m_storedNumeric = m_numeric = true; }
    // Its stored profile keeps caller ID on, from now on and after each reset.
    void storeCallerId() { m_storedCallerId = m_callerId = true; }
    // The power went for a moment: the modem is as after a reset.
    void losePower();
    bool sendsCallerId() const { return m_callerId; }
    // A result code as the modem prints it now: "\r\nOK\r\n" in words, "0\r"
    // as a number.
    QByteArray result(const QByteArray &verbose) const;

    // The lines a modem prints for a call with caller ID between the first
    // and the second ring (fields spaced "NMBR = ..."; the number as given).
    static QByteArrayList callLines(const QByteArray &number, const QByteArray &name = "ZHANG SAN");

private:
    QHash<QByteArray, QByteArray> m_answers;
    bool m_echo = true;
    bool m_numeric = false;
    bool m_storedNumeric = false;
    bool m_callerId = false;
    bool m_storedCallerId = false;
};
