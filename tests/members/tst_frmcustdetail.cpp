/*
 * Exercises the member detail dialog frmCustDetail against a local test database. Each test builds
 * a TestEnvironment, logs in with a chosen rights string, adds rows to the company table, points
 * appState().CurrentRecordId at a member and runs the frmCustDetail opener. Tests then read the
 * dialog's boxes by object name, type into them, and call save() or click its buttons. They check
 * the stored row, the recorded messages and which windows stay open. They also check that the
 * shared MemberDetailWindow and MemberHandover point at the dialog while it is open and are
 * cleared once it closes.
 */
#include "members/frmcustdetail.h"

#include "support/tablerows.h"
#include "openers.h"
#include "shared/data/state/appstate.h"
#include "shared/data/values/clock.h"
#include "shared/data/sessions/database.h"
#include "shared/data/state/notifier.h"
#include "shared/ui/imagebutton.h"
#include "shared/ui/memberhandover.h"
#include "shared/ui/openers.h"
#include "shared/ui/windowregistry.h"

#include "support/desktoprecorder.h"
#include "support/fixturefiles.h"
#include "support/formdriver.h"
#include "support/messagerecorder.h"
#include "support/scriptedpicker.h"
#include "support/testenvironment.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

using TableRows::addMember;

namespace {

// The six line edits expected to be enabled exactly when the login holds b_work;
// saveUnderTheRights checks each of them against that right.
const QStringList cardBoxes = {"HY_YE", "HY_JF", "HY_ZJE", "HY_CS", "HY_BKRQ", "HY_DQRQ"};

// Takes a C string so call sites can pass literals; QLatin1String covers only Latin-1 text, which
// holds for the ASCII object names used here.
QString textOf(QWidget *dialog, const char *name)
{
    return Kit::textOf(dialog, QLatin1String(name));
}

// A member as the new-member dialog leaves one.
QVariantMap plainMember(const QString &name)
{
    // Every call gives the same number A001, so tests that add two members tell them apart by name
    // or id. HY_CZZ is anna: saveUnderTheRights expects that to survive a refused save and to
    // become the saving login otherwise. The ISO dates are expected back in the dialog as 2026/1/2
    // and 2028/1/2.
    return {{"HY_XM", name},
            {"HY_NO", "A001"},
            {"HY_YE", 100},
            {"HY_JF", 20},
            {"HY_ZJE", 300},
            {"HY_CS", 0},
            {"HY_BKRQ", "2026-01-02"},
            {"HY_DQRQ", "2028-01-02"},
            {"HY_CZZ", "anna"}};
}

// The opener takes its target from app state, so CurrentRecordId must be set first; the id is
// narrowed to qint32. Returns the registered single dialog, which is null when the key names no
// member and is the already open dialog on a second call.
frmCustDetail *openOn(qint64 memberId)
{
    appState().CurrentRecordId = {RecordKind::Member, qint32(memberId)};
    Openers::run(QStringLiteral("frmCustDetail"));
    return WindowRegistry::find<frmCustDetail>();
}

// Scans every top-level widget instead of asking WindowRegistry, so windows from the
// frmCustDetail:call opener are counted too; hidden ones are skipped so a closed but undeleted
// dialog does not count.
QList<frmCustDetail *> openDetailWindows()
{
    QList<frmCustDetail *> out;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *d = qobject_cast<frmCustDetail *>(w); d && d->isVisible())
            out << d;
    }
    return out;
}

// Three rounds of deferred deletes and event processing, so objects deleted on close are gone and
// any events posted while they go are handled before the test asserts.
void settle()
{
    for (int i = 0; i < 3; ++i) {
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
}

} // namespace

