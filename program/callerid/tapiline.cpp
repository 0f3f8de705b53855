#include "tapiline.h"

#include "lineerror.h"
#include "modemreport.h"
#include "tapierrors.h"

#include <QFileInfo>
#include <QPointer>
#include <QSerialPort>
#include <QSerialPortInfo>
#include <QTimer>

namespace {

constexpr qint32 baudRate = 115200;

// The same number for the same device in every run.
quint32 permanentId(const QString &path)
{
    quint32 hash = 2166136261u;
    for (const char c : path.toUtf8()) {
        hash ^= quint8(c);
        hash *= 16777619u;
    }
    return hash;
}

// Why a device cannot serve as a line, or 0 when it can: a device that is
// not there, or one this user cannot read and write.
quint32 unusable(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return LineErr::NoDevice;
    return info.isReadable() && info.isWritable() ? 0 : LineErr::ResourceUnavail;
}

// A device that would not open: gone meanwhile, or there but not to be had
// (taken by another program, refused, not a serial device).
quint32 openFailure(const QString &path)
{
    return QFileInfo::exists(path) ? LineErr::ResourceUnavail : LineErr::NoDevice;
}

bool isDialCharacter(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || QStringView(u"*#+,WPT ").contains(c);
}

bool isFinalResult(ModemReport::Kind kind)
{
    using K = ModemReport::Kind;
    return kind == K::Ok || kind == K::Error || kind == K::Busy || kind == K::NoDialtone || kind == K::NoAnswer;
}

// Caller ID on, by either of the two commands modems know it by.
const QByteArray callerIdOn = "AT+VCID=1";
const QByteArray callerIdOnToo = "AT#CID=1";
// The commands that set a modem to listen from its reset on, in order: a
// reset, results as words (the reset may bring back a stored ATV0, so after
// it), echo off, no auto-answer, caller ID on.
const QList<QByteArray> fullSetUp = {"ATZ", "ATV1", "ATE0", "ATS0=0", callerIdOn};

quint32 dialResult(ModemReport::Kind kind)
{
    using K = ModemReport::Kind;
    switch (kind) {
    case K::Ok:
        return 0;
    case K::NoDialtone:
        return LineErr::DialDialtone;
    case K::Busy:
        return LineErr::CallUnavail;
    default:
        return LineErr::OperationFailed;
    }
}

} // namespace

cTAPILine::cTAPILine(QObject *parent)
    : QObject(parent)
{
}

cTAPILine::~cTAPILine()
{
    m_hCall = 0;
    retirePort();
    for (QTimer *timer : {m_ringTimer, m_replyTimer, m_idleTimer, m_reopenTimer}) {
        if (!timer)
            continue;
        timer->stop();
        // Deleted from inside its own timeout, the timer goes once that has returned.
        if (m_inChildSignal) {
            timer->setParent(nullptr);
            timer->deleteLater();
        }
    }
}

QString cTAPILine::GetID(quint32, const QString &deviceClass) const
{
    if (!m_port || deviceClass != QLatin1String("comm/datamodem/portname"))
        return QString();
    return m_openPath;
}

quint32 cTAPILine::LastError()
{
    const quint32 code = m_lastError;
    m_lastError = 0;
    return code;
}

QString cTAPILine::ErrorString(quint32 code) const
{
    return TapiErrorName(code);
}

bool cTAPILine::Create()
{
    m_hiApi = HighestVersion;
    QStringList paths;
    if (!m_configured.trimmed().isEmpty())
        paths << m_configured.trimmed();
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts()) {
        const QString path = info.systemLocation();
        const bool listed = std::any_of(paths.cbegin(), paths.cend(), [&](const QString &p) {
            return QFileInfo(p).canonicalFilePath() == QFileInfo(path).canonicalFilePath() || p == path;
        });
        if (!listed)
            paths << path;
    }

    QList<Line> lines;
    for (const QString &path : std::as_const(paths)) {
        const QSerialPortInfo info(path);
        Line line;
        line.path = path;
        line.name = info.description().isEmpty() ? path : path + QStringLiteral(" (") + info.description() + QLatin1Char(')');
        line.provider = info.manufacturer().isEmpty() ? QStringLiteral("AT modem") : info.manufacturer();
        line.failure = unusable(path);
        if (!line.failure && m_lowApi > HighestVersion)
            line.failure = LineErr::IncompatibleApiVersion;
        line.version = line.failure ? 0 : HighestVersion;
        lines << line;
    }
    if (lines.isEmpty())
        return false;
    m_lines = lines;
    if (m_current >= numLines())
        m_current = 0;
    readCaps();
    return true;
}

