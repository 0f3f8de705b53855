#pragma once

#include "modemcallreader.h"
#include "modemlinereader.h"
#include "modemreport.h"
#include "tapierrors.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QIODevice;
class QPainter;
class QTimer;

// A telephone line through a caller-ID modem on a serial port (AT commands).
// The lines are the serial devices of the machine: the one the settings name
// first, then every port the system lists. One line at a time is open; the
// object listens on it for calls (it never picks up, and sends the modem
// nothing during a call), reports what happens as events, and can dial out
// and hang up. It keeps listening: a modem that forgot its caller-ID mode is
// set again between calls, a device that went away is opened again when it
// is back, and a modem that does not answer is set up again until it does.
// It never waits for the modem: every set-up goes a command at a time as the
// modem answers, on the events of the thread that owns the object.
//
// Calling order: Create, optionally CurrentLineID to pick another line,
// OpenLine; calls then arrive or are placed; CloseLine.
//
// Everything runs on the thread that owns the object, as its events are
// handled. A handler may delete the object; the object touches nothing of
// itself after such an event.
class cTAPILine : public QObject
{
    Q_OBJECT
public:
    // Values of OpenLine's arguments and of the capability properties.
    static constexpr quint32 CallPrivilegeNone = 0x1;
    static constexpr quint32 CallPrivilegeMonitor = 0x2;
    static constexpr quint32 CallPrivilegeOwner = 0x4;
    static constexpr quint32 MediaModeInteractiveVoice = 0x4;
    static constexpr quint32 MediaModeDataModem = 0x10;
    static constexpr quint32 BearerModeVoice = 0x1;
    static constexpr quint32 StringFormatAscii = 0x1;
    static constexpr quint32 AddressModeAddressId = 0x1;
    // The versions this layer speaks: 1.3 to 3.0.
    static constexpr quint32 LowestVersion = 0x00010003;
    static constexpr quint32 HighestVersion = 0x00030000;

    explicit cTAPILine(QObject *parent = nullptr);
    // A held call is given up and an open line closed.
    ~cTAPILine() override;

    // The device the machine's settings name; Create lists it first.
    void setConfiguredDevice(const QString &path) { m_configured = path; }
    // How a line's device is opened as the modem's port: its serial port,
    // unless another opener is given (a modem in this same process); null
    // for a device that would not open. The line owns what it returns, open.
    using PortOpener = std::function<QIODevice *(const QString &path)>;
    void setPortOpener(PortOpener opener) { m_portOpener = std::move(opener); }
    // How long the rings of an unanswered call may stop before the caller
    // counts as gone (about 8 s on a real line).
    void setRingSilence(int milliseconds) { m_ringSilenceMs = milliseconds; }
    int ringSilence() const { return m_ringSilenceMs; }
    // How long a set-up waits for each answer of the modem (3 s); a wait
    // going on starts again with the new time.
    void setReplyTimeout(int milliseconds);
    // How long the line may be quiet before the modem's mode is set again
    // (10 minutes; 0: never for quiet alone).
    void setIdleCheck(int milliseconds);
    // How often a device that went away, or a modem that did not answer its
    // set-up, is tried again (3 s); a wait going on starts again with the
    // new time.
    void setReopenInterval(int milliseconds);

    // Why the line does not listen for callers, or 0 while it does: the
    // failure of the open (or InvalLineHandle before any and after
    // CloseLine), Uninitialized while the modem is set up after the open,
    // NoDevice while a device that went away is waited for, Reinit while the
    // modem's mode is set again (after a call that came without a caller-ID
    // block, a device back again), and the failure of a set-up
    // (OperationUnavail: caller ID refused; OperationFailed: no answer,
    // tried again until there is one). A caller-ID block heard ends any of
    // these: the modem decodes callers, so the line listens.
    quint32 ListenFailure() const { return m_listenFailure; }

    // The identifier of the open line for a device class: its serial device
    // for "comm/datamodem/portname"; empty for other classes or no open line.
    QString GetID(quint32 select, const QString &deviceClass) const;