// Each slot sets up its own TestEnvironment, database rows and login within the test, so no slot
// depends on rows or windows another one left.
class TestFrmCustDetail : public QObject
{
    Q_OBJECT
private slots:
    // The insert of the second map replaces keys already present, so HY_YE ends as 12.5 rather
    // than plainMember's 100 and is expected to show as "12.5". The stored HY_email column is
    // expected in the box named HY_Email.
    void showsTheMemberOfCurrentRecordId()
    {
        TestEnvironment env;
        Db::Connection db = env.useLocalDatabase();
        env.loginAs(QStringLiteral("anna"), TestEnvironment::rights(QStringLiteral("1")));
        // The two client types are inserted in this order, and the HY_LB list is expected in the
        // same order.
        for (const char *type : {"银卡", "金卡"})
            TableRows::insert(db, QStringLiteral("client_type"), {{"client_type", QString::fromUtf8(type)}});
        QVariantMap columns = plainMember(QStringLiteral("张三"));
        columns.insert({{"HY_XB", "女"}, {"HY_DH", "0571-1234/0571-5678"}, {"HY_Mobil", "13900000000"}, {"HY_LB", "金卡"},
                        {"HY_KLX", "计次卡"}, {"HY_YHFS", "九折"}, {"HY_KZT", "不可用"}, {"HY_DQTX", "1"}, {"HY_SJ", "1"},
                        {"HY_BZ", "老客户"}, {"HY_SR", "1990-05-01"}, {"HY_ZY", "教师"}, {"HY_email", "a@b.cn"},
                        {"HY_YB", "310000"}, {"HY_ZJ", "护照"}, {"HY_ZJH", "E123"}, {"HY_DZ", "杭州"}, {"HY_TJR", "李四"},
                        {"HY_GK", "1"}, {"HY_YE", 12.5}});
        const qint64 id = addMember(db, columns);

        frmCustDetail *dialog = openOn(id);

        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(dialog->windowTitle(), QStringLiteral("客户资料"));
        // text1 carries the member id as text; picpath and picpath2 stay empty because this member
        // has no HY_pic or HY_Attfile.
        const QMap<QString, QString> shown = {
            {"HY_NO", "A001"},       {"HY_XM", "张三"},          {"HY_XB", "女"},       {"HY_DH", "0571-1234/0571-5678"},
            {"HY_Mobil", "13900000000"}, {"HY_LB", "金卡"},      {"HY_KLX", "计次卡"},  {"HY_YHFS", "九折"},
            {"HY_BKRQ", "2026/1/2"}, {"HY_DQRQ", "2028/1/2"},    {"HY_KZT", "不可用"},  {"HY_BZ", "老客户"},
            {"HY_SR", "1990/5/1"},   {"HY_ZY", "教师"},          {"HY_Email", "a@b.cn"}, {"HY_YB", "310000"},
            {"HY_ZJ", "护照"},       {"HY_ZJH", "E123"},         {"HY_DZ", "杭州"},     {"HY_TJR", "李四"},
            {"HY_YE", "12.5"},       {"HY_JF", "20"},            {"HY_ZJE", "300"},     {"HY_CS", "0"},
            {"text1", QString::number(id)}, {"picpath", ""},     {"picpath2", ""}};
        for (auto it = shown.begin(); it != shown.end(); ++it)
            QCOMPARE(Kit::textOf(dialog, it.key()), it.value());
        // Each of these three columns was stored as "1", so each checkbox must be checked; the
        // name is the failure message.
        for (const char *check : {"HY_DQTX", "HY_SJ", "HY_GK"})
            QVERIFY2(dialog->findChild<QCheckBox *>(QLatin1String(check))->isChecked(), check);
        QCOMPARE(Kit::items(dialog, QStringLiteral("HY_LB")), (QStringList{"银卡", "金卡"}));
        // No card kinds are in the database, so this list of two entries comes from the dialog
        // itself.
        QCOMPARE(Kit::items(dialog, QStringLiteral("HY_KLX")), (QStringList{"储值卡", "计次卡"}));
        // These boxes hold values checked above but must stay out of sight.
        for (const char *hidden : {"text1", "picpath", "picpath2"})
            QVERIFY2(!dialog->findChild<QLineEdit *>(QLatin1String(hidden))->isVisible(), hidden);

        // The add dialogs of other subsystems take this member.
        QCOMPARE(appState().MemberDetailWindow.data(), dialog);
        // While the dialog is open, add dialogs of other subsystems can read its member: the id as
        // text, the number and the name.
        const auto handover = MemberHandover::fromDetailDialog();
        QVERIFY(handover);
        QCOMPARE(handover->id, QString::number(id));
        QCOMPARE(handover->number, QStringLiteral("A001"));
        QCOMPARE(handover->name, QStringLiteral("张三"));

        auto *tabs = dialog->findChild<QTabWidget *>(QStringLiteral("SSTab1"));
        // A normal load starts on the first tab and shows no message.
        QCOMPARE(tabs->currentIndex(), 0);
        QVERIFY(env.messages().shown().isEmpty());

        // Closing must clear MemberDetailWindow and empty the handover, so a later add dialog
        // never takes a member from a dialog that has gone.
        dialog->close();
        settle();
        QVERIFY(!appState().MemberDetailWindow);
        QVERIFY(!MemberHandover::fromDetailDialog());
    }