void cTAPILine::setCurrentLineID(qint32 line)
{
    if (line < 0 || line > numLines() - 1)
        throw LineError(LineError::InvalidPropertyValue, QStringLiteral("cTAPILine"),
                        QStringLiteral("Invalid property value"));
    m_current = line;
    readCaps();
}

void cTAPILine::readCaps()
{
    m_caps = Caps();
    const Line &line = m_lines.at(m_current);
    if (line.version == 0) {
        m_lastError = line.failure;
        return;
    }
    m_caps.lineName = line.name;
    m_caps.providerInfo = line.provider;
    m_caps.permanentLineId = permanentId(line.path);
    m_caps.stringFormat = StringFormatAscii;
    m_caps.numAddresses = 1;
    m_caps.maxDataRate = baudRate;
    m_caps.bearerModes = BearerModeVoice;
    m_caps.addressModes = AddressModeAddressId;
    m_caps.mediaModes = MediaModeInteractiveVoice | MediaModeDataModem;
    m_caps.numTerminals = 1;
}

quint32 cTAPILine::NegotiatedAPIVersion() const
{
    return m_current < numLines() ? m_lines.at(m_current).version : 0;
}

bool cTAPILine::LineSupportsVoiceCalls() const
{
    return (m_caps.bearerModes & BearerModeVoice) && (m_caps.mediaModes & MediaModeInteractiveVoice);
}

bool cTAPILine::OpenLine(quint32, quint32)
{
    if (m_port)
        return false;
    if (m_current >= numLines()) {
        m_lastError = LineErr::BadDeviceId;
        return false;
    }
    const Line &line = m_lines.at(m_current);
    if (line.version == 0) {
        m_lastError = line.failure;
        awaitDevice(line.failure);
        return false;
    }
    QIODevice *port = openPort(line.path);
    if (!port) {
        awaitDevice(m_lastError);
        return false;
    }

    takePort(port, line.path);
    return setListenFailure(LineErr::Uninitialized) && beginSetUp(true);
}

// The device opened as the modem's serial port, or null (LastError says why).
QIODevice *cTAPILine::openPort(const QString &path)
{
    if (m_portOpener) {
        QIODevice *port = m_portOpener(path);
        if (!port)
            m_lastError = openFailure(path);
        return port;
    }
    auto *port = new QSerialPort(path);
    if (!port->open(QIODevice::ReadWrite)) {
        m_lastError = openFailure(path);
        delete port;
        return nullptr;
    }
    port->setBaudRate(baudRate);
    port->setDataBits(QSerialPort::Data8);
    port->setParity(QSerialPort::NoParity);
    port->setStopBits(QSerialPort::OneStop);
    port->setFlowControl(QSerialPort::NoFlowControl);
    // A pseudo-terminal refuses the modem control lines; a modem does without them.
    port->setDataTerminalReady(true);
    port->setRequestToSend(true);
    port->clearError();
    port->clear();
    return port;
}

// The open port becomes the line's.
void cTAPILine::takePort(QIODevice *port, const QString &path)
{
    m_port = port;
    m_openPath = path;
    m_hLine = ++m_nextHandle;
    connect(m_port, &QIODevice::readyRead, this, &cTAPILine::readInput);
    if (auto *serial = qobject_cast<QSerialPort *>(m_port)) {
        connect(serial, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError error) {
            // The device is gone: unplugged, or the other end of a terminal closed.
            if (error != QSerialPort::ReadError && error != QSerialPort::ResourceError)
                return;
            ++m_inChildSignal;
            QPointer<cTAPILine> alive(this);
            lineGone();
            if (alive)
                --m_inChildSignal;
        });
    }
    watchIdle();
}

bool cTAPILine::send(const QByteArray &command)
{
    return m_port && m_port->write(command + '\r') == command.size() + 1;
}

