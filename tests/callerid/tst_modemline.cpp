/*
 * Tests a caller-ID line driven by a modem (cTAPILine), the splitter that cuts its bytes into
 * lines (ModemLineReader), the TAPI error names, and the CWaitNDispatch wait helper. Most tests
 * build a FakeModem, point a line at its device with lineOn, open it with open(), then play bytes
 * into the modem. They then compare the line's signals, recorded as strings by recordEvents, and
 * the commands the modem received against expected lists. initCommands is the set-up an opened
 * line is expected to send, and the again lists are what is expected to follow it when the modem's
 * mode is set again. Create must come before OpenLine. ListenFailure holds LineErr::Uninitialized
 * until the first set-up ends, then 0 or an error.
 */
#include "fakemodem.h"

#include "callerid/callernumber.h"
#include "callerid/cwaitndispatch.h"
#include "callerid/lineerror.h"
#include "callerid/modemlinereader.h"
#include "callerid/tapierrors.h"
#include "callerid/tapiline.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

// Ring silence in milliseconds, as the msleep and qWait calls below use it: the tests that sleep
// take multiples of it so that a call's end has surely passed.
constexpr int ringSilence = 100;

// Qt's own event dispatcher rather than glib's, which holds timers back while
// socket notifiers are left out: aBusyWindowThreadEndsNoCallEarly runs the
// silence's timer before the port is looked at again.
const bool plainDispatcher = qputenv("QT_NO_GLIB", "1");

// Every event of a line, in order, as "Name" or "Name:argument".
QStringList *recordEvents(cTAPILine *line)
{
    // Heap-allocated and owned by the line: the destroyed connection frees it, so a test never
    // deletes the list and must not use it after the line is gone.
    auto *events = new QStringList;
    QObject::connect(line, &QObject::destroyed, [events] { delete events; });
    // named yields a slot that appends one fixed name. The pointer it keeps must outlive the
    // connection, which holds for the string literals passed below.
    auto named = [events](const char *name) { return [events, name] { events->append(QLatin1String(name)); }; };
    QObject::connect(line, &cTAPILine::Connected, named("Connected"));
    QObject::connect(line, &cTAPILine::Idle, named("Idle"));
    QObject::connect(line, &cTAPILine::Disconnected, named("Disconnected"));
    QObject::connect(line, &cTAPILine::LineClose, named("LineClose"));
    // The caller ID follows a colon even when it is empty, so a block with no usable number
    // records "InfoCallerID:", as the MESG-only and Restricted rows expect.
    QObject::connect(line, &cTAPILine::InfoCallerID,
                     [events](const QString &cid) { events->append(QStringLiteral("InfoCallerID:") + cid); });
    // Results are written in hex with no padding, so success reads "MakeCallResult:0". dialling
    // builds its expected string the same way with arg(result, 0, 16).
    QObject::connect(line, &cTAPILine::MakeCallResult,
                     [events](quint32 r) { events->append(QStringLiteral("MakeCallResult:%1").arg(r, 0, 16)); });
    QObject::connect(line, &cTAPILine::DropCallResult,
                     [events](quint32 r) { events->append(QStringLiteral("DropCallResult:%1").arg(r, 0, 16)); });
    // The pointer stays valid only as long as the line it was made for.
    return events;
}

// Longer than any answer takes on a loaded machine: only a modem that does
// not answer waits for it.
constexpr int answered = 30000;

// Configures a line for the fake modem's device but neither creates nor opens it. The default
// reply timeout of 30 s is only reached by an unanswered command, so tests that want a quick
// give-up pass a shorter one.
std::unique_ptr<cTAPILine> lineOn(const FakeModem &modem, int replyTimeout = answered)
{
    auto line = std::make_unique<cTAPILine>();
    line->setConfiguredDevice(modem.devicePath());
    line->setRingSilence(ringSilence);
    line->setReplyTimeout(replyTimeout);
    return line;
}

// Opens the line and waits for the first set-up of its modem to end:
// ListenFailure then says how it went.
bool open(cTAPILine &line)
{
    // Short-circuits: if Create or OpenLine fails, it returns false without waiting. Otherwise it
    // polls ListenFailure for up to 30 s. qWaitFor gives false if the value never leaves
    // Uninitialized, and that fails the QVERIFY callers wrap around open().
    return line.Create() && line.OpenLine(cTAPILine::CallPrivilegeOwner, cTAPILine::MediaModeInteractiveVoice)
        && QTest::qWaitFor([&] { return line.ListenFailure() != LineErr::Uninitialized; }, answered);
}

// The expected set-up in order: a reset, verbose results, echo off, auto-answer off, then caller
// ID. Later tests compare modem.commands() against it or use it as the prefix of what was sent.
const QList<QByteArray> initCommands = {"ATZ", "ATV1", "ATE0", "ATS0=0", "AT+VCID=1"};
// What a modem that forgot its caller-ID mode is sent between calls: caller
// ID alone, as long as nothing says it lost more.
const QList<QByteArray> againCommands = {"AT+VCID=1"};
// And when it echoes that command, as after a reset: echo and auto-answer
// too (and the result form, when it answers in numbers).
const QList<QByteArray> againAfterReset = {"AT+VCID=1", "ATE0", "ATS0=0"};
// For a modem that answers in numbers after its reset, ATV1 joins the commands sent again. This is
// what the "numeric" row of aModemThatForgetsItsModeIsSetAgain expects.
const QList<QByteArray> againAfterNumericReset = {"AT+VCID=1", "ATV1", "ATE0", "ATS0=0"};

} // namespace

// Each private slot is one Qt Test case. A slot named X_data adds the rows for X, which reads each
// column with QFETCH under the same name.
class TestModemLine : public QObject
{
    Q_OBJECT

private slots:
    // The rows probe the edges of the name table: the first and last codes, three unassigned codes
    // inside the range and their neighbours, one code past the end, and the non-error values 0 and
    // 1. Every code without a name falls back to "Unknown Error".
    void errorNames_data()
    {
        QTest::addColumn<quint32>("code");
        QTest::addColumn<QString>("name");
        QTest::newRow("first") << 0x80000001u << "Allocated";
        QTest::newRow("after the gap at 4") << 0x80000005u << "Call UnAvail";
        QTest::newRow("last") << 0x80000056u << "No Multiple Instance";
        QTest::newRow("unassigned 4") << 0x80000004u << "Unknown Error";
        QTest::newRow("invalid dial params") << 0x80000025u << "Unknown Error";
        QTest::newRow("unassigned 31") << 0x80000031u << "Unknown Error";
        QTest::newRow("before the gap at 25") << 0x80000024u << "Invalid Device Handle";
        QTest::newRow("after the gap at 25") << 0x80000026u << "Invalid Digit List";
        QTest::newRow("after the gap at 31") << 0x80000032u << "Invalid Param";
        QTest::newRow("call completion mode") << 0x80000017u << "Invalid Call Completion Mode";
        QTest::newRow("no memory") << 0x80000044u << "No Memory";
        QTest::newRow("re-init") << 0x80000052u << "Re-init";
        QTest::newRow("beyond the table") << 0x80000057u << "Unknown Error";
        QTest::newRow("success") << 0u << "Unknown Error";
        QTest::newRow("positive") << 1u << "Unknown Error";
    }
    void errorNames()
    {
        QFETCH(quint32, code);
        QFETCH(QString, name);
        // The free function and the member must agree. The member is called on a temporary
        // default-built line, so naming a code needs no created or open line.
        QCOMPARE(TapiErrorName(code), name);
        QCOMPARE(cTAPILine().ErrorString(code), name);
    }

