#pragma once

#include "callbox.h"

#include <QObject>
#include <QString>
#include <array>
#include <functional>

// Drains the call box's message queue on every tick of the caller-ID
// window's poll timer: keeps the state of each channel, hands caller-ID
// readings on, collects the keys pressed during a call, and, with automatic
// recording on, records each answered call into a wave file named in the
// call's log row. The window shows what it reports in its status grid.
class CallBoxPoller : public QObject
{
    Q_OBJECT
public:
    enum ChannelState : qint16 { NotInUse = 0, Waiting = 1, Recording = 2 };

    // Columns of the status grid.
    enum Column { ChannelColumn = 0, TypeColumn, StatusColumn, CidTimeColumn, CallerIdColumn, DtmfColumn };

    explicit CallBoxPoller(CallBox *box, QObject *parent = nullptr);

    // Starts call detection: the box initialised, its channels opened, caller
    // ID armed on each and each set waiting. The channels opened, or none with
    // `error` saying why.
    QList<int> start(QString *error);

    // One tick: every queued message of every channel, in order. A box that
    // fails stops the poll; `failed` says why, and ticks do nothing after.
    void poll();
    bool hasFailed() const { return m_failed; }

    ChannelState state(int channel) const;
    bool ringSeen(int channel) const;

    // Whether a recording starts when a line is lifted (the caller-ID
    // window's copy of the RecordFlag setting).
    std::function<bool()> recordCalls = [] { return false; };

    // "yymmddhhmmss-<number>-<channel>.wav"
    static QString recordingName(const QDateTime &now, const QString &telNo, int channel);

signals:
    // A caller-ID reading: the box's buffer, the number followed by NULs.
    void callerIdRead(const QString &text);
    void statusChanged(int channel, const QString &status);
    void keyPressed(int channel, QChar key);
    // Columns 3 to 5 of the channel's row are emptied.
    void callEnded(int channel);
    void failed(const QString &reason);

private:
    void handle(const CallBox::Message &message);
    void lineLifted(int channel);
    void lineDown(int channel, const QString &status);

    CallBox *m_box;
    std::array<qint16, CallBox::channelLimit> m_state{};
    std::array<bool, CallBox::channelLimit> m_ringSeen{};
    bool m_busy = false;
    bool m_failed = false;
};