bool cTAPILine::MakeCallAsynch(const QString &number)
{
    if (!m_port)
        return false;
    if (!std::all_of(number.cbegin(), number.cend(), isDialCharacter)) {
        m_lastError = LineErr::InvalAddress;
        return false;
    }
    if (!m_calls.quiet()) {
        m_lastError = LineErr::CallUnavail;
        return false;
    }
    if (!send("ATD" + number.toLatin1() + ';')) {
        m_lastError = LineErr::OperationFailed;
        return false;
    }
    m_hCall = ++m_nextHandle;
    m_calls.dial();
    m_replies << Reply::MakeCall;
    return true;
}

bool cTAPILine::DropCallAsynch()
{
    if (!m_hCall)
        return false;
    // A caller who is still there ends with the reply.
    const Call call = m_calls.call();
    const Reply reply = call == Call::None ? Reply::Drop : Reply::DropEndingCall;
    if (call == Call::Dialled || call == Call::Connected) {
        if (!send("ATH")) {
            m_lastError = LineErr::OperationFailed;
            return false;
        }
        m_replies << reply;
        m_hCall = 0;
    } else {
        forgetCall(reply);
    }
    m_calls.drop();
    if (m_ringTimer)
        m_ringTimer->stop();
    return true;
}

// A call the line only heard ring is forgotten at once. A listening modem
// stays on hook whatever rings, and is on hook again once it said NO
// CARRIER: there is nothing to hang up, and the answer to a command would
// only fall among the next caller's lines. The drop is done; it is reported
// as the modem's would be.
void cTAPILine::forgetCall(Reply reply)
{
    if (!m_hCall)
        return;
    m_hCall = 0;
    QMetaObject::invokeMethod(this, [this, reply] { dropDone(reply, 0); }, Qt::QueuedConnection);
}

bool cTAPILine::CloseLine()
{
    if (m_reopenTimer)
        m_reopenTimer->stop();
    if (!m_port)
        return false;
    retirePort();
    setListenFailure(LineErr::InvalLineHandle);
    return true;
}

bool cTAPILine::ConfigDialog(QObject *, const QString &)
{
    m_lastError = LineErr::OperationUnavail;
    return false;
}

bool cTAPILine::DialingPropertiesDialog(QObject *, const QString &)
{
    m_lastError = LineErr::OperationUnavail;
    return false;
}

bool cTAPILine::PaintDevIcon(QPainter *, int, int, int, int)
{
    m_lastError = LineErr::OperationUnavail;
    return false;
}

// Forgets the line and its call, and lets the device go.
void cTAPILine::retirePort()
{
    m_hLine = 0;
    m_hCall = 0;
    m_calls.clear();
    dropSetUp();
    m_replies.clear();
    m_reader.clear();
    if (m_ringTimer)
        m_ringTimer->stop();
    for (QTimer *timer : {m_replyTimer, m_idleTimer}) {
        if (timer)
            timer->stop();
    }
    if (!m_port)
        return;
    QIODevice *port = m_port;
    m_port = nullptr;
    m_openPath.clear();
    disconnect(port, nullptr, this, nullptr);
    port->close();
    // Inside one of the port's own signals the port must outlive this call.
    if (m_inChildSignal)
        port->deleteLater();
    else
        delete port;
}

// The device went away: the line closes, and opens again once it is back.
void cTAPILine::lineGone()
{
    if (!m_port)
        return;
    retirePort();
    QPointer<cTAPILine> alive(this);
    awaitDevice(LineErr::NoDevice);
    if (alive)
        emit LineClose();
}

// A device that is not there, or not to be had, is tried again until it is.
void cTAPILine::awaitDevice(quint32 failure)
{
    setListenFailure(failure);
    if (failure == LineErr::NoDevice || failure == LineErr::ResourceUnavail)
        timer(m_reopenTimer, &cTAPILine::tryAgain)->start(m_reopenMs);
}