    // A missing value leaves its box at its design value; a stored text that
    // none of a list's entries is (a type deleted since, a card kind or
    // paper an old shop held) stays shown, and a save that changed something
    // else writes it back, never an empty type or the first card kind.
    void valuesMissingLeaveTheDesignValuesAndUnlistedOnesAreKept()
    {
        TestEnvironment env;
        Db::Connection db = env.useLocalDatabase();
        // e_cust alone allows the save below while leaving the card boxes disabled.
        env.loginAs(QStringLiteral("anna"), TestEnvironment::rights(QStringLiteral("1"), {"e_cust"}));
        TableRows::insert(db, QStringLiteral("client_type"), {{"client_type", "金卡"}});
        // HY_YE, HY_CS, HY_XB, HY_KZT and HY_GK are stored as null. HY_LB names a type missing
        // from client_type, and HY_KLX and HY_ZJ hold texts that are not in their lists.
        const qint64 id = addMember(db, {{"HY_XM", "张三"}, {"HY_YE", QVariant()}, {"HY_CS", QVariant()}, {"HY_XB", QVariant()},
                                         {"HY_KZT", QVariant()}, {"HY_LB", "已删除的类别"}, {"HY_KLX", "旧卡"}, {"HY_ZJ", "别的证"},
                                         {"HY_GK", QVariant()}});
        frmCustDetail *dialog = openOn(id);
        QVERIFY(dialog);
        // Null columns show the design values "0", "0", 男 and 可用; the unlisted texts are shown as
        // stored.
        QCOMPARE(textOf(dialog, "HY_YE"), QStringLiteral("0"));
        QCOMPARE(textOf(dialog, "HY_CS"), QStringLiteral("0"));
        QCOMPARE(textOf(dialog, "HY_XB"), QStringLiteral("男"));
        QCOMPARE(textOf(dialog, "HY_KZT"), QStringLiteral("可用"));
        QCOMPARE(textOf(dialog, "HY_LB"), QStringLiteral("已删除的类别"));
        QCOMPARE(textOf(dialog, "HY_KLX"), QStringLiteral("旧卡"));
        QCOMPARE(textOf(dialog, "HY_ZJ"), QStringLiteral("别的证"));
        QVERIFY(!dialog->findChild<QCheckBox *>(QStringLiteral("HY_GK"))->isChecked());

        // Only HY_BZ changes, so the save must write the three unlisted texts back unchanged
        // rather than blank or replace them.
        Kit::type(dialog, {{"HY_BZ", "改过"}});
        QCOMPARE(dialog->save(), frmCustDetail::SaveOutcome::Saved);
        const QSqlRecord stored = TableRows::row(db, QStringLiteral("company"), id, QStringLiteral("HY_ID"));
        QCOMPARE(stored.value(QStringLiteral("HY_BZ")).toString(), QStringLiteral("改过"));
        QCOMPARE(stored.value(QStringLiteral("HY_LB")).toString(), QStringLiteral("已删除的类别"));
        QCOMPARE(stored.value(QStringLiteral("HY_KLX")).toString(), QStringLiteral("旧卡"));
        QCOMPARE(stored.value(QStringLiteral("HY_ZJ")).toString(), QStringLiteral("别的证"));
    }

    void aKeyThatNamesNoMemberShowsNothing()
    {
        TestEnvironment env;
        Db::Connection db = env.useLocalDatabase();
        const qint64 id = addMember(db, plainMember(QStringLiteral("张三")));

        // Only one member exists, so id + 1 names no row and no dialog is registered.
        QVERIFY(!openOn(id + 1));
        // A sale's id is no member's, even when a member has that number.
        appState().CurrentRecordId = {RecordKind::Sale, qint32(id)};
        // The Sale kind must stop the opener even though a member has this very id.
        Openers::run(QStringLiteral("frmCustDetail"));
        // Settled before checking, so any window or message posted by the opener would show up.
        settle();
        QVERIFY(!WindowRegistry::isOpen<frmCustDetail>());
        QVERIFY(openDetailWindows().isEmpty());
        QVERIFY(env.messages().shown().isEmpty());
        QVERIFY(!appState().MemberDetailWindow);
    }

    // A second open while the dialog is shown returns the same dialog and does not load the second
    // member. The unsaved text typed before stays in its box.
    void askingAgainKeepsTheMemberShown()
    {
        TestEnvironment env;
        Db::Connection db = env.useLocalDatabase();
        const qint64 first = addMember(db, plainMember(QStringLiteral("张三")));
        const qint64 second = addMember(db, plainMember(QStringLiteral("李四")));
        frmCustDetail *dialog = openOn(first);
        Kit::type(dialog, {{"HY_BZ", "未保存的修改"}});
        QCOMPARE(openOn(second), dialog);
        QCOMPARE(textOf(dialog, "HY_XM"), QStringLiteral("张三"));
        QCOMPARE(textOf(dialog, "HY_BZ"), QStringLiteral("未保存的修改"));
    }