    quint32 LowAPI() const { return m_lowApi; }
    void setLowAPI(quint32 version) { m_lowApi = version; }
    quint32 HiAPI() const { return m_hiApi; }
    void setHiAPI(quint32 version) { m_hiApi = version; }

    // The code of the last failure (0 = none); reading it resets it to 0.
    quint32 LastError();
    QString ErrorString(quint32 code) const;

    // Lists the lines and agrees a version with each; a device that is not
    // there ("No Device") or that the user cannot read and write ("Resource
    // Unavailable") gets version 0. False when there is no line. Nothing is
    // written to any device.
    bool Create();
    qint32 numLines() const { return qint32(m_lines.size()); }

    qint32 CurrentLineID() const { return m_current; }
    // Picks the line the properties and OpenLine refer to. A number outside
    // the lines raises LineError::InvalidPropertyValue (380) and changes nothing.
    void setCurrentLineID(qint32 line);

    // Of the current line.
    quint32 NegotiatedAPIVersion() const;
    quint32 ExtAPI_ID0() const { return 0; }
    quint32 ExtAPI_ID1() const { return 0; }
    quint32 ExtAPI_ID2() const { return 0; }
    quint32 ExtAPI_ID3() const { return 0; }
    QString LineName() const { return m_caps.lineName; }
    QString ProviderInfo() const { return m_caps.providerInfo; }
    QString SwitchInfo() const { return m_caps.switchInfo; }
    quint32 PermanentLineID() const { return m_caps.permanentLineId; }
    quint32 hLine() const { return m_hLine; }
    quint32 StringFormat() const { return m_caps.stringFormat; }
    quint32 numAddresses() const { return m_caps.numAddresses; }
    quint32 maxDataRate() const { return m_caps.maxDataRate; }
    quint32 BearerModes() const { return m_caps.bearerModes; }
    quint32 AddressModes() const { return m_caps.addressModes; }
    quint32 mediamodes() const { return m_caps.mediaModes; }
    quint32 GenerateToneMaxNumFreq() const { return 0; }
    quint32 GenerateToneModes() const { return 0; }
    quint32 numTerminals() const { return m_caps.numTerminals; }
    bool LineSupportsVoiceCalls() const;

    // Opens the current line and begins to set the modem to listen: reset,
    // verbose results, echo off, no auto-answer, caller ID on (AT+VCID=1,
    // else AT#CID=1); ListenFailure and ListeningChanged tell how that goes.
    // False when a line is open already (LastError untouched), or when the
    // device does not open (LastError says why); a device that is not there
    // or not to be had is tried again until it opens. A call heard during the
    // set-up (its ring or its caller-ID block) is a call like any other; the
    // rest of the set-up is sent once it is over.
    bool OpenLine(quint32 privileges, quint32 mediaModes);

    // Dials `number` as a voice call ("ATD<number>;"); MakeCallResult tells
    // how it went. Only dial characters are taken (digits, * # + , W P T and
    // blanks): anything else is "Invalid Address" and nothing is sent.
    bool MakeCallAsynch(const QString &number);
    // Hangs the current call up: "ATH" to a modem that holds the line (a
    // call it dialled or took); a call it only heard ring needs no command.
    // DropCallResult tells how it went.
    bool DropCallAsynch();
    bool CloseLine();

