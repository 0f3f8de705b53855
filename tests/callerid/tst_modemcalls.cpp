#include "callerfixture.h"
#include "fakemodem.h"

#include "callerid/callboxpoller.h"
#include "callerid/calldevice.h"
#include "callerid/calllog.h"
#include "callerid/cwaitndispatch.h"
#include "callerid/frmcomeing.h"
#include "callerid/kvmain.h"
#include "callerid/kvnewno.h"
#include "callerid/mclcd.h"
#include "callerid/phonearea.h"
#include "callerid/picturebox.h"
#include "callerid/simulatedcallbox.h"
#include "callerid/tapierrors.h"
#include "callerid/tapiline.h"

#include "shared/data/state/appstate.h"
#include "shared/data/values/clock.h"
#include "shared/data/sessions/database.h"
#include "shared/data/state/notifier.h"
#include "shared/data/state/programinfo.h"
#include "shared/data/saves/result.h"
#include "shared/ui/windowregistry.h"

#include "support/formdriver.h"
#include "support/messagerecorder.h"
#include "support/testenvironment.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QWindow>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

using namespace CallerFixture;

namespace {

const QDateTime callTime(QDate(2026, 5, 31), QTime(9, 7, 2));

QTreeWidget *list(KvMain *kv)
{
    return kv->findChild<QTreeWidget *>(QStringLiteral("ListView3"));
}

QStringList row(KvMain *kv, int r)
{
    QStringList cells;
    QTreeWidgetItem *item = list(kv)->topLevelItem(r);
    for (int c = 0; c < list(kv)->columnCount(); ++c)
        cells << item->text(c);
    return cells;
}

bool displayShows(KvMain *kv, const char *picture, const QString &text)
{
    const auto *shown = kv->findChild<PictureBox *>(QLatin1String(picture));
    PictureBox reference;
    reference.resize(shown->size());
    reference.setBackColor(shown->backColor());
    reference.setForeColor(shown->foreColor());
    mcLCD lcd;
    lcd.NewLCD(&reference);
    lcd.setCaption(text);
    return reference.canvas() == shown->canvas();
}

bool anyNewNumberForm()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.cbegin(), windows.cend(), [](QWidget *w) { return qobject_cast<KvNewNo *>(w); });
}

// The writes of a modem that sends `lines` one at a time, each ended by `end`.
QByteArrayList modemLines(const QByteArrayList &lines, const char *end = "\r\n")
{
    QByteArrayList writes;
    for (const QByteArray &line : lines)
        writes << line + end;
    return writes;
}

// In a sequence of writes: the line falls quiet for longer than a ring silence.
const QByteArray quiet;

// The lines of `count` callers' blocks with no ring between them.
QByteArrayList blocks(int count)
{
    QByteArrayList lines;
    for (int i = 1; i <= count; ++i)
        lines << "DATE = 0531" << "TIME = 0907" << "NMBR = 1390000" + QByteArray::number(i).rightJustified(4, '0')
              << "NAME = ZHANG" << "";
    return lines;
}

QStringList numbersOf(int count)
{
    QStringList numbers;
    for (int i = 1; i <= count; ++i)
        numbers << QStringLiteral("1390000%1").arg(i, 4, 10, QLatin1Char('0'));
    return numbers;
}

void setMachineSetting(const QString &key, const QVariant &value)
{
    QSettings(ProgramInfo::title(), ProgramInfo::title()).setValue(key, value);
}

} // namespace

class TestModemCalls : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<FakeModem> modem;
    Db::Connection db;
    Recorder *recorder = nullptr;

    // The window, once its modem listens.
    KvMain *start()
    {
        KvMain *kv = WindowRegistry::load<KvMain>();
        [&] {
            QVERIFY(kv->tapiline() && kv->tapiline()->hLine() != 0);
            QTRY_COMPARE_WITH_TIMEOUT(kv->tapiline()->ListenFailure(), 0u, 10000);
        }();
        return kv;
    }

    // The stored text of the only logged call's column.
    QString stored(const char *column)
    {
        return Db::scalar(db, {QStringLiteral("select %1 from CL_Cidlist").arg(QLatin1String(column)), {}})->toString();
    }