    // Each row gives the granted rights and, after 李四 and 88 are typed and saved, the one message
    // expected and the name and HY_YE stored. Without e_cust nothing is written. e_cust alone
    // writes the name but keeps HY_YE at 100. e_cust with b_work writes both.
    void saveUnderTheRights_data()
    {
        QTest::addColumn<QStringList>("granted");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("storedName");
        QTest::addColumn<double>("storedBalance");
        QTest::newRow("without e_cust: refused") << QStringList{"b_work"} << "您无权修改客户资料" << "张三" << 100.0;
        QTest::newRow("e_cust alone: card boxes kept") << QStringList{"e_cust"} << "客户资料修改成功！" << "李四" << 100.0;
        QTest::newRow("e_cust and b_work: all written") << QStringList{"e_cust", "b_work"} << "客户资料修改成功！" << "李四" << 88.0;
    }
    void saveUnderTheRights()
    {
        QFETCH(QStringList, granted);
        QFETCH(QString, message);
        QFETCH(QString, storedName);
        QFETCH(double, storedBalance);
        TestEnvironment env;
        // The pinned clock makes the HY_CJSJ written by a save predictable: 2026-03-04.
        Clock::Pinned pinned(QDateTime(QDate(2026, 3, 4), QTime(10, 0)));
        Db::Connection db = env.useLocalDatabase();
        env.loginAs(QStringLiteral("bob"), TestEnvironment::rights(QStringLiteral("1"), granted));
        const qint64 id = addMember(db, plainMember(QStringLiteral("张三")));
        frmCustDetail *dialog = openOn(id);

        const bool mayChangeCard = granted.contains(QStringLiteral("b_work"));
        for (const QString &box : cardBoxes)
            QCOMPARE(dialog->findChild<QLineEdit *>(box)->isEnabled(), mayChangeCard);
        // Typed into HY_YE whether or not that box is enabled; the e_cust-only row then expects
        // 100 stored, so a disabled card box is never written.
        Kit::type(dialog, {{"HY_XM", "李四"}, {"HY_YE", "88"}});
        Kit::click(dialog, QStringLiteral("command1"));
        settle();

        // Exactly one message is expected in every case.
        QCOMPARE(env.messages().texts(), QStringList{message});
        const QSqlRecord stored = TableRows::row(db, QStringLiteral("company"), id, QStringLiteral("HY_ID"));
        QCOMPARE(stored.value(QStringLiteral("HY_XM")).toString(), storedName);
        QCOMPARE(stored.value(QStringLiteral("HY_YE")).toDouble(), storedBalance);
        // Only a save that went through changes the name, so the stored name tells which branch
        // applies.
        const bool saved = storedName == QStringLiteral("李四");
        if (saved) {
            // A successful save reports under the program title with no icon and records the
            // saving login in HY_CZZ.
            QCOMPARE(env.messages().last().title, Messages::programTitle());
            QCOMPARE(env.messages().last().icon, Messages::Icon::None);
            QCOMPARE(stored.value(QStringLiteral("HY_CZZ")).toString(), QStringLiteral("bob"));
            QCOMPARE(stored.value(QStringLiteral("HY_CJSJ")).toString(), QStringLiteral("2026-03-04"));
        } else {
            // A refusal has its own title and the critical icon, and HY_CZZ keeps the creating
            // login.
            QCOMPARE(env.messages().last().title, QStringLiteral("保存客户资料"));
            QCOMPARE(env.messages().last().icon, Messages::Icon::Critical);
            QCOMPARE(stored.value(QStringLiteral("HY_CZZ")).toString(), QStringLiteral("anna"));
        }
        // A successful save closes the dialog; a refused one leaves it open.
        QCOMPARE(WindowRegistry::isOpen<frmCustDetail>(), !saved);
    }

