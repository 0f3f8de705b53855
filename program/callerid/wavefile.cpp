/*
 * Writes a 16-bit mono PCM wave file while it grows. open writes a 44-byte header that claims no
 * data; each append writes its samples after the data already written, then rewrites the header at
 * offset 0 with the new size and flushes.
 */
#include "wavefile.h"

#include "shared/data/files/filemodes.h"

#include <QtEndian>

namespace {

void put16(QByteArray &out, quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

void put32(QByteArray &out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

} // namespace

QByteArray WaveFile::header(quint32 dataBytes)
{
    QByteArray h;
    h.append("RIFF");
    // The RIFF size counts everything after this field: the 36 remaining header bytes plus the
    // data, so 100 data bytes give 136.
    put32(h, 36 + dataBytes);
    h.append("WAVEfmt ");
    put32(h, 16);
    put16(h, 1); // PCM
    put16(h, 1); // mono
    put32(h, sampleRate);
    // Byte rate: 8000 samples of 2 bytes each, 16000 bytes a second; the block size below is 2
    // bytes per mono frame.
    put32(h, sampleRate * 2);
    put16(h, 2);
    put16(h, 16);
    h.append("data");
    put32(h, dataBytes);
    return h;
}

bool WaveFile::open(const QString &path)
{
    close();
    m_file.setFileName(path);
    m_dataBytes = 0;
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate, FileModes::forNewFile(path)))
        return false;
    if (m_file.write(header(0)) != 44) {
        m_file.close();
        return false;
    }
    m_file.flush();
    return true;
}

bool WaveFile::append(const QList<qint16> &samples)
{
    if (!m_file.isOpen())
        return false;
    QByteArray data;
    data.reserve(samples.size() * 2);
    for (qint16 s : samples)
        put16(data, quint16(s));
    // m_dataBytes grows only after a write succeeds, so each append lands directly after the data
    // written before it.
    if (!m_file.seek(44 + m_dataBytes) || m_file.write(data) != data.size())
        return false;
    m_dataBytes += quint32(data.size());
    if (!m_file.seek(0) || m_file.write(header(m_dataBytes)) != 44)
        return false;
    return m_file.flush();
}

void WaveFile::close()
{
    if (m_file.isOpen())
        m_file.close();
}
