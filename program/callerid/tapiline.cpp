#include "tapiline.h"

#include "lineerror.h"
#include "modemreport.h"
#include "tapierrors.h"

#include <QDeadlineTimer>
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
    if (m_ringTimer) {
        m_ringTimer->stop();
        // Deleted from inside its own timeout, the timer goes once that has returned.
        if (m_inChildSignal) {
            m_ringTimer->setParent(nullptr);
            m_ringTimer->deleteLater();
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
        return false;
    }
    auto *port = new QSerialPort(line.path);
    if (!port->open(QIODevice::ReadWrite)) {
        m_lastError = openFailure(line.path);
        delete port;
        return false;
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

    QStringList lines;
    m_reader.clear();
    if (!sendInit(*port, lines)) {
        port->close();
        delete port;
        return false;
    }
    m_port = port;
    m_openPath = line.path;
    m_backlog = lines;
    m_hLine = ++m_nextHandle;
    connect(m_port, &QSerialPort::readyRead, this, &cTAPILine::readInput);
    connect(m_port, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError error) {
        // The device is gone: unplugged, or the other end of a terminal closed.
        if (error != QSerialPort::ReadError && error != QSerialPort::ResourceError)
            return;
        ++m_inChildSignal;
        QPointer<cTAPILine> alive(this);
        lineGone();
        if (alive)
            --m_inChildSignal;
    });
    if (!m_backlog.isEmpty() || m_port->bytesAvailable() > 0)
        QMetaObject::invokeMethod(this, &cTAPILine::readInput, Qt::QueuedConnection);
    return true;
}

// Each command must be answered "OK" within the reply time; caller ID by
// either of the two commands modems know it by.
bool cTAPILine::sendInit(QSerialPort &port, QStringList &lines)
{
    ModemLineReader reader;
    auto command = [&](const char *text) -> ModemReport::Kind {
        lines.clear();
        port.write(QByteArray(text) + '\r');
        port.waitForBytesWritten(m_replyTimeoutMs);
        const QDeadlineTimer deadline(m_replyTimeoutMs);
        for (;;) {
            while (!lines.isEmpty()) {
                const ModemReport::Kind kind = ModemReport::read(lines.takeFirst()).kind;
                if (kind == ModemReport::Kind::Ok || kind == ModemReport::Kind::Error)
                    return kind;
            }
            if (deadline.hasExpired() || !port.waitForReadyRead(int(deadline.remainingTime())))
                return ModemReport::Kind::Other;
            lines << reader.feed(port.readAll());
        }
    };
    for (const char *text : {"ATZ", "ATE0", "ATS0=0"}) {
        if (command(text) != ModemReport::Kind::Ok) {
            m_lastError = LineErr::OperationFailed;
            return false;
        }
    }
    const ModemReport::Kind vcid = command("AT+VCID=1");
    if (vcid == ModemReport::Kind::Other) {
        m_lastError = LineErr::OperationFailed;
        return false;
    }
    if (vcid != ModemReport::Kind::Ok && command("AT#CID=1") != ModemReport::Kind::Ok) {
        m_lastError = LineErr::OperationUnavail;
        return false;
    }
    // What followed the last "OK" is the start of the line's traffic.
    m_reader = reader;
    return true;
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
    if (m_call != Call::None) {
        m_lastError = LineErr::CallUnavail;
        return false;
    }
    if (!send("ATD" + number.toLatin1() + ';')) {
        m_lastError = LineErr::OperationFailed;
        return false;
    }
    m_hCall = ++m_nextHandle;
    m_call = Call::Dialled;
    m_callerIdRaised = false;
    m_replies << Reply::MakeCall;
    return true;
}

bool cTAPILine::DropCallAsynch()
{
    if (!m_hCall)
        return false;
    // A caller who is still there ends with the reply.
    const Reply reply = m_call == Call::None ? Reply::Drop : Reply::DropEndingCall;
    if (m_call == Call::Dialled || m_call == Call::Connected) {
        if (!send("ATH")) {
            m_lastError = LineErr::OperationFailed;
            return false;
        }
        m_replies << reply;
    } else {
        // A listening modem stays on hook whatever rings, and is on hook
        // again once it said NO CARRIER: there is nothing to hang up, and
        // the answer to a command would only fall among the next caller's
        // lines. The drop is done; it is reported as the modem's would be.
        QMetaObject::invokeMethod(this, [this, reply] { dropDone(reply, 0); }, Qt::QueuedConnection);
    }
    // The call is forgotten at once.
    m_hCall = 0;
    m_call = Call::None;
    m_inBlock = false;
    if (m_ringTimer)
        m_ringTimer->stop();
    return true;
}

