/*
 * Tests caller-ID reading at two levels. First, a ModemCallReader is fed a modem's lines one at a
 * time, with the silence marker standing for a call to silence(), and the events it returns are
 * flattened into strings by said() and compared with each row's list. Second, a cTAPILine is
 * driven against a StandInModem, and the modem's command log is watched while a caller's lines
 * arrive. That log must not grow during the call, and the held set-up must finish once the rings
 * stop.
 */
#include "standinmodem.h"

#include "callerid/callernumber.h"
#include "callerid/modemcallreader.h"
#include "callerid/tapierrors.h"
#include "callerid/tapiline.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryFile>
#include <QTest>

namespace {

// In a row's lines: the rings stop (the line object's silence runs out).
const QString silence = QStringLiteral("<the rings stop>");

// Names a result kind by the word a modem prints for it. Any kind other than the three named here
// becomes "another result", which no row expects, so it shows up as a mismatch in the compared
// lists.
QString resultName(ModemReport::Kind kind)
{
    using K = ModemReport::Kind;
    switch (kind) {
    case K::Ok:
        return QStringLiteral("OK");
    case K::Error:
        return QStringLiteral("ERROR");
    case K::NoCarrier:
        return QStringLiteral("NO CARRIER");
    default:
        return QStringLiteral("another result");
    }
}

// What the reader reported, as "Offered", "CallerId:<number>",
// "Gone[:blockless]", "Connected", "Answer:<result>[ as a number]"; a silence
// begun again and a block heard are left out.
QStringList said(const QList<ModemCallReader::Event> &events)
{
    using E = ModemCallReader::Event::Kind;
    QStringList out;
    for (const ModemCallReader::Event &event : events) {
        switch (event.kind) {
        case E::Offered:
            out << QStringLiteral("Offered");
            break;
        case E::CallerId:
            out << QStringLiteral("CallerId:") + event.callerId;
            break;
        case E::Gone:
            // Blockless marks a call that ended without any caller-ID block, such as a bare RING
            // then silence.
            out << (event.blockless ? QStringLiteral("Gone:blockless") : QStringLiteral("Gone"));
            break;
        case E::Connected:
            out << QStringLiteral("Connected");
            break;
        case E::Answer:
            // The suffix lets a row tell a numeric "0" apart from a worded "OK", although both are
            // the same kind.
            out << QStringLiteral("Answer:") + resultName(event.answer.kind)
                       + (event.answer.numeric ? QStringLiteral(" as a number") : QString());
            break;
        case E::CallGoesOn:
        case E::BlockHeard:
            break;
        }
    }
    return out;
}

// In a call a stand-in modem prints: its ring as it prints rings now, and
// the held answer of a command.
const QByteArray ringMark = "<ring>";
// These markers are compared against each entry of a row's call list, so they must never equal a
// line a modem really prints.
const QByteArray answerMark = "<answer>";

// Longer than any answer takes on a loaded machine: nothing is tried again
// within a test.
constexpr int answered = 30000;

// The set-up order the line is expected to send, using standard Hayes commands: reset, worded
// results, echo off, no auto-answer, caller ID on. Rows compare the modem's whole command log
// against this list plus any later commands.
const QList<QByteArray> initCommands = {"ATZ", "ATV1", "ATE0", "ATS0=0", "AT+VCID=1"};

} // namespace

