/*
 * Answers the program's writes through HayesModem and hands bytes back in a buffer that readData
 * drains. send raises readyRead for every chunk that is not empty.
 */
#include "standinmodem.h"

#include <QTimer>

#include <cstring>
#include <utility>

void StandInModem::answerHeld()
{
    // Several held answers come out together, in the order they were taken; with none held, send
    // does nothing.
    send(std::exchange(m_held, QByteArray()));
}

void StandInModem::sendLine(const QByteArray &line)
{
    send(line + "\r\n");
}

void StandInModem::ring()
{
    send(m_hayes.result("RING"));
}

void StandInModem::send(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return;
    m_toProgram += bytes;
    emit readyRead();
}

qint64 StandInModem::readData(char *data, qint64 maxSize)
{
    // Reads at most what is buffered and removes what it read.
    const qint64 n = qMin(maxSize, qint64(m_toProgram.size()));
    std::memcpy(data, m_toProgram.constData(), size_t(n));
    m_toProgram.remove(0, n);
    return n;
}

qint64 StandInModem::writeData(const char *data, qint64 size)
{
    for (qint64 i = 0; i < size; ++i) {
        const char c = data[i];
        // A command split over several writes is joined in m_coming, and empty pieces between CR
        // and LF are skipped.
        if (c != '\r' && c != '\n') {
            m_coming += c;
        } else if (!m_coming.isEmpty()) {
            take(std::exchange(m_coming, QByteArray()));
        }
    }
    return size;
}

void StandInModem::take(const QByteArray &command)
{
    m_commands << command;
    const HayesModem::Taken taken = m_hayes.take(command);
    const QByteArray said = taken.echo + taken.reply;
    // remove returns true only once, so only the next such command is held.
    if (m_holdFor.remove(command)) {
        m_held += said;
        return;
    }
    // The program reads the answer as the next thing it does, never inside its own write.
    QTimer::singleShot(0, this, [this, said] { send(said); });
}
