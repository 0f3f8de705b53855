/*
 * Turns the call box's queued messages into per-channel state changes and signals. start() must
 * run first: it initialises the box and sets each opened channel to Waiting. poll() then drains
 * the queue on each tick and hands every message to handle(). A Waiting channel reports caller IDs
 * and rings, and moves to Recording when its line is lifted with recording on. A Recording channel
 * reports keys and returns to Waiting when the line goes down. m_state and m_ringSeen are indexed
 * by channel and are touched only for channels 0 to 32.
 */
#include "callboxpoller.h"

#include "calllog.h"

#include "shared/data/state/appstate.h"
#include "shared/data/values/clock.h"
#include "shared/data/sessions/database.h"
#include "shared/data/files/filemodes.h"
#include "shared/data/files/filenames.h"

#include <QDir>

CallBoxPoller::CallBoxPoller(CallBox *box, QObject *parent)
    : QObject(parent)
    , m_box(box)
{
}

QList<int> CallBoxPoller::start(QString *error)
{
    if (!m_box) {
        if (error)
            *error = QStringLiteral("没有来电盒");
        // With no box there are no channels, and the error says so.
        return {};
    }
    QString why;
    if (m_box->initialise(&why) != 0) {
        if (error)
            *error = why;
        return {};
    }
    QList<int> opened;
    for (int channel : m_box->openChannels()) {
        // Channel numbers outside the box's 33 are dropped, since they would index past m_state.
        if (channel < 0 || channel >= CallBox::channelLimit)
            continue;
        m_box->startDetectCallerId(channel);
        m_state[size_t(channel)] = Waiting;
        opened.append(channel);
    }
    // An empty result still clears m_failed below, so callers tell failure by the empty list.
    if (opened.isEmpty() && error)
        *error = QStringLiteral("来电盒没有可用的线路");
    // Clearing the flag lets poll run again once a box that failed is started anew.
    m_failed = false;
    return opened;
}

CallBoxPoller::ChannelState CallBoxPoller::state(int channel) const
{
    if (channel < 0 || channel >= CallBox::channelLimit)
        return NotInUse;
    return ChannelState(m_state[size_t(channel)]);
}

bool CallBoxPoller::ringSeen(int channel) const
{
    return channel >= 0 && channel < CallBox::channelLimit && m_ringSeen[size_t(channel)];
}

QString CallBoxPoller::recordingName(const QDateTime &now, const QString &telNo, int channel)
{
    return now.toString(QStringLiteral("yyMMddHHmmss")) + QLatin1Char('-') + telNo + QLatin1Char('-')
           + QString::number(channel) + QStringLiteral(".wav");
}

void CallBoxPoller::poll()
{
    // m_busy stops a nested poll while the slots of the signals emitted below are still running,
    // for example through an event loop they spin.
    if (m_busy || m_failed || !m_box)
        return;
    m_busy = true;
    for (;;) {
        CallBox::Message message;
        QString error;
        const CallBox::Next next = m_box->getMessage(&message, &error);
        // Every waiting message is drained in one tick, not one per tick.
        if (next == CallBox::Next::QueueEmpty)
            break;
        if (next == CallBox::Next::Failed) {
            // Asking again would only fail again, 20 times a second.
            m_failed = true;
            m_busy = false;
            emit failed(error);
            return;
        }
        handle(message);
    }
    m_busy = false;
}

void CallBoxPoller::handle(const CallBox::Message &message)
{
    const int ch = message.channel;
    if (ch < 0 || ch >= CallBox::channelLimit)
        return;
    const size_t i = size_t(ch);

    // Only Waiting and Recording channels are handled. Messages for a channel that was never
    // opened (NotInUse) fall through both blocks.
    if (m_state[i] == Waiting) {
        switch (message.event) {
        case CallBox::FskCallerId: {
            QString date, number, name;
            const int r = m_box->getFskCallerId(ch, &date, &number, &name);
            // Detection is re-armed whatever the read returned, so the next call on this line is
            // still detected. A failed read emits nothing.
            m_box->startDetectCallerId(ch);
            if (r == 0)
                emit callerIdRead(number);
            return;
        }
        case CallBox::DtmfCallerId: {
            QString number;
            if (m_box->getDtmfCallerId(ch, &number) == 0)
                emit callerIdRead(number);
            return;
        }
        case CallBox::Ring:
            emit statusChanged(ch, QStringLiteral("Ring"));
            // The flag makes a later lift report an incoming call rather than an outgoing one.
            m_ringSeen[i] = true;
            return;
        case CallBox::Connect:
            emit statusChanged(ch, QStringLiteral("Connect"));
            return;
        case CallBox::Disconnect:
            emit statusChanged(ch, QStringLiteral("Disconnect"));
            return;
        case CallBox::OffHook:
            lineLifted(ch);
            return;
        default:
            return;
        }
    }
    if (m_state[i] == Recording) {
        switch (message.event) {
        case CallBox::DtmfKey: {
            char key = 0;
            if (m_box->getDtmfKey(ch, &key) == 0)
                emit keyPressed(ch, QLatin1Char(key));
            return;
        }
        case CallBox::OnHook:
            lineDown(ch, QStringLiteral("Idle"));
            return;
        case CallBox::Disconnect:
            lineDown(ch, QStringLiteral("Disconnect"));
            return;
        default:
            return;
        }
    }
}

void CallBoxPoller::lineLifted(int ch)
{
    const size_t i = size_t(ch);
    emit statusChanged(ch, m_ringSeen[i] ? QStringLiteral("Recording In") : QStringLiteral("Recording Out"));
    // With recording off, the channel stays Waiting and keeps both its ring flag and the caller's
    // number.
    if (!recordCalls())
        return;

    AppState &state = appState();
    const QString name = recordingName(Clock::now(), state.TelNo, ch);
    // The recording goes where the login says; without a folder there is nowhere to write.
    const QString folder = state.RecordFolder;
    const QString path = folder.isEmpty() ? QString() : FileNames::inFolder(folder, name);
    // The recording starts only when a folder is set, it can be made and the box accepts the path.
    // The log row gets the file name only in that case.
    const bool started = !path.isEmpty() && FileModes::makeFolder(folder) && m_box->startRecordWaveFile(ch, path) == 0;
    if (started)
        CallLog::nameRecording(Db::inUse(), state.TelNo, name);
    else
        emit statusChanged(ch, QStringLiteral("Record Error"));
    // The number has had its recording; a second lift before the next caller names no one.
    state.TelNo.clear();
    m_ringSeen[i] = false;
    // The channel becomes Recording even when the recording failed, so its keys and hang-up are
    // still handled.
    m_state[i] = Recording;
}

void CallBoxPoller::lineDown(int ch, const QString &status)
{
    const size_t i = size_t(ch);
    // The recording is stopped on every line-down, whether or not one was started.
    m_box->stopRecordVoice(ch);
    emit statusChanged(ch, status);
    emit callEnded(ch);
    m_ringSeen[i] = false;
    m_state[i] = Waiting;
}
