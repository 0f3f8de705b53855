#pragma once

#include <QByteArray>
#include <QStringList>

// Cuts what a modem sends into lines. Modems and serial bridges end lines
// with CR LF, LF, CR, CR CR LF or LF CR, so any run of CR and LF is one line
// end (also when its bytes come in different pieces). A blank line, which
// ends a caller-ID block, is one that holds nothing between two line ends of
// the same shape: a run that is one shape repeated ("\r\n\r\n",
// "\r\r\n\r\r\n", "\r\r") holds a blank line between each two of them. A run
// is known whole only once the next line begins, so its blank lines come
// then. A line that grows past `longestLine` bytes without an end is noise:
// it is dropped up to its end; a run of CR and LF that long is one line end.
class ModemLineReader
{
public:
    static constexpr int longestLine = 256;

    // The lines that `bytes` completes, in order.
    QStringList feed(const QByteArray &bytes);
    // Whether a line has begun and not ended (a dropped one aside).
    bool holdsUnfinished() const { return !m_pending.isEmpty() && !m_dropping; }
    // The modem has gone quiet for good: the line begun and not ended, as it
    // stands (empty for none); the reader starts afresh.
    QString takeUnfinished();
    void clear();

private:
    QByteArray m_pending;
    QByteArray m_run;
    bool m_runTooLong = false;
    bool m_dropping = false;
};