    // Walks each code from 0x80000001 to 0x80000056, which is 86 codes. Expecting 83 named leaves
    // exactly three unnamed: 4, 0x25 and 0x31 from the rows above. The second count after
    // removeDuplicates proves no two codes share a name.
    void eightyThreeNamesEachOnce()
    {
        QStringList names;
        for (quint32 code = 0x80000001u; code <= 0x80000056u; ++code) {
            if (TapiErrorName(code) != QLatin1String("Unknown Error"))
                names << TapiErrorName(code);
        }
        QCOMPARE(names.size(), 83);
        names.removeDuplicates();
        QCOMPARE(names.size(), 83);
    }

    // Each row lists the chunks fed one after another into a single reader, and all the lines the
    // feeds return together.
    void linesFromPieces_data()
    {
        QTest::addColumn<QByteArrayList>("pieces");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("CR LF") << QByteArrayList{"RING\r\nOK\r\n"} << QStringList{"RING", "OK"};
        QTest::newRow("CR alone, LF alone") << QByteArrayList{"RING\rOK\nNO CARRIER\r"} << QStringList{"RING", "OK", "NO CARRIER"};
        // The CR that ends one piece and the LF that starts the next still make one line end, so
        // the reader keeps state between feeds.
        QTest::newRow("CR and LF in two pieces") << QByteArrayList{"RING\r", "\nOK\r", "\n"} << QStringList{"RING", "OK"};
        QTest::newRow("a line in pieces") << QByteArrayList{"NM", "BR = 5", "55\r\n"} << QStringList{"NMBR = 555"};
        QTest::newRow("blank lines kept") << QByteArrayList{"\r\n\r\nRING\r\n"} << QStringList{"", "", "RING"};
        // 402 bytes with no line end: this line is dropped whole up to its CR LF rather than cut,
        // and only RING comes out.
        QTest::newRow("endless line dropped to its end")
            << QByteArrayList{QByteArray(200, 'x'), QByteArray(200, 'y'), "zz\r\nRING\r\n"} << QStringList{"RING"};
        // A line of exactly longestLine characters still comes out whole, so the limit itself is
        // allowed.
        QTest::newRow("longest line kept")
            << QByteArrayList{QByteArray(ModemLineReader::longestLine, 'x') + "\r\n"}
            << QStringList{QString(ModemLineReader::longestLine, QLatin1Char('x'))};
        // Text with no end yet stays inside the reader; feed returns only finished lines.
        QTest::newRow("unfinished line waits") << QByteArrayList{"RING\r\nNMBR"} << QStringList{"RING"};
        // Any run of CR and LF ends one line; it holds a blank line only
        // where one shape of line end follows another of the same shape.
        QTest::newRow("CR CR LF") << QByteArrayList{"RING\r\r\nOK\r\r\n"} << QStringList{"RING", "OK"};
        // LF then CR is one end, as CR then LF is.
        QTest::newRow("LF CR") << QByteArrayList{"RING\n\rOK\n\r"} << QStringList{"RING", "OK"};
        QTest::newRow("blank line, CR LF") << QByteArrayList{"NAME = A\r\n\r\nRING\r\n"} << QStringList{"NAME = A", "", "RING"};
        QTest::newRow("blank line, LF") << QByteArrayList{"NAME = A\n\nRING\n"} << QStringList{"NAME = A", "", "RING"};
        QTest::newRow("blank line, CR") << QByteArrayList{"NAME = A\r\rRING\r"} << QStringList{"NAME = A", "", "RING"};
        QTest::newRow("blank line, CR CR LF")
            << QByteArrayList{"NAME = A\r\r\n\r\r\nRING\r\r\n"} << QStringList{"NAME = A", "", "RING"};
        QTest::newRow("blank line, LF CR") << QByteArrayList{"NAME = A\n\r\n\rRING\n\r"} << QStringList{"NAME = A", "", "RING"};
        // Three CR LF pairs after a line give two blank lines: each repeat of the same shape adds
        // one.
        QTest::newRow("two blank lines") << QByteArrayList{"NAME = A\r\n\r\n\r\nRING\r\n"}
                                         << QStringList{"NAME = A", "", "", "RING"};
        // CR LF followed by a lone LF mixes two shapes, so the run is one end with no blank line.
        QTest::newRow("two shapes in a run: no blank line") << QByteArrayList{"NAME = A\r\n\nRING\r\n"}
                                                            << QStringList{"NAME = A", "RING"};
        // CR CR LF CR CR LF split over four feeds still gives one blank line, so the run's shape
        // is carried across feeds.
        QTest::newRow("a run in pieces") << QByteArrayList{"NAME = A\r", "\r", "\n\r\r", "\nRING\r\r\n"}
                                         << QStringList{"NAME = A", "", "RING"};
        // A run of LFs three times longestLine counts as a single end. It gives no blank lines,
        // unlike the two LFs of "blank line, LF".
        QTest::newRow("endless run is one end")
            << QByteArrayList{"NAME = A" + QByteArray(3 * ModemLineReader::longestLine, '\n'), "RING\n"}
            << QStringList{"NAME = A", "RING"};
    }
    // One reader for the whole row, so state carries from piece to piece. got is the concatenation
    // of what each feed returned.
    void linesFromPieces()
    {
        QFETCH(QByteArrayList, pieces);
        QFETCH(QStringList, lines);
        ModemLineReader reader;
        QStringList got;
        for (const QByteArray &piece : pieces)
            got << reader.feed(piece);
        QCOMPARE(got, lines);
    }

    // Create alone lists the device and fills in its properties, yet writes nothing to the modem.
    // The 50 ms wait gives any write time to reach the fake modem before its commands are checked.
    void createListsTheConfiguredDeviceFirstAndWritesNothing()
    {
        FakeModem modem;
        auto line = lineOn(modem);
        // A lower version set beforehand does not survive: after Create, HiAPI reads
        // HighestVersion.
        line->setHiAPI(0x00020000);
        QVERIFY(line->Create());
        QCOMPARE(line->HiAPI(), cTAPILine::HighestVersion);
        QVERIFY(line->numLines() >= 1);
        QCOMPARE(line->CurrentLineID(), 0);
        // The listed name begins with the device path, so the configured device is the one at
        // index 0.
        QVERIFY(line->LineName().startsWith(modem.devicePath()));
        QCOMPARE(line->NegotiatedAPIVersion(), cTAPILine::HighestVersion);
        QVERIFY(line->LineSupportsVoiceCalls());
        QCOMPARE(line->numAddresses(), 1u);
        // All four extension IDs are ORed so that one comparison shows each is 0.
        QCOMPARE(line->ExtAPI_ID0() | line->ExtAPI_ID1() | line->ExtAPI_ID2() | line->ExtAPI_ID3(), 0u);
        QCOMPARE(line->hLine(), 0u);
        QCOMPARE(line->LastError(), 0u);
        QTest::qWait(50);
        QVERIFY(modem.commands().isEmpty());
    }

    // Create still succeeds for a path that does not exist. It leaves an empty name, version 0, no
    // voice support and NoDevice in LastError, and OpenLine then refuses.
    void aDeviceThatIsNotThereGetsVersionZero()
    {
        cTAPILine line;
        line.setConfiguredDevice(QStringLiteral("/nonexistent/ttyModem"));
        QVERIFY(line.Create());
        QCOMPARE(line.LineName(), QString());
        QCOMPARE(line.NegotiatedAPIVersion(), 0u);
        QVERIFY(!line.LineSupportsVoiceCalls());
        QCOMPARE(line.LastError(), LineErr::NoDevice);
        QVERIFY(!line.OpenLine(cTAPILine::CallPrivilegeOwner, cTAPILine::MediaModeInteractiveVoice));
        // Read twice: the code, then nothing.
        const quint32 error = line.LastError();
        QCOMPARE(error, LineErr::NoDevice);
        QCOMPARE(line.ErrorString(error), QStringLiteral("No Device"));
        QCOMPARE(line.LastError(), 0u);
    }

