/*
 * Simulates a caller-ID box in memory for tests and a control panel. The driving methods (ring,
 * pickUp, hangUp, callerHangsUp, pressKeys) change a line's state and queue (event, channel)
 * messages. The CallBox methods then drain that queue with getMessage and read the pending number
 * or keys with the get… readers. Lines exist from construction but are usable only after
 * initialise and then openChannels, because line() hides lines that are not open. Recordings are
 * real wave files: a start tone and key tones, then quiet added on finish to match the time that
 * passed.
 */
#include "simulatedcallbox.h"

#include "shared/data/values/clock.h"

#include <QtMath>

namespace {

// padded fills every caller-ID string out to this many characters.
constexpr int callerIdBufferSize = 200;
// A recording holds at most this much quiet, however long the call.
constexpr qint64 longestQuietMs = 10 * 60 * 1000;

// Builds n = sampleRate * ms / 1000 samples. Two frequencies are averaged so the peak stays within
// amplitude times full scale; for example, amplitude 0.5 peaks near 16383.
QList<qint16> tone(double f1, double f2, int ms, double amplitude)
{
    const int n = WaveFile::sampleRate * ms / 1000;
    QList<qint16> samples;
    samples.reserve(n);
    for (int i = 0; i < n; ++i) {
        const double t = double(i) / WaveFile::sampleRate;
        double v = std::sin(2 * M_PI * f1 * t);
        if (f2 > 0)
            v = (v + std::sin(2 * M_PI * f2 * t)) / 2;
        samples.append(qint16(v * amplitude * 32767));
    }
    return samples;
}

// Takes qint64 so that a call of several minutes is sized in 64-bit arithmetic.
QList<qint16> quiet(qint64 ms)
{
    return QList<qint16>(qsizetype(WaveFile::sampleRate * ms / 1000), 0);
}

// The two frequencies of a telephone key, or nothing for another character.
bool dtmfPair(char key, double *low, double *high)
{
    // The row of a key gives its low frequency and the column its high one; for example, '5' at
    // row 1, column 1 gives 770 and 1336 Hz.
    static const char keys[4][5] = {"123A", "456B", "789C", "*0#D"};
    static const double rows[4] = {697, 770, 852, 941};
    static const double columns[4] = {1209, 1336, 1477, 1633};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            if (keys[r][c] == key) {
                *low = rows[r];
                *high = columns[c];
                return true;
            }
        }
    }
    return false;
}

QString padded(const QString &text)
{
    // Text longer than the buffer is kept whole and gets no padding; an 8-character date gets 192
    // NULs.
    return text + QString(callerIdBufferSize - qMin<qsizetype>(text.size(), callerIdBufferSize), QChar(0));
}

} // namespace

// One line's state. callerNumber is a single pending number shared by the FSK and DTMF readers.
// keys is read first in, first out. recordedMs counts the audio written so far, so finishing can
// pad with the rest.
struct SimulatedCallBox::Line
{
    bool open = false;
    bool armed = false;
    bool ringing = false;
    bool offHook = false;
    QString callerNumber; // waiting to be read
    QList<char> keys;     // waiting to be read
    WaveFile recording;
    QElapsedTimer recordingSince;
    qint64 recordedMs = 0;
};

SimulatedCallBox::SimulatedCallBox(int lines, QObject *parent)
    : QObject(parent)
{
    // The count is clamped to 1..channelLimit, so 0 still gives one line.
    for (int i = 0; i < qBound(1, lines, int(channelLimit)); ++i)
        m_lines.push_back(std::make_unique<Line>());
}

// Open recordings are finished so their files get the trailing quiet and are closed.
SimulatedCallBox::~SimulatedCallBox()
{
    for (auto &l : m_lines)
        finishRecording(*l);
}

SimulatedCallBox::Line *SimulatedCallBox::line(int channel) const
{
    if (channel < 0 || channel >= lineCount())
        return nullptr;
    Line *l = m_lines[size_t(channel)].get();
    // A line that openChannels has not opened reads as absent, so every operation on it fails.
    return l->open ? l : nullptr;
}

void SimulatedCallBox::post(int channel, Event event)
{
    m_queue.enqueue({qint16(event), qint16(channel)});
}

// A ring is refused off hook but accepted while already ringing, where it queues another Ring. A
// DTMF number is always passed on, an FSK one only while armed. A new number replaces one not yet
// read.
bool SimulatedCallBox::ring(int channel, const QString &number, CallerIdKind kind)
{
    Line *l = line(channel);
    if (!l || l->offHook)
        return false;
    l->ringing = true;
    post(channel, Ring);
    if (!number.isEmpty()) {
        if (kind == CallerIdKind::Dtmf) {
            l->callerNumber = number;
            post(channel, DtmfCallerId);
        } else if (l->armed) {
            l->callerNumber = number;
            post(channel, FskCallerId);
        }
    }
    emit changed();
    return true;
}

bool SimulatedCallBox::pickUp(int channel)
{
    Line *l = line(channel);
    if (!l || l->offHook)
        return false;
    l->offHook = true;
    l->ringing = false;
    post(channel, OffHook);
    emit changed();
    return true;
}

bool SimulatedCallBox::hangUp(int channel)
{
    Line *l = line(channel);
    if (!l || !l->offHook)
        return false;
    l->offHook = false;
    post(channel, OnHook);
    emit changed();
    return true;
}

// Works on a ringing or a lifted line but leaves offHook set, so the handset still has to be put
// down with hangUp.
bool SimulatedCallBox::callerHangsUp(int channel)
{
    Line *l = line(channel);
    if (!l || (!l->offHook && !l->ringing))
        return false;
    l->ringing = false;
    post(channel, Disconnect);
    emit changed();
    return true;
}

