#include "callerfixture.h"

#include "callerid/callboxpanel.h"
#include "callerid/callboxpoller.h"
#include "callerid/calldevice.h"
#include "callerid/calllog.h"
#include "callerid/frmcomeing.h"
#include "callerid/kvmain.h"
#include "callerid/kvnewno.h"
#include "callerid/phonearea.h"
#include "callerid/simulatedcallbox.h"

#include "login/recordingpurge.h"
#include "openers.h"
#include "shared/data/state/appstate.h"
#include "shared/data/values/clock.h"
#include "shared/data/sessions/database.h"
#include "shared/data/files/folders.h"
#include "shared/data/state/notifier.h"
#include "shared/data/state/programinfo.h"
#include "shared/ui/openers.h"
#include "shared/ui/windowregistry.h"

#include "support/fixturefiles.h"
#include "support/formdriver.h"
#include "support/messagerecorder.h"
#include "support/testenvironment.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QtEndian>

using namespace CallerFixture;

namespace {

// Many tests pin this time, and recording names begin with it as yyMMddHHmmss: 260531090702.
const QDateTime callTime(QDate(2026, 5, 31), QTime(9, 7, 2));

QList<KvNewNo *> newNumberForms()
{
    QList<KvNewNo *> forms;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *form = qobject_cast<KvNewNo *>(w); form && form->isVisible())
            forms << form;
    }
    return forms;
}

QString status(KvMain *kv, int channel, int column = CallBoxPoller::StatusColumn)
{
    // Channel n sits on row n+1 of StatusGridV, and a missing cell reads as an empty string.
    const auto *item = kv->findChild<QTableWidget *>(QStringLiteral("StatusGridV"))->item(channel + 1, column);
    return item ? item->text() : QString();
}

struct Wave
{
    QByteArray riff, wave, format;
    quint16 pcm = 0, channels = 0, bits = 0;
    quint32 rate = 0, declaredData = 0;
    qint64 fileSize = 0;
};

Wave readWave(const QString &path)
{
    // Reads the fixed 44-byte header, all little-endian: tags at 0, 8 and 12, format tag at 20,
    // channels at 22, sample rate at 24, bits at 34 and data length at 40. A shorter file keeps
    // only its size, so every later comparison fails.
    const QByteArray b = FixtureFiles::contentOf(path);
    Wave w;
    w.fileSize = b.size();
    if (b.size() < 44)
        return w;
    w.riff = b.mid(0, 4);
    w.wave = b.mid(8, 4);
    w.format = b.mid(12, 4);
    w.pcm = qFromLittleEndian<quint16>(b.constData() + 20);
    w.channels = qFromLittleEndian<quint16>(b.constData() + 22);
    w.rate = qFromLittleEndian<quint32>(b.constData() + 24);
    w.bits = qFromLittleEndian<quint16>(b.constData() + 34);
    w.declaredData = qFromLittleEndian<quint32>(b.constData() + 40);
    return w;
}

// A box that plays back a script, for the poll's corners no real box reaches.
class ScriptedBox : public CallBox
{
public:
    // Messages are handed out one per getMessage call, front first, and QueueEmpty comes once the
    // queue is drained.
    QList<Message> queue;
    int fskResult = 0;
    int armed = 0;
    int stops = 0;
    int initialise(QString *) override { return 0; }
    QList<int> openChannels() override { return {0, 1}; }
    // Counts each arming; the comma makes the call return 0.
    int startDetectCallerId(int) override { return ++armed, 0; }
    Next getMessage(Message *m, QString *) override
    {
        if (queue.isEmpty())
            return Next::QueueEmpty;
        *m = queue.takeFirst();
        return Next::Message;
    }
    // Always gives this number; fskResult decides whether the reading succeeded.
    int getFskCallerId(int, QString *, QString *number, QString *) override
    {
        *number = QStringLiteral("13912345678");
        return fskResult;
    }
    int getDtmfCallerId(int, QString *number) override
    {
        *number = QStringLiteral("13912345678");
        return 0;
    }
    int getDtmfKey(int, char *key) override { return *key = '5', 0; }
    int startRecordWaveFile(int, const QString &) override { return 0; }
    int stopRecordVoice(int) override { return ++stops, 0; }
    void close() override {}
};

} // namespace