    // A device that is there but will not serve: one the user may not use,
    // or no serial device at all.
    void aDeviceThatDoesNotOpen_data()
    {
        // The rows are descriptions; the test body turns each into a file, a folder or a path.
        QTest::addColumn<QString>("device");
        QTest::newRow("not a serial device") << "a plain file";
        QTest::newRow("no permission") << "a file no one may use";
        QTest::newRow("a folder") << "a folder";
        QTest::newRow("/dev/null") << "/dev/null";
    }
    // For each kind of path, Create succeeds and OpenLine refuses with ResourceUnavail, unlike the
    // NoDevice of a path that does not exist.
    void aDeviceThatDoesNotOpen()
    {
        // A file no one may use is, for the superuser, who may, still no serial device.
        QFETCH(QString, device);
        // The temporary folder and what is made in it are removed when the test returns.
        QTemporaryDir dir;
        QString path = dir.filePath(QStringLiteral("ttyPlain"));
        if (device == QLatin1String("a folder")) {
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("ttyPlain")));
        } else if (device == QLatin1String("/dev/null")) {
            // /dev/null exists and opens but is no serial device.
            path = device;
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.close();
            // Empty permissions take away every read and write bit.
            if (device == QLatin1String("a file no one may use"))
                QVERIFY(file.setPermissions({}));
        }
        cTAPILine line;
        line.setConfiguredDevice(path);
        QVERIFY(line.Create());
        // Read and thrown away so that the code checked below comes from OpenLine alone, since a
        // read of LastError clears it.
        line.LastError();
        QVERIFY(!line.OpenLine(cTAPILine::CallPrivilegeOwner, cTAPILine::MediaModeInteractiveVoice));
        const quint32 error = line.LastError();
        QCOMPARE(error, LineErr::ResourceUnavail);
        QCOMPARE(line.ErrorString(error), QStringLiteral("Resource Unavailable"));
        // A refused open leaves no handle.
        QCOMPARE(line.hLine(), 0u);
    }

    // setCurrentLineID throws LineError 380 for one past the last line and for -1. It leaves
    // CurrentLineID at 0 both times, yet takes the last valid index.
    void lineNumberOutsideTheLinesRaises380()
    {
        FakeModem modem;
        auto line = lineOn(modem);
        QVERIFY(line->Create());
        const qint32 last = line->numLines() - 1;
        // numLines() is one past the last index, and -1 is below the first.
        for (const qint32 wrong : {line->numLines(), -1}) {
            try {
                line->setCurrentLineID(wrong);
                QFAIL("no error raised");
            } catch (const LineError &e) {
                QCOMPARE(e.number(), 380);
            }
            QCOMPARE(line->CurrentLineID(), 0);
        }
        line->setCurrentLineID(last);
        QCOMPARE(line->CurrentLineID(), last);
        // Back at index 0, the name is again the fake modem's.
        line->setCurrentLineID(0);
        QVERIFY(line->LineName().startsWith(modem.devicePath()));
    }

    // The line opens whatever the modem says; its set-up tells whether it listens.
    void openSetsTheModemToListen_data()
    {
        // Columns: the modem's answer to AT+VCID=1 and to AT#CID=1 (empty means no answer at all),
        // the ListenFailure expected after the set-up, the commands expected, and whether the
        // modem starts in numeric result mode.
        QTest::addColumn<QByteArray>("vcidAnswer");
        QTest::addColumn<QByteArray>("cidAnswer");
        QTest::addColumn<quint32>("failure");
        QTest::addColumn<QList<QByteArray>>("sent");
        QTest::addColumn<bool>("numeric");
        QTest::newRow("AT+VCID=1 taken") << QByteArray("OK") << QByteArray("OK") << 0u << initCommands << false;
        // AT#CID=1 is sent only after AT+VCID=1 is refused.
        QTest::newRow("AT+VCID=1 refused, AT#CID=1 taken")
            << QByteArray("ERROR") << QByteArray("OK") << 0u << (initCommands + QList<QByteArray>{"AT#CID=1"}) << false;
        QTest::newRow("no caller ID at all") << QByteArray("ERROR") << QByteArray("ERROR") << LineErr::OperationUnavail
                                             << (initCommands + QList<QByteArray>{"AT#CID=1"}) << false;
        // An unanswered AT+VCID=1 gives OperationFailed, and AT#CID=1 is never tried: only a
        // refusal moves on to the other form.
        QTest::newRow("no answer to AT+VCID=1") << QByteArray() << QByteArray("OK") << LineErr::OperationFailed
                                                << initCommands << false;
        // A modem that starts out answering in numbers gets the same five commands, since ATV1 in
        // the set-up turns verbose results back on.
        QTest::newRow("numeric results stored (ATV0)") << QByteArray("OK") << QByteArray("OK") << 0u << initCommands
                                                       << true;
        QTest::newRow("numeric results, AT+VCID=1 refused")
            << QByteArray("ERROR") << QByteArray("ERROR") << LineErr::OperationUnavail
            << (initCommands + QList<QByteArray>{"AT#CID=1"}) << true;
    }
    void openSetsTheModemToListen()
    {
        QFETCH(QByteArray, vcidAnswer);
        QFETCH(QByteArray, cidAnswer);
        QFETCH(quint32, failure);
        QFETCH(QList<QByteArray>, sent);
        QFETCH(bool, numeric);
        FakeModem modem;
        if (numeric)
            modem.storeNumericResults();
        // Sets the fake modem's reply to each caller-ID command for this row.
        modem.answer("AT+VCID=1", vcidAnswer);
        modem.answer("AT#CID=1", cidAnswer);
        // Only the unanswered command waits its whole time; it is not tried
        // again within the test.
        auto line = lineOn(modem, vcidAnswer.isEmpty() ? 300 : answered);
        // A 30 s reopen interval keeps the set-up from being retried within the test, so the
        // commands stay exactly those in sent.
        line->setReopenInterval(answered);
        // Made before open() so that the first change, from the start of the set-up, is caught.
        QSignalSpy listening(line.get(), &cTAPILine::ListeningChanged);
        QVERIFY(open(*line));
        // OpenLine succeeds whatever the modem answered; the outcome of the set-up is reported
        // only through ListenFailure.
        QCOMPARE(line->LastError(), 0u);
        QVERIFY(line->hLine() != 0);
        QCOMPARE(line->ListenFailure(), failure);
        // Two changes are expected, and the first carries Uninitialized.
        QCOMPARE(listening.size(), 2);
        QCOMPARE(listening.first().at(0).value<quint32>(), LineErr::Uninitialized);
        QCOMPARE(modem.commands(), sent);
        // The modem sends caller ID exactly when the set-up succeeded.
        QCOMPARE(modem.sendsCallerId(), failure == 0);
        // The port name the line reports for address 0 is the device path it was given.
        QCOMPARE(line->GetID(0, QStringLiteral("comm/datamodem/portname")), modem.devicePath());
    }

    // A modem that does not answer (switched off, or slower than the wait
    // for its answer) is set up again every few seconds until it answers; an
    // answer that comes late still counts. The line listens then.
    void aModemThatDoesNotAnswerIsTriedAgainUntilItDoes_data()
    {
        // late chooses between a modem that is silent until switched on and one whose every answer
        // comes after the line stopped waiting.
        QTest::addColumn<bool>("late");
        QTest::newRow("switched off, then on") << false;
        QTest::newRow("each answer after its time") << true;
    }
    void aModemThatDoesNotAnswerIsTriedAgainUntilItDoes()
    {
        QFETCH(bool, late);
        FakeModem modem;
        // Late: 200 ms replies against a 100 ms wait, so every answer misses its time. Switched
        // off: a 200 ms wait and retries every 50 ms.
        auto line = lineOn(modem, late ? 100 : 200);
        if (late) {
            modem.setReplyDelay(200);
            // No retry for the late modem: the late answers alone must bring ListenFailure to 0,
            // and the commands stay one set-up, as checked below.
            line->setReopenInterval(answered);
        } else {
            modem.beSilent();
            line->setReopenInterval(50);
        }
        QStringList *got = recordEvents(line.get());
        QVERIFY(open(*line));
        QCOMPARE(line->ListenFailure(), LineErr::OperationFailed);
        QVERIFY(line->hLine() != 0);
        if (!late) {
            // At least three resets seen means at least three set-ups were tried while the modem
            // was off.
            QTRY_VERIFY(modem.commands().count("ATZ") >= 3);
            QCOMPARE(line->ListenFailure(), LineErr::OperationFailed);
            modem.switchOn();
        }
        // Up to 20 s to allow for several retries on a loaded machine.
        QTRY_COMPARE_WITH_TIMEOUT(line->ListenFailure(), 0u, 20000);
        QVERIFY(modem.sendsCallerId());
        const QList<QByteArray> sent = modem.commands();
        if (late)
            QCOMPARE(sent, initCommands);
        else
            QCOMPARE(sent.mid(sent.lastIndexOf("ATZ")), initCommands);
        modem.ring("13900000002");
        // A call with caller ID gives this order: the number, then, once the rings stop,
        // Disconnected, Idle and DropCallResult:0.
        QTRY_COMPARE(*got, (QStringList{"InfoCallerID:13900000002", "Disconnected", "Idle", "DropCallResult:0"}));
        // Neither the call nor its end sends anything to a listening modem.
        QCOMPARE(modem.commands(), sent);
    }

    // A set-up command the modem refuses ends that set-up as one unanswered:
    // a call meanwhile does not carry it on; it is tried again whole.
    void aRefusedSetUpCommandIsTriedAgainWhole()
    {
        FakeModem modem;
        // The modem refuses echo-off, the third command of the set-up.
        modem.answer("ATE0", "ERROR");
        auto line = lineOn(modem);
        // Not tried again before the call is over.
        line->setReopenInterval(answered);
        QStringList *got = recordEvents(line.get());
        QVERIFY(open(*line));
        QCOMPARE(line->ListenFailure(), LineErr::OperationFailed);
        modem.ring("13900000002");
        // The call during the failed set-up records no InfoCallerID.
        QTRY_COMPARE(*got, (QStringList{"Disconnected", "Idle", "DropCallResult:0"}));
        modem.answer("ATE0", "OK");
        line->setReopenInterval(50);
        QTRY_COMPARE(line->ListenFailure(), 0u);
        // The refused set-up sent the reset, ATV1 and ATE0. The retry then sends the whole set-up
        // again from the reset, not from ATE0.
        QCOMPARE(modem.commands(), (QList<QByteArray>{"ATZ", "ATV1", "ATE0"} + initCommands));
    }

    void openingAnOpenLineAgain()
    {
        FakeModem modem;
        auto line = lineOn(modem);
        QVERIFY(open(*line));
        const quint32 handle = line->hLine();
        QVERIFY(line->DialingPropertiesDialog(nullptr, QString()) == false); // leaves a code behind
        // A second open of an open line is refused. It keeps the handle and sends nothing more.
        QVERIFY(!line->OpenLine(cTAPILine::CallPrivilegeOwner, cTAPILine::MediaModeInteractiveVoice));
        QCOMPARE(line->LastError(), LineErr::OperationUnavail); // untouched by the refused open
        QCOMPARE(line->hLine(), handle);
        QCOMPARE(modem.commands(), initCommands);
        // CloseLine succeeds once and drops the handle. A second close has no line to close.
        QVERIFY(line->CloseLine());
        QCOMPARE(line->hLine(), 0u);
        QVERIFY(!line->CloseLine());
    }

    void groupsBecomeEvents_data()
    {
        // Columns: the pieces played, whether each piece goes byte by byte with 1 ms between
        // bytes, whether the modem's master end is closed afterwards, the events expected, and
        // whether the caller-ID mode is expected to be set again.
        QTest::addColumn<QByteArrayList>("pieces");
        QTest::addColumn<bool>("byteByByte");
        QTest::addColumn<bool>("closeAfter");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<bool>("setAgain");
        // The three events that end each call in this table.
        const QStringList gone = {"Disconnected", "Idle", "DropCallResult:0"};
        // A block framed by blank lines, between two rings.
        const QByteArray spaced = "\r\nRING\r\n\r\nDATE = 0531\r\nTIME = 0907\r\nNMBR = 13912345678\r\nNAME = ZHANG\r\n\r\nRING\r\n";
        QTest::newRow("spaced fields after the first ring")
            << QByteArrayList{spaced} << false << false << QStringList{"InfoCallerID:13912345678"} + gone << false;
        QTest::newRow("unspaced fields") << QByteArrayList{"RING\r\nDATE=0531\r\nTIME=0907\r\nNMBR=0311123456\r\n"} << false
                                         << false << QStringList{"InfoCallerID:0311123456"} + gone << false;
        // A block before any ring starts the call by itself.
        QTest::newRow("block before the first ring starts the call")
            << QByteArrayList{"DATE = 0531\r\nNMBR = 13912345678\r\n\r\nRING\r\n", "RING\r\n"} << false << false
            << QStringList{"InfoCallerID:13912345678"} + gone << false;
        QTest::newRow("NAME first") << QByteArrayList{"RING\r\nNAME = LI SI\r\nNMBR = 5551234\r\n"} << false << false
                                    << QStringList{"InfoCallerID:5551234"} + gone << false;
        // A block with only a message field still gives caller-ID, with an empty number.
        QTest::newRow("MESG only") << QByteArrayList{"RING\r\nMESG = 0302A1\r\n\r\nRING\r\n"} << false << false
                                   << QStringList{"InfoCallerID:"} + gone << false;
        // P maps to CallerNumber::withheld() and O to CallerNumber::unavailable(), while the word
        // Restricted gives an empty number.
        QTest::newRow("NMBR = P") << QByteArrayList{"RING\r\nNMBR = P\r\n"} << false << false
                                  << QStringList{"InfoCallerID:" + CallerNumber::withheld()} + gone << false;
        QTest::newRow("NMBR = O") << QByteArrayList{"RING\r\nNMBR=O\r\n"} << false << false
                                  << QStringList{"InfoCallerID:" + CallerNumber::unavailable()} + gone << false;
        QTest::newRow("NMBR = Restricted")
            << QByteArrayList{"RING\r\nNMBR = Restricted\r\n"} << false << false << QStringList{"InfoCallerID:"} + gone << false;
        // The number is passed on as received, apostrophe and all.
        QTest::newRow("number as received") << QByteArrayList{"RING\r\nNMBR = 1'3\r\n"} << false << false
                                            << QStringList{"InfoCallerID:1'3"} + gone << false;
        QTest::newRow("a field this reader does not know stays in the block")
            << QByteArrayList{"RING\r\nDATE = 1212\r\nTIME = 2030\r\nDDN_NMBR = 5551234\r\nNMBR = 13900000000\r\n"} << false
            << false << QStringList{"InfoCallerID:13900000000"} + gone << false;
        QTest::newRow("a key not known, inside a block")
            << QByteArrayList{"RING\r\nDATE = 1212\r\nXY = 1\r\nNMBR = 13900000000\r\n"} << false << false
            << QStringList{"InfoCallerID:13900000000"} + gone << false;
        // Line noise shaped KEY=value outside a block begins no call, nor a
        // block within one.
        QTest::newRow("line noise outside a call, then a caller")
            << QByteArrayList{"Fw=3\r\n\x01\x02zq=x%\r\n", "RING\r\nNMBR = 5551234\r\n"} << false << false
            << QStringList{"InfoCallerID:5551234"} + gone << false;
        // A ring followed only by noise is a call without a block, so the mode is set again after
        // it.
        QTest::newRow("line noise after a ring: no caller ID")
            << QByteArrayList{"\r\nRING\r\n", "Fw=3\r\n"} << false << false << gone << true;
        // Keys that only end in a field name are noise outside a block; a
        // field name after noise that is no letter begins one.
        QTest::newRow("keys that end in a field name, then a caller")
            << QByteArrayList{"UPTIME=5\r\nXNAME=abc\r\nHOSTNAME=pc\r\nEND_DATE=x\r\n", "RING\r\nNMBR = 5551234\r\n"}
            << false << false << QStringList{"InfoCallerID:5551234"} + gone << false;
        QTest::newRow("noise that is no letter before a field name")
            << QByteArrayList{"\x01~NMBR = 5551234\r\n\r\nRING\r\n"} << false << false
            << QStringList{"InfoCallerID:5551234"} + gone << false;
        // A modem that frames every line with CR LF before and after it.
        QTest::newRow("blank lines between the fields of a block")
            << QByteArrayList{"\r\nDATE = 1214\r\n\r\nTIME = 1030\r\n\r\nNMBR = 13955560062\r\n\r\nNAME = LI\r\n\r\n",
                              "\r\nRING\r\n"}
            << false << false << QStringList{"InfoCallerID:13955560062"} + gone << false;
        // RING followed by a letter counts as a ring, with or without a space.
        QTest::newRow("distinctive ring without caller ID") << QByteArrayList{"\r\nRING A\r\n"} << false << false << gone
                                                            << true;
        QTest::newRow("distinctive rings around a block")
            << QByteArrayList{"\r\nRING B\r\n\r\nNMBR = 5551234\r\n\r\nRINGB\r\n"} << false << false
            << QStringList{"InfoCallerID:5551234"} + gone << false;
        QTest::newRow("noise inside the block")
            << QByteArrayList{"RING\r\nDATE = 1212\r\n~~ 12 ~~\r\nNMBR = 13900000000\r\n"} << false << false
            << QStringList{"InfoCallerID:13900000000"} + gone << false;
        // A field never finished by a line end still gives its number, with no ring before it.
        QTest::newRow("a number cut off for good, no ring before it")
            << QByteArrayList{"NMBR = 1396"} << false << false << QStringList{"InfoCallerID:1396"} + gone << false;
        // The second caller's block ends the first call with Disconnected and Idle. The second
        // call then runs to its own end.
        QTest::newRow("another caller within the ring silence")
            << QByteArrayList{"RING\r\nNMBR = 02011112222\r\n", "RING\r\nNMBR = 02033334444\r\n"} << false << false
            << QStringList{"InfoCallerID:02011112222", "Disconnected", "Idle", "InfoCallerID:02033334444", "DropCallResult:0"}
                   + gone << false;
        // A field that comes twice starts a second block, so a second caller.
        QTest::newRow("a field repeated: the next caller's block")
            << QByteArrayList{"RING\r\nNMBR = 111111\r\nNMBR = 222222\r\n"} << false << false
            << QStringList{"InfoCallerID:111111", "Disconnected", "Idle", "InfoCallerID:222222", "DropCallResult:0"} + gone << false;
        QTest::newRow("block written byte by byte")
            << QByteArrayList{spaced} << true << false << QStringList{"InfoCallerID:13912345678"} + gone << false;
        QTest::newRow("CR-only ends") << QByteArrayList{"RING\rDATE = 0531\rNMBR = 13912345678\r\rRING\r"} << false << false
                                      << QStringList{"InfoCallerID:13912345678"} + gone << false;
        QTest::newRow("endless line dropped")
            << QByteArrayList{QByteArray(600, '~'), "\r\nRING\r\nNMBR = 7654321\r\n"} << false << false
            << QStringList{"InfoCallerID:7654321"} + gone << false;
        QTest::newRow("lone ring, then silence") << QByteArrayList{"\r\nRING\r\n"} << false << false << gone << true;
        // NO CARRIER ends the call.
        QTest::newRow("caller hangs up: NO CARRIER")
            << QByteArrayList{"RING\r\nNMBR = 5551234\r\n\r\nNO CARRIER\r\n"} << false << false
            << QStringList{"InfoCallerID:5551234"} + gone << false;
        // A call answered elsewhere gives Connected and no caller ID, so the mode is set again
        // after it.
        QTest::newRow("answered elsewhere: VCON") << QByteArrayList{"RING\r\nVCON\r\n", "NO CARRIER\r\n"} << false << false
                                                  << QStringList{"Connected"} + gone << true;
        QTest::newRow("answered elsewhere: CONNECT 9600")
            << QByteArrayList{"RING\r\nCONNECT 9600\r\n", "NO CARRIER\r\n"} << false << false
            << QStringList{"Connected"} + gone << true;
        QTest::newRow("two calls, one after the other")
            << QByteArrayList{"RING\r\nNMBR = 111111\r\nNO CARRIER\r\n", "RING\r\nNMBR = 222222\r\n"} << false << false
            << QStringList{"InfoCallerID:111111", "Disconnected", "Idle", "DropCallResult:0", "InfoCallerID:222222"} + gone << false;
        // Closing the modem's master end gives only LineClose, then no handle and NoDevice, as
        // checked at the end.
        QTest::newRow("master closed") << QByteArrayList{"RING\r\n"} << false << true << QStringList{"LineClose"} << false;
        // Result lines with no call around them give no events at all.
        QTest::newRow("no call: stray results ignored") << QByteArrayList{"OK\r\nNO CARRIER\r\nCONNECT\r\n"} << false << false
                                                        << QStringList{} << false;
    }
    void groupsBecomeEvents()
    {
        QFETCH(QByteArrayList, pieces);
        QFETCH(bool, byteByByte);
        QFETCH(bool, closeAfter);
        QFETCH(QStringList, events);
        QFETCH(bool, setAgain);
        FakeModem modem;
        auto line = lineOn(modem);
        QVERIFY(open(*line));
        // Recording starts after open(), so only the played pieces' events are counted.
        QStringList *got = recordEvents(line.get());
        for (const QByteArray &piece : pieces) {
            if (byteByByte) {
                for (const char c : piece) {
                    modem.play(QByteArray(1, c));
                    QTest::qWait(1);
                }
            } else {
                modem.play(piece);
            }
            // 20 ms between pieces, so each piece tends to arrive in a read of its own.
            QTest::qWait(20);
        }
        if (closeAfter)
            modem.closeMaster();
        QTRY_COMPARE_WITH_TIMEOUT(*got, events, 3000);
        // Nothing more comes.
        QTest::qWait(60);
        QCOMPARE(*got, events);
        // A listening modem is sent nothing: no caller needs it to hang up.
        // Only a call that came without a caller-ID block has the modem's
        // mode set again once it is over.
        QTRY_COMPARE(modem.commands(), setAgain ? initCommands + againCommands : initCommands);
        // Only the closed modem takes the line's handle away.
        QCOMPARE(line->hLine() == 0, closeAfter);
        QTRY_COMPARE(line->ListenFailure(), closeAfter ? LineErr::NoDevice : 0u);
    }

    // A modem that forgot its caller-ID mode (its power went for a moment,
    // it was unplugged) is set again within one call: the call that came
    // without a caller-ID block is the only one lost.
    void aModemThatForgetsItsModeIsSetAgain_data()
    {
        // how chooses how the mode is lost: power lost with a call following, power lost while
        // quiet, either of those with numeric results, or the modem unplugged and replaced.
        QTest::addColumn<QString>("how");
        QTest::newRow("power lost, a call rings without caller ID") << "call";
        // Its answers come as numbers again; a quiet line is set again all the same.
        QTest::newRow("power lost, stored numeric results, the line quiet a while") << "numeric";
        QTest::newRow("power lost, the line quiet a while") << "quiet";
        QTest::newRow("unplugged and plugged again") << "plugged";
    }
    void aModemThatForgetsItsModeIsSetAgain()
    {
        QFETCH(QString, how);
        // The device by a name of its own, as a plugged modem gets one.
        QTemporaryDir dir;
        const QString device = dir.filePath(QStringLiteral("ttyModem"));
        auto modem = std::make_unique<FakeModem>();
        if (how == QLatin1String("numeric"))
            modem->storeNumericResults();
        // A symlink gives the device a fixed name, which the "plugged" case later points at a new
        // FakeModem.
        QVERIFY(QFile::link(modem->devicePath(), device));
        cTAPILine line;
        line.setConfiguredDevice(device);
        // Both rings of a call fall within one silence on a loaded machine.
        line.setRingSilence(400);
        line.setReplyTimeout(answered);
        // Retries every 20 ms, so a lost mode is set again quickly once found.
        line.setReopenInterval(20);
        QVERIFY(open(line));
        // With no call to reveal the loss, the quiet cases rely on an idle check every 200 ms.
        if (how != QLatin1String("call") && how != QLatin1String("plugged"))
            line.setIdleCheck(200);
        QStringList *got = recordEvents(&line);
        if (how == QLatin1String("plugged")) {
            // The first modem goes away: LineClose and NoDevice. The unique_ptr then takes a new
            // modem, destroying the old one, and the link is moved to it.
            modem->closeMaster();
            QTRY_COMPARE(*got, QStringList{"LineClose"});
            QCOMPARE(line.ListenFailure(), LineErr::NoDevice);
            modem = std::make_unique<FakeModem>();
            QVERIFY(QFile::remove(device));
            QVERIFY(QFile::link(modem->devicePath(), device));
        } else {
            modem->losePower();
            if (how == QLatin1String("call")) {
                modem->ring("13900000001");
                // The call after the power loss has no block, so it gives only the end of a call.
                QTRY_COMPARE(*got, (QStringList{"Disconnected", "Idle", "DropCallResult:0"}));
            }
        }
        QTRY_VERIFY(modem->sendsCallerId());
        // Set again it stays so: nothing more is sent once the line listens.
        line.setIdleCheck(0);
        // The new modem has seen one full set-up. The others have seen, after the first set-up,
        // only what a reset modem needs again.
        if (how == QLatin1String("plugged"))
            QTRY_COMPARE(modem->commands(), initCommands);
        else if (how == QLatin1String("numeric"))
            QTRY_COMPARE(modem->commands().mid(initCommands.size()), againAfterNumericReset);
        else
            QTRY_COMPARE(modem->commands().mid(initCommands.size()), againAfterReset);
        QTRY_COMPARE(line.ListenFailure(), 0u);
        // The line is still open on the same handle.
        QVERIFY(line.hLine() != 0);
        const QList<QByteArray> sent = modem->commands();

        got->clear();
        modem->ring("13900000002");
        QTRY_COMPARE(*got, (QStringList{"InfoCallerID:13900000002", "Disconnected", "Idle", "DropCallResult:0"}));
        // A caller after the mode is back gives caller ID, and nothing more is sent.
        QCOMPARE(modem->commands(), sent);
    }

    // A caller who rings while a slow modem is being set hears no command
    // (a modem sent a character stops decoding his block): the set-up waits
    // for his rings to stop, then goes on. A caller whose block the modem
    // prints before its answer (its stored profile keeps caller ID on) is a
    // call as any other.
    void aCallerRingingDuringTheSetUpHearsNoCommand_data()
    {
        // when chooses the set-up the caller rings into: the one after a call without caller ID,
        // or the first one, with the caller's rings or block starting when ATV1 arrives.
        QTest::addColumn<QString>("when");
        QTest::newRow("set again after a call without caller ID") << "again";
        QTest::newRow("the open, a ring before an answer") << "ring";
        QTest::newRow("the open, a block before an answer") << "block";
    }
    void aCallerRingingDuringTheSetUpHearsNoCommand()
    {
        QFETCH(QString, when);
        const QStringList gone = {"Disconnected", "Idle", "DropCallResult:0"};
        FakeModem modem;
        // Replies take 300 ms, so a caller can ring between commands.
        modem.setReplyDelay(300);
        auto line = lineOn(modem);
        // Both rings of a call fall within one silence on a loaded machine.
        line->setRingSilence(400);
        QStringList *got = recordEvents(line.get());
        QList<QList<QByteArray>> sentWhenGone;
        // Records the commands the modem had when each call ended, to show nothing was sent while
        // its rings went on.
        connect(line.get(), &cTAPILine::Disconnected, [&] { sentWhenGone << modem.commands(); });
        if (when == QLatin1String("ring")) {
            // The fake modem starts ringing as soon as it receives ATV1, in the middle of the
            // set-up.
            modem.ringWhenSent("ATV1", "13900000002");
        } else if (when == QLatin1String("block")) {
            // This modem already sends caller ID before the set-up, and prints a block when it
            // receives ATV1.
            modem.storeCallerId();
            modem.blockWhenSent("ATV1", "13900000002");
        }
        // Not open(): that would wait for the whole set-up, and here the call must come during it.
        QVERIFY(line->Create() && line->OpenLine(cTAPILine::CallPrivilegeOwner, cTAPILine::MediaModeInteractiveVoice));
        // The commands the modem had when each call's rings stopped.
        QList<QList<QByteArray>> sentBefore = {{"ATZ", "ATV1"}};
        QStringList events = gone;
        QList<QByteArray> all = initCommands;
        if (when == QLatin1String("again")) {
            // First the normal set-up ends. A call without a block then brings the mode to be set
            // again.
            QTRY_COMPARE_WITH_TIMEOUT(line->ListenFailure(), 0u, 10000);
            // The exchange sent this call no caller ID: caller ID is set
            // again, and the next caller rings as it is.
            modem.ringWhenSent("AT+VCID=1", "13900000002");
            // Two rings with no block between them.
            modem.playLines({"", "RING", "", "RING"});
            QTRY_COMPARE(got->mid(0, 3), gone);
            // Drops the first call's events, so got holds only the ringing caller's.
            got->remove(0, 3);
            all = initCommands + againCommands;
            // At each call's end the modem had the sent commands: initCommands after the first
            // call, and those plus the repeat after the second.
            sentBefore = {initCommands, all};
            events.prepend(QStringLiteral("InfoCallerID:13900000002"));
        } else if (when == QLatin1String("block")) {
            events.prepend(QStringLiteral("InfoCallerID:13900000002"));
        }
        QTRY_COMPARE_WITH_TIMEOUT(*got, events, 10000);
        // The set-up went no further than ATV1, or no further than the repeat, while each caller
        // rang.
        QCOMPARE(sentWhenGone, sentBefore);
        // After the rings stop, the rest of the set-up follows.
        QTRY_COMPARE_WITH_TIMEOUT(modem.commands(), all, 10000);
        QTRY_COMPARE(line->ListenFailure(), 0u);

        got->clear();
        // A later caller is a plain call, with no further commands.
        modem.ring("13900000003");
        QTRY_COMPARE(*got, QStringList{"InfoCallerID:13900000003"} + gone);
        QCOMPARE(modem.commands(), all);
    }

    // A modem that did not answer its mode being set again, yet decodes
    // callers: the first block heard says the line listens.
    void aBlockHeardSaysTheLineListens()
    {
        FakeModem modem;
        auto line = lineOn(modem);
        QVERIFY(open(*line));
        // From here on, a command waits only 100 ms and is not retried within the test.
        line->setReplyTimeout(100);
        line->setReopenInterval(answered);
        QSignalSpy listening(line.get(), &cTAPILine::ListeningChanged);
        // AT+VCID=1 is now left unanswered.
        modem.answer("AT+VCID=1", QByteArray());
        // A call without caller ID.
        modem.playLines({"", "RING", "", "RING"});
        // The call without a block sets the mode again, which fails: two changes.
        QTRY_COMPARE(listening.size(), 2);
        modem.ring("13900000002");
        // The next caller's block is heard, and that alone makes a third change.
        QTRY_COMPARE(listening.size(), 3);
        QList<quint32> changes;
        for (const QList<QVariant> &change : std::as_const(listening))
            changes << change.at(0).value<quint32>();
        // Reinit when the mode was found lost, OperationFailed when setting it went unanswered,
        // and 0 once a block was heard.
        QCOMPARE(changes, (QList<quint32>{LineErr::Reinit, LineErr::OperationFailed, 0u}));
        QCOMPARE(line->ListenFailure(), 0u);
        // Hearing the block sends nothing; the single repeat of AT+VCID=1 is all.
        QCOMPARE(modem.commands(), initCommands + againCommands);
    }

    // The window thread held up past the ring silence (a slow write, a
    // loaded machine) while the caller's next ring waits unread, and the
    // silence's timer comes before the port is looked at again: the ring
    // counts, and the caller stays one call.
    void aBusyWindowThreadEndsNoCallEarly()
    {
        FakeModem modem;
        auto line = lineOn(modem);
        QVERIFY(open(*line));
        QStringList *got = recordEvents(line.get());
        // The first ring and the block give the number at once.
        modem.play("\r\nRING\r\n\r\nDATE = 0531\r\nTIME = 0907\r\nNMBR = 111111\r\n\r\n");
        QTRY_COMPARE(*got, QStringList{"InfoCallerID:111111"});
        // The caller's next ring is written but not yet read.
        modem.play("RING\r\n");
        // Blocks this thread for three silences, so the ring silence's timer is due before the
        // port is read.
        QThread::msleep(3 * ringSilence);
        // Timers run but the port is not read, so the silence's timer runs first while the ring
        // waits.
        QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers);
        const QStringList once{"InfoCallerID:111111", "Disconnected", "Idle", "DropCallResult:0"};
        // The call ends exactly once, with no second InfoCallerID.
        QTRY_COMPARE(*got, once);
        // Three more silences bring no second call.
        QTest::qWait(3 * ringSilence);
        QCOMPARE(*got, once);
        QCOMPARE(modem.commands(), initCommands);
    }

    void dialling_data()
    {
        // Columns: the modem's reply to the dial command, and the result MakeCallResult is
        // expected to carry.
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<quint32>("result");
        QTest::newRow("OK") << QByteArray("OK") << 0u;
        QTest::newRow("NO DIALTONE") << QByteArray("NO DIALTONE") << LineErr::DialDialtone;
        QTest::newRow("BUSY") << QByteArray("BUSY") << LineErr::CallUnavail;
        QTest::newRow("ERROR") << QByteArray("ERROR") << LineErr::OperationFailed;
    }
    void dialling()
    {
        QFETCH(QByteArray, reply);
        QFETCH(quint32, result);
        FakeModem modem;
        // The dial string is ATD, the number as given and a trailing semicolon.
        modem.answer("ATD0311,123 W*#;", reply);
        auto line = lineOn(modem);
        QVERIFY(open(*line));
        QStringList *got = recordEvents(line.get());
        // MakeCallAsynch returns at once; the outcome comes with MakeCallResult.
        QVERIFY(line->MakeCallAsynch(QStringLiteral("0311,123 W*#")));
        QTRY_COMPARE(*got, QStringList{QStringLiteral("MakeCallResult:%1").arg(result, 0, 16)});
        QCOMPARE(modem.commands().last(), QByteArray("ATD0311,123 W*#;"));
        // A call that failed closed the line; one that went through can be hung up.
        QCOMPARE(line->hLine() != 0, result == 0);
        QCOMPARE(line->DropCallAsynch(), result == 0);
        if (result == 0) {
            // Hanging up gives DropCallResult:0, then Idle, and sends ATH.
            QTRY_COMPARE(*got, (QStringList{"MakeCallResult:0", "DropCallResult:0", "Idle"}));
            QCOMPARE(modem.commands().last(), QByteArray("ATH"));
            // Once hung up, there is no call left to drop.
            QVERIFY(!line->DropCallAsynch());
        }
    }

    void dialTakesOnlyDialCharacters_data()
    {
        QTest::addColumn<QString>("number");
        // Each of these holds a character outside what dialling accepts: CR, a semicolon, a
        // letter, a plus, or full-width digits. Digits, comma, space, W, * and # go through, as
        // dialling shows.
        QTest::newRow("CR") << "123\rATH";
        QTest::newRow("semicolon") << "123;";
        QTest::newRow("letter") << "12a3";
        QTest::newRow("another command") << "1+ATZ";
        QTest::newRow("wide digit") << "１２３";
    }
    void dialTakesOnlyDialCharacters()
    {
        QFETCH(QString, number);
        FakeModem modem;
        auto line = lineOn(modem);
        QVERIFY(open(*line));
        // The number is refused before anything is written, with InvalAddress, and the line stays
        // open.
        QVERIFY(!line->MakeCallAsynch(number));
        QCOMPARE(line->LastError(), LineErr::InvalAddress);
        QTest::qWait(30);
        QCOMPARE(modem.commands(), initCommands);
        QVERIFY(line->hLine() != 0);
    }

    void noLineNoCall()
    {
        // A line never created or opened refuses to dial, hang up or close, and names no port.
        cTAPILine line;
        QVERIFY(!line.MakeCallAsynch(QStringLiteral("123")));
        QVERIFY(!line.DropCallAsynch());
        QVERIFY(!line.CloseLine());
        QCOMPARE(line.GetID(0, QStringLiteral("comm/datamodem/portname")), QString());
    }

    void noDialogsAndNoIcon()
    {
        cTAPILine line;
        // The dialogs and the icon have no implementation here. Each returns false and leaves
        // OperationUnavail.
        QVERIFY(!line.ConfigDialog(nullptr, QStringLiteral("comm/datamodem")));
        QCOMPARE(line.ErrorString(line.LastError()), QStringLiteral("Operation Unavailable"));
        QVERIFY(!line.DialingPropertiesDialog(nullptr, QStringLiteral("123")));
        QCOMPARE(line.LastError(), LineErr::OperationUnavail);
        QVERIFY(!line.PaintDevIcon(nullptr, 0, 0, 32, 32));
        QCOMPARE(line.LastError(), LineErr::OperationUnavail);
    }

    // Whichever event a handler deletes the line in, nothing of the deleted
    // line is touched afterwards (run once under AddressSanitizer).
    void deletedInsideItsOwnEvent_data()
    {
        QTest::addColumn<QString>("event");
        QTest::newRow("InfoCallerID") << "InfoCallerID";
        QTest::newRow("Disconnected (rings stopped)") << "Disconnected";
        QTest::newRow("LineClose") << "LineClose";
    }
    void deletedInsideItsOwnEvent()
    {
        QFETCH(QString, event);
        FakeModem modem;
        // The unique_ptr gives up ownership, so the handler's delete is the only one. The QPointer
        // turns null when the line is destroyed.
        QPointer<cTAPILine> line = lineOn(modem).release();
        QVERIFY(open(*line));
        // Captures the QPointer by copy, so the lambda never holds a dangling pointer.
        auto destroy = [line] { delete line.data(); };
        if (event == QLatin1String("InfoCallerID"))
            connect(line, &cTAPILine::InfoCallerID, line, destroy);
        else if (event == QLatin1String("Disconnected"))
            connect(line, &cTAPILine::Disconnected, line, destroy);
        else
            connect(line, &cTAPILine::LineClose, line, destroy);
        // The rest of the block comes in the same read as the number.
        modem.play("RING\r\nNMBR = 13912345678\r\nNAME = ZHANG\r\n\r\nRING\r\n");
        // Lets the block be read first, then closes the modem so that LineClose comes.
        if (event == QLatin1String("LineClose")) {
            QTest::qWait(20);
            modem.closeMaster();
        }
        // The handler has run and the line is gone.
        QTRY_VERIFY_WITH_TIMEOUT(line.isNull(), 3000);
        // A further ring, and time for the ring silence's timer to run, after the line has been
        // deleted.
        modem.play("RING\r\n");
        QTest::qWait(ringSilence + 50);
    }

    // A zero wait returns within 20 ms with no OnTimer and no wait in progress.
    void waitOfZeroReturnsAtOnce()
    {
        CWaitNDispatch wait;
        QSignalSpy timer(&wait, &CWaitNDispatch::OnTimer);
        QElapsedTimer clock;
        clock.start();
        wait.Wait(0);
        QVERIFY(clock.elapsed() < 20);
        QCOMPARE(timer.size(), 0);
        QVERIFY(!wait.IsWaiting());
    }

    // The wait keeps running the event loop: a 10 ms timer fires during it and sees IsWaiting
    // true. The wait lasts its full 60 ms, with 5 ms of slack, and emits OnTimer once at the end.
    void waitRunsOutKeepingEventsFlowing()
    {
        CWaitNDispatch wait;
        QSignalSpy timer(&wait, &CWaitNDispatch::OnTimer);
        bool handled = false;
        bool waitingMeanwhile = false;
        QTimer::singleShot(10, [&] {
            handled = true;
            waitingMeanwhile = wait.IsWaiting();
        });
        QElapsedTimer clock;
        clock.start();
        wait.Wait(60);
        QVERIFY(clock.elapsed() >= 55);
        QVERIFY(handled);
        QVERIFY(waitingMeanwhile);
        QCOMPARE(timer.size(), 1);
        QVERIFY(!wait.IsWaiting());
    }

    // Cancel ends a 10 s wait early and still emits OnTimer once.
    void cancelEndsTheWaitWithItsEvent()
    {
        CWaitNDispatch wait;
        QSignalSpy timer(&wait, &CWaitNDispatch::OnTimer);
        QTimer::singleShot(10, [&] { wait.Cancel(); });
        QElapsedTimer clock;
        clock.start();
        wait.Wait(10000);
        QVERIFY(clock.elapsed() < 5000);
        QCOMPARE(timer.size(), 1);
        // Cancel outside a wait does nothing.
        wait.Cancel();
        QCOMPARE(timer.size(), 1);
    }

    // A second Wait on the same object, started from inside its own wait, throws LineError with
    // the number, source and description checked below. The handler then cancels the outer wait,
    // which emits OnTimer once.
    void aWaitInsideItsOwnWaitIsRefused()
    {
        CWaitNDispatch wait;
        QSignalSpy timer(&wait, &CWaitNDispatch::OnTimer);
        qint32 number = 0;
        QString source, description;
        QTimer::singleShot(10, [&] {
            try {
                wait.Wait(50);
            } catch (const LineError &e) {
                number = e.number();
                source = e.source();
                description = e.description();
            }
            wait.Cancel();
        });
        wait.Wait(10000);
        QCOMPARE(number, qint32(-2147220503));
        QCOMPARE(source, QStringLiteral("CWaitNDispatch"));
        QCOMPARE(description, QStringLiteral("This function is not reentrant. If you want to wait for a second period use a new object"));
        QCOMPARE(timer.size(), 1);
    }

    // The outer wait is cancelled at about 10 ms while the inner one runs. Still it returns only
    // after the inner wait's 40 ms, so the inner ends first.
    void aSecondObjectWaitsInsideTheFirst()
    {
        CWaitNDispatch outer, inner;
        QStringList ends;
        connect(&outer, &CWaitNDispatch::OnTimer, [&] { ends << QStringLiteral("outer"); });
        connect(&inner, &CWaitNDispatch::OnTimer, [&] { ends << QStringLiteral("inner"); });
        // The outer wait is cancelled while the inner one runs; it ends when the inner one has.
        QTimer::singleShot(5, [&] {
            QTimer::singleShot(5, [&] { outer.Cancel(); });
            inner.Wait(40);
        });
        QElapsedTimer clock;
        clock.start();
        outer.Wait(10000);
        QVERIFY(clock.elapsed() >= 40);
        QVERIFY(clock.elapsed() < 5000);
        QCOMPARE(ends, (QStringList{"inner", "outer"}));
    }

    // defaultInstance returns the same object on each call, and it is not waiting.
    void theDefaultInstanceIsOne()
    {
        QCOMPARE(&CWaitNDispatch::defaultInstance(), &CWaitNDispatch::defaultInstance());
        QVERIFY(!CWaitNDispatch::defaultInstance().IsWaiting());
    }

    // A wait whose object is deleted by a handler returns soon after and emits no OnTimer. The
    // QPointer shows the object is gone.
    void aWaitDeletedByAHandlerEndsQuietly()
    {
        QPointer<CWaitNDispatch> wait = new CWaitNDispatch;
        int ended = 0;
        connect(wait, &CWaitNDispatch::OnTimer, [&] { ++ended; });
        QTimer::singleShot(10, [&] { delete wait.data(); });
        QElapsedTimer clock;
        clock.start();
        wait->Wait(10000);
        QVERIFY(wait.isNull());
        QVERIFY(clock.elapsed() < 5000);
        QCOMPARE(ended, 0);
    }
};

// Runs the tests with a QCoreApplication and no GUI. The moc include is needed because the
// Q_OBJECT class is declared in this file.
QTEST_GUILESS_MAIN(TestModemLine)
#include "tst_modemline.moc"
