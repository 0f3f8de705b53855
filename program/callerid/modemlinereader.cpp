#include "modemlinereader.h"

namespace {

bool endsLine(char c)
{
    return c == '\r' || c == '\n';
}

// How many blank lines a run of line-end bytes holds.
int blankLinesIn(const QByteArray &run)
{
    // The shortest shape the whole run repeats: "\r\n\r\n" is "\r\n" twice,
    // "\r\r\n" is one end of its own.
    for (qsizetype shape = 1; shape <= run.size() / 2; ++shape) {
        if (run.size() % shape != 0)
            continue;
        bool repeats = true;
        for (qsizetype i = shape; i < run.size() && repeats; ++i)
            repeats = run.at(i) == run.at(i - shape);
        if (repeats)
            return int(run.size() / shape) - 1;
    }
    return 0;
}

} // namespace

QStringList ModemLineReader::feed(const QByteArray &bytes)
{
    QStringList lines;
    for (const char c : bytes) {
        if (endsLine(c)) {
            if (m_run.isEmpty() && !m_runTooLong) {
                // The line ends at the first byte of its end.
                if (!m_dropping)
                    lines << QString::fromLatin1(m_pending);
                m_pending.clear();
                m_dropping = false;
            }
            if (m_run.size() >= longestLine) {
                m_run.clear();
                m_runTooLong = true;
            }
            if (!m_runTooLong)
                m_run.append(c);
            continue;
        }
        if (!m_run.isEmpty() || m_runTooLong) {
            for (int blank = blankLinesIn(m_run); blank > 0; --blank)
                lines << QString();
            m_run.clear();
            m_runTooLong = false;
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

QString ModemLineReader::takeUnfinished()
{
    const QString line = holdsUnfinished() ? QString::fromLatin1(m_pending) : QString();
    clear();
    return line;
}

void ModemLineReader::clear()
{
    m_pending.clear();
    m_run.clear();
    m_runTooLong = false;
    m_dropping = false;
}