bool cTAPILine::CloseLine()
{
    if (!m_port)
        return false;
    retirePort();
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
    m_call = Call::None;
    m_inBlock = false;
    m_replies.clear();
    m_backlog.clear();
    m_reader.clear();
    if (m_ringTimer)
        m_ringTimer->stop();
    if (!m_port)
        return;
    QSerialPort *port = m_port;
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

void cTAPILine::lineGone()
{
    if (!m_port)
        return;
    retirePort();
    emit LineClose();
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
    QStringList lines = m_backlog;
    m_backlog.clear();
    lines << m_reader.feed(m_port->readAll());
    for (const QString &line : std::as_const(lines)) {
        // A handler may have deleted the object, or closed the line.
        if (!handleLine(line))
            return;
        if (!m_port)
            break;
    }
    // A line begun outside a call is read as it stands if nothing follows it.
    if (m_port && m_call == Call::None && m_reader.holdsUnfinished())
        ringTimer()->start(m_ringSilenceMs);
    --m_inChildSignal;
}

bool cTAPILine::handleLine(const QString &text)
{
    using K = ModemReport::Kind;
    const ModemReport::Line line = ModemReport::read(text);
    if (ModemReport::endsBlock(line.kind) && m_inBlock && !finishBlock())
        return false;

    switch (line.kind) {
    case K::Field:
        // A date, time or number the block holds already begins the next
        // caller's block: two blocks sent back to back, with no blank line
        // between them.
        if (m_inBlock && ModemReport::startsNextBlock(line.field) && m_blockFields.contains(line.field)
            && !finishBlock())
            return false;
        if (!m_inBlock) {
            m_blockFields.clear();
            // A caller-ID block after the one of the offered call is another
            // caller, who rang within the silence of the first.
            if (m_call == Call::Offered && m_callerIdRaised && !callerGone())
                return false;
            m_inBlock = true;
            if (m_call == Call::None && !startOffer())
                return false;
        }
        m_blockFields << line.field;
        if (m_call == Call::Offered && m_ringTimer)
            m_ringTimer->start(m_ringSilenceMs);
        if (line.field == QLatin1String("NMBR") && !m_callerIdRaised) {
            m_callerIdRaised = true;
            QPointer<cTAPILine> alive(this);
            emit InfoCallerID(ModemReport::callerNumber(line.value));
            return alive;
        }
        return true;
    case K::Ring:
        if (m_call == Call::None)
            return startOffer();
        if (m_call == Call::Offered)
            m_ringTimer->start(m_ringSilenceMs);
        return true;
    case K::Connect:
        if (m_call == Call::None)
            return true;
        m_call = Call::Connected;
        if (m_ringTimer)
            m_ringTimer->stop();
        return emitAlive(&cTAPILine::Connected);
    case K::NoCarrier:
        if (!m_replies.isEmpty() && m_replies.first() == Reply::MakeCall)
            return handleReply(int(line.kind));
        return callerGone();
    default:
        if (isFinalResult(line.kind) && !m_replies.isEmpty())
            return handleReply(int(line.kind));
        return true;
    }
}

bool cTAPILine::handleReply(int kindValue)
{
    const auto kind = ModemReport::Kind(kindValue);
    const Reply reply = m_replies.takeFirst();
    QPointer<cTAPILine> alive(this);
    if (reply == Reply::MakeCall) {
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
    if (reply == Reply::DropEndingCall)
        return emitAlive(&cTAPILine::Idle);
    return true;
}

QTimer *cTAPILine::ringTimer()
{
    if (!m_ringTimer) {
        m_ringTimer = new QTimer(this);
        m_ringTimer->setSingleShot(true);
        connect(m_ringTimer, &QTimer::timeout, this, [this] {
            ++m_inChildSignal;
            if (silenceEnded())
                --m_inChildSignal;
        });
    }
    return m_ringTimer;
}

// A ring, or a caller-ID block before the first ring: a call is offered.
bool cTAPILine::startOffer()
{
    m_hCall = ++m_nextHandle;
    m_call = Call::Offered;
    m_callerIdRaised = false;
    ringTimer()->start(m_ringSilenceMs);
    return true;
}

// Nothing came for a ring silence: the caller is gone, and a line the modem
// began will not be finished; it counts as it stands.
bool cTAPILine::silenceEnded()
{
    const QString unfinished = m_reader.takeUnfinished();
    if (!unfinished.isEmpty() && !handleLine(unfinished))
        return false;
    return !m_port || callerGone();
}

// A block that named no number still reports the call's caller ID, empty.
bool cTAPILine::finishBlock()
{
    m_inBlock = false;
    if (m_callerIdRaised || m_call == Call::None)
        return true;
    m_callerIdRaised = true;
    QPointer<cTAPILine> alive(this);
    emit InfoCallerID(QString());
    return alive;
}

// The rings stopped, or the modem says the carrier went: the caller hung up.
bool cTAPILine::callerGone()
{
    if (m_call == Call::None)
        return true;
    if (m_inBlock && !finishBlock())
        return false;
    // The drop ends no call of its own: Idle follows at once.
    m_call = Call::None;
    DropCallAsynch();
    if (!emitAlive(&cTAPILine::Disconnected))
        return false;
    return emitAlive(&cTAPILine::Idle);
}