private slots:
    void init()
    {
        env = std::make_unique<TestEnvironment>();
        db = env->useLocalDatabase();
        env->loginAs(QStringLiteral("anna"), TestEnvironment::rights(QStringLiteral("1"), {"a_conn"}));
        appState().RecordFolder = env->path(QStringLiteral("recordings"));
        recorder = &installStandIns();
        writeMobilDb(PhoneArea::shippedDatabase());
        modem = std::make_unique<FakeModem>();
        QVERIFY(modem->isOpen());
        setMachineSetting(CallDevice::modemSettingKey(), modem->devicePath());
        setMachineSetting(CallDevice::ringSilenceSettingKey(), 150);
    }
    void cleanup()
    {
        Kit::closeAllWindows();
        removeStandIns();
        modem.reset();
        db = Db::Connection();
        env.reset();
    }

    void theStartOpensTheConfiguredLine()
    {
        setMachineSetting(CallDevice::settingKey(), QStringLiteral("simulated"));
        KvMain *kv = start();
        QCOMPARE(modem->commands(), (QList<QByteArray>{"ATZ", "ATV1", "ATE0", "ATS0=0", "AT+VCID=1"}));
        auto *lines = kv->findChild<QComboBox *>(QStringLiteral("cboMODEM"));
        QCOMPARE(lines->count(), kv->tapiline()->numLines());
        QVERIFY(lines->itemText(0).startsWith(modem->devicePath()));
        QCOMPARE(lines->currentIndex(), 0);
        QCOMPARE(kv->tapiline()->CurrentLineID(), 0);
        QVERIFY(!lines->isEnabled());
        QCOMPARE(kv->tapiline()->ringSilence(), 150);
        QVERIFY(env->messages().shown().isEmpty());
        // The box runs beside the modem.
        QVERIFY(kv->callBox());

        kv->close();
        QCOMPARE(kv->tapiline()->hLine(), 0u);
    }

    // The modem is set up while the window goes on, however it answers at
    // the start: switched off and on later, slow, or printing a caller's
    // block before an answer. Once it answers the note goes and the next
    // caller is logged; no box is shown.
    void theStartHoldsNoWindow_data()
    {
        QTest::addColumn<QString>("modemIs");
        QTest::newRow("silent, then switched on") << "off";
        QTest::newRow("slow to answer") << "slow";
        QTest::newRow("printing a block between a command and its answer") << "block";
    }
    void theStartHoldsNoWindow()
    {
        QFETCH(QString, modemIs);
        Clock::Pinned now(callTime);
        setMachineSetting(CallDevice::ringSilenceSettingKey(), 400);
        // The window thread's ticks: a modem that answers only after them
        // never answers a window held while it waits for the modem.
        QTimer frames;
        frames.setInterval(10);
        connect(&frames, &QTimer::timeout, [&] { modem->frameDrawn(); });
        // Its every answer waits for the window: a window held while it
        // waits for the modem would never have one.
        modem->answerAfterFrames(5);
        QStringList numbers;
        if (modemIs == QLatin1String("off")) {
            modem->beSilent();
        } else if (modemIs == QLatin1String("slow")) {
            modem->answerAfterFrames(30);
        } else {
            modem->storeCallerId();
            modem->blockWhenSent("ATV1", "13955560081");
            numbers << QStringLiteral("13955560081");
        }
        KvMain *kv = WindowRegistry::load<KvMain>();
        // Nothing was waited for while the window loaded.
        QVERIFY(modem->commands().size() <= 1);
        frames.start();
        if (modemIs == QLatin1String("off")) {
            kv->tapiline()->setReplyTimeout(200);
            kv->tapiline()->setReopenInterval(100);
            QTRY_VERIFY(kv->lineNote().contains(QStringLiteral("不应答")));
            // Tried again meanwhile.
            QTRY_VERIFY(modem->commands().count("ATZ") >= 2);
            QVERIFY(kv->lineNote().contains(QStringLiteral("不应答")));
            modem->switchOn();
        }
        QTRY_COMPARE_WITH_TIMEOUT(kv->tapiline()->ListenFailure(), 0u, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(modem->commands().mid(modem->commands().lastIndexOf("ATZ")),
                                  (QList<QByteArray>{"ATZ", "ATV1", "ATE0", "ATS0=0", "AT+VCID=1"}), 20000);
        QCOMPARE(kv->lineNote(), QString());
        modem->ring("13900000002");
        numbers << QStringLiteral("13900000002");
        QTRY_COMPARE(list(kv)->topLevelItemCount(), int(numbers.size()));
        QCOMPARE(row(kv, int(numbers.size()) - 1).at(1), numbers.last());
        QCOMPARE(row(kv, 0).at(1), numbers.first());
        QTRY_COMPARE(callCount(db), int(numbers.size()));
        QVERIFY(env->messages().shown().isEmpty());
        frames.stop();
    }

    void withoutAModemNoLine()
    {
        setMachineSetting(CallDevice::modemSettingKey(), QString());
        KvMain *kv = WindowRegistry::load<KvMain>();
        QVERIFY(!kv->tapiline());
        QCOMPARE(kv->findChild<QComboBox *>(QStringLiteral("cboMODEM"))->count(), 0);
        QVERIFY(modem->commands().isEmpty());
    }

    // A modem that is not there (switched off, unplugged) is waited for: the
    // note says so, and no box. A device that is there but does not open
    // needs the operator: a box says so and what to check, in words a shop
    // can act on, and holds no window; the note says it too.
    void aModemThatDoesNotOpenIsReported_data()
    {
        QTest::addColumn<QString>("device");
        QTest::newRow("not there") << "not there";
        QTest::newRow("not a serial device") << "a plain file";
        QTest::newRow("a folder") << "a folder";
        QTest::newRow("/dev/null") << "/dev/null";
    }
    void aModemThatDoesNotOpenIsReported()
    {
        QFETCH(QString, device);
        const bool there = device != QLatin1String("not there");
        QString path = device;
        if (device == QLatin1String("not there")) {
            // A name as long as udev gives a plugged modem.
            path = QStringLiteral("/nonexistent/serial/by-id/usb-U.S._Robotics_USR5637_56K_Faxmodem_0000001-if00");
        } else if (device == QLatin1String("a plain file")) {
            path = env->path(QStringLiteral("ttyPlain"));
            QFile plain(path);
            QVERIFY(plain.open(QIODevice::WriteOnly));
        } else if (device == QLatin1String("a folder")) {
            path = env->path(QStringLiteral("ttyFolder"));
            QVERIFY(QDir().mkpath(path));
        }
        setMachineSetting(CallDevice::modemSettingKey(), path);
        KvMain *kv = WindowRegistry::load<KvMain>();
        QVERIFY(kv->tapiline());
        QCOMPARE(kv->tapiline()->hLine(), 0u);
        QVERIFY(kv->lineNote().contains(path));
        // The note is read whole, at the foot of the list, however long the device's name.
        const auto *note = kv->findChild<QLabel *>(QStringLiteral("lblLine"));
        QVERIFY(note->height() >= note->heightForWidth(note->width()));
        QCOMPARE(note->geometry().bottom(), list(kv)->geometry().bottom());
        if (!there) {
            QVERIFY(kv->lineNote().contains(QStringLiteral("不见了")));
            QVERIFY(env->messages().shown().isEmpty());
            return;
        }
        QVERIFY2(kv->lineNote().contains(QStringLiteral("打不开")), qPrintable(kv->lineNote()));
        QCOMPARE(env->messages().shown().size(), 1);
        const Messages::Box box = env->messages().last();
        QCOMPARE(box.icon, Messages::Icon::Critical);
        QVERIFY2(box.text.contains(path), qPrintable(box.text));
        // What to check: the modem's serial device, plugged in, an account that may use it.
        for (const char *check : {"/dev/ttyUSB0", "/dev/ttyACM0", "插好", "dialout"})
            QVERIFY2(box.text.contains(QString::fromUtf8(check)), qPrintable(box.text));
        for (const QString &text : {box.text, kv->lineNote()})
            QVERIFY2(!text.contains(QStringLiteral("Resource Unavailable")), qPrintable(text));
        // It is tried again by itself: the box promises no lasting loss.
        QVERIFY2(box.text.contains(QStringLiteral("每隔几秒再试一次")), qPrintable(box.text));
        // The main window starts meanwhile.
        QVERIFY(!box.waits);
    }

    // Every caller is logged, once, as a modem prints them, a line at a
    // time, while it answers every command: whatever the modem ends its
    // lines with, two blocks sent back to back without a blank line between
    // them, a second caller within the silence of the first, fields this
    // program does not know, noise, a line the modem never finished, a
    // burst of callers.
    void everyCallerIsLogged_data()
    {
        QTest::addColumn<QByteArrayList>("writes");
        QTest::addColumn<int>("pause");
        QTest::addColumn<QStringList>("numbers");
        const QByteArrayList oneCall = {"RING", "", "DATE = 0531", "TIME = 0907", "NMBR = 13900000001", "NAME = ZHANG", "",
                                        "RING"};
        const QByteArrayList backToBack = {"RING", "", "DATE = 0531", "TIME = 0907", "NMBR = 13900000001", "NAME = ZHANG",
                                           "DATE = 0531", "TIME = 0907", "NMBR = 13900000002", "NAME = LI", "", "RING"};
        for (const auto &[shape, end] : {std::pair{"CR LF", "\r\n"}, std::pair{"LF", "\n"}, std::pair{"CR", "\r"},
                                         std::pair{"CR CR LF", "\r\r\n"}, std::pair{"LF CR", "\n\r"}}) {
            QTest::addRow("one call, lines ended %s", shape) << modemLines(oneCall, end) << 20
                                                           << QStringList{"13900000001"};
            QTest::addRow("blocks back to back, lines ended %s", shape)
                << modemLines(backToBack, end) << 20 << QStringList{"13900000001", "13900000002"};
        }
        QTest::newRow("a field not known")
            << modemLines({"RING", "DATE = 1212", "TIME = 2030", "DDN_NMBR = 5551234", "NMBR = 13900000000"}) << 20
            << QStringList{"13900000000"};
        QTest::newRow("a second caller rings within the ring silence")
            << modemLines(HayesModem::callLines("02011112222") + HayesModem::callLines("02033334444")) << 20
            << QStringList{"02011112222", "02033334444"};
        QTest::newRow("two MESG lines")
            << modemLines({"", "RING", "", "DATE = 0531", "TIME = 0907", "MESG = 0302A1", "NMBR = 13900000001",
                           "MESG = 0403B2C3", "", "RING"})
            << 20 << QStringList{"13900000001"};
        QTest::newRow("noise before a field")
            << modemLines({"", "RING", "", "DATE = 0531", QByteArray("\0\0\xff\xfe", 4) + "NMBR = 13966660004", "", "RING"})
            << 20 << QStringList{"13966660004"};
        QTest::newRow("printable noise before a field name")
            << modemLines({"", "RING", "", "DATE = 0531", "xqNMBR = 13966660005", "", "RING"}) << 20
            << QStringList{"13966660005"};
        QTest::newRow("DEL and a tilde before a field name")
            << modemLines({"", "RING", "", "DATE = 0531", "\x7f~NMBR = 13966660006", "", "RING"}) << 20
            << QStringList{"13966660006"};
        QTest::newRow("a field in lower case")
            << modemLines({"", "RING", "", "date = 0531", "nmbr = 13966660007", "name = ZHANG", "", "RING"}) << 20
            << QStringList{"13966660007"};
        QTest::newRow("noise inside the number")
            << modemLines({"", "RING", "", "DATE = 0531", "NMBR = 1390000\xff" "0026", "", "RING"}) << 20
            << QStringList{"13900000026"};
        QTest::newRow("a number from abroad")
            << modemLines({"", "RING", "", "DATE = 0531", "NMBR = +85291234567", "", "RING"}) << 20
            << QStringList{"+85291234567"};
        QTest::newRow("a number cut off for good, then the next caller")
            << modemLines({"", "RING", "", "DATE = 0531", "TIME = 0907"}) + QByteArrayList{"NMBR = 1396", quiet}
                   + modemLines(HayesModem::callLines("13900000002"))
            << 20 << QStringList{"1396", "13900000002"};
        // Line noise shaped KEY=value, outside a caller's block and without
        // a ring, is no call.
        QTest::newRow("line noise, then a caller")
            << modemLines({"Fw=3", "\x01\x02zq=x%"}) + QByteArrayList{quiet} + modemLines(HayesModem::callLines("13900000003"))
            << 20 << QStringList{"13900000003"};
        QTest::newRow("line noise never ended, then a caller")
            << QByteArrayList{"\r\nFw=3", quiet} + modemLines(HayesModem::callLines("13900000003")) << 20
            << QStringList{"13900000003"};
        // Keys that only end in a field name invent no call; a field name
        // after noise that is no letter is a caller.
        QTest::newRow("keys that end in a field name, then a caller after noise")
            << modemLines({"UPTIME=5", "XNAME=abc", "HOSTNAME=pc", "END_DATE=x"}) + QByteArrayList{quiet}
                   + modemLines({"", "RING", "", "DATE = 0531", "\x01NMBR = 13900000004", "", "RING"})
            << 20 << QStringList{"13900000004"};
        // A modem that frames every line with CR LF before and after it.
        QTest::newRow("blank lines between the fields of a block")
            << QByteArrayList{"\r\nDATE = 1214\r\n", "\r\nTIME = 1030\r\n", "\r\nNMBR = 13955560062\r\n",
                              "\r\nNAME = LI\r\n", "\r\nRING\r\n", "\r\nRING\r\n"}
            << 20 << QStringList{"13955560062"};
        // Results are words once the modem is set: a bare 2 is no ring, and
        // no reason to set the modem again.
        QTest::newRow("a bare 2 on an idle line, then a caller")
            << modemLines({"2"}) + QByteArrayList{quiet} + modemLines(HayesModem::callLines("13900000005")) << 20
            << QStringList{"13900000005"};
        QTest::newRow("100 blocks, a line every 10 ms") << modemLines(blocks(100)) << 10 << numbersOf(100);
        QTest::newRow("100 blocks in one write") << QByteArrayList{modemLines(blocks(100)).join()} << 0 << numbersOf(100);
    }
    void everyCallerIsLogged()
    {
        QFETCH(QByteArrayList, writes);
        QFETCH(int, pause);
        QFETCH(QStringList, numbers);
        // Enough for a loaded machine never to end a call between two lines.
        constexpr int ringSilence = 400;
        setMachineSetting(CallDevice::ringSilenceSettingKey(), ringSilence);
        Clock::Pinned now(callTime);
        KvMain *kv = start();
        for (const QByteArray &bytes : writes)
            modem->queue(bytes, bytes.isEmpty() ? 3 * ringSilence : pause);
        QTRY_VERIFY_WITH_TIMEOUT(modem->allSent(), 60000);
        QTRY_COMPARE(list(kv)->topLevelItemCount(), int(numbers.size()));
        // No further call follows once the rings have stopped.
        QTest::qWait(2 * ringSilence);
        QStringList listed, logged;
        QList<qint64> listedIds, loggedIds;
        for (int r = 0; r < list(kv)->topLevelItemCount(); ++r) {
            listed << row(kv, r).at(1);
            listedIds << list(kv)->topLevelItem(r)->data(0, Qt::UserRole).toLongLong();
        }
        Db::Query q(db);
        QVERIFY(q.exec(QStringLiteral("select ID, CallerID from CL_Cidlist order by ID")));
        while (q.next()) {
            loggedIds << q.value(0).toLongLong();
            logged << q.value(1).toString();
        }
        QCOMPARE(listed, numbers);
        QCOMPARE(logged, numbers);
        // Each row opens its own call.
        QCOMPARE(listedIds, loggedIds);
        // The listening modem was sent nothing after it was set to listen.
        QCOMPARE(modem->commands(), (QList<QByteArray>{"ATZ", "ATV1", "ATE0", "ATS0=0", "AT+VCID=1"}));
    }

    void aCallerIsListedAndLogged()
    {
        Clock::Pinned now(callTime);
        addMember(db, QStringLiteral("李四"), QStringLiteral("0571-8888"));
        addMember(db, QStringLiteral("张三"), QStringLiteral("0311-1234/13912345678"));
        QSignalSpy banner(&notifier(), &Notifier::incomingCall);
        KvMain *kv = start();
        modem->playLines(HayesModem::callLines("13912345678"));
        QTRY_COMPARE(list(kv)->topLevelItemCount(), 1);
        QCOMPARE(row(kv, 0), (QStringList{"01.", "13912345678", "2026/05/31 09:07:02", "张三", "", "", "", ""}));
        // The number and the time are read whole.
        QVERIFY(list(kv)->columnWidth(1) >= static_cast<QAbstractItemView *>(list(kv))->sizeHintForColumn(1));
        QVERIFY(list(kv)->columnWidth(2) >= static_cast<QAbstractItemView *>(list(kv))->sizeHintForColumn(2));
        QCOMPARE(Kit::textOf(kv, QStringLiteral("ldian")), QStringLiteral("1"));
        QVERIFY(displayShows(kv, "Picture3", QStringLiteral("1")));
        QVERIFY(displayShows(kv, "Picture1", QStringLiteral("13912345678")));
        QCOMPARE(appState().PhoneID, QStringLiteral("13912345678"));
        QCOMPARE(kv->Ldtime(), QStringLiteral("2026/5/31 9:07:02"));

        // The log row, written once the line has handed over what it read: the
        // number as received, no member, no operator, the time in ISO form.
        QTRY_COMPARE(callCount(db), 1);
        QCOMPARE(stored("CallerID"), QStringLiteral("13912345678"));
        QCOMPARE(stored("UserNO"), QString());
        QCOMPARE(stored("CidName"), QString());
        QCOMPARE(stored("DateTime"), QStringLiteral("2026-05-31 09:07:02"));
        // Its row opens that call.
        emit list(kv)->itemDoubleClicked(list(kv)->topLevelItem(0), 1);
        auto *detail = WindowRegistry::find<frmComeing>();
        QVERIFY(detail);
        QCOMPARE(detail->currentCall(), Db::scalar(db, {QStringLiteral("select ID from CL_Cidlist"), {}})->toLongLong());
        detail->close();

        // No pop-up and no banner on this road.
        QVERIFY(recorder->memberWindows.isEmpty());
        QVERIFY(!anyNewNumberForm());
        QVERIFY(banner.isEmpty());

        // The day's list finds the call.
        Kit::click(kv, QStringLiteral("image12"));
        QVERIFY(Kit::waitForWork(kv));
        QCOMPARE(list(kv)->topLevelItemCount(), 1);
        QCOMPARE(row(kv, 0).mid(1, 3), (QStringList{"13912345678", "2026/05/31 09:07:02", "张三"}));

        // A second caller, known by part of a number, follows in the list.
        modem->playLines({"", "NO CARRIER", "RING", "NMBR = 0311-1234"});
        QTRY_COMPARE(list(kv)->topLevelItemCount(), 2);
        QCOMPARE(row(kv, 1).mid(0, 4), (QStringList{"02.", "0311-1234", "2026/05/31 09:07:02", "张三"}));
        QCOMPARE(Kit::textOf(kv, QStringLiteral("ldian")), QStringLiteral("2"));
    }

    // A caller whose member cannot be read, or whose call cannot be logged,
    // is listed all the same and the trouble said.
    void aCallerInDatabaseTroubleIsSaid_data()
    {
        QTest::addColumn<QString>("gone");
        QTest::addColumn<QString>("member");
        QTest::addColumn<QString>("said");
        QTest::newRow("members") << "company" << Reason::readFailed() << "读取数据失败：";
        QTest::newRow("call log") << "CL_Cidlist" << "张三" << "保存失败：";
    }
    void aCallerInDatabaseTroubleIsSaid()
    {
        QFETCH(QString, gone);
        QFETCH(QString, member);
        QFETCH(QString, said);
        Clock::Pinned now(callTime);
        addMember(db, QStringLiteral("张三"), QStringLiteral("13912345678"));
        KvMain *kv = start();
        env->messages().clear();
        QVERIFY(Db::run(db, {QStringLiteral("alter table %1 rename to gone").arg(gone), {}}));
        modem->playLines(HayesModem::callLines("13912345678"));
        QTRY_COMPARE(list(kv)->topLevelItemCount(), 1);
        QCOMPARE(row(kv, 0).mid(1, 3), (QStringList{"13912345678", "2026/05/31 09:07:02", member}));
        QTRY_COMPARE(env->messages().shown().size(), 1);
        QVERIFY2(env->messages().last().text.startsWith(said), qPrintable(env->messages().last().text));
    }

    void aCallerWithoutANumberNamesNoMember()
    {
        Clock::Pinned now(callTime);
        addMember(db, QStringLiteral("张三"), QStringLiteral("13912345678"));
        setCallSettings(db, QString(), true);
        setMachineSetting(CallDevice::settingKey(), QStringLiteral("simulated"));
        KvMain *kv = start();
        // A recorded box call first, so that the box's number is used up.
        auto *box = dynamic_cast<SimulatedCallBox *>(kv->callBox());
        QVERIFY(box);
        QVERIFY(box->ring(0, QStringLiteral("13912345678")));
        QVERIFY(box->pickUp(0));
        QVERIFY(box->hangUp(0));
        kv->poller()->poll();
        QVERIFY(appState().TelNo.isEmpty());

        // A caller's block that names no number.
        modem->playLines({"", "RING", "", "DATE = 0531", "TIME = 0907", "MESG = 0302A1", "", "RING"});
        QTRY_COMPARE(list(kv)->topLevelItemCount(), 1);
        QCOMPARE(row(kv, 0).mid(1, 3), (QStringList{"", "2026/05/31 09:07:02", "临时客户"}));
        const auto emptyNumber = [&] {
            return Db::scalar(db, {QStringLiteral("select WavFile from CL_Cidlist where CallerID = ''"), {}});
        };
        QTRY_COMPARE(callCount(db), 2);
        QVERIFY(emptyNumber());

        // Lifted again with no caller of its own, the box names its recording
        // into no call, the modem's empty-number one included.
        QVERIFY(box->pickUp(0));
        kv->poller()->poll();
        QVERIFY(QFile::exists(appState().RecordFolder + QStringLiteral("/260531090702--0.wav")));
        QCOMPARE(emptyNumber()->toString(), QString());
    }

    void aNumberWithAQuoteIsLoggedAndListed()
    {
        Clock::Pinned now(callTime);
        addMember(db, QStringLiteral("张三"), QStringLiteral("13912345678"));
        KvMain *kv = start();
        modem->playLines({"RING", "NMBR = 1'3"});
        QTRY_COMPARE(list(kv)->topLevelItemCount(), 1);
        QCOMPARE(row(kv, 0).mid(1, 3), (QStringList{"1'3", "2026/05/31 09:07:02", "临时客户"}));
        QTRY_COMPARE(stored("CallerID"), QStringLiteral("1'3"));
        Kit::click(kv, QStringLiteral("image12"));
        QVERIFY(Kit::waitForWork(kv));
        QCOMPARE(row(kv, 0).mid(1, 3), (QStringList{"1'3", "2026/05/31 09:07:02", "临时客户"}));
    }

    // A modem that forgot its caller-ID mode is set again within one call,
    // and the window says while the line does not listen.
    void aModemThatForgetsItsModeIsSetAgainWithinOneCall_data()
    {
        QTest::addColumn<bool>("unplugged");
        QTest::newRow("its power went for a moment") << false;
        QTest::newRow("unplugged and plugged again") << true;
    }
    void aModemThatForgetsItsModeIsSetAgainWithinOneCall()
    {
        QFETCH(bool, unplugged);
        setMachineSetting(CallDevice::ringSilenceSettingKey(), 400);
        // The device by a name of its own, as a plugged modem gets one.
        const QString device = env->path(QStringLiteral("ttyModem"));
        QVERIFY(QFile::link(modem->devicePath(), device));
        setMachineSetting(CallDevice::modemSettingKey(), device);
        Clock::Pinned now(callTime);
        KvMain *kv = start();
        QCOMPARE(kv->lineNote(), QString());
        if (unplugged) {
            modem->closeMaster();
            QTRY_VERIFY(kv->lineNote().contains(QStringLiteral("不见了")));
            modem = std::make_unique<FakeModem>();
            QVERIFY(QFile::remove(device));
            QVERIFY(QFile::link(modem->devicePath(), device));
        } else {
            modem->losePower();
            modem->ring("13900000001");
        }
        QTRY_VERIFY_WITH_TIMEOUT(modem->sendsCallerId(), 20000);
        QTRY_COMPARE(kv->lineNote(), QString());
        modem->ring("13900000002");
        QTRY_COMPARE(list(kv)->topLevelItemCount(), 1);
        QCOMPARE(row(kv, 0).at(1), QStringLiteral("13900000002"));
        QTRY_COMPARE(callCount(db), 1);
        QVERIFY(env->messages().shown().isEmpty());
    }

    // A caller who rings while a slow modem is set again is logged: the
    // modem is sent nothing until his rings have stopped.
    void aCallerRingingWhileTheModemIsSetAgainIsLogged()
    {
        setMachineSetting(CallDevice::ringSilenceSettingKey(), 400);
        Clock::Pinned now(callTime);
        KvMain *kv = start();
        const QList<QByteArray> init = modem->commands();
        modem->setReplyDelay(300);
        QList<QList<QByteArray>> sentWhenGone;
        connect(kv->tapiline(), &cTAPILine::Disconnected, kv, [&] { sentWhenGone << modem->commands(); });
        // A call the exchange sent no caller ID: caller ID is set again, and
        // the next caller rings between the command and its answer.
        modem->ringWhenSent("AT+VCID=1", "13900000002");
        modem->playLines({"", "RING", "", "RING"});
        QTRY_COMPARE_WITH_TIMEOUT(list(kv)->topLevelItemCount(), 1, 10000);
        QCOMPARE(row(kv, 0).at(1), QStringLiteral("13900000002"));
        QTRY_COMPARE(callCount(db), 1);
        QTRY_COMPARE(sentWhenGone.size(), 2);
        QCOMPARE(sentWhenGone.at(1), init + QList<QByteArray>{"AT+VCID=1"});
        QTRY_COMPARE(modem->commands(), init + QList<QByteArray>{"AT+VCID=1"});
        QTRY_COMPARE(kv->lineNote(), QString());
    }

    // The note that calls are not logged goes once a caller's block says
    // the line listens, though the modem did not answer its setting again.
    void theNoteGoesOnceACallerIsHeard()
    {
        setMachineSetting(CallDevice::ringSilenceSettingKey(), 400);
        Clock::Pinned now(callTime);
        KvMain *kv = start();
        kv->tapiline()->setReplyTimeout(100);
        modem->answer("AT+VCID=1", QByteArray());
        modem->playLines({"", "RING", "", "RING"});
        QTRY_VERIFY(kv->lineNote().contains(QStringLiteral("不应答")));
        QVERIFY(kv->lineNote().startsWith(QStringLiteral("来电线路没有在听，来电不会被记录")));
        modem->ring("13900000002");
        QTRY_COMPARE(list(kv)->topLevelItemCount(), 1);
        QCOMPARE(row(kv, 0).at(1), QStringLiteral("13900000002"));
        QTRY_COMPARE(kv->lineNote(), QString());
        QTRY_COMPARE(callCount(db), 1);
    }

    // Closed by the window manager (Alt+F4, the title bar's button), the
    // window goes as its own 隐藏 takes it: the line keeps listening.
    void closedByTheWindowManagerItKeepsListening()
    {
        Clock::Pinned now(callTime);
        KvMain *kv = start();
        kv->show();
        QVERIFY(QTest::qWaitForWindowExposed(kv));
        // As the window system delivers it: to the window, not through its close().
        QCloseEvent byTheWindowManager;
        QCoreApplication::sendEvent(kv->windowHandle(), &byTheWindowManager);
        QVERIFY(!kv->isVisible());
        QVERIFY(kv->tapiline()->hLine() != 0);
        modem->playLines(HayesModem::callLines("13912345678"));
        QTRY_COMPARE(list(kv)->topLevelItemCount(), 1);
        QTRY_COMPARE(callCount(db), 1);
        QCOMPARE(stored("CallerID"), QStringLiteral("13912345678"));
        QCOMPARE(modem->commands().size(), 5);
    }

    // A modem that takes neither caller-ID command: a box that holds no
    // window says so and what to check, and so does the window.
    void aModemRefusingCallerIdIsSaidAside()
    {
        modem->answer("AT+VCID=1", "ERROR");
        modem->answer("AT#CID=1", "ERROR");
        KvMain *kv = WindowRegistry::load<KvMain>();
        QTRY_COMPARE(kv->tapiline()->ListenFailure(), LineErr::OperationUnavail);
        QCOMPARE(env->messages().shown().size(), 1);
        const Messages::Box box = env->messages().last();
        QCOMPARE(box.icon, Messages::Icon::Critical);
        QVERIFY(!box.waits);
        QVERIFY2(box.text.contains(QStringLiteral("拒绝了来电显示")) && box.text.contains(QStringLiteral("请检查")),
                 qPrintable(box.text));
        QVERIFY(!box.text.contains(QStringLiteral("Operation Unavailable")));
        QVERIFY(kv->lineNote().contains(QStringLiteral("拒绝了来电显示")));
    }

    void theLineClosingDuringTheDefaultWaitIsAMissedCall()
    {
        KvMain *kv = start();
        auto *lines = kv->findChild<QComboBox *>(QStringLiteral("cboMODEM"));
        QTimer::singleShot(20, [&] { modem->closeMaster(); });
        QElapsedTimer clock;
        clock.start();
        CWaitNDispatch::defaultInstance().Wait(10000);
        QVERIFY(clock.elapsed() < 5000);
        QCOMPARE(kv->tapiline()->hLine(), 0u);
        QVERIFY(lines->isEnabled());
        QCOMPARE(env->messages().shown().size(), 1);
        QCOMPARE(env->messages().last().text, QStringLiteral("未接来电!"));
        QCOMPARE(env->messages().last().title, QStringLiteral("温馨提示"));
        QCOMPARE(env->messages().last().icon, Messages::Icon::Information);
    }

    void theLineClosingOutsideAWaitSaysNothing()
    {
        KvMain *kv = start();
        QSignalSpy closed(kv->tapiline(), &cTAPILine::LineClose);
        modem->closeMaster();
        QTRY_COMPARE(closed.size(), 1);
        QVERIFY(env->messages().shown().isEmpty());
        // The window says it.
        QVERIFY(!kv->lineNote().isEmpty());
        QVERIFY(!kv->findChild<QComboBox *>(QStringLiteral("cboMODEM"))->isEnabled());
    }
};

QTEST_MAIN(TestModemCalls)
#include "tst_modemcalls.moc"
