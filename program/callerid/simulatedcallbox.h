#pragma once

#include "callbox.h"
#include "wavefile.h"

#include <QElapsedTimer>
#include <QObject>
#include <QQueue>
#include <memory>
#include <vector>

// A call box without hardware: it acts only when driven, by a test or by a
// person at its control panel. Driving a line queues the messages a real box
// would report (a ring with the caller's number, the handset lifted and put
// down, the caller hanging up, keys pressed), and a recording is a real wave
// file: a short tone when it starts, the tones of the keys pressed, and quiet
// for the rest of the call.
class SimulatedCallBox : public QObject, public CallBox
{
    Q_OBJECT
public:
    enum class CallerIdKind { Fsk, Dtmf };

    explicit SimulatedCallBox(int lines = 2, QObject *parent = nullptr);
    ~SimulatedCallBox() override;

    int lineCount() const { return int(m_lines.size()); }

    // Driving the lines. Each returns false (and queues nothing) when the
    // line is not open or not in a state where that can happen.
    // A ring; its caller number follows when `number` is not empty (FSK
    // numbers only while detection is armed).
    bool ring(int channel, const QString &number, CallerIdKind kind = CallerIdKind::Fsk);
    bool pickUp(int channel);
    bool hangUp(int channel);
    bool callerHangsUp(int channel);
    // Keys 0-9, *, #, A-D while the handset is lifted; other characters are skipped.
    bool pressKeys(int channel, const QString &keys);
    // The box stops answering: every later message read fails with `reason`.
    void breakDown(const QString &reason);

    bool isOpen(int channel) const;
    bool isOffHook(int channel) const;
    bool isRinging(int channel) const;
    bool isRecording(int channel) const;
    bool isArmed(int channel) const;
    int queuedMessages() const { return int(m_queue.size()); }

    int initialise(QString *error) override;
    QList<int> openChannels() override;
    int startDetectCallerId(int channel) override;
    Next getMessage(Message *message, QString *error) override;
    int getFskCallerId(int channel, QString *date, QString *number, QString *name) override;
    int getDtmfCallerId(int channel, QString *number) override;
    int getDtmfKey(int channel, char *key) override;
    int startRecordWaveFile(int channel, const QString &path) override;
    int stopRecordVoice(int channel) override;
    void close() override;

signals:
    // A line or the box changed; the control panel shows it again.
    void changed();

private:
    struct Line;
    Line *line(int channel) const;
    void post(int channel, Event event);
    void finishRecording(Line &line);

    std::vector<std::unique_ptr<Line>> m_lines;
    QQueue<Message> m_queue;
    bool m_started = false;
    QString m_failure;
};
