/*
 * Turns each command into the modem's echo and reply, and keeps the settings that change them:
 * echo, result form, caller ID, and the stored profile that losePower restores.
 */
#include "hayesmodem.h"

#include <QDateTime>

HayesModem::Taken HayesModem::take(const QByteArray &command)
{
    Taken taken;
    // The echo follows the state before the command, so ATE0 itself is still echoed.
    if (m_echo)
        taken.echo = command + '\r';
    const QByteArray reply = m_answers.value(command, QByteArrayLiteral("OK"));
    // Settings change only when the answer is OK, so a command answered ERROR or with silence
    // leaves them as they were. ATZ resets the modem whatever its answer.
    const bool done = reply == "OK";
    if (command == "ATZ")
        losePower();
    else if (done && (command == "ATE0" || command == "ATE1"))
        m_echo = command == "ATE1";
    else if (done && (command == "ATV0" || command == "ATV1"))
        m_numeric = command == "ATV0";
    else if (done && (command == "AT+VCID=1" || command == "AT#CID=1"))
        m_callerId = true;
    else if (done && (command == "AT+VCID=0" || command == "AT#CID=0"))
        m_callerId = false;
    // The reply is formatted after the change: after ATV0 its own OK comes back as "0\r", and
    // after ATV1 in words.
    if (!reply.isEmpty())
        taken.reply = result(reply);
    return taken;
}

void HayesModem::losePower()
{
    m_echo = true;
    m_numeric = m_storedNumeric;
    m_callerId = m_storedCallerId;
}

QByteArray HayesModem::result(const QByteArray &verbose) const
{
    if (!m_numeric)
        return "\r\n" + verbose + "\r\n";
    static const QHash<QByteArray, QByteArray> codes = {{"OK", "0"},    {"CONNECT", "1"},     {"RING", "2"},
                                                        {"NO CARRIER", "3"}, {"ERROR", "4"}, {"NO DIALTONE", "6"},
                                                        {"BUSY", "7"},  {"NO ANSWER", "8"}};
    // Words without a code pass through as they are; for example, "FOO" gives "FOO\r".
    return codes.value(verbose, verbose) + '\r';
}

QByteArrayList HayesModem::callLines(const QByteArray &number, const QByteArray &name)
{
    // Result codes come as CR LF, the code, CR LF: a blank line before each ring.
    const QDateTime now = QDateTime::currentDateTime();
    // DATE and TIME take the system's current date and time, as MMdd and HHmm.
    return {"",
            "RING",
            "",
            "DATE = " + now.toString(QStringLiteral("MMdd")).toLatin1(),
            "TIME = " + now.toString(QStringLiteral("HHmm")).toLatin1(),
            "NMBR = " + number,
            "NAME = " + name,
            "",
            "RING"};
}