    // A modem line has no configuration or dialling-properties dialog and no
    // icon: these return false with "Operation Unavailable".
    bool ConfigDialog(QObject *owner, const QString &deviceClass);
    bool DialingPropertiesDialog(QObject *owner, const QString &number);
    bool PaintDevIcon(QPainter *painter, int left, int top, int width, int height);

signals:
    // The answer to MakeCallAsynch: 0, or the failure's code (the line is
    // closed by then).
    void MakeCallResult(quint32 result);
    void DropCallResult(quint32 result);
    void Connected();
    void Idle();
    // The caller hung up (or the rings stopped) before anyone answered.
    void Disconnected();
    // The device went away; the line is closed.
    void LineClose();
    // The caller-ID of the current call: the number as received; for one the
    // caller withheld or the exchange could not give, the words that say so
    // (CallerNumber::withheld, unavailable); empty when the line sent none.
    void InfoCallerID(const QString &callerNumber);
    // ListenFailure changed.
    void ListeningChanged(quint32 failure);

private:
    struct Line
    {
        QString path;
        QString name;
        QString provider;
        quint32 version = 0; // 0: the line cannot be used,
        quint32 failure = 0; // for this reason
    };
    struct Caps
    {
        QString lineName, providerInfo, switchInfo;
        quint32 permanentLineId = 0, stringFormat = 0, numAddresses = 0, maxDataRate = 0;
        quint32 bearerModes = 0, addressModes = 0, mediaModes = 0, numTerminals = 0;
    };
    enum class Reply { MakeCall, Drop, DropEndingCall, SetUp };
    using Call = ModemCallReader::Call;

    void readCaps();
    bool send(const QByteArray &command);
    void readInput();
    bool handleLine(const QString &line);
    bool handleEvents(const QList<ModemCallReader::Event> &events);
    bool handleEvent(const ModemCallReader::Event &event);
    bool handleAnswer(const ModemReport::Line &answer);
    bool handleReply(const ModemReport::Line &answer);
    void forgetCall(Reply reply);
    bool dropDone(Reply reply, quint32 result);
    QTimer *ringTimer();
    bool silenceEnded();
    bool blockHeard();
    bool callEnded(bool blockless);
    void lineGone();
    bool emitAlive(void (cTAPILine::*signal)());
    void retirePort();
    QIODevice *openPort(const QString &path);
    void takePort(QIODevice *port, const QString &path);
    void awaitDevice(quint32 failure);
    void tryAgain();
    bool beginSetUp(bool full);
    void dropSetUp();
    bool setUpNext();
    bool setUpAnswered(const ModemReport::Line &answer);
    void setUpUnanswered();
    bool awaitAnswer();
    bool setUpAwaitsRetry() const;
    bool settingUp() const;
    bool setAgain(bool lost);
    void watchIdle();
    void idleEnded();
    QTimer *timer(QTimer *&slot, void (cTAPILine::*handler)());
    bool setListenFailure(quint32 failure);

    QString m_configured;
    QList<Line> m_lines;
    quint32 m_lowApi = LowestVersion;
    quint32 m_hiApi = HighestVersion;
    quint32 m_lastError = 0;
    qint32 m_current = 0;
    Caps m_caps;

    PortOpener m_portOpener;
    QIODevice *m_port = nullptr;
    QString m_openPath;
    QTimer *m_ringTimer = nullptr;
    ModemLineReader m_reader;
    ModemCallReader m_calls;
    int m_ringSilenceMs = 8000;
    int m_replyTimeoutMs = 3000;
    int m_idleMs = 10 * 60 * 1000;
    int m_reopenMs = 3000;
    QTimer *m_replyTimer = nullptr;
    QTimer *m_idleTimer = nullptr;
    QTimer *m_reopenTimer = nullptr; // the device tried again, or with the line open its set-up
    QByteArray m_setupCommand;       // sent, its answer awaited
    QList<QByteArray> m_setupPlan;   // the set-up's commands still to send, held while a call rings
    bool m_fullSetUp = false;        // the set-up begins with the modem's reset
    bool m_echoHeard = false;        // the modem echoed a set-up command
    quint32 m_listenFailure = LineErr::InvalLineHandle; // no line opened yet
    // Set while a signal of the port or the timer is being handled: the
    // object may then be deleted from inside that signal.
    int m_inChildSignal = 0;

    quint32 m_hLine = 0;
    quint32 m_hCall = 0;
    quint32 m_nextHandle = 0;
    QList<Reply> m_replies;
};