    void aSaleMadeMeanwhileIsKept()
    {
        TestEnvironment env;
        Db::Connection db = env.useLocalDatabase();
        env.loginAs(QStringLiteral("anna"), TestEnvironment::rights(QStringLiteral("1"), {"e_cust", "b_work"}));
        const qint64 id = addMember(db, plainMember(QStringLiteral("张三")));
        frmCustDetail *dialog = openOn(id);
        // Another workstation sells to the member while the dialog is open.
        QVERIFY(Db::run(db, {QStringLiteral("update company set HY_YE = HY_YE - 30, HY_ZJE = HY_ZJE + 30, HY_JF = HY_JF + 3 "
                                            "where HY_ID = ?"),
                             {id}}));
        // Only HY_XM and HY_JF change in the dialog, so the save must keep the 70 and 330 written
        // meanwhile rather than the 100 and 300 it loaded, while HY_JF becomes 50 over the 23.
        Kit::type(dialog, {{"HY_XM", "张三丰"}, {"HY_JF", "50"}});
        QCOMPARE(dialog->save(), frmCustDetail::SaveOutcome::Saved);

        const QSqlRecord stored = TableRows::row(db, QStringLiteral("company"), id, QStringLiteral("HY_ID"));
        QCOMPARE(stored.value(QStringLiteral("HY_XM")).toString(), QStringLiteral("张三丰"));
        QCOMPARE(stored.value(QStringLiteral("HY_YE")).toDouble(), 70.0);
        QCOMPARE(stored.value(QStringLiteral("HY_ZJE")).toDouble(), 330.0);
        // What the operator changed is written.
        QCOMPARE(stored.value(QStringLiteral("HY_JF")).toDouble(), 50.0);
    }

