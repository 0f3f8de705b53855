#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// A wave file of 16-bit mono PCM, written while it grows: the header is
// rewritten with the true sizes whenever samples are added, so the file is a
// valid recording at every moment.
class WaveFile
{
public:
    static constexpr int sampleRate = 8000;

    // Creates (or empties) the file; false when it cannot be written.
    bool open(const QString &path);
    bool isOpen() const { return m_file.isOpen(); }
    bool append(const QList<qint16> &samples);
    void close();

    static QByteArray header(quint32 dataBytes);

private:
    QFile m_file;
    quint32 m_dataBytes = 0;
};
