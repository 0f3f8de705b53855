#pragma once

#include <QByteArray>
#include <QStringList>

// Cuts what a modem sends into lines. A line ends in CR, LF or CR LF (also
// when the CR and the LF come in different pieces); blank lines are kept, as
// they end a caller-ID block. A line that grows past `longestLine` bytes
// without an end is noise: it is dropped up to its end.
class ModemLineReader
{
public:
    static constexpr int longestLine = 256;

    // The lines that `bytes` completes, in order.
    QStringList feed(const QByteArray &bytes);
    void clear();

private:
    QByteArray m_pending;
    bool m_afterCr = false;
    bool m_dropping = false;
};