    // Amounts stored past what their columns hold (left by an earlier
    // version, or another program) never block a save that leaves them
    // alone; what the operator types is checked.
    void storedAmountsPastTheirRangeNeverBlockTheSave_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<double>("stored");
        QTest::addColumn<QString>("typed"); // "": the box left as loaded
        QTest::addColumn<QString>("refusal");
        // The range shown in the refusal; each stored value below lies past it: 100000000000.5 is
        // above 99999999999.9999, and -1e12 and 2e15 lie past its two ends.
        const QString money = QStringLiteral("超出范围（-99999999999.9999 至 99999999999.9999）");
        QTest::newRow("a balance past its range, left alone") << "HY_YE" << 100000000000.5 << "" << "";
        QTest::newRow("a total past its range, left alone") << "HY_ZJE" << -1e12 << "" << "";
        QTest::newRow("points past their range, left alone") << "HY_JF" << 2e15 << "" << "";
        // Typing 100000000001 is checked like any typed amount and refused with the column's label
        // before the range text.
        QTest::newRow("a balance past its range, typed again") << "HY_YE" << 100000000000.5 << "100000000001" << "余额" + money;
        // A typed 500 lies inside the range, so the save goes through and replaces the stored
        // value.
        QTest::newRow("a balance typed into its range") << "HY_YE" << 100000000000.5 << "500" << "";
    }
    void storedAmountsPastTheirRangeNeverBlockTheSave()
    {
        QFETCH(QString, column);
        QFETCH(double, stored);
        QFETCH(QString, typed);
        QFETCH(QString, refusal);
        TestEnvironment env;
        Db::Connection db = env.useLocalDatabase();
        env.loginAs(QStringLiteral("anna"), TestEnvironment::rights(QStringLiteral("1"), {"e_cust", "b_work"}));
        const qint64 id = addMember(db, plainMember(QStringLiteral("张三")));
        // The column name comes from the data row and is spliced into the SQL text; the value and
        // id are bound.
        QVERIFY(Db::run(db, {QStringLiteral("update company set %1 = ? where HY_ID = ?").arg(column), {stored, id}}));
        frmCustDetail *dialog = openOn(id);
        // HY_DZ gives every save something to write; plainMember sets no HY_DZ, so an empty HY_DZ
        // afterwards shows that nothing was written.
        Kit::type(dialog, {{"HY_DZ", "杭州西湖区"}});
        if (!typed.isEmpty())
            Kit::type(dialog, {{column, typed}});
        const auto outcome = dialog->save();

        const QSqlRecord row = TableRows::row(db, QStringLiteral("company"), id, QStringLiteral("HY_ID"));
        // A refusal returns Stopped, shows only its message and leaves both HY_DZ and the stored
        // amount as they were.
        if (!refusal.isEmpty()) {
            QCOMPARE(outcome, frmCustDetail::SaveOutcome::Stopped);
            QCOMPARE(env.messages().texts(), QStringList{refusal});
            QCOMPARE(row.value(QStringLiteral("HY_DZ")).toString(), QString());
            QCOMPARE(row.value(column).toDouble(), stored);
            return;
        }
        QCOMPARE(outcome, frmCustDetail::SaveOutcome::Saved);
        QCOMPARE(env.messages().texts(), QStringList{QStringLiteral("客户资料修改成功！")});
        QCOMPARE(row.value(QStringLiteral("HY_DZ")).toString(), QStringLiteral("杭州西湖区"));
        // The amount is expected unchanged when left alone, and equal to the typed number
        // otherwise.
        QCOMPARE(row.value(column).toDouble(), typed.isEmpty() ? stored : typed.toDouble());
    }

    void aMemberDeletedMeanwhileIsReported()
    {
        TestEnvironment env;
        Db::Connection db = env.useLocalDatabase();
        env.loginAs(QStringLiteral("anna"), TestEnvironment::rights(QStringLiteral("1"), {"e_cust", "b_work"}));
        const qint64 id = addMember(db, plainMember(QStringLiteral("张三")));
        frmCustDetail *dialog = openOn(id);
        // The row is gone before the save, which must report Failed with the record-gone reason
        // after the prefix.
        QVERIFY(Db::run(db, {QStringLiteral("delete from company where HY_ID = ?"), {id}}));

        QCOMPARE(dialog->save(), frmCustDetail::SaveOutcome::Failed);
        QCOMPARE(env.messages().texts(), QStringList{QStringLiteral("保存失败：") + Reason::recordGone()});
        // The dialog stays open, and the zero count shows the save did not add the row back.
        QVERIFY(dialog->isVisible());
        QCOMPARE(Db::scalar(db, {QStringLiteral("select count(*) from company"), {}})->toInt(), 0);
    }

    void savesTheMemberItLoaded()
    {
        TestEnvironment env;
        Db::Connection db = env.useLocalDatabase();
        env.loginAs(QStringLiteral("anna"), TestEnvironment::rights(QStringLiteral("1"), {"e_cust"}));
        const qint64 first = addMember(db, plainMember(QStringLiteral("张三")));
        const qint64 second = addMember(db, plainMember(QStringLiteral("李四")));
        frmCustDetail *dialog = openOn(first);
        // Another dialog opened from a history row points CurrentRecordId elsewhere.
        appState().CurrentRecordId = {RecordKind::Member, qint32(second)};
        Kit::type(dialog, {{"HY_BZ", "改过"}});
        QCOMPARE(dialog->save(), frmCustDetail::SaveOutcome::Saved);
        QCOMPARE(TableRows::row(db, QStringLiteral("company"), first, QStringLiteral("HY_ID")).value(QStringLiteral("HY_BZ")).toString(), QStringLiteral("改过"));
        QVERIFY(TableRows::row(db, QStringLiteral("company"), second, QStringLiteral("HY_ID")).value(QStringLiteral("HY_BZ")).toString().isEmpty());
    }

    void aNewPhotoReplacesTheOldOneAtTheSave()
    {
        TestEnvironment env;
        Db::Connection db = env.useLocalDatabase();
        env.loginAs(QStringLiteral("anna"), TestEnvironment::rights(QStringLiteral("1"), {"e_cust"}));
        // Photos sit under clcrm/Photo in the environment's folder; old.jpg exists there, so
        // Image1 starts with a picture.
        const QString photos = env.path(QStringLiteral("clcrm/Photo"));
        FixtureFiles::writePicture(photos + QStringLiteral("/old.jpg"), Qt::blue);
        QVariantMap columns = plainMember(QStringLiteral("张三"));
        columns.insert({{"HY_pic", "old.jpg"}, {"HY_Attfile", "doc.xls"}});
        const qint64 id = addMember(db, columns);
        frmCustDetail *dialog = openOn(id);
        QVERIFY(!dialog->findChild<QLabel *>(QStringLiteral("Image1"))->pixmap().isNull());

        ScriptedPicker picker;
        const QString chosen = env.path(QStringLiteral("pics/new.jpeg"));
        FixtureFiles::writePicture(chosen, Qt::red);
        // The picker gives the chosen path on the first click and an empty answer on the second;
        // picpath must still hold the first choice afterwards.
        picker.answers() = {chosen, QString()};
        Kit::click(dialog, QStringLiteral("Command4"));
        Kit::click(dialog, QStringLiteral("Command4")); // cancelled: the choice stays
        QCOMPARE(textOf(dialog, "picpath"), chosen);
        QCOMPARE(dialog->save(), frmCustDetail::SaveOutcome::Saved);

        const QSqlRecord stored = TableRows::row(db, QStringLiteral("company"), id, QStringLiteral("HY_ID"));
        const QString name = stored.value(QStringLiteral("HY_pic")).toString();
        QVERIFY2(name.endsWith(QLatin1String(".peg")), qPrintable(name));
        // After the save only the new file is left in the folder, under the stored name and with
        // the chosen file's bytes; HY_Attfile is not touched.
        QCOMPARE(FixtureFiles::filesIn(photos), QStringList{name});
        QCOMPARE(FixtureFiles::contentOf(photos + QLatin1Char('/') + name), FixtureFiles::contentOf(chosen));
        QCOMPARE(stored.value(QStringLiteral("HY_Attfile")).toString(), QStringLiteral("doc.xls"));
    }

    void theAttachmentOpensOnlyWithItsRight()
    {
        TestEnvironment env;
        Db::Connection db = env.useLocalDatabase();
        QVariantMap columns = plainMember(QStringLiteral("张三"));
        columns.insert(QStringLiteral("HY_Attfile"), QStringLiteral("doc.xls"));
        const qint64 withFile = addMember(db, columns);
        const qint64 withoutFile = addMember(db, plainMember(QStringLiteral("李四")));

        // Logged in with e_cust but not b_hist: the attachment button is disabled and a click
        // opens nothing.
        env.loginAs(QStringLiteral("anna"), TestEnvironment::rights(QStringLiteral("1"), {"e_cust"}));
        frmCustDetail *dialog = openOn(withFile);
        QVERIFY(!dialog->findChild<ImageButton *>(QStringLiteral("command2"))->isEnabled());
        Kit::click(dialog, QStringLiteral("command2"));
        QVERIFY(env.desktop().opened.isEmpty());
        // Reached other than through its button, it asks for the right itself.
        dialog->openAttachment();
        QVERIFY(env.desktop().opened.isEmpty());
        QCOMPARE(env.messages().texts(), QStringList{QStringLiteral("您无权使用此功能，请与系统管理员联系")});
        QCOMPARE(env.messages().last().icon, Messages::Icon::Critical);
        env.messages().clear();
        dialog->close();
        settle();

        // With b_hist the button works: picpath2 holds the stored file name, and the file is
        // opened from clcrm/AttechFiles.
        env.loginAs(QStringLiteral("anna"), TestEnvironment::rights(QStringLiteral("1"), {"b_hist"}));
        dialog = openOn(withFile);
        QCOMPARE(textOf(dialog, "picpath2"), QStringLiteral("doc.xls"));
        Kit::click(dialog, QStringLiteral("command2"));
        QCOMPARE(env.desktop().opened, QStringList{env.path(QStringLiteral("clcrm/AttechFiles/doc.xls"))});
        dialog->close();
        settle();

        // A member with no attachment opens nothing more, so the list still holds the one file
        // opened before.
        dialog = openOn(withoutFile);
        Kit::click(dialog, QStringLiteral("command2"));
        QCOMPARE(env.desktop().opened.size(), 1);
    }

    void popUpItemsOpenAnAddDialogForTheMemberAndClose()
    {
        TestEnvironment env;
        Db::Connection db = env.useLocalDatabase();
        const qint64 id = addMember(db, plainMember(QStringLiteral("张三")));
        // The recharge dialog of its own subsystem, standing in: it takes the
        // member while it loads.
        std::optional<MemberHandover> taken;
        // The pop-up's own items stand in for the add dialogs; "mnuhyfk" has none.
        QList<Opener> openers;
        // Drops the four commands the pop-up uses from the program's openers, so three of its
        // items have no opener at all.
        for (const Opener &o : ProgramOpeners::all()) {
            if (!QStringList{"frmsal", "mnuaction", "mnuNewCZ", "mnuhyfk"}.contains(o.command))
                openers << o;
        }
        // Stands in for the recharge opener and takes the handover when run; a non-empty result
        // shows the detail dialog still offered its member at that moment.
        openers << Opener{QStringLiteral("mnuNewCZ"), [&taken] { taken = MemberHandover::fromDetailDialog(); }};
        Openers::install(openers);
        frmCustDetail *dialog = openOn(id);
        Kit::type(dialog, {{"HY_BZ", "不保存"}});

        auto *list = dialog->findChild<QTreeWidget *>(QStringLiteral("ListView1"));
        // A right press on the list's viewport must pop up mnunew with its four items in this
        // order, each named by its command.
        QTest::mousePress(list->viewport(), Qt::RightButton, {}, QPoint(10, 10));
        auto *menu = dialog->findChild<QMenu *>(QStringLiteral("mnunew"));
        QVERIFY(menu && menu->isVisible());
        QStringList captions;
        for (const QAction *a : menu->actions())
            captions << a->objectName() + QLatin1Char('=') + a->text();
        QCOMPARE(captions, (QStringList{"frmsal=新建消费记录", "mnuaction=新建交往记录", "mnuNewCZ=会员充值", "mnuhyfk=新建会员反馈"}));
        menu->close();

        // An item whose dialog is not there does nothing.
        Kit::click(dialog, QStringLiteral("mnuhyfk"));
        QVERIFY(dialog->isVisible());

        // Choosing mnuNewCZ runs its opener with this member, then closes the dialog without
        // saving, so the typed HY_BZ is not written.
        Kit::click(dialog, QStringLiteral("mnuNewCZ"));
        settle();
        QVERIFY(taken);
        QCOMPARE(taken->id, QString::number(id));
        QCOMPARE(taken->name, QStringLiteral("张三"));
        QVERIFY(!WindowRegistry::isOpen<frmCustDetail>());
        QVERIFY(TableRows::row(db, QStringLiteral("company"), id, QStringLiteral("HY_ID")).value(QStringLiteral("HY_BZ")).toString().isEmpty());
    }

    void aRightPressOnAGroupPopsUpTheMenu()
    {
        TestEnvironment env;
        Db::Connection db = env.useLocalDatabase();
        frmCustDetail *dialog = openOn(addMember(db, plainMember(QStringLiteral("张三"))));
        auto *menu = dialog->findChild<QMenu *>(QStringLiteral("mnunew"));
        // A left press on the money group must not pop up the menu; a right press must.
        QTest::mousePress(dialog->findChild<QWidget *>(QStringLiteral("money")), Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(!menu->isVisible());
        QTest::mousePress(dialog->findChild<QWidget *>(QStringLiteral("money")), Qt::RightButton, {}, QPoint(5, 5));
        QVERIFY(menu->isVisible());
        menu->close();
    }

    void closesWhenAskedWithoutSaving()
    {
        TestEnvironment env;
        Db::Connection db = env.useLocalDatabase();
        env.loginAs(QStringLiteral("anna"), TestEnvironment::rights(QStringLiteral("1"), {"e_cust"}));
        const qint64 id = addMember(db, plainMember(QStringLiteral("张三")));
        frmCustDetail *dialog = openOn(id);
        Kit::type(dialog, {{"HY_XM", "不保存"}});
        // The notifier's close request closes the dialog without saving the typed name and without
        // asking anything.
        emit notifier().memberDetailCloseRequested();
        settle();
        QVERIFY(!WindowRegistry::isOpen<frmCustDetail>());
        QCOMPARE(TableRows::row(db, QStringLiteral("company"), id, QStringLiteral("HY_ID")).value(QStringLiteral("HY_XM")).toString(), QStringLiteral("张三"));
        QVERIFY(env.messages().shown().isEmpty());
    }

    void eachCallGetsAWindowOfItsOwn()
    {
        TestEnvironment env;
        Db::Connection db = env.useLocalDatabase();
        const qint64 first = addMember(db, plainMember(QStringLiteral("张三")));
        const qint64 caller = addMember(db, plainMember(QStringLiteral("李四")));
        frmCustDetail *single = openOn(first);

        appState().CurrentRecordId = {RecordKind::Member, qint32(caller)};
        // Each :call run opens a new window for the current member, even for the same member
        // twice; a key that names no member opens none.
        Openers::run(QStringLiteral("frmCustDetail:call"));
        Openers::run(QStringLiteral("frmCustDetail:call"));
        appState().CurrentRecordId = {RecordKind::Member, qint32(caller + 1)};
        Openers::run(QStringLiteral("frmCustDetail:call")); // names no member: nothing

        const QList<frmCustDetail *> windows = openDetailWindows();
        // The single dialog and the two windows of the caller: three visible windows, two of them
        // showing 李四.
        QCOMPARE(windows.size(), 3);
        QStringList names;
        for (frmCustDetail *w : windows)
            names << textOf(w, "HY_XM");
        names.sort();
        QCOMPARE(names, (QStringList{"张三", "李四", "李四"}));
        // The single dialog is still the one the openers find.
        QCOMPARE(WindowRegistry::find<frmCustDetail>(), single);
        // MemberDetailWindow now points at one of the :call windows, whose memberId is caller,
        // while the registry still returns the single dialog.
        QCOMPARE(qobject_cast<frmCustDetail *>(appState().MemberDetailWindow.data())->memberId(), caller);

        // closeAll must close the :call windows too and clear MemberDetailWindow.
        WindowRegistry::closeAll();
        settle();
        QVERIFY(openDetailWindows().isEmpty());
        QVERIFY(!appState().MemberDetailWindow);
    }
};

// QTEST_MAIN builds the application object the widgets need and runs every private slot, each
// _data slot first for its test.
QTEST_MAIN(TestFrmCustDetail)
#include "tst_frmcustdetail.moc"