// Returns true even when no character was a key.
bool SimulatedCallBox::pressKeys(int channel, const QString &keys)
{
    Line *l = line(channel);
    if (!l || !l->offHook)
        return false;
    for (const QChar c : keys) {
        // toUpper lets a-d count as keys. A character toLatin1 cannot map becomes 0 and matches no
        // key.
        const char key = c.toUpper().toLatin1();
        double low = 0, high = 0;
        if (!dtmfPair(key, &low, &high))
            continue;
        l->keys.append(key);
        post(channel, DtmfKey);
        if (l->recording.isOpen()) {
            l->recording.append(tone(low, high, 150, 0.5) + quiet(50));
            // Each key writes 150 ms of tone and 50 ms of quiet, so 200 ms is counted and
            // finishRecording pads only the rest.
            l->recordedMs += 200;
        }
    }
    emit changed();
    return true;
}

void SimulatedCallBox::breakDown(const QString &reason)
{
    // An empty reason is replaced so that m_failure is never empty after a breakdown; initialise
    // and getMessage test exactly that.
    m_failure = reason.isEmpty() ? QStringLiteral("来电盒没有响应") : reason;
    emit changed();
}

bool SimulatedCallBox::isOpen(int channel) const
{
    return line(channel) != nullptr;
}

bool SimulatedCallBox::isOffHook(int channel) const
{
    const Line *l = line(channel);
    return l && l->offHook;
}

bool SimulatedCallBox::isRinging(int channel) const
{
    const Line *l = line(channel);
    return l && l->ringing;
}

bool SimulatedCallBox::isRecording(int channel) const
{
    const Line *l = line(channel);
    return l && l->recording.isOpen();
}

bool SimulatedCallBox::isArmed(int channel) const
{
    const Line *l = line(channel);
    return l && l->armed;
}

int SimulatedCallBox::initialise(QString *error)
{
    if (!m_failure.isEmpty()) {
        if (error)
            *error = m_failure;
        return -1;
    }
    // Only marks the box started; the lines stay closed until openChannels.
    m_started = true;
    return 0;
}

QList<int> SimulatedCallBox::openChannels()
{
    QList<int> opened;
    if (!m_started)
        return opened;
    for (int i = 0; i < lineCount(); ++i) {
        m_lines[size_t(i)]->open = true;
        opened.append(i);
    }
    emit changed();
    return opened;
}

int SimulatedCallBox::startDetectCallerId(int channel)
{
    Line *l = line(channel);
    if (!l)
        return -1;
    // Lets the next ring's FSK number through; getFskCallerId disarms again.
    l->armed = true;
    return 0;
}

CallBox::Next SimulatedCallBox::getMessage(Message *message, QString *error)
{
    // The failure is checked first, so its reason wins over the not-started message.
    if (!m_failure.isEmpty() || !m_started) {
        if (error)
            *error = m_failure.isEmpty() ? QStringLiteral("来电盒没有启动") : m_failure;
        return Next::Failed;
    }
    if (m_queue.isEmpty())
        return Next::QueueEmpty;
    *message = m_queue.dequeue();
    return Next::Message;
}

int SimulatedCallBox::getFskCallerId(int channel, QString *date, QString *number, QString *name)
{
    Line *l = line(channel);
    if (!l || l->callerNumber.isEmpty())
        return -1;
    *date = padded(Clock::now().toString(QStringLiteral("MMddHHmm")));
    *number = padded(l->callerNumber);
    *name = padded(QString());
    // The number is shared with getDtmfCallerId, so whichever reader comes first takes it and the
    // other then returns -1.
    l->callerNumber.clear();
    l->armed = false; // armed again by the program for the next call
    return 0;
}

int SimulatedCallBox::getDtmfCallerId(int channel, QString *number)
{
    Line *l = line(channel);
    if (!l || l->callerNumber.isEmpty())
        return -1;
    *number = padded(l->callerNumber);
    l->callerNumber.clear();
    return 0;
}

int SimulatedCallBox::getDtmfKey(int channel, char *key)
{
    Line *l = line(channel);
    if (!l || l->keys.isEmpty())
        return -1;
    *key = l->keys.takeFirst();
    return 0;
}

int SimulatedCallBox::startRecordWaveFile(int channel, const QString &path)
{
    Line *l = line(channel);
    // Returns -1 while a recording is already open and -2 when the file will not open.
    if (!l || l->recording.isOpen())
        return -1;
    if (!l->recording.open(path))
        return -2;
    l->recording.append(tone(440, 0, 400, 0.3) + quiet(100));
    // The 400 ms tone plus 100 ms quiet written just above.
    l->recordedMs = 500;
    l->recordingSince.start();
    emit changed();
    return 0;
}

void SimulatedCallBox::finishRecording(Line &l)
{
    if (!l.recording.isOpen())
        return;
    // For example, after 3000 ms with the 500 ms header and one key (200 ms), 2300 ms of quiet is
    // added. The cap holds it at ten minutes, and a negative rest adds nothing.
    const qint64 rest = qMin(l.recordingSince.elapsed() - l.recordedMs, longestQuietMs);
    if (rest > 0)
        l.recording.append(quiet(rest));
    l.recording.close();
}

int SimulatedCallBox::stopRecordVoice(int channel)
{
    Line *l = line(channel);
    if (!l || !l->recording.isOpen())
        return -1;
    finishRecording(*l);
    emit changed();
    return 0;
}

// Everything is reset, armed included, and m_started is cleared, so initialise and openChannels
// are needed again.
void SimulatedCallBox::close()
{
    for (auto &l : m_lines) {
        finishRecording(*l);
        l->open = l->armed = l->ringing = l->offHook = false;
        l->callerNumber.clear();
        l->keys.clear();
    }
    m_queue.clear();
    m_started = false;
    emit changed();
}