// Tries again what did not serve: the device that went away or would not
// open, or a modem that did not answer its set-up. A device that opens is set
// up from its reset on, as at the start.
void cTAPILine::tryAgain()
{
    ++m_inChildSignal;
    QPointer<cTAPILine> alive(this);
    if (m_port) {
        // The unanswered command is given up: the set-up begins again.
        beginSetUp(m_fullSetUp);
    } else if (m_current < numLines()) {
        const QString path = m_lines.at(m_current).path;
        QIODevice *port = unusable(path) ? nullptr : openPort(path);
        if (!port) {
            m_reopenTimer->start(m_reopenMs);
        } else {
            m_lastError = 0;
            m_reader.clear();
            takePort(port, path);
            if (setListenFailure(LineErr::Reinit))
                beginSetUp(true);
        }
    }
    if (alive)
        --m_inChildSignal;
}

// Sets the modem to listen without waiting for it: each command goes once
// the one before is answered. `full`: from its reset on (the open, a device
// back); else caller ID first, then what its answer shows the modem lost
// besides, so that a caller is heard again as soon as may be.
bool cTAPILine::beginSetUp(bool full)
{
    dropSetUp();
    m_fullSetUp = full;
    m_setupPlan = full ? fullSetUp : QList<QByteArray>{callerIdOn};
    m_echoHeard = false;
    m_calls.expectNumbers();
    return setUpNext();
}

// The set-up going on is given up: its command in flight, the rest of it
// and the wait to try it again.
void cTAPILine::dropSetUp()
{
    if (!m_setupCommand.isEmpty())
        m_replies.removeOne(Reply::SetUp);
    m_setupCommand.clear();
    m_setupPlan.clear();
    if (m_replyTimer)
        m_replyTimer->stop();
    if (m_port && m_reopenTimer)
        m_reopenTimer->stop();
}

// The next set-up command goes once the one before is answered and no call
// rings and no caller's block comes: many modems stop decoding a caller's
// block when a character comes in.
bool cTAPILine::setUpNext()
{
    if (!m_port || !m_calls.quiet() || !m_setupCommand.isEmpty() || m_setupPlan.isEmpty())
        return true;
    m_setupCommand = m_setupPlan.takeFirst();
    m_replies << Reply::SetUp;
    // A command that cannot be written is one the modem does not answer.
    send(m_setupCommand);
    timer(m_replyTimer, &cTAPILine::setUpUnanswered)->start(m_replyTimeoutMs);
    return true;
}

bool cTAPILine::setUpAnswered(const ModemReport::Line &answer)
{
    using K = ModemReport::Kind;
    if (m_replyTimer)
        m_replyTimer->stop();
    // A late answer still counts: the set-up goes on.
    if (m_reopenTimer)
        m_reopenTimer->stop();
    const QByteArray command = std::exchange(m_setupCommand, QByteArray());
    quint32 failure = 0;
    if (command == callerIdOn && answer.kind == K::Error)
        m_setupPlan.prepend(callerIdOnToo);
    else if (command == callerIdOnToo && answer.kind == K::Error)
        failure = LineErr::OperationUnavail;
    else if (answer.kind != K::Ok)
        failure = LineErr::OperationFailed;
    else if (!m_fullSetUp && (command == callerIdOn || command == callerIdOnToo)) {
        // A modem that echoes, or answers in numbers, was reset (its power
        // went): it lost the rest of its mode too, and may answer calls.
        if (answer.numeric)
            m_setupPlan << "ATV1";
        if (m_echoHeard)
            m_setupPlan << "ATE0";
        if (answer.numeric || m_echoHeard)
            m_setupPlan << "ATS0=0";
    }
    if (failure == LineErr::OperationFailed) {
        // Refused: the set-up is tried again whole, not carried on after a call.
        m_setupPlan.clear();
        return awaitAnswer();
    }
    if (!failure && !m_setupPlan.isEmpty())
        return setUpNext();
    watchIdle();
    return setListenFailure(failure);
}

void cTAPILine::setUpUnanswered()
{
    ++m_inChildSignal;
    if (awaitAnswer())
        --m_inChildSignal;
}

// A modem that did not answer a set-up command in time (or refused it): it
// is off, or slow. An answer still counts if it comes before the set-up is
// tried again, every few seconds, as a missing device is.
bool cTAPILine::awaitAnswer()
{
    timer(m_reopenTimer, &cTAPILine::tryAgain)->start(m_reopenMs);
    return setListenFailure(LineErr::OperationFailed);
}

// With the line open, the wait to try again is one for the modem's answer.
bool cTAPILine::setUpAwaitsRetry() const
{
    return m_port && m_reopenTimer && m_reopenTimer->isActive();
}

