#include "callerfixture.h"

#include "callerid/callerlookup.h"
#include "callerid/calllog.h"
#include "callerid/frmcomeing.h"
#include "callerid/kvnewno.h"
#include "callerid/phonearea.h"
#include "callerid/sysother.h"

#include "members/frmcustadd.h"
#include "openers.h"
#include "shared/data/state/appstate.h"
#include "shared/data/values/clock.h"
#include "shared/data/sessions/database.h"
#include "shared/data/schema/drivesettings.h"
#include "shared/data/state/notifier.h"
#include "shared/ui/openers.h"
#include "shared/ui/windowregistry.h"

#include "support/fixturefiles.h"
#include "support/formdriver.h"
#include "support/messagerecorder.h"
#include "support/scriptedpicker.h"
#include "support/testenvironment.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>

using namespace CallerFixture;

class TestCallDialogs : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    // Connection to the environment's local database; cleanup clears it before the environment is
    // reset.
    Db::Connection db;
    // Set from installStandIns in init; it records the files handed to the player (played) and how
    // often the member picker opened (pickerOpened).
    Recorder *recorder = nullptr;

    // Logs in as anna with rights "1", adding "a_conn" only when recordingRight is true, which
    // enables delete and playback in the call dialog. RecordFolder then points at the
    // environment's recordings folder, so a recording named gone.wav resolves to
    // recordings/gone.wav.
    void login(bool recordingRight)
    {
        env->loginAs(QStringLiteral("anna"),
                     TestEnvironment::rights(QStringLiteral("1"), recordingRight ? QStringList{"a_conn"} : QStringList{}));
        appState().RecordFolder = env->path(QStringLiteral("recordings"));
    }
    // Opens the call dialog the way other tabs do: CurrentRecordId is set to the call (narrowed to
    // qint32) and the opener is run by name. callFromAMembersTabShowsThatCall shows that this path
    // displays that call even when Openitem is set.
    frmComeing *openCall(qint64 id)
    {
        appState().CurrentRecordId = {RecordKind::Call, qint32(id)};
        Openers::run(QStringLiteral("frmComeing"));
        return WindowRegistry::find<frmComeing>();
    }
    // A new-number form for a call of `number`, as the caller-ID window opens one.
    KvNewNo *newNumberForm(const QString &number)
    {
        appState().TelNo = number;
        appState().PhoneID = number;
        auto *form = new KvNewNo;
        form->setAttribute(Qt::WA_DeleteOnClose);
        form->show();
        forms << form;
        return form;
    }
    // QPointer entries turn null once a form has closed and deleted itself, so cleanup skips them.
    QList<QPointer<KvNewNo>> forms;
    // Returns the member's stored phone list, joined by "/", for example "0571-1234/13912345678".
    QString phonesOf(qint64 member)
    {
        return Db::scalar(db, {QStringLiteral("select HY_DH from company where HY_ID = ?"), {member}})->toString();
    }