class TestCallBox : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    Db::Connection db;
    Recorder *recorder = nullptr;
    KvMain *kv = nullptr;
    SimulatedCallBox *box = nullptr;

    void start()
    {
        kv = WindowRegistry::load<KvMain>();
        // Null unless init's setting picked the simulated box.
        box = dynamic_cast<SimulatedCallBox *>(kv->callBox());
        QVERIFY(box);
    }
    // One pass over the box's messages, run directly so that no test waits for the timer.
    void poll() { kv->poller()->poll(); }
    QString recordings() const { return env->path(QStringLiteral("recordings")); }

private slots:
    void init()
    {
        env = std::make_unique<TestEnvironment>();
        db = env->useLocalDatabase();
        env->loginAs(QStringLiteral("anna"), TestEnvironment::rights(QStringLiteral("1"), {"a_conn"}));
        appState().RecordFolder = recordings();
        recorder = &installStandIns();
        // Every area name a ring shows below comes from this table.
        writeMobilDb(PhoneArea::shippedDatabase());
        // Chosen in the setting: a new data folder has no box.
        QSettings(ProgramInfo::title(), ProgramInfo::title()).setValue(CallDevice::settingKey(), QStringLiteral("simulated"));
    }
    void cleanup()
    {
        Kit::closeAllWindows();
        removeStandIns();
        kv = nullptr;
        box = nullptr;
        db = Db::Connection();
        env.reset();
    }

    void detectionStartsWithTheWindow()
    {
        start();
        QCOMPARE(box->lineCount(), 2);
        QVERIFY(box->isOpen(0) && box->isOpen(1));
        QVERIFY(box->isArmed(0) && box->isArmed(1));
        QCOMPARE(kv->poller()->state(0), CallBoxPoller::Waiting);
        QCOMPARE(kv->poller()->state(2), CallBoxPoller::NotInUse);
        QCOMPARE(status(kv, 0, CallBoxPoller::ChannelColumn), QStringLiteral("0"));
        QCOMPARE(status(kv, 1, CallBoxPoller::ChannelColumn), QStringLiteral("1"));
        auto *timer = kv->findChild<QTimer *>(QStringLiteral("Timer1"));
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), 50);
        // Nothing happens until the box is driven.
        poll();
        QCOMPARE(callCount(db), 0);
    }

    // Invented calls never reach a shop's call log unless the simulated box
    // was chosen: without a setting there is no box.
    void noBoxWhenTheMachineSaysNone_data()
    {
        QTest::addColumn<QVariant>("setting"); // invalid: none stored
        QTest::newRow("none") << QVariant(QStringLiteral("none"));
        QTest::newRow("NONE") << QVariant(QStringLiteral("NONE"));
        QTest::newRow("not set") << QVariant();
    }
    void noBoxWhenTheMachineSaysNone()
    {
        QFETCH(QVariant, setting);
        QSettings settings(ProgramInfo::title(), ProgramInfo::title());
        if (setting.isValid())
            settings.setValue(CallDevice::settingKey(), setting);
        else
            settings.remove(CallDevice::settingKey());
        // Written out before CallDevice::configured reads the settings.
        settings.sync();
        // "none" in either case, and no value at all, give the same Kind::None.
        QCOMPARE(CallDevice::configured(), CallDevice::Kind::None);
        kv = WindowRegistry::load<KvMain>();
        QVERIFY(!kv->callBox());
        QVERIFY(!kv->findChild<QTimer *>(QStringLiteral("Timer1"))->isActive());
        QCOMPARE(kv->detectionStatus(), QStringLiteral("没有使用来电盒"));
        QVERIFY(env->messages().shown().isEmpty());
    }

    void ringFromAMemberOpensThatMemberAndLogsTheCall()
    {
        Clock::Pinned now(callTime);
        // With outside-line digit 9, the dialled 9031123456789 is logged and shown as
        // 031123456789.
        setCallSettings(db, QStringLiteral("9"), false);
        addMember(db, QStringLiteral("李四"), QStringLiteral("0311-1234"));
        // 李四 shares only 0311-1234, yet the window opens for 张三, whose second number is the whole
        // dialled one.
        const qint64 member = addMember(db, QStringLiteral("张三"), QStringLiteral("0311-1234/031123456789"));
        QSignalSpy banner(&notifier(), &Notifier::incomingCall);
        start();

        QVERIFY(box->ring(0, QStringLiteral("9031123456789")));
        poll();
        QCOMPARE(recorder->memberWindows, QList<qint32>{qint32(member)});
        QCOMPARE(status(kv, 0), QStringLiteral("Ring"));
        QCOMPARE(banner.size(), 1);
        // The banner's arguments are the number, the time as HH:mm, and the name.
        QCOMPARE(banner[0][0].toString(), QStringLiteral("031123456789"));
        QCOMPARE(banner[0][1].toString(), QStringLiteral("09:07"));
        QCOMPARE(banner[0][2].toString(), QStringLiteral("张三"));
        QCOMPARE(appState().TelNo, QStringLiteral("031123456789"));
        QCOMPARE(appState().PhoneID, QStringLiteral("031123456789"));
        // The date label is not zero-padded: 2026/5/31.
        QCOMPARE(Kit::textOf(kv, QStringLiteral("brDay")), QStringLiteral("2026/5/31"));
        QVERIFY(!kv->findChild<QLabel *>(QStringLiteral("Label1_5"))->isHidden());
        QVERIFY(kv->findChild<QLabel *>(QStringLiteral("Label1_2"))->isHidden());
        QVERIFY(newNumberForms().isEmpty());

        const QList<CallLog::Call> calls = CallLog::dayCalls(db, callTime.date());
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls[0].callerId, QStringLiteral("031123456789"));
        QCOMPARE(calls[0].userNo, QStringLiteral("张三"));
        // cidName takes the logged-in account, anna.
        QCOMPARE(calls[0].cidName, QStringLiteral("anna"));
        QCOMPARE(calls[0].time, callTime);

        // Every call a window of its own; a number in DTMF just the same.
        QVERIFY(box->callerHangsUp(0));
        QVERIFY(box->ring(1, QStringLiteral("9031123456789"), SimulatedCallBox::CallerIdKind::Dtmf));
        poll();
        QCOMPARE(recorder->memberWindows, (QList<qint32>{qint32(member), qint32(member)}));
        QCOMPARE(callCount(db), 2);
    }

    // A ring while the database is in trouble: a member that cannot be looked
    // up is never offered as a new number, and a call that cannot be logged
    // is said.
    void ringInDatabaseTroubleIsSaid_data()
    {
        QTest::addColumn<QString>("gone");
        QTest::addColumn<QString>("said");
        QTest::addColumn<bool>("memberWindow");
        QTest::newRow("members") << "company" << "读取数据失败：" << false;
        QTest::newRow("call log") << "CL_Cidlist" << "保存失败：" << true;
    }
    void ringInDatabaseTroubleIsSaid()
    {
        QFETCH(QString, gone);
        QFETCH(QString, said);
        QFETCH(bool, memberWindow);
        Clock::Pinned now(callTime);
        const qint64 member = addMember(db, QStringLiteral("张三"), QStringLiteral("031123456789"));
        QSignalSpy banner(&notifier(), &Notifier::incomingCall);
        start();
        // Cleared so that only the messages from the ring itself are counted.
        env->messages().clear();
        // Renames the table away, so every query on it fails from here on.
        QVERIFY(Db::run(db, {QStringLiteral("alter table %1 rename to gone").arg(gone), {}}));
        QVERIFY(box->ring(0, QStringLiteral("031123456789")));
        poll();
        QVERIFY(newNumberForms().isEmpty());
        // With the members gone no window opens at all; with only the log gone, the member is
        // still found.
        QCOMPARE(recorder->memberWindows, memberWindow ? QList<qint32>{qint32(member)} : QList<qint32>{});
        QCOMPARE(banner.size(), 1);
        QCOMPARE(banner[0][0].toString(), QStringLiteral("031123456789"));
        // Exactly one critical message, whichever table failed, and the banner still shows in both
        // cases.
        QCOMPARE(env->messages().shown().size(), 1);
        QVERIFY2(env->messages().last().text.startsWith(said), qPrintable(env->messages().last().text));
        QCOMPARE(env->messages().last().icon, Messages::Icon::Critical);
    }

    void ringFromAnUnknownNumberOpensTheNewNumberForm()
    {
        Clock::Pinned now(callTime);
        QSignalSpy banner(&notifier(), &Notifier::incomingCall);
        start();
        QVERIFY(box->ring(0, QStringLiteral("013912345678")));
        poll();
        QVERIFY(recorder->memberWindows.isEmpty());
        QCOMPARE(newNumberForms().size(), 1);
        KvNewNo *form = newNumberForms().first();
        QCOMPARE(Kit::textOf(form, QStringLiteral("Label2")), QStringLiteral("013912345678"));
        // 江苏省--常州市 comes from the table's 1391234 entry.
        QCOMPARE(Kit::textOf(form, QStringLiteral("Label4")), QStringLiteral("江苏省--常州市"));
        QCOMPARE(Kit::textOf(form, QStringLiteral("Label3")), QStringLiteral("2026/5/31 9:07:02"));
        QCOMPARE(banner[0][0].toString(), QStringLiteral("013912345678"));
        QCOMPARE(banner[0][1].toString(), QStringLiteral("09:07"));
        QCOMPARE(banner[0][2].toString(), QStringLiteral("江苏省--常州市"));
        // The banner keeps the number as dialled; the caller's number loses its 0.
        QCOMPARE(appState().PhoneID, QStringLiteral("13912345678"));
        // An unknown caller is still logged, with an empty member name.
        QCOMPARE(CallLog::dayCalls(db, callTime.date()).first().userNo, QString());

        QVERIFY(box->callerHangsUp(0));
        QVERIFY(box->ring(0, QStringLiteral("031187654321")));
        poll();
        // The first form stays open, so each unknown call adds one; 0311 gives 河北省--石家庄市.
        QCOMPARE(newNumberForms().size(), 2);
        QCOMPARE(banner.last()[0].toString(), QStringLiteral("031187654321"));
        QCOMPARE(banner.last()[1].toString(), QStringLiteral("09:07"));
        QCOMPARE(banner.last()[2].toString(), QStringLiteral("河北省--石家庄市"));
    }

    void shortNumbersAreIgnored()
    {
        setCallSettings(db, QStringLiteral("9"), true);
        QSignalSpy banner(&notifier(), &Notifier::incomingCall);
        start();
        QVERIFY(box->ring(0, QStringLiteral("92222")));
        poll();
        QCOMPARE(callCount(db), 0);
        QVERIFY(newNumberForms().isEmpty());
        QVERIFY(banner.isEmpty());
        QCOMPARE(appState().PhoneID, QStringLiteral("2222"));
        // RecordFlag follows the recording switch set above.
        QCOMPARE(kv->RecordFlag(), QStringLiteral("1"));
    }

    void recordingWrittenNamedPlayedDeleted()
    {
        Clock::Pinned now(callTime);
        // No outside-line digit, recording on.
        setCallSettings(db, QString(), true);
        start();
        QVERIFY(box->ring(0, QStringLiteral("13912345678")));
        poll();
        QVERIFY(box->pickUp(0));
        poll();
        // The pinned time 260531090702, then the number, then channel 0.
        const QString name = QStringLiteral("260531090702-13912345678-0.wav");
        const QString path = recordings() + QLatin1Char('/') + name;
        QCOMPARE(status(kv, 0), QStringLiteral("Recording In"));
        QCOMPARE(kv->poller()->state(0), CallBoxPoller::Recording);
        QVERIFY(box->isRecording(0));
        QVERIFY(QFile::exists(path));
        // TelNo is empty once the line is recording.
        QVERIFY(appState().TelNo.isEmpty());
        const CallLog::Call call = CallLog::dayCalls(db, callTime.date()).first();
        QCOMPARE(call.wavFile, name);

        QVERIFY(box->pressKeys(0, QStringLiteral("12#")));
        poll();
        QCOMPARE(status(kv, 0, CallBoxPoller::DtmfColumn), QStringLiteral("12#"));
        QVERIFY(box->hangUp(0));
        poll();
        QCOMPARE(status(kv, 0), QStringLiteral("Idle"));
        // Hanging up clears the keys shown and stops the recording.
        QCOMPARE(status(kv, 0, CallBoxPoller::DtmfColumn), QString());
        QCOMPARE(kv->poller()->state(0), CallBoxPoller::Waiting);
        QVERIFY(!box->isRecording(0));

        const Wave wave = readWave(path);
        QCOMPARE(wave.riff, QByteArray("RIFF"));
        QCOMPARE(wave.wave, QByteArray("WAVE"));
        QCOMPARE(wave.format, QByteArray("fmt "));
        QCOMPARE(wave.pcm, quint16(1));
        QCOMPARE(wave.channels, quint16(1));
        QCOMPARE(wave.rate, quint32(8000));
        QCOMPARE(wave.bits, quint16(16));
        // The data chunk fills the rest of the file, straight after a 44-byte header.
        QCOMPARE(qint64(wave.declaredData), wave.fileSize - 44);
        // At 8000 Hz, 16-bit mono makes 16000 bytes a second, so 8000 bytes is half a second.
        QVERIFY(wave.declaredData >= 8000); // the tone and three keys: over half a second

        // Played in the call detail, then deleted with its call.
        appState().CurrentRecordId = {RecordKind::Call, qint32(call.id)};
        QVERIFY(Openers::run(QStringLiteral("frmComeing")));
        auto *detail = WindowRegistry::find<frmComeing>();
        QCOMPARE(recorder->played, QStringList{path});
        QCOMPARE(Kit::textOf(detail, QStringLiteral("Label5")), QStringLiteral("录音文件:") + name);
        // image2 deletes the call, and its file and its row go together.
        Kit::click(detail, QStringLiteral("image2"));
        QVERIFY(!QFile::exists(path));
        QVERIFY(!CallLog::byId(db, call.id));
        QCOMPARE(env->messages().last().text, QStringLiteral("记录已成功删除"));
    }

    void liftWithoutACallerNamesNoCall()
    {
        Clock::Pinned now(callTime);
        setCallSettings(db, QString(), true);
        start();
        QVERIFY(box->ring(0, QStringLiteral("13912345678")));
        poll();
        QVERIFY(box->pickUp(0));
        // The ring, the lift and the hang-up are all handled in the one poll below.
        QVERIFY(box->hangUp(0));
        poll();
        // Lifted again, no caller since: an outgoing call.
        QVERIFY(box->pickUp(0));
        poll();
        QCOMPARE(status(kv, 0), QStringLiteral("Recording Out"));
        // An outgoing recording has nothing between its dashes: 260531090702--0.wav.
        QVERIFY(QFile::exists(recordings() + QStringLiteral("/260531090702--0.wav")));
        // Still only one row names a recording: the lift without a caller since adds none.
        QCOMPARE(Db::scalar(db, {QStringLiteral("select count(*) from CL_Cidlist where WavFile <> ''"), {}})->toInt(), 1);
    }

    void twoCallsOfOneNumberNameTheNewer()
    {
        Clock::Pinned now(callTime);
        setCallSettings(db, QString(), true);
        start();
        QVERIFY(box->ring(0, QStringLiteral("13912345678")));
        QVERIFY(box->callerHangsUp(0));
        QVERIFY(box->ring(1, QStringLiteral("13912345678")));
        QVERIFY(box->pickUp(1));
        poll();
        const QList<CallLog::Call> calls = CallLog::dayCalls(db, callTime.date());
        QCOMPARE(calls.size(), 2);
        // dayCalls gives the newer call first; only that call gets the recording, named with
        // channel 1.
        QVERIFY(calls[0].id > calls[1].id);
        QCOMPARE(calls[0].wavFile, QStringLiteral("260531090702-13912345678-1.wav"));
        QCOMPARE(calls[1].wavFile, QString());
    }

    void withRecordingOffTheLineStaysWaiting()
    {
        setCallSettings(db, QString(), false);
        start();
        QVERIFY(box->ring(0, QStringLiteral("13912345678")));
        QVERIFY(box->pickUp(0));
        QVERIFY(box->pressKeys(0, QStringLiteral("5")));
        QVERIFY(box->hangUp(0));
        poll();
        // With recording off, the status stays at Recording In after the hang-up, no keys are
        // shown and no file is written, yet the poller is back to Waiting.
        QCOMPARE(status(kv, 0), QStringLiteral("Recording In"));
        QCOMPARE(status(kv, 0, CallBoxPoller::DtmfColumn), QString());
        QCOMPARE(kv->poller()->state(0), CallBoxPoller::Waiting);
        QVERIFY(FixtureFiles::filesIn(recordings()).isEmpty());
        // The next ring still rings and is logged, making two calls.
        QVERIFY(box->ring(0, QStringLiteral("13912345678")));
        poll();
        QCOMPARE(status(kv, 0), QStringLiteral("Ring"));
        QCOMPARE(callCount(db), 2);
    }

    void recordingThatCannotStart()
    {
        setCallSettings(db, QString(), true);
        // A plain file serves as the record folder, so no recording can be made inside it.
        FixtureFiles::write(env->path(QStringLiteral("a-file")), "x");
        appState().RecordFolder = env->path(QStringLiteral("a-file"));
        start();
        QVERIFY(box->ring(0, QStringLiteral("13912345678")));
        QVERIFY(box->pickUp(0));
        poll();
        // The failure shows in the status and no row names a file, yet the line stays in Recording
        // until it is hung up.
        QCOMPARE(status(kv, 0), QStringLiteral("Record Error"));
        QCOMPARE(Db::scalar(db, {QStringLiteral("select count(*) from CL_Cidlist where WavFile <> ''"), {}})->toInt(), 0);
        QCOMPARE(kv->poller()->state(0), CallBoxPoller::Recording);
        QVERIFY(box->hangUp(0));
        poll();
        QCOMPARE(status(kv, 0), QStringLiteral("Idle"));
    }

    void purgeOfTheLoginTakesOldRecordings()
    {
        setCallSettings(db, QString(), true);
        // Recordings go where the login says: Serno, else WavFile in the data folder.
        appState().RecordFolder = RecordingPurge::recordingFolder(db);
        QCOMPARE(appState().RecordFolder, DataFolder::file(QStringLiteral("WavFile")));
        start();
        QStringList names;
        for (const QDateTime &when : {QDateTime(QDate(2026, 5, 1), QTime(10, 0)), QDateTime(QDate(2026, 5, 30), QTime(10, 0))}) {
            Clock::Pinned now(when);
            QVERIFY(box->ring(0, QStringLiteral("13912345678")));
            QVERIFY(box->pickUp(0));
            QVERIFY(box->hangUp(0));
            poll();
            names << CallLog::dayCalls(db, when.date()).first().wavFile;
        }
        QCOMPARE(FixtureFiles::filesIn(appState().RecordFolder), names);

        // Keeping 29 days back from the purge day: the first recording, 30 days older, goes, and
        // the second, one day older, stays.
        const auto purged = RecordingPurge::purge(db, 29, appState().RecordFolder, QDate(2026, 5, 31));
        QCOMPARE(purged.rowsCleared, 1);
        QCOMPARE(FixtureFiles::filesIn(appState().RecordFolder), QStringList{names[1]});
        // The row stays, and only its file name is emptied.
        const CallLog::Call old = CallLog::dayCalls(db, QDate(2026, 5, 1)).first();
        QCOMPARE(old.wavFile, QString());

        // The purged call opens without a recording.
        appState().CurrentRecordId = {RecordKind::Call, qint32(old.id)};
        Openers::run(QStringLiteral("frmComeing"));
        auto *detail = WindowRegistry::find<frmComeing>();
        // A purged call's player is disabled and nothing is played.
        QVERIFY(!detail->findChild<QWidget *>(QStringLiteral("WindowsMediaPlayer1"))->isEnabled());
        QVERIFY(recorder->played.isEmpty());
    }

    void aFailingBoxStopsThePoll()
    {
        start();
        box->breakDown(QStringLiteral("USB 线已断开"));
        // Two polls but a single message: the failure is reported once and the timer stops.
        poll();
        poll();
        QCOMPARE(env->messages().shown().size(), 1);
        QVERIFY(env->messages().last().text.contains(QStringLiteral("USB 线已断开")));
        QVERIFY(!kv->findChild<QTimer *>(QStringLiteral("Timer1"))->isActive());
        QVERIFY(kv->poller()->hasFailed());
        QCOMPARE(kv->detectionStatus(), QStringLiteral("USB 线已断开"));
    }

    void closingTheWindowClosesTheBoxAndItsPopUps()
    {
        start();
        QVERIFY(box->ring(0, QStringLiteral("13912345678")));
        poll();
        QCOMPARE(newNumberForms().size(), 1);
        QPointer<SimulatedCallBox> alive(box);
        kv->close();
        QVERIFY(newNumberForms().isEmpty());
        // The box may already be deleted; if it is not, its line must be closed.
        QVERIFY(!alive || !alive->isOpen(0));
        QSettings settings(ProgramInfo::title(), ProgramInfo::title());
        QCOMPARE(settings.value(QStringLiteral("Settings/MainWidth")).toString(), QString::number(405 * 15));
    }

    void aPersonDrivesTheBoxFromItsPanel()
    {
        Clock::Pinned now(callTime);
        setCallSettings(db, QString(), true);
        start();
        kv->openCallBoxPanel();
        auto *panel = WindowRegistry::find<CallBoxPanel>();
        QVERIFY(panel && panel->isVisible());
        QCOMPARE(Kit::items(panel, QStringLiteral("line")), (QStringList{"线路 0", "线路 1"}));
        // The punctuation in the typed number is dropped: the log shows 057187654321.
        Kit::type(panel, {{QStringLiteral("line"), QStringLiteral("线路 1")}, {QStringLiteral("number"), QStringLiteral("(0571) 8765-4321")}});
        Kit::click(panel, QStringLiteral("ring"));
        QVERIFY(Kit::textOf(panel, QStringLiteral("lineState")).contains(QStringLiteral("线路 1：振铃中")));
        Kit::click(panel, QStringLiteral("pickUp"));
        Kit::type(panel, {{QStringLiteral("keys"), QStringLiteral("8*")}});
        Kit::click(panel, QStringLiteral("pressKeys"));
        poll();
        QCOMPARE(CallLog::dayCalls(db, callTime.date()).first().callerId, QStringLiteral("057187654321"));
        QCOMPARE(status(kv, 1), QStringLiteral("Recording In"));
        QCOMPARE(status(kv, 1, CallBoxPoller::DtmfColumn), QStringLiteral("8*"));
        QVERIFY(Kit::textOf(panel, QStringLiteral("lineState")).contains(QStringLiteral("线路 1：通话中，录音中")));
        Kit::click(panel, QStringLiteral("hangUp"));
        poll();
        QCOMPARE(status(kv, 1), QStringLiteral("Idle"));
        // A line that is down cannot be hung up again.
        Kit::click(panel, QStringLiteral("hangUp"));
        QVERIFY(Kit::textOf(panel, QStringLiteral("lineState")).contains(QStringLiteral("不能")));
    }

    void pollCorners()
    {
        ScriptedBox scripted;
        CallBoxPoller poller(&scripted);
        QSignalSpy numbers(&poller, &CallBoxPoller::callerIdRead);
        QSignalSpy statuses(&poller, &CallBoxPoller::statusChanged);
        // start arms every opened channel, which makes two armings.
        QCOMPARE(poller.start(nullptr), (QList<int>{0, 1}));
        QCOMPARE(scripted.armed, 2);
        // A failed FSK reading is dropped and detection armed again.
        scripted.fskResult = -1;
        scripted.queue = {{CallBox::FskCallerId, 0}};
        poller.poll();
        QCOMPARE(numbers.size(), 0);
        // The failed reading arms again, so the count goes from 2 to 3.
        QCOMPARE(scripted.armed, 3);
        // Channels beyond the tables, and channels not opened, change nothing.
        scripted.queue = {{CallBox::Ring, 40}, {CallBox::Ring, -1}, {CallBox::Ring, 5}, {CallBox::OffHook, 5}};
        poller.poll();
        QCOMPARE(statuses.size(), 0);
        QCOMPARE(poller.state(5), CallBoxPoller::NotInUse);
        // A ring before the lift makes it an incoming call.
        scripted.queue = {{CallBox::Ring, 1}, {CallBox::OffHook, 1}, {CallBox::OffHook, 0}};
        poller.poll();
        QCOMPARE(statuses.at(1).at(1).toString(), QStringLiteral("Recording In"));
        QCOMPARE(statuses.at(2).at(1).toString(), QStringLiteral("Recording Out"));
        QVERIFY(poller.ringSeen(1)); // recording off: kept until the next ring
        // Keys, on hook and disconnect while waiting are not the poll's business.
        scripted.queue = {{CallBox::DtmfKey, 0}, {CallBox::OnHook, 0}};
        poller.poll();
        QCOMPARE(scripted.stops, 0);
        QCOMPARE(statuses.size(), 3);
    }
};

QTEST_MAIN(TestCallBox)
#include "tst_callbox.moc"