bool cTAPILine::settingUp() const
{
    return !m_setupCommand.isEmpty() || !m_setupPlan.isEmpty() || setUpAwaitsRetry();
}

// A modem that forgot its mode (its power went, it was plugged again) is
// set again: between calls, after one that came without a caller-ID block
// (`lost`: the line may not listen meanwhile), and when the line has been
// quiet a while (nothing says it does not listen).
bool cTAPILine::setAgain(bool lost)
{
    if (!m_port || !m_calls.quiet() || !m_replies.isEmpty() || settingUp())
        return true;
    return (!lost || setListenFailure(LineErr::Reinit)) && beginSetUp(false);
}

void cTAPILine::setReplyTimeout(int milliseconds)
{
    m_replyTimeoutMs = milliseconds;
    if (m_replyTimer && m_replyTimer->isActive())
        m_replyTimer->start(milliseconds);
}

void cTAPILine::setReopenInterval(int milliseconds)
{
    m_reopenMs = milliseconds;
    if (m_reopenTimer && m_reopenTimer->isActive())
        m_reopenTimer->start(milliseconds);
}

void cTAPILine::setIdleCheck(int milliseconds)
{
    m_idleMs = milliseconds;
    if (m_idleTimer && m_idleTimer->isActive())
        m_idleTimer->stop();
    watchIdle();
}

void cTAPILine::watchIdle()
{
    if (m_port && m_idleMs > 0)
        timer(m_idleTimer, &cTAPILine::idleEnded)->start(m_idleMs);
}

void cTAPILine::idleEnded()
{
    ++m_inChildSignal;
    QPointer<cTAPILine> alive(this);
    if (m_calls.quiet() && m_replies.isEmpty())
        setAgain(false);
    else
        watchIdle();
    if (alive)
        --m_inChildSignal;
}

QTimer *cTAPILine::timer(QTimer *&slot, void (cTAPILine::*handler)())
{
    if (!slot) {
        slot = new QTimer(this);
        slot->setSingleShot(true);
        connect(slot, &QTimer::timeout, this, handler);
    }
    return slot;
}

// False when a handler of the change deleted the object.
bool cTAPILine::setListenFailure(quint32 failure)
{
    if (failure == m_listenFailure)
        return true;
    m_listenFailure = failure;
    QPointer<cTAPILine> alive(this);
    emit ListeningChanged(failure);
    return alive;
}

bool cTAPILine::emitAlive(void (cTAPILine::*signal)())
{
    QPointer<cTAPILine> alive(this);
    (this->*signal)();
    return alive;
}

void cTAPILine::readInput()
{
    if (!m_port)
        return;
    ++m_inChildSignal;
    const QStringList lines = m_reader.feed(m_port->readAll());
    if (m_setupCommand.isEmpty())
        watchIdle();
    for (const QString &line : std::as_const(lines)) {
        // A handler may have deleted the object, or closed the line.
        if (!handleLine(line))
            return;
        if (!m_port)
            break;
    }
    // A line begun outside a call is read as it stands if nothing follows it.
    if (m_port && m_calls.quiet() && m_reader.holdsUnfinished())
        ringTimer()->start(m_ringSilenceMs);
    --m_inChildSignal;
}

bool cTAPILine::handleLine(const QString &text)
{
    // A modem echoes the command it takes while its echo is on: after a reset.
    if (!m_setupCommand.isEmpty() && text.trimmed() == QLatin1String(m_setupCommand))
        m_echoHeard = true;
    return handleEvents(m_calls.read(text));
}

// False when a handler deleted the object.
bool cTAPILine::handleEvents(const QList<ModemCallReader::Event> &events)
{
    for (const ModemCallReader::Event &event : events) {
        if (!handleEvent(event))
            return false;
        // The line closed meanwhile: what was read goes with it.
        if (!m_port)
            break;
    }
    return true;
}