private slots:
    // writeMobilDb places the shipped area database, so the area lookup works by default; for
    // example 01012345678 shows 北京.
    void init()
    {
        env = std::make_unique<TestEnvironment>();
        db = env->useLocalDatabase();
        recorder = &installStandIns();
        writeMobilDb(PhoneArea::shippedDatabase());
    }
    void cleanup()
    {
        for (const auto &f : std::as_const(forms))
            if (f)
                f->close();
        forms.clear();
        Kit::closeAllWindows();
        removeStandIns();
        db = Db::Connection();
        env.reset();
    }

    // The call detail dialog.

    // The call picked in the caller-ID window's list comes first, by its ID:
    // the second call of a second is that call.
    void callPickedInTheCallList()
    {
        // Two calls share the same second. Openitem picks the second one by its ID, and it wins
        // over CurrentRecordId, which points at a third call.
        login(true);
        addCall(db, QStringLiteral("2026-05-31 08:00:00"), QStringLiteral("11111"));
        const qint64 second = addCall(db, QStringLiteral("2026-05-31 08:00:00"), QStringLiteral("22222"));
        const qint64 other = addCall(db, QStringLiteral("2026-05-31 09:00:00"), QStringLiteral("33333"), {}, {}, QStringLiteral("note"));
        appState().CurrentRecordId = {RecordKind::Call, qint32(other)};
        appState().Openitem = qint32(second);
        auto *dialog = WindowRegistry::open<frmComeing>();
        QCOMPARE(dialog->currentCall(), second);
        QCOMPARE(Kit::textOf(dialog, QStringLiteral("Label3")), QStringLiteral("22222"));
        // The stored time 2026-05-31 08:00:00 is shown without zero padding on month, day or hour.
        QCOMPARE(Kit::textOf(dialog, QStringLiteral("Label4")), QStringLiteral("2026/5/31 8:00:00"));
        // Opening the dialog consumes Openitem, setting it back to 0, and moves CurrentRecordId to
        // the call that is shown.
        QCOMPARE(appState().Openitem, 0);
        QCOMPARE(appState().CurrentRecordId.idOf(RecordKind::Call), qint32(second));
    }

    void callFromAMembersTabShowsThatCall()
    {
        // Without the recording right, even a call with x.wav gets a disabled delete button, no
        // playback and an empty Label5.
        login(false);
        addCall(db, QStringLiteral("2026-05-31 08:00:00"), QStringLiteral("11111"));
        const qint64 id = addCall(db, QStringLiteral("2026-05-31 09:00:00"), QStringLiteral("33333"), {}, {},
                                  QStringLiteral("it's noted"), QStringLiteral("x.wav"));
        // A row clicked in the caller-ID window but never opened.
        appState().Openitem = qint32(addCall(db, QStringLiteral("2026-05-31 08:30:00"), QStringLiteral("22222")));
        auto *dialog = openCall(id);
        QCOMPARE(Kit::textOf(dialog, QStringLiteral("Label3")), QStringLiteral("33333"));
        QCOMPARE(Kit::textOf(dialog, QStringLiteral("Text1")), QStringLiteral("it's noted"));
        // Without the recording right: no delete, nothing played, no file shown.
        QVERIFY(!dialog->findChild<QWidget *>(QStringLiteral("image2"))->isEnabled());
        QCOMPARE(Kit::textOf(dialog, QStringLiteral("Label5")), QString());
        QVERIFY(recorder->played.isEmpty());
    }

    void callThatIsGone()
    {
        login(true);
        // No call has ID 4711. The dialog reports this, loads nothing (currentCall 0) and leaves
        // CurrentRecordId at 4711.
        auto *dialog = openCall(4711);
        QCOMPARE(env->messages().texts(), QStringList{"找不到记录，可能已经被删除"});
        QCOMPARE(dialog->currentCall(), 0);
        QCOMPARE(appState().CurrentRecordId.idOf(RecordKind::Call), 4711);
        // Delete on a missing call shows its own message and closes the dialog.
        Kit::click(dialog, QStringLiteral("image2"));
        QCOMPARE(env->messages().last().text, QStringLiteral("记录不存在，可能已被删除"));
        QVERIFY(!WindowRegistry::isOpen<frmComeing>());
        // Reopened because the delete click closed it; save on a missing call also closes it and
        // inserts no row.
        dialog = openCall(4711);
        Kit::click(dialog, QStringLiteral("image1"));
        QCOMPARE(env->messages().last().text, QStringLiteral("找不到记录，可能已经被删除"));
        QVERIFY(!WindowRegistry::isOpen<frmComeing>());
        QCOMPARE(callCount(db), 0);
    }

    void noteSavedOnTheCallTheDialogLoaded()
    {
        login(false);
        const qint64 id = addCall(db, QStringLiteral("2026-05-31 09:00:00"), QStringLiteral("33333"));
        const qint64 other = addCall(db, QStringLiteral("2026-05-31 09:05:00"), QStringLiteral("44444"));
        auto *dialog = openCall(id);
        // CurrentRecordId changes after the dialog opened, yet the note is saved on the call that
        // was loaded. The surrounding spaces are stored untrimmed.
        appState().CurrentRecordId = {RecordKind::Member, qint32(other)}; // an incoming call opened a member
        Kit::type(dialog, {{QStringLiteral("Text1"), QStringLiteral(" 约好周五 ")}});
        Kit::click(dialog, QStringLiteral("image1"));
        QCOMPARE(env->messages().last().text, QStringLiteral("来电内容已加入"));
        QCOMPARE(CallLog::byId(db, id)->note, QStringLiteral(" 约好周五 "));
        QCOMPARE(CallLog::byId(db, other)->note, QString());
        QVERIFY(!WindowRegistry::isOpen<frmComeing>());
    }

    void deleteTakesOnlyPlainNamesFromTheRecordingsFolder()
    {
        login(true);
        FixtureFiles::write(env->path(QStringLiteral("precious.txt")), "keep");
        // The recording name "../precious.txt" points outside the recordings folder. It is not
        // played, and delete removes the row while the file stays in place.
        const qint64 id = addCall(db, QStringLiteral("2026-05-31 09:00:00"), QStringLiteral("33333"), {}, {}, {},
                                  QStringLiteral("../precious.txt"));
        auto *dialog = openCall(id);
        QVERIFY(recorder->played.isEmpty());
        Kit::click(dialog, QStringLiteral("image2"));
        QVERIFY(!CallLog::byId(db, id));
        QVERIFY(QFile::exists(env->path(QStringLiteral("precious.txt"))));

        // A call without a recording: only the row goes.
        const qint64 plain = addCall(db, QStringLiteral("2026-05-31 09:10:00"), QStringLiteral("44444"));
        dialog = openCall(plain);
        // A call without a recording gets a disabled player, and delete still reports success.
        QVERIFY(!dialog->findChild<QWidget *>(QStringLiteral("WindowsMediaPlayer1"))->isEnabled());
        Kit::click(dialog, QStringLiteral("image2"));
        QCOMPARE(callCount(db), 0);
        QCOMPARE(env->messages().last().text, QStringLiteral("记录已成功删除"));
    }

    void aRecordingThatIsMissingIsSaidInThePlayer()
    {
        login(true);
        const qint64 id = addCall(db, QStringLiteral("2026-05-31 09:00:00"), QStringLiteral("33333"), {}, {}, {},
                                  QStringLiteral("gone.wav"));
        auto *dialog = openCall(id);
        // A missing file is still handed to the player, as RecordFolder plus the name, and Label5
        // shows the bare name.
        QCOMPARE(recorder->played, QStringList{env->path(QStringLiteral("recordings/gone.wav"))});
        QCOMPARE(Kit::textOf(dialog, QStringLiteral("Label5")), QStringLiteral("录音文件:gone.wav"));
        QVERIFY(env->messages().shown().isEmpty()); // the player says it, no box
        Kit::click(dialog, QStringLiteral("image2"));
        QCOMPARE(callCount(db), 0);
    }

    // The new-number form.

    void newNumberFormShowsTheCall()
    {
        // The clock is pinned so Label3 is predictable: 09:07:02 shows as "9:07:02", with minutes
        // and seconds padded but not the hour.
        Clock::Pinned now(QDateTime(QDate(2026, 5, 31), QTime(9, 7, 2)));
        KvNewNo *form = newNumberForm(QStringLiteral("01012345678"));
        QCOMPARE(form->windowTitle(), QStringLiteral("来电号码"));
        QVERIFY(form->windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(Kit::textOf(form, QStringLiteral("Label2")), QStringLiteral("01012345678"));
        QCOMPARE(Kit::textOf(form, QStringLiteral("Label3")), QStringLiteral("2026/5/31 9:07:02"));
        QCOMPARE(Kit::textOf(form, QStringLiteral("Label4")), QStringLiteral("北京"));
        // With no member picked yet, the add-to-member button (Image4) and Label1_5 are hidden and
        // Label1_2 is shown.
        QVERIFY(form->findChild<QWidget *>(QStringLiteral("Image4"))->isHidden());
        QVERIFY(form->findChild<QWidget *>(QStringLiteral("Label1_5"))->isHidden());
        QVERIFY(!form->findChild<QWidget *>(QStringLiteral("Label1_2"))->isHidden());
        // Each new form registers itself as NewNumberWindow.
        QCOMPARE(appState().NewNumberWindow.data(), form);

        // Without MobilDB.db a number that needs it shows "--".
        QFile::remove(PhoneArea::shippedDatabase());
        KvNewNo *second = newNumberForm(QStringLiteral("031123456789"));
        QCOMPARE(Kit::textOf(second, QStringLiteral("Label4")), QStringLiteral("--"));
        QCOMPARE(Kit::textOf(form, QStringLiteral("Label2")), QStringLiteral("01012345678"));
    }

    void newMemberTakesThisCallersNumber()
    {
        // Logs in directly with rights "1" and no recording right; RecordFolder is not needed
        // here.
        env->loginAs(QStringLiteral("anna"), TestEnvironment::rights(QStringLiteral("1")));
        KvNewNo *first = newNumberForm(QStringLiteral("13912345678"));
        // The later caller overwrites TelNo and PhoneID. Image1 on the first form must still
        // prefill HY_DH with the first form's number, and the first form is closed or hidden
        // afterwards.
        newNumberForm(QStringLiteral("02087654321")); // a later caller
        QPointer<KvNewNo> watched(first);
        Kit::click(first, QStringLiteral("Image1"));
        auto *add = WindowRegistry::find<frmCustAdd>();
        QVERIFY(add && add->isVisible());
        QCOMPARE(Kit::textOf(add, QStringLiteral("HY_DH")), QStringLiteral("13912345678"));
        QVERIFY(!watched || !watched->isVisible());
        Kit::type(add, {{QStringLiteral("HY_XM"), QStringLiteral("王五")}, {QStringLiteral("HY_NO"), QStringLiteral("A1")}});
        // After the save, the lookup by number finds the new member, so the number was stored on
        // it.
        QCOMPARE(add->save(), frmCustAdd::SaveOutcome::Saved);
        const auto member = CallerLookup::memberFor(db, QStringLiteral("13912345678"));
        QVERIFY(member);
        QCOMPARE(member->name, QStringLiteral("王五"));
    }

    void numberAddedToAPickedMember()
    {
        const qint64 member = addMember(db, QStringLiteral("赵六"), QStringLiteral("0571-1234"));
        KvNewNo *form = newNumberForm(QStringLiteral("13912345678"));
        // Clicking Image4 before any member is picked only shows the missing-company message.
        Kit::click(form, QStringLiteral("Image4"));
        QCOMPARE(env->messages().last().text, QStringLiteral("公司名不存在"));

        Kit::click(form, QStringLiteral("cmdPickMember"));
        QCOMPARE(recorder->pickerOpened, 1);
        // A later call changes the current number; this form keeps its own.
        newNumberForm(QStringLiteral("02087654321"))->close();
        // The later form had replaced NewNumberWindow, so the pointer is set back to form before
        // memberPicked is emitted.
        appState().NewNumberWindow = form;
        emit notifier().memberPicked(member, QStringLiteral("M1"), QStringLiteral("赵六"));
        // The pick fills KH_ID with the member ID and shows Image4.
        QCOMPARE(Kit::textOf(form, QStringLiteral("KH_ID")), QString::number(member));
        QVERIFY(!form->findChild<QWidget *>(QStringLiteral("Image4"))->isHidden());
        QPointer<KvNewNo> watched(form);
        Kit::click(form, QStringLiteral("Image4"));
        QCOMPARE(env->messages().last().text, QStringLiteral("电话已成功加入"));
        // The number is appended after a "/" separator to the existing "0571-1234", and afterwards
        // the lookup by number resolves to this member.
        QCOMPARE(phonesOf(member), QStringLiteral("0571-1234/13912345678"));
        QVERIFY(!watched || !watched->isVisible());
        QCOMPARE(CallerLookup::memberFor(db, QStringLiteral("13912345678"))->id, member);
    }

    void numberAddedTwiceAndToAMemberWithoutPhones()
    {
        // A member with no phones gets a leading separator, "/13912345678". Adding the same number
        // again is not filtered, giving "/13912345678/13912345678".
        const qint64 empty = addMember(db, QStringLiteral("空"), QString());
        KvNewNo *form = newNumberForm(QStringLiteral("13912345678"));
        emit notifier().memberPicked(empty, {}, QStringLiteral("空"));
        Kit::click(form, QStringLiteral("Image4"));
        QCOMPARE(phonesOf(empty), QStringLiteral("/13912345678"));
        form = newNumberForm(QStringLiteral("13912345678"));
        emit notifier().memberPicked(empty, {}, QStringLiteral("空"));
        Kit::click(form, QStringLiteral("Image4"));
        QCOMPARE(phonesOf(empty), QStringLiteral("/13912345678/13912345678"));
    }

    void pickedMemberThatIsGone()
    {
        KvNewNo *form = newNumberForm(QStringLiteral("13912345678"));
        // ID 999 has no row. The form shows the message and stays visible, so the user can retry.
        emit notifier().memberPicked(999, {}, QStringLiteral("没人"));
        Kit::click(form, QStringLiteral("Image4"));
        QCOMPARE(env->messages().last().text, QStringLiteral("找不到该客户的联系人记录，请从联系人管理功能里手工添加联系人记录！"));
        QVERIFY(form->isVisible());
    }

    // The recording settings.

    void settingsLoadAndSave()
    {
        // Seeds the settings table; FlterChar "0" appears in Text2 and RecordFlag "1" checks
        // Check1.
        QVERIFY(DriveInfo::write(db, {{QStringLiteral("OutLine"), QStringLiteral("9")},
                                      {QStringLiteral("RecordFlag"), QStringLiteral("1")},
                                      {QStringLiteral("DelRecDay"), QStringLiteral("15")},
                                      {QStringLiteral("Serno"), QStringLiteral("/srv/rec")},
                                      {QStringLiteral("FlterChar"), QStringLiteral("0")}}));
        TestEnvironment::loginAsAdministrator();
        QVERIFY(Openers::run(QStringLiteral("mnuother")));
        auto *dialog = WindowRegistry::find<sysOther>();
        QCOMPARE(dialog->windowTitle(), QStringLiteral("录音及外线设置"));
        QCOMPARE(Kit::textOf(dialog, QStringLiteral("Text1")), QStringLiteral("9"));
        QCOMPARE(Kit::textOf(dialog, QStringLiteral("Text2")), QStringLiteral("0"));
        QCOMPARE(Kit::textOf(dialog, QStringLiteral("Text3")), QStringLiteral("15"));
        QCOMPARE(Kit::textOf(dialog, QStringLiteral("Text4")), QStringLiteral("/srv/rec"));
        QVERIFY(dialog->findChild<QCheckBox *>(QStringLiteral("Check1"))->isChecked());

        // A non-numeric outside-line prefix is rejected. The dialog stays open and the stored
        // OutLine stays "9".
        Kit::type(dialog, {{QStringLiteral("Text1"), QStringLiteral("x")}});
        Kit::click(dialog, QStringLiteral("command1"));
        QCOMPARE(env->messages().last().text, QStringLiteral("号码不是一个数值"));
        QVERIFY(dialog->isVisible());
        QCOMPARE(DriveInfo::text(db, QStringLiteral("OutLine")), QStringLiteral("9"));

        // Browsing takes the folder of the chosen file, so calls/2010-1212001.wav gives calls. An
        // empty answer counts as a cancel and leaves Text4 unchanged.
        ScriptedPicker picker;
        picker.answers() << env->path(QStringLiteral("calls/2010-1212001.wav"));
        Kit::click(dialog, QStringLiteral("Command3"));
        QCOMPARE(Kit::textOf(dialog, QStringLiteral("Text4")), env->path(QStringLiteral("calls")));
        picker.answers() << QString(); // cancelled
        Kit::click(dialog, QStringLiteral("Command3"));
        QCOMPARE(Kit::textOf(dialog, QStringLiteral("Text4")), env->path(QStringLiteral("calls")));

        // " 0 " is saved trimmed as "0", an empty Text3 is saved as empty, and an unchecked Check1
        // stores RecordFlag "0".
        Kit::type(dialog, {{QStringLiteral("Text1"), QStringLiteral(" 0 ")}, {QStringLiteral("Text3"), QString()},
                           {QStringLiteral("Check1"), false}});
        Kit::click(dialog, QStringLiteral("command1"));
        QCOMPARE(env->messages().last().text, QStringLiteral("设置已生效"));
        QVERIFY(!WindowRegistry::isOpen<sysOther>());
        QCOMPARE(DriveInfo::text(db, QStringLiteral("OutLine")), QStringLiteral("0"));
        QCOMPARE(DriveInfo::text(db, QStringLiteral("DelRecDay")), QString());
        QCOMPARE(DriveInfo::text(db, QStringLiteral("RecordFlag")), QStringLiteral("0"));
        QCOMPARE(DriveInfo::text(db, QStringLiteral("Serno")), env->path(QStringLiteral("calls")));
    }

    void settingsThatCannotBeWritten()
    {
        // The trigger aborts every update of DriveInfo, so the save fails. The error message
        // carries the 保存失败： prefix and the dialog stays open.
        QVERIFY(Db::run(db, {QStringLiteral("create trigger refuse before update on DriveInfo begin select raise(abort, 'no'); end"), {}}));
        TestEnvironment::loginAsAdministrator();
        QVERIFY(Openers::run(QStringLiteral("mnuother")));
        auto *dialog = WindowRegistry::find<sysOther>();
        Kit::type(dialog, {{QStringLiteral("Text4"), QStringLiteral("/srv/rec")}});
        Kit::click(dialog, QStringLiteral("command1"));
        QVERIFY(env->messages().last().text.startsWith(QStringLiteral("保存失败：")));
        QVERIFY(dialog->isVisible());
    }
};

// QTEST_MAIN supplies main, and the moc include is needed because this Q_OBJECT class is declared
// in the .cpp file.
QTEST_MAIN(TestCallDialogs)
#include "tst_calldialogs.moc"
