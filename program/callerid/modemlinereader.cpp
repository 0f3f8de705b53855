#include "modemlinereader.h"

QStringList ModemLineReader::feed(const QByteArray &bytes)
{
    QStringList lines;
    for (const char c : bytes) {
        if (c == '\n' && m_afterCr) {
            // The LF of a CR LF: that line has ended already.
            m_afterCr = false;
            continue;
        }
        m_afterCr = c == '\r';
        if (c == '\r' || c == '\n') {
            if (!m_dropping)
                lines << QString::fromLatin1(m_pending);
            m_pending.clear();
            m_dropping = false;
            continue;
        }
        if (m_dropping)
            continue;
        if (m_pending.size() >= longestLine) {
            m_pending.clear();
            m_dropping = true;
            continue;
        }
        m_pending.append(c);
    }
    return lines;
}

void ModemLineReader::clear()
{
    m_pending.clear();
    m_afterCr = false;
    m_dropping = false;
}