bool cTAPILine::handleEvent(const ModemCallReader::Event &event)
{
    using E = ModemCallReader::Event::Kind;
    switch (event.kind) {
    case E::Offered:
        m_hCall = ++m_nextHandle;
        ringTimer()->start(m_ringSilenceMs);
        return true;
    case E::CallGoesOn:
        ringTimer()->start(m_ringSilenceMs);
        return true;
    case E::CallerId: {
        QPointer<cTAPILine> alive(this);
        emit InfoCallerID(event.callerId);
        return alive;
    }
    case E::BlockHeard:
        return blockHeard();
    case E::Gone:
        return callEnded(event.blockless);
    case E::Connected:
        if (m_ringTimer)
            m_ringTimer->stop();
        return emitAlive(&cTAPILine::Connected);
    case E::Answer:
        return handleAnswer(event.answer);
    }
    return true;
}

bool cTAPILine::handleAnswer(const ModemReport::Line &answer)
{
    if (answer.kind == ModemReport::Kind::NoCarrier) {
        // The dial's answer, or its caller hung up.
        if (!m_replies.isEmpty() && m_replies.first() == Reply::MakeCall)
            return handleReply(answer);
        return handleEvents(m_calls.hangUp());
    }
    if (isFinalResult(answer.kind) && !m_replies.isEmpty())
        return handleReply(answer);
    return true;
}

bool cTAPILine::handleReply(const ModemReport::Line &answer)
{
    const ModemReport::Kind kind = answer.kind;
    const Reply reply = m_replies.takeFirst();
    if (reply == Reply::SetUp)
        return setUpAnswered(answer);
    QPointer<cTAPILine> alive(this);
    if (reply == Reply::MakeCall) {
        m_calls.dialAnswered();
        const quint32 result = dialResult(kind);
        // A call the modem could not place leaves the line closed.
        if (result != 0)
            CloseLine();
        emit MakeCallResult(result);
        return alive;
    }
    return dropDone(reply, kind == ModemReport::Kind::Ok ? 0 : LineErr::OperationFailed);
}

bool cTAPILine::dropDone(Reply reply, quint32 result)
{
    QPointer<cTAPILine> alive(this);
    emit DropCallResult(result);
    if (!alive)
        return false;
    if (reply == Reply::DropEndingCall && !emitAlive(&cTAPILine::Idle))
        return false;
    return setUpNext();
}

QTimer *cTAPILine::ringTimer()
{
    if (!m_ringTimer) {
        m_ringTimer = new QTimer(this);
        m_ringTimer->setSingleShot(true);
        connect(m_ringTimer, &QTimer::timeout, this, [this] {
            // A window thread kept busy past the silence (a slow write, a
            // loaded machine) may not have read what the modem sent in
            // time: that is read first, and a line in it is no silence.
            QPointer<cTAPILine> alive(this);
            if (m_port && (m_port->bytesAvailable() > 0 || m_port->waitForReadyRead(0))) {
                if (alive && m_port && m_port->bytesAvailable() > 0)
                    readInput();
                if (!alive || m_ringTimer->isActive())
                    return;
            }
            ++m_inChildSignal;
            if (silenceEnded())
                --m_inChildSignal;
        });
    }
    return m_ringTimer;
}

// Nothing came for a ring silence: the caller is gone, and a line the modem
// began will not be finished; it counts as it stands.
bool cTAPILine::silenceEnded()
{
    const QString unfinished = m_reader.takeUnfinished();
    if (!unfinished.isEmpty() && !handleLine(unfinished))
        return false;
    return !m_port || handleEvents(m_calls.silence());
}

// A block heard says the modem decodes callers, whatever its set-up said.
bool cTAPILine::blockHeard()
{
    // A set-up the modem did not answer is not tried again.
    if (setUpAwaitsRetry()) {
        dropSetUp();
        watchIdle();
    }
    return setListenFailure(0);
}

// The rings stopped, or the modem says the carrier went, or the next
// caller's block began: the caller hung up.
bool cTAPILine::callEnded(bool blockless)
{
    // The drop ends no call of its own: Idle follows at once.
    forgetCall(Reply::Drop);
    if (m_ringTimer)
        m_ringTimer->stop();
    if (!emitAlive(&cTAPILine::Disconnected) || !emitAlive(&cTAPILine::Idle))
        return false;
    // The set-up held while the call rang goes on, unless the next caller's
    // block has begun; a call without a caller-ID block says the modem may
    // have lost its mode.
    return setUpNext() && (!blockless || setAgain(true));
}
