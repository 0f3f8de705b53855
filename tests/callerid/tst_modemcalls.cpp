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
#include "callerid/tapiline.h"

#include "shared/data/appstate.h"
#include "shared/data/clock.h"
#include "shared/data/database.h"
#include "shared/data/notifier.h"
#include "shared/data/programinfo.h"
#include "shared/data/result.h"
#include "shared/ui/windowregistry.h"

#include "support/formdriver.h"
#include "support/messagerecorder.h"
#include "support/testenvironment.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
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

// The bytes of `lines` as a modem sends them, each ended by `end`.
QByteArray modemLines(const QByteArrayList &lines, const char *end)
{
    QByteArray bytes;
    for (const QByteArray &line : lines)
        bytes += line + end;
    return bytes;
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

    KvMain *start()
    {
        KvMain *kv = WindowRegistry::load<KvMain>();
        [&] { QVERIFY(kv->tapiline() && kv->tapiline()->hLine() != 0); }();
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
        QCOMPARE(modem->commands(), (QList<QByteArray>{"ATZ", "ATE0", "ATS0=0", "AT+VCID=1"}));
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

    void withoutAModemNoLine()
    {
        setMachineSetting(CallDevice::modemSettingKey(), QString());
        KvMain *kv = WindowRegistry::load<KvMain>();
        QVERIFY(!kv->tapiline());
        QCOMPARE(kv->findChild<QComboBox *>(QStringLiteral("cboMODEM"))->count(), 0);
        QVERIFY(modem->commands().isEmpty());
    }

    void aModemThatDoesNotOpenIsReported()
    {
        setMachineSetting(CallDevice::modemSettingKey(), QStringLiteral("/nonexistent/ttyModem"));
        KvMain *kv = WindowRegistry::load<KvMain>();
        QVERIFY(kv->tapiline());
        QCOMPARE(kv->tapiline()->hLine(), 0u);
        QCOMPARE(env->messages().shown().size(), 1);
        const Messages::Box box = env->messages().last();
        QCOMPARE(box.icon, Messages::Icon::Critical);
        QVERIFY(box.text.contains(QStringLiteral("/nonexistent/ttyModem：No Device")));
    }

    // Every caller is logged, once: a block with a field this program does
    // not know, a second caller who rings within the silence of the first,
    // a call whatever the modem ends its lines with, and two blocks sent
    // back to back without a blank line between them.
    void everyCallerIsLogged_data()
    {
        QTest::addColumn<QByteArrayList>("pieces");
        QTest::addColumn<QStringList>("numbers");
        const QByteArrayList oneCall = {"RING", "", "DATE = 0531", "TIME = 0907", "NMBR = 13900000001", "NAME = ZHANG", "",
                                        "RING"};
        const QByteArrayList backToBack = {"RING", "", "DATE = 0531", "TIME = 0907", "NMBR = 13900000001", "NAME = ZHANG",
                                           "DATE = 0531", "TIME = 0907", "NMBR = 13900000002", "NAME = LI", "", "RING"};
        for (const auto &[shape, end] : {std::pair{"CR LF", "\r\n"}, std::pair{"LF", "\n"}, std::pair{"CR", "\r"},
                                         std::pair{"CR CR LF", "\r\r\n"}, std::pair{"LF CR", "\n\r"}}) {
            QTest::addRow("one call, lines ended %s", shape) << QByteArrayList{modemLines(oneCall, end)}
                                                           << QStringList{"13900000001"};
            QTest::addRow("blocks back to back, lines ended %s", shape)
                << QByteArrayList{modemLines(backToBack, end)} << QStringList{"13900000001", "13900000002"};
        }
        QTest::newRow("a field not known") << QByteArrayList{"RING\r\n", "DATE = 1212\r\nTIME = 2030\r\n",
                                                             "DDN_NMBR = 5551234\r\nNMBR = 13900000000\r\n"}
                                           << QStringList{"13900000000"};
        QTest::newRow("a second caller within the ring silence")
            << QByteArrayList{"RING\r\nNMBR = 02011112222\r\n", "RING\r\nNMBR = 02033334444\r\n"}
            << QStringList{"02011112222", "02033334444"};
    }
    void everyCallerIsLogged()
    {
        QFETCH(QByteArrayList, pieces);
        QFETCH(QStringList, numbers);
        Clock::Pinned now(callTime);
        KvMain *kv = start();
        for (const QByteArray &piece : pieces) {
            modem->play(piece);
            QTest::qWait(30); // well within the ring silence of 150 ms
        }
        QTRY_COMPARE(list(kv)->topLevelItemCount(), int(numbers.size()));
        // No further call follows once the rings have stopped.
        QTest::qWait(300);
        QStringList listed, logged;
        for (int r = 0; r < list(kv)->topLevelItemCount(); ++r)
            listed << row(kv, r).at(1);
        Db::Query q(db);
        QVERIFY(q.exec(QStringLiteral("select CallerID from CL_Cidlist order by ID")));
        while (q.next())
            logged << q.value(0).toString();
        QCOMPARE(listed, numbers);
        QCOMPARE(logged, numbers);
    }

    void aCallerIsListedAndLogged()
    {
        Clock::Pinned now(callTime);
        addMember(db, QStringLiteral("李四"), QStringLiteral("0571-8888"));
        addMember(db, QStringLiteral("张三"), QStringLiteral("0311-1234/13912345678"));
        QSignalSpy banner(&notifier(), &Notifier::incomingCall);
        KvMain *kv = start();
        modem->play(FakeModem::callBlock("13912345678"));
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

        // The log row: the number as received, no member, no operator, the time in ISO form.
        QCOMPARE(callCount(db), 1);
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
        QCOMPARE(list(kv)->topLevelItemCount(), 1);
        QCOMPARE(row(kv, 0).mid(1, 3), (QStringList{"13912345678", "2026/05/31 09:07:02", "张三"}));

        // A second caller, known by part of a number, follows in the list.
        modem->play("\r\nNO CARRIER\r\n");
        modem->play("RING\r\nNMBR = 0311-1234\r\n");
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
        modem->play(FakeModem::callBlock("13912345678"));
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

        modem->play(FakeModem::callBlock("P", ""));
        QTRY_COMPARE(list(kv)->topLevelItemCount(), 1);
        QCOMPARE(row(kv, 0).mid(1, 3), (QStringList{"", "2026/05/31 09:07:02", "临时客户"}));
        const auto emptyNumber = [&] {
            return Db::scalar(db, {QStringLiteral("select WavFile from CL_Cidlist where CallerID = ''"), {}});
        };
        QVERIFY(emptyNumber());
        QCOMPARE(callCount(db), 2);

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
        modem->play("RING\r\nNMBR = 1'3\r\n");
        QTRY_COMPARE(list(kv)->topLevelItemCount(), 1);
        QCOMPARE(row(kv, 0).mid(1, 3), (QStringList{"1'3", "2026/05/31 09:07:02", "临时客户"}));
        QCOMPARE(stored("CallerID"), QStringLiteral("1'3"));
        Kit::click(kv, QStringLiteral("image12"));
        QCOMPARE(row(kv, 0).mid(1, 3), (QStringList{"1'3", "2026/05/31 09:07:02", "临时客户"}));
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
        QVERIFY(!kv->findChild<QComboBox *>(QStringLiteral("cboMODEM"))->isEnabled());
    }
};

QTEST_MAIN(TestModemCalls)
#include "tst_modemcalls.moc"
