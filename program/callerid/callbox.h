#pragma once

#include <QList>
#include <QString>

// A USB caller-ID and voice box serving up to 33 telephone lines (channels 0
// to 32). It reports what happens on its lines as messages in a queue, reads
// caller numbers and pressed keys, and records a line into a wave file.
// Results follow the box's convention: 0 is success, anything else a failure.
class CallBox
{
public:
    // What a message reports.
    enum Event : qint16 {
        FskCallerId = 0,
        DtmfCallerId = 1,
        DtmfKey = 3,
        OffHook = 0x3001,
        OnHook = 0x3002,
        Ring = 0x3003,
        Disconnect = 0x3004,
        Connect = 0x3005,
    };

    struct Message
    {
        qint16 event = 0;
        qint16 channel = 0;
    };

    enum class Next {
        Message,    // a message was taken from the queue
        QueueEmpty, // nothing waiting
        Failed,     // the box does not answer; `error` says why
    };

    static constexpr int channelLimit = 33;

    virtual ~CallBox() = default;

    // Starts the box; 0 on success, else `error` says why.
    virtual int initialise(QString *error) = 0;
    // Opens the box's lines; the channel numbers opened.
    virtual QList<int> openChannels() = 0;
    // Arms caller-ID detection (FSK) on a channel for its next call.
    virtual int startDetectCallerId(int channel) = 0;

    virtual Next getMessage(Message *message, QString *error) = 0;

    // The caller number of the last FSK reading in `number` (buffer 2 of three;
    // the first and third take the date and the name where the line sends them).
    virtual int getFskCallerId(int channel, QString *date, QString *number, QString *name) = 0;
    virtual int getDtmfCallerId(int channel, QString *number) = 0;
    // The code of one pressed key.
    virtual int getDtmfKey(int channel, char *key) = 0;

    virtual int startRecordWaveFile(int channel, const QString &path) = 0;
    virtual int stopRecordVoice(int channel) = 0;

    // Ends the fax function and the box; nothing after this.
    virtual void close() = 0;
};