class TestModemReading : public QObject
{
    Q_OBJECT

private slots:
    // A modem's lines, read one by one, become calls: one call a caller,
    // whatever comes between his fields.
    void linesBecomeCalls_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("events");
        // Most rows expect the set-up's OK and then one caller whose call ends with a block seen,
        // so these two pieces are shared.
        const QString ok = QStringLiteral("Answer:OK");
        const QStringList caller = {"Offered", "CallerId:13900000001", "Gone"};
        // A set-up answer arriving mid-block is reported where it falls. It neither splits the
        // caller nor starts a second call.
        QTest::newRow("a set-up's answer between a caller's fields")
            << QStringList{"OK", "", "RING", "", "DATE = 0531", "TIME = 0907", "OK", "NMBR = 13900000001",
                           "NAME = ZHANG", "", "RING", silence}
            << QStringList{ok, "Offered", ok, "CallerId:13900000001", "Gone"};
        QTest::newRow("ERROR between a caller's fields")
            << QStringList{"OK", "RING", "DATE = 0531", "ERROR", "NMBR = 13900000001", "RING", silence}
            << QStringList{ok, "Offered", "Answer:ERROR", "CallerId:13900000001", "Gone"};
        // In numeric results, 0 is OK, 2 is a ring and 4 is ERROR. So "0","2","0","4" read as OK,
        // Offered, OK, ERROR, and the caller is still reported once.
        QTest::newRow("answers as numbers between a caller's fields")
            << QStringList{"0", "2", "DATE = 0531", "0", "TIME = 0907", "4", "NMBR = 13900000001", "2", silence}
            << QStringList{"Answer:OK as a number", "Offered", "Answer:OK as a number", "Answer:ERROR as a number",
                           "CallerId:13900000001", "Gone"};
        QTest::newRow("an echoed command between a caller's fields")
            << QStringList{"OK", "RING", "DATE = 0531", "AT+VCID=1", "NMBR = 13900000001", "RING", silence}
            << QStringList{ok} + caller;
        QTest::newRow("a noise line between a caller's fields")
            << QStringList{"OK", "RING", "DATE = 0531", "TIME = 0907", "UPTIME=99", "NMBR = 13900000001", "RING", silence}
            << QStringList{ok} + caller;
        QTest::newRow("a noise line before the caller's time")
            << QStringList{"OK", "RING", "DATE = 0531", "UPTIME=99", "TIME = 0907", "NMBR = 13900000001", "RING", silence}
            << QStringList{ok} + caller;
        QTest::newRow("noise lines of every kind inside a block")
            << QStringList{"OK", "RING", "DATE = 0531", "HOSTNAME=pc", "END_DATE=x", "~~ 12 ~~", "Fw=3", "xyDATE = 1",
                           "TIME = 0907", "NMBR = 13900000001", "RING", silence}
            << QStringList{ok} + caller;
        // Leading noise before NMBR is skipped, so the first number found is kept.
        QTest::newRow("a number behind noise is the number")
            << QStringList{"OK", "RING", "DATE = 0531", "xqNMBR = 13900000001", "RING", silence} << QStringList{ok} + caller;
        // Once a number is held, a later number hidden behind noise is ignored.
        QTest::newRow("a second number behind noise is noise")
            << QStringList{"OK", "RING", "NMBR = 13900000001", "xqNMBR = 222222", "RING", silence}
            << QStringList{ok} + caller;
        QTest::newRow("blank lines framing every field")
            << QStringList{"OK", "", "DATE = 1214", "", "", "TIME = 1030", "", "NMBR = 13900000001", "", "NAME = LI", "",
                           "", "RING", "", "RING", silence}
            << QStringList{ok} + caller;
        // A DATE after a caller's number opens a new caller without another RING. Each caller gets
        // its own Offered and Gone.
        QTest::newRow("two blocks back to back are two callers")
            << QStringList{"OK", "RING", "DATE = 0531", "NMBR = 111111", "DATE = 0531", "NMBR = 222222", "RING", silence}
            << QStringList{ok, "Offered", "CallerId:111111", "Gone", "Offered", "CallerId:222222", "Gone"};
        // A block with no NMBR still yields an empty CallerId event, so the call is not reported
        // as blockless.
        QTest::newRow("a block naming no number")
            << QStringList{"OK", "RING", "DATE = 0531", "MESG = 0302A1", "RING", silence}
            << QStringList{ok, "Offered", "CallerId:", "Gone"};
        // "P" maps to the withheld marker, matched case-insensitively as the next row shows. "O"
        // maps to unavailable, with or without spaces around the equals sign.
        QTest::newRow("withheld") << QStringList{"OK", "RING", "DATE = 0531", "NMBR = P", "RING", silence}
                                  << QStringList{ok, "Offered", "CallerId:" + CallerNumber::withheld(), "Gone"};
        QTest::newRow("withheld, in small letters")
            << QStringList{"OK", "RING", "nmbr = p", "RING", silence}
            << QStringList{ok, "Offered", "CallerId:" + CallerNumber::withheld(), "Gone"};
        QTest::newRow("unavailable") << QStringList{"OK", "RING", "DATE = 0531", "NMBR=O", "RING", silence}
                                     << QStringList{ok, "Offered", "CallerId:" + CallerNumber::unavailable(), "Gone"};
        // Its stored profile answers in numbers: the set-up's reset brings
        // them back before ATV1, and so does a blink of its power.
        QTest::newRow("a modem answering in numbers after its power blinked")
            << QStringList{"0", "OK", "OK", "OK", "OK", "2", "2", silence}
            << QStringList{"Answer:OK as a number", ok, ok, ok, ok, "Offered", "Gone:blockless"};
        // A bare 2 counts as a ring only while the modem answers in numbers. Here nothing is
        // reported.
        QTest::newRow("a bare 2 on a line whose modem answers in words")
            << QStringList{"OK", "OK", "2", silence} << QStringList{ok, ok};
        QTest::newRow("a ring without a caller-ID block") << QStringList{"OK", "RING", "RING", silence}
                                                           << QStringList{ok, "Offered", "Gone:blockless"};
        // NO CARRIER ends the call by itself, so no silence is needed for Gone.
        QTest::newRow("NO CARRIER ends the call")
            << QStringList{"OK", "RING", "NMBR = 13900000001", "NO CARRIER"} << QStringList{ok} + caller;
    }
    // Each row's lines are fed in order and the flattened events are concatenated. Every row must
    // end with the reader quiet, meaning no call is left open.
    void linesBecomeCalls()
    {
        QFETCH(QStringList, lines);
        QFETCH(QStringList, events);
        ModemCallReader reader;
        QStringList got;
        for (const QString &line : std::as_const(lines))
            got << said(line == silence ? reader.silence() : reader.read(line));
        QCOMPARE(got, events);
        QVERIFY(reader.quiet());
    }

    // No command goes to the modem while a caller's block or rings come,
    // however the answer of the set-up's command falls among his lines: at
    // the start, in the setting again after a call that came without a
    // block, in the check of a quiet line. The set-up goes on once his rings
    // have stopped.
    void aCallHearsNoCommand_data()
    {
        // The columns are as follows. when picks the phase of the set-up that is held (start,
        // blink or check). numeric stores numeric results in the modem. held is the command whose
        // answer the modem keeps back until answerMark. call holds the modem's printed lines. sent
        // is the full command log expected at the end.
        QTest::addColumn<QString>("when");
        QTest::addColumn<bool>("numeric");
        QTest::addColumn<QByteArray>("held");
        QTest::addColumn<QByteArrayList>("call");
        QTest::addColumn<QList<QByteArray>>("sent");
        QTest::newRow("the start's reset answered between the fields")
            << "start" << false << QByteArray("ATZ")
            << QByteArrayList{"", ringMark, "", "DATE = 0531", "TIME = 0907", answerMark, "NMBR = 13900000001",
                              "NAME = ZHANG", "", ringMark}
            << initCommands;
        QTest::newRow("the start's reset answered in numbers between the fields")
            << "start" << true << QByteArray("ATZ")
            << QByteArrayList{ringMark, "DATE = 0531", answerMark, "TIME = 0907", "NMBR = 13900000001", "", ringMark}
            << initCommands;
        QTest::newRow("a noise line and an answer between the fields")
            << "start" << false << QByteArray("ATV1")
            << QByteArrayList{ringMark, "DATE = 0531", "TIME = 0907", "UPTIME=99", answerMark, "NMBR = 13900000001",
                              "", ringMark}
            << initCommands;
        // After a power blink the line sets the modem again starting from AT+VCID=1, with no ATZ.
        // That setting is what gets held here.
        QTest::newRow("set again after a power blink, answered in numbers between the fields")
            << "blink" << true << QByteArray("AT+VCID=1")
            << QByteArrayList{ringMark, "DATE = 0531", answerMark, "TIME = 0907", "NMBR = 13900000001", "", ringMark}
            << initCommands + QList<QByteArray>{"AT+VCID=1", "ATV1", "ATE0", "ATS0=0"};
        // A quiet-line check sends only AT+VCID=1 past the initial set-up.
        QTest::newRow("the check of a quiet line answered between the fields")
            << "check" << false << QByteArray("AT+VCID=1")
            << QByteArrayList{ringMark, "DATE = 0531", answerMark, "NMBR = 13900000001", "", ringMark}
            << initCommands + QList<QByteArray>{"AT+VCID=1"};
    }
    void aCallHearsNoCommand()
    {
        QFETCH(QString, when);
        QFETCH(bool, numeric);
        QFETCH(QByteArray, held);
        QFETCH(QByteArrayList, call);
        QFETCH(QList<QByteArray>, sent);
        QTemporaryFile device;
        QVERIFY(device.open());
        QPointer<StandInModem> modem = new StandInModem;
        if (numeric)
            modem->hayes().storeNumericResults();
        cTAPILine line;
        line.setConfiguredDevice(device.fileName());
        line.setPortOpener([modem](const QString &) -> QIODevice * {
            modem->open(QIODevice::ReadWrite | QIODevice::Unbuffered);
            return modem;
        });
        // Both intervals are far longer than the test, so no command is retried and the port is
        // not reopened. A 50 ms ring silence ends each call quickly.
        line.setReplyTimeout(answered);
        line.setReopenInterval(answered);
        line.setRingSilence(50);
        QStringList numbers;
        QList<QList<QByteArray>> sentWhenGone;
        // numbers collects every reported caller. sentWhenGone snapshots the command log at each
        // disconnect, so the test can prove nothing was sent during the call.
        connect(&line, &cTAPILine::InfoCallerID, [&](const QString &cid) { numbers << cid; });
        connect(&line, &cTAPILine::Disconnected, [&] { sentWhenGone << modem->commands(); });

        if (when == QLatin1String("start"))
            modem->holdAnswerTo(held);
        QVERIFY(line.Create() && line.OpenLine(cTAPILine::CallPrivilegeOwner, cTAPILine::MediaModeInteractiveVoice));
        if (when == QLatin1String("start")) {
            // At start, the answer to the held set-up command is kept back until the caller's
            // lines deliver it.
            QTRY_VERIFY(modem->holdsAnswer());
        } else {
            // For the other rows, the initial set-up must finish cleanly before the next command
            // is held.
            QTRY_COMPARE(line.ListenFailure(), 0u);
            modem->holdAnswerTo(held);
            if (when == QLatin1String("blink")) {
                // The modem answers in numbers again and decodes no caller:
                // its ring is a call without a block, and the line says it
                // sets the modem again.
                modem->hayes().losePower();
                modem->ring();
                QTRY_VERIFY(modem->holdsAnswer());
                // The blockless call from the ring also disconnects. Its snapshot is dropped, so
                // only the caller's disconnect is checked below.
                QCOMPARE(line.ListenFailure(), LineErr::Reinit);
                QCOMPARE(numbers, QStringList{});
                sentWhenGone.clear();
            } else {
                // A check interval of 1 starts the quiet-line check almost at once. It is set back
                // to 0 once that check's command is held, matching the single extra AT+VCID=1 in
                // the row's sent list.
                line.setIdleCheck(1);
                QTRY_VERIFY(modem->holdsAnswer());
                line.setIdleCheck(0);
            }
        }
        // The line is now waiting on the held command's answer, with nothing sent after it.
        QCOMPARE(modem->commands().last(), held);

        // The caller's lines, each read as it comes.
        const QList<QByteArray> before = modem->commands();
        for (const QByteArray &bytes : std::as_const(call)) {
            if (bytes == ringMark)
                modem->ring();
            else if (bytes == answerMark)
                modem->answerHeld();
            else
                modem->sendLine(bytes);
            QCOMPARE(modem->commands(), before);
        }
        // Exactly one caller is reported, and exactly one disconnect follows with the log still
        // unchanged.
        QCOMPARE(numbers, QStringList{"13900000001"});
        QTRY_COMPARE(sentWhenGone.size(), 1);
        QCOMPARE(sentWhenGone.first(), before);
        // Once the rings stop, the set-up resumes and finishes. The full log then matches the row,
        // and caller ID is left on in the modem.
        QTRY_COMPARE(line.ListenFailure(), 0u);
        QTRY_COMPARE(modem->commands(), sent);
        QVERIFY(modem->hayes().sendsCallerId());
    }
};

// A GUI-less main suffices because only QObject signals and timers are used. The moc include is
// needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestModemReading)
#include "tst_modemreading.moc"
