// The new-consumption dialog as an operator uses it: how it opens, takes its
// member, grows its product lines from the product list, keeps its totals,
// saves (one row per outcome) and where the main window opens it.

#include "pdfreceipts.h"
#include "salefixture.h"

#include "mainwindow/frmmain.h"
#include "openers.h"
#include "sales/productcatalogue.h"
#include "sales/productmgr.h"
#include "sales/salesadd.h"
#include "sales/setjifen.h"

#include "shared/data/state/appstate.h"
#include "shared/data/values/clock.h"
#include "shared/data/sessions/database.h"
#include "shared/data/state/notifier.h"
#include "shared/ui/twips.h"
#include "shared/ui/windowregistry.h"

#include "support/formdriver.h"
#include "support/messagerecorder.h"
#include "support/readfailure.h"
#include "support/testenvironment.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

using namespace SaleFixture;

namespace {

// The instant every test pins the clock to in init; the proposed sale number and the opening
// Sal_date both follow from its day.
const QDateTime moment(QDate(2026, 5, 31), QTime(9, 7, 2));

// Forwards unchanged to Kit::textOf so the tests can pass plain string literals as object names.
QString textOf(QWidget *w, const QString &name)
{
    return Kit::textOf(w, name);
}

// The member detail dialog as the add dialogs see it: its boxes text1,
// HY_NO and HY_XM.
class DetailDialog : public QWidget
{
public:
    // Builds the three edits the add dialog reads (text1 with the given id, HY_NO "A001" and a
    // fixed name in HY_XM) and registers itself as appState().MemberDetailWindow, which is how the
    // dialog finds an open detail dialog.
    DetailDialog(qint64 id)
    {
        // Each pair becomes a child line edit named after its first element, so the dialog can
        // reach it by findChild on this widget.
        for (const auto &[name, text] : {std::pair{"text1", QString::number(id)}, std::pair{"HY_NO", QStringLiteral("A001")},
                                         std::pair{"HY_XM", QStringLiteral("张三")}}) {
            auto *box = new QLineEdit(text, this);
            box->setObjectName(QLatin1String(name));
        }
        // Registered after the boxes exist, so anything that looks the window up finds all three
        // filled.
        appState().MemberDetailWindow = this;
    }
};

// Chooses the row of `product` in the open product list and selects it.
void pickFromList(const QString &product)
{
    // Assumes the list is already open and visible: pick() first clicks the line's Command3
    // button, which opens it.
    productmgr *list = WindowRegistry::find<productmgr>();
    QVERIFY(list && list->isVisible());
    auto *grid = list->findChild<QTableView *>(QStringLiteral("DataGrid1"));
    // Scans column 1 for an exact text match; with duplicate names the topmost row is chosen.
    for (int row = 0; row < grid->model()->rowCount(); ++row) {
        if (grid->model()->index(row, 1).data().toString() == product) {
            grid->setCurrentIndex(grid->model()->index(row, 1));
            // command2 is the list's choose button; picksGrowTheLines shows it closes the list and
            // fills the target line.
            Kit::click(list, QStringLiteral("command2"));
            return;
        }
    }
    // Reached only when no row matched, so a misspelt product fails the case by name.
    QFAIL(qPrintable(QStringLiteral("no product ") + product));
}

// Clicking Command3_<line> records the line in SelIndex and makes the dialog the pick target, so
// the choice from the list lands on that line.
void pick(SalesAdd *dialog, int line, const QString &product)
{
    Kit::click(dialog, QStringLiteral("Command3_%1").arg(line));
    pickFromList(product);
}

// The opener of another subsystem's window, recorded instead of run.
QStringList &openedElsewhere()
{
    // A function-local static, so the lambdas from recordOpenersOf can append to it without
    // capturing anything; it outlives each case, hence the clear below.
    static QStringList opened;
    return opened;
}

void recordOpenersOf(const QStringList &commands)
{
    // Cleared first so a case sees only the openings it caused itself.
    openedElsewhere().clear();
    // Stand-ins ahead of the real windows: the first opener of a name serves.
    QList<Opener> openers;
    // Each lambda captures its command by value, so it stays valid after this function returns.
    for (const QString &command : commands)
        openers.append({command, [command] { openedElsewhere() << command; }});
    // The recording entries come before ProgramOpeners::all(), and since the first opener of a
    // name serves, they shadow the real windows of those names while every other name still opens
    // normally.
    Openers::install(openers + ProgramOpeners::all());
}


} // namespace

// Each private slot is one case; QtTest runs init before and cleanup after each, so every case
// starts with a fresh environment, pinned clock, receipt capture and a database holding the shop,
// tea and one member.
class TestSalesAdd : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    // Holds the clock at moment for as long as this object lives.
    std::unique_ptr<Clock::Pinned> pinned;
    // Captures each receipt as text and as a PDF under the environment's home; setOffline makes it
    // act as if no printer exists.
    std::unique_ptr<PdfReceipts> receipts;
    Db::Connection db;
    // Id of the member added in init; 0 until init has run.
    qint64 member = 0;

private slots:
    void init()
    {
        // Order matters: receipts uses env->home() and the connection comes from env, so env must
        // exist first.
        env = std::make_unique<TestEnvironment>();
        pinned = std::make_unique<Clock::Pinned>(moment);
        receipts = std::make_unique<PdfReceipts>(env->home());
        db = env->useLocalDatabase();
        env->loginAs(QStringLiteral("anna"), TestEnvironment::rights(QStringLiteral("1"), {}, true));
        // Coffee, which later cases pick without adding it, is not added here, so it comes with
        // shop(db).
        shop(db);
        // Judging by the totals the cases expect, 8 is tea's list price, 6 its preferential price
        // and 1 its points per unit.
        addProduct(db, QStringLiteral("茶"), 8, 6, 1, 20);
        // The last three numbers read back as balance 100, count 10 and points 100 in
        // takesItsMember; with no type argument the member shows 金卡 at rate 85.
        member = addMember(db, QStringLiteral("储值卡"), 100, 10, 100);
    }
    void cleanup()
    {
        // Receipts and the connection go before env, which owns the home and database they use;
        // the clock is unpinned last.
        receipts.reset();
        db = Db::Connection();
        env.reset();
        pinned.reset();
    }

    void opensAsDesigned()
    {
        // Opened through the registry, so later lookups by type find this same window.
        SalesAdd *dialog = WindowRegistry::open<SalesAdd>();
        QCOMPARE(dialog->windowTitle(), QStringLiteral("会员消费"));
        // The designed size is in twips (7440 x 9330); Twips::innerSize turns it into the pixel
        // client size.
        QCOMPARE(dialog->size(), Twips::innerSize(7440, 9330));
        QStringList frames;
        for (const QGroupBox *frame : dialog->findChildren<QGroupBox *>())
            frames << frame->title();
        // The comparison is order-sensitive, so the three frames must also be found in this order.
        QCOMPARE(frames, (QStringList{"会员信息", "本次消费结算", "销售产品"}));
        QCOMPARE(dialog->findChild<QDateEdit *>(QStringLiteral("Sal_date"))->date(), QDate(2026, 5, 31));
        // The proposal is built from the pinned day and the shop's counter; numberGivenAtTheSave
        // shows how the counter moves when it is used.
        QCOMPARE(textOf(dialog, "Sal_NO"), QStringLiteral("XF260531-0005"));
        for (const char *zero : {"totalMx", "receivemoney", "Text1", "Text2"})
            QCOMPARE(textOf(dialog, zero), QStringLiteral("0"));
        for (const char *empty : {"field1", "field2", "CustName", "sales_connect", "LB_ZKR", "LB_KK"})
            QVERIFY2(textOf(dialog, empty).isEmpty(), empty);
        // The remark box opens showing the hint, which remarkHintGivesWay shows clearing on focus.
        QCOMPARE(textOf(dialog, "HtContent"), SalesAdd::remarkHint());
        QVERIFY(!dialog->findChild<QCheckBox *>(QStringLiteral("GK"))->isChecked());
        // ckflag starts checked; in save, clearing it for the "unprinted" case leaves
        // receipts->printed() empty, so it governs printing.
        QVERIFY(dialog->findChild<QCheckBox *>(QStringLiteral("ckflag"))->isChecked());
        for (const char *hidden : {"KH_ID", "SelIndex"})
            QVERIFY(!dialog->findChild<QLineEdit *>(QLatin1String(hidden))->isVisible());
        // SelIndex holds 计数 until a line's button is clicked, after which it holds that line's
        // index.
        QCOMPARE(textOf(dialog, "SelIndex"), QStringLiteral("计数"));
        QCOMPARE(textOf(dialog, "command1"), QStringLiteral("保存"));
        QCOMPARE(textOf(dialog, "command2"), QStringLiteral("关闭"));

        // Line 0 only, as designed; its locked and its typed boxes.
        auto *frame = dialog->findChild<QGroupBox *>(QStringLiteral("Frame3"));
        // Rectangles in twips as x, y, width, height inside Frame3; each one is converted edge by
        // edge with Twips::px, so the expected pixels follow the same per-value rounding.
        const QMap<QString, QRect> places = {
            {"product_0", {280, 480, 1390, 285}},  {"description_0", {1680, 480, 1680, 285}},
            {"Price_0", {3360, 480, 840, 285}},    {"Yfprice_0", {4200, 480, 840, 285}},
            {"num_0", {5040, 480, 855, 285}},      {"TotalSM_0", {5900, 480, 1095, 285}},
        };
        for (auto it = places.begin(); it != places.end(); ++it) {
            auto *box = frame->findChild<QLineEdit *>(it.key());
            // Each box must exist, be shown and start empty; the key names the failing box.
            QVERIFY2(box && box->isVisible() && box->text().isEmpty(), qPrintable(it.key()));
            QCOMPARE(box->geometry(), QRect(Twips::px(it->x()), Twips::px(it->y()), Twips::px(it->width()),
                                            Twips::px(it->height())));
        }
        // The locked boxes are filled by a product pick or the member lookup; the typed ones are
        // what the operator may enter or override.
        for (const char *locked : {"product_0", "Price_0", "Yfprice_0", "TotalSM_0", "CustName", "sales_connect"})
            QVERIFY2(dialog->findChild<QLineEdit *>(QLatin1String(locked))->isReadOnly(), locked);
        for (const char *typed : {"description_0", "num_0", "totalMx", "Text1", "field1"})
            QVERIFY2(!dialog->findChild<QLineEdit *>(QLatin1String(typed))->isReadOnly(), typed);
        auto *image = dialog->findChild<QToolButton *>(QStringLiteral("Command3_0"));
        QCOMPARE(image->toolTip(), QStringLiteral("点击选择商品"));
        QVERIFY(!dialog->findChild<QLineEdit *>(QStringLiteral("product_1")));
    }

    void takesItsMember_data()
    {
        QTest::addColumn<int>("source"); // 0 nothing, 1 detail dialog, 2 handed-over member, 3 handed-over sale
        QTest::addColumn<bool>("shown");
        QTest::newRow("right after the start: 0, nobody") << 0 << false;
        QTest::newRow("the open member detail dialog") << 1 << true;
        QTest::newRow("the member handed over last") << 2 << true;
        // A sale id equal to the member's number must not be taken as that member, so this case
        // expects nobody.
        QTest::newRow("a sale handed over is no member") << 3 << false;
    }
    void takesItsMember()
    {
        QFETCH(int, source);
        QFETCH(bool, shown);
        // Kept alive until the case ends so the dialog can read it while opening.
        std::unique_ptr<DetailDialog> detail;
        if (source == 1) {
            detail = std::make_unique<DetailDialog>(member);
            // CurrentRecordId names another member (999) at the same time, so this case passes
            // only if the open detail dialog wins over the handed-over id.
            appState().CurrentRecordId = {RecordKind::Member, 999};
        }
        if (source == 2)
            appState().CurrentRecordId = {RecordKind::Member, qint32(member)};
        if (source == 3)
            appState().CurrentRecordId = {RecordKind::Sale, qint32(member)};
        SalesAdd *dialog = WindowRegistry::open<SalesAdd>();
        // With no member taken, KH_ID shows 0 and the card fields stay empty.
        QCOMPARE(textOf(dialog, "KH_ID"), shown ? QString::number(member) : QStringLiteral("0"));
        if (!shown) {
            QVERIFY(textOf(dialog, "CustName").isEmpty());
            QVERIFY(textOf(dialog, "LB_ZKR").isEmpty());
            return;
        }
        // The card the init member shows: type 金卡 at rate 85, with balance 100, points 100 and
        // count 10 as given to addMember; the expiry and total come from addMember's defaults.
        const QMap<QString, QString> card = {{"CustName", "A001"}, {"sales_connect", "张三"}, {"LB_HYJB", "金卡"},
                                             {"LB_klx", "储值卡"}, {"LB_kZT", "可用"},       {"LB_ZKR", "85"},
                                             {"LB_DQRQ", "2027/1/31"}, {"LB_ZJE", "0"},      {"LB_YE", "100"},
                                             {"LB_JF", "100"},    {"LB_CS", "10"}};
        for (auto it = card.begin(); it != card.end(); ++it)
            QCOMPARE(textOf(dialog, it.key()), it.value());
    }

    void aPickedMemberIsLookedUp()
    {
        const qint64 other = addMember(db, QStringLiteral("计次卡"), 0, 5, 7);
        const qint64 typeless = addMember(db, QStringLiteral("储值卡"), 0, 0, 0, QStringLiteral("没有的类别"));
        // The member chooser frmSelectKH is recorded instead of opened, so Command5 can be checked
        // to ask for it without a real window.
        recordOpenersOf({QStringLiteral("frmSelectKH")});
        SalesAdd *dialog = WindowRegistry::open<SalesAdd>();
        Kit::click(dialog, QStringLiteral("Command5"));
        QCOMPARE(openedElsewhere(), QStringList{QStringLiteral("frmSelectKH")});

        // The chooser reports its choice through memberPicked; the dialog looks the member up by
        // id, as the typeless case below shows by displaying A001 from the database rather than
        // the C003 sent with the signal.
        emit notifier().memberPicked(other, QStringLiteral("B002"), QStringLiteral("李四"));
        QCOMPARE(textOf(dialog, "KH_ID"), QString::number(other));
        // The other member's type, count 5 and points 7 come straight from its own row.
        QCOMPARE(textOf(dialog, "LB_klx"), QStringLiteral("计次卡"));
        QCOMPARE(textOf(dialog, "LB_CS"), QStringLiteral("5"));
        QCOMPARE(textOf(dialog, "LB_JF"), QStringLiteral("7"));

        // A member whose type has no row shows its own values, without a
        // discount rate: the totals then take the preferential total.
        emit notifier().memberPicked(typeless, QStringLiteral("C003"), QStringLiteral("王五"));
        QCOMPARE(textOf(dialog, "KH_ID"), QString::number(typeless));
        QCOMPARE(textOf(dialog, "CustName"), QStringLiteral("A001"));
        QCOMPARE(textOf(dialog, "sales_connect"), QStringLiteral("张三"));
        QCOMPARE(textOf(dialog, "LB_HYJB"), QStringLiteral("没有的类别"));
        QCOMPARE(textOf(dialog, "LB_klx"), QStringLiteral("储值卡"));
        QCOMPARE(textOf(dialog, "LB_YE"), QStringLiteral("0"));
        // Its type has no row in the type table, so LB_HYJB still shows the stored type name but
        // no rate is shown.
        QCOMPARE(textOf(dialog, "LB_ZKR"), QString());

        // A hidden dialog takes no member.
        dialog->hide();
        emit notifier().memberPicked(member, QStringLiteral("A001"), QStringLiteral("张三"));
        // KH_ID still holds the typeless member: memberPicked is ignored while the dialog is
        // hidden.
        QCOMPARE(textOf(dialog, "KH_ID"), QString::number(typeless));
    }

    // An old shop's twin member types, "vip" at 90 % and "VIP" at 80 %: a
    // member of "VIP" is shown VIP's rate and charged by it; a member of
    // "Vip", which reads as both, is shown none, and the window says why
    // and what to do, when he is shown and again at 保存, which books nothing.
    void aMemberOfTwinTypesIsChargedByHisSpelling()
    {
        // Dropping the unique index lets two types differing only in letter case be inserted side
        // by side.
        QVERIFY(Db::run(db, {QStringLiteral("drop index client_type_name_key"), {}}));
        QVERIFY(Db::run(db, {QStringLiteral("insert into client_type (client_type, zkrate) values ('vip', 90), ('VIP', 80)"), {}}));
        const qint64 ofVip = addMember(db, QStringLiteral("储值卡"), 100, 10, 100, QStringLiteral("VIP"));
        // "Vip" equals neither name exactly but reads as both under the loose comparison the
        // message describes (case, width, spaces, invisible characters).
        const qint64 unsure = addMember(db, QStringLiteral("储值卡"), 100, 10, 100, QStringLiteral("Vip"));
        const QString said = QStringLiteral("有 2 个会员类别的名称都读作“Vip”（只差大小写、全角半角、空格或看不见的字符），"
                                            "不知道是哪一个；请先在会员类别设置中给其中一个改名");

        appState().CurrentRecordId = {RecordKind::Member, qint32(ofVip)};
        QPointer<SalesAdd> dialog = WindowRegistry::open<SalesAdd>();
        // The exact spelling VIP picks VIP's 80, not vip's 90.
        QCOMPARE(textOf(dialog, "LB_ZKR"), QStringLiteral("80"));
        pick(dialog, 0, QStringLiteral("咖啡"));
        Kit::type(dialog, {{"num_0", "1"}, {"ckflag", false}});
        // Coffee's preferential 10 at rate 80 for quantity 1 gives 10 x 0.8 = 8.
        QCOMPARE(textOf(dialog, "Text1"), QStringLiteral("8"));
        Kit::click(dialog, QStringLiteral("command1"));
        QCOMPARE(env->messages().texts(), QStringList{QStringLiteral("销售记录录入操作成功！\n消费单号：XF260531-0005")});
        // 100 - 8 = 92 is taken off the card.
        QCOMPARE(value(db, QStringLiteral("select HY_YE from company where HY_ID = ?"), {ofVip}).toDouble(), 92.0);
        // qWait(0) runs the event loop once so the dialog's deletion after a successful save
        // completes, and the QPointer then reads null.
        QTest::qWait(0);
        QVERIFY(!dialog);

        env->messages().clear();
        appState().CurrentRecordId = {RecordKind::Member, qint32(unsure)};
        dialog = WindowRegistry::open<SalesAdd>();
        QCOMPARE(textOf(dialog, "LB_HYJB"), QStringLiteral("Vip"));
        QCOMPARE(textOf(dialog, "LB_ZKR"), QString());
        // The critical message appears already while opening, at the moment the member is shown.
        QCOMPARE(env->messages().texts(), QStringList{said});
        QCOMPARE(env->messages().last().icon, Messages::Icon::Critical);
        pick(dialog, 0, QStringLiteral("咖啡"));
        Kit::type(dialog, {{"num_0", "1"}, {"ckflag", false}});
        Kit::click(dialog, QStringLiteral("command1"));
        // The save says the same message again and books nothing: no sale row, the balance stays
        // 100 and coffee stays at 49, the stock left after the one sold above.
        QCOMPARE(env->messages().texts(), (QStringList{said, said}));
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(value(db, QStringLiteral("select count(*) from sales where companyid = ?"), {unsure}).toInt(), 0);
        QCOMPARE(value(db, QStringLiteral("select HY_YE from company where HY_ID = ?"), {unsure}).toDouble(), 100.0);
        QCOMPARE(value(db, QStringLiteral("select kcl from product where product = '咖啡'")).toDouble(), 49.0);
    }

    // A member that cannot be read is said, and the member shown before no
    // longer stands for the one chosen.
    void aMemberThatCannotBeReadIsSaid()
    {
        const qint64 other = addMember(db, QStringLiteral("计次卡"), 0, 5, 7);
        appState().CurrentRecordId = {RecordKind::Member, qint32(member)};
        SalesAdd *dialog = WindowRegistry::open<SalesAdd>();
        QCOMPARE(textOf(dialog, "LB_YE"), QStringLiteral("100"));
        env->messages().clear();
        // Renaming the member table away makes the next member lookup fail with a database error.
        QVERIFY(Db::run(db, {QStringLiteral("alter table company rename to company_gone"), {}}));
        emit notifier().memberPicked(other, QStringLiteral("B002"), QStringLiteral("李四"));
        // Exactly one critical message, whose text the fixture's saysWhyNot accepts.
        QCOMPARE(env->messages().shown().size(), 1);
        QVERIFY2(saysWhyNot(env->messages().last().text), qPrintable(env->messages().last().text));
        QCOMPARE(env->messages().last().icon, Messages::Icon::Critical);
        // KH_ID takes the chosen id while every shown field is emptied, so nothing of the previous
        // member stays beside it.
        QCOMPARE(textOf(dialog, "KH_ID"), QString::number(other));
        for (const char *shown : {"CustName", "sales_connect", "LB_klx", "LB_YE", "LB_JF", "LB_CS", "LB_ZKR"})
            QCOMPARE(textOf(dialog, shown), QString());
    }

    // The product picked, or the member shown, changed at another counter
    // before the save: a product renamed is sold under its name now; one
    // deleted, or the member deleted, is said, and nothing is written.
    void anotherCounterBetweenPickAndSave_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("the product renamed") << "renamed";
        QTest::newRow("the product deleted") << "deleted";
        QTest::newRow("the member deleted") << "member";
    }
    void anotherCounterBetweenPickAndSave()
    {
        QFETCH(QString, change);
        appState().CurrentRecordId = {RecordKind::Member, qint32(member)};
        SalesAdd *dialog = WindowRegistry::open<SalesAdd>();
        pick(dialog, 0, QStringLiteral("咖啡"));
        // db.another() opens a second connection to the same database, standing for the other
        // counter; it is released before the save.
        Db::Connection other = db.another();
        QVERIFY(other.isValid());
        // The id is read before the change so the renamed row can still be found afterwards.
        const qint64 coffee = value(db, QStringLiteral("select id from product where product = '咖啡'")).toLongLong();
        if (change == QLatin1String("renamed"))
            QVERIFY(ProductCatalogue::change(other, coffee, QStringLiteral("product"), QStringLiteral("拿铁")));
        else if (change == QLatin1String("deleted"))
            QCOMPARE(ProductCatalogue::remove(other, coffee), ProductCatalogue::Removed::Deleted);
        else
            QVERIFY(Db::run(other, {QStringLiteral("delete from company where HY_ID = ?"), {member}}));
        other = Db::Connection();
        env->messages().clear();
        Kit::click(dialog, QStringLiteral("command1"));

        // init leaves no sales, so this count is exactly what the save wrote.
        const int sales = value(db, QStringLiteral("select count(*) from sales")).toInt();
        // QList::value(0) yields a default Box when nothing was shown, so the text checks below
        // fail rather than crash.
        const Messages::Box said = env->messages().shown().value(0);
        if (change == QLatin1String("renamed")) {
            QCOMPARE(sales, 1);
            QVERIFY2(said.text.startsWith(QStringLiteral("销售记录录入操作成功！")), qPrintable(said.text));
            QCOMPARE(value(db, QStringLiteral("select productname from SalesMX")).toString(), QStringLiteral("拿铁"));
            // The line is booked under the new name and the stock of that same row drops from 50
            // to 49.
            QCOMPARE(value(db, QStringLiteral("select kcl from product where id = ?"), {coffee}).toDouble(), 49.0);
            return;
        }
        QCOMPARE(sales, 0);
        QCOMPARE(env->messages().shown().size(), 1);
        QVERIFY(dialog->isVisible());
        if (change == QLatin1String("deleted")) {
            QCOMPARE(said.text, QStringLiteral("第1行的产品“咖啡”已在其他工作站删除，没有保存；请重新选择"));
            QCOMPARE(said.icon, Messages::Icon::Critical);
            QCOMPARE(said.title, QStringLiteral("会员消费"));
            // The deleted product stays in its line so the operator sees which one to pick again.
            QCOMPARE(textOf(dialog, "product_0"), QStringLiteral("咖啡"));
            return;
        }
        // Not "客户还没选选定": the member shown is gone, and no longer shown.
        QCOMPARE(said.text, QStringLiteral("会员“张三”已在其他工作站删除，没有保存；请重新选择"));
        // The member fields are cleared, KH_ID to empty rather than 0, so the gone member no
        // longer appears chosen.
        for (const char *cleared : {"KH_ID", "CustName", "sales_connect", "LB_YE", "LB_klx"})
            QCOMPARE(textOf(dialog, cleared), QString());
        QCOMPARE(textOf(dialog, "product_0"), QStringLiteral("咖啡"));
    }

    void memberNumberOpensTheMember()
    {
        // The detail window frmCustDetail is recorded instead of opened.
        recordOpenersOf({QStringLiteral("frmCustDetail")});
        appState().CurrentRecordId = {RecordKind::Member, qint32(member)};
        SalesAdd *dialog = WindowRegistry::open<SalesAdd>();
        // CurrentRecordId is switched to a sale before the double click, so the check below proves
        // the double click sets it back to the dialog's own member before opening the detail
        // window.
        appState().CurrentRecordId = {RecordKind::Sale, 5};
        QTest::mouseDClick(dialog->findChild<QLineEdit *>(QStringLiteral("CustName")), Qt::LeftButton);
        QCOMPARE(openedElsewhere(), QStringList{QStringLiteral("frmCustDetail")});
        QCOMPARE(appState().CurrentRecordId.idOf(RecordKind::Member), qint32(member));
    }

    void picksGrowTheLines()
    {
        appState().CurrentRecordId = {RecordKind::Member, qint32(member)};
        SalesAdd *dialog = WindowRegistry::open<SalesAdd>();
        Kit::click(dialog, QStringLiteral("Command3_0"));
        QCOMPARE(textOf(dialog, "SelIndex"), QStringLiteral("0"));
        // ProductPickTarget is how the product list knows which dialog receives its choice.
        QCOMPARE(appState().ProductPickTarget.data(), dialog);
        pickFromList(QStringLiteral("咖啡"));
        // Choosing a product closes the list.
        QVERIFY(!WindowRegistry::isOpen<productmgr>());
        QCOMPARE(textOf(dialog, "product_0"), QStringLiteral("咖啡"));
        QCOMPARE(textOf(dialog, "Price_0"), QStringLiteral("12"));
        QCOMPARE(textOf(dialog, "Yfprice_0"), QStringLiteral("10"));
        // TotalSM_0 matches coffee's 5 points per unit at quantity 1, not a money amount.
        QCOMPARE(textOf(dialog, "TotalSM_0"), QStringLiteral("5"));
        QCOMPARE(textOf(dialog, "num_0"), QStringLiteral("1"));
        // A pick on the last line adds an empty line below it with its quantity box shown.
        QCOMPARE(textOf(dialog, "product_1"), QString());
        QVERIFY(dialog->findChild<QLineEdit *>(QStringLiteral("num_1"))->isVisible());
        // One coffee: list total 12, preferential 10, Text1 10 x 0.85 = 8.5 at the member's rate,
        // and field1 takes the 5 points.
        QCOMPARE(textOf(dialog, "totalMx"), QStringLiteral("12"));
        QCOMPARE(textOf(dialog, "receivemoney"), QStringLiteral("10"));
        QCOMPARE(textOf(dialog, "Text1"), QStringLiteral("8.5"));
        QCOMPARE(textOf(dialog, "field1"), QStringLiteral("5"));

        pick(dialog, 1, QStringLiteral("茶"));
        pick(dialog, 2, QStringLiteral("咖啡"));
        // After three picks there is one empty line (3) and no fifth line.
        QCOMPARE(textOf(dialog, "product_3"), QString());
        QVERIFY(!dialog->findChild<QLineEdit *>(QStringLiteral("product_4")));
        auto top = [dialog](const QString &name) { return dialog->findChild<QWidget *>(name)->y(); };
        for (int i = 1; i <= 3; ++i) {
            // Buttons step 290 twips per line and boxes 285; for i = 2 that is 1060 and 1050 twips
            // from the frame top.
            QCOMPARE(top(QStringLiteral("Command3_%1").arg(i)), Twips::px(480 + 290 * i));
            QCOMPARE(top(QStringLiteral("num_%1").arg(i)), Twips::px(480 + 285 * i));
        }
        // List prices 12 + 8 + 12 = 32; preferential 10 + 6 + 10 = 26.
        QCOMPARE(textOf(dialog, "totalMx"), QStringLiteral("32"));
        QCOMPARE(textOf(dialog, "receivemoney"), QStringLiteral("26"));

        // Picking line 0 again replaces it and adds no line.
        Kit::type(dialog, {{"num_0", "4"}});
        // The quantity typed as 4 is reset to 1 by the new pick.
        pick(dialog, 0, QStringLiteral("茶"));
        QCOMPARE(textOf(dialog, "product_0"), QStringLiteral("茶"));
        QCOMPARE(textOf(dialog, "num_0"), QStringLiteral("1"));
        QCOMPARE(textOf(dialog, "product_1"), QStringLiteral("茶"));
        QCOMPARE(textOf(dialog, "product_2"), QStringLiteral("咖啡"));
        QVERIFY(!dialog->findChild<QLineEdit *>(QStringLiteral("product_4")));
        QCOMPARE(textOf(dialog, "totalMx"), QStringLiteral("28"));

        // Lines past the frame's edge are hidden by it and still count.
        for (int i = 3; i < 10; ++i)
            pick(dialog, i, QStringLiteral("茶"));
        auto *frame = dialog->findChild<QGroupBox *>(QStringLiteral("Frame3"));
        const QWidget *ninth = dialog->findChild<QWidget *>(QStringLiteral("num_9"));
        QVERIFY(ninth->y() > frame->height());
        QCOMPARE(textOf(dialog, "totalMx"), QStringLiteral("84"));
    }

    // A line added while line 0 shows a long figure smaller takes line 0's
    // own size, not the smaller one.
    void aNewLineTakesTheOwnSizeOfLineZero()
    {
        SalesAdd *dialog = WindowRegistry::open<SalesAdd>();
        pick(dialog, 0, QStringLiteral("咖啡"));
        auto *first = dialog->findChild<QLineEdit *>(QStringLiteral("Price_0"));
        const int own = QFontInfo(first->font()).pixelSize();
        // A long figure makes the box shrink its font to fit; the assertion after it confirms the
        // shrink happened.
        first->setText(QStringLiteral("-99999999999.9999"));
        QVERIFY(QFontInfo(first->font()).pixelSize() < own);
        pick(dialog, 1, QStringLiteral("茶"));
        QCOMPARE(QFontInfo(dialog->findChild<QLineEdit *>(QStringLiteral("Price_2"))->font()).pixelSize(), own);
    }

    void totalsFollowTheLines()
    {
        SalesAdd *dialog = WindowRegistry::open<SalesAdd>();
        pick(dialog, 0, QStringLiteral("咖啡"));
        // With no member there is no rate, so Text1 takes the preferential total 10.
        QCOMPARE(textOf(dialog, "Text1"), QStringLiteral("10")); // no member shown yet
        emit notifier().memberPicked(member, QStringLiteral("A001"), QStringLiteral("张三"));
        // Choosing a member alone does not recompute; the rate applies at the next line change.
        QCOMPARE(textOf(dialog, "Text1"), QStringLiteral("10")); // the member alone recomputes nothing
        Kit::type(dialog, {{"Text1", "50"}});
        // The quantity change recomputes over the typed 50: 3 x 10 x 0.85 = 25.5, and field1
        // becomes 3 x 5 = 15.
        Kit::type(dialog, {{"num_0", "3"}});
        QCOMPARE(textOf(dialog, "totalMx"), QStringLiteral("36"));
        QCOMPARE(textOf(dialog, "receivemoney"), QStringLiteral("30"));
        QCOMPARE(textOf(dialog, "Text1"), QStringLiteral("25.5"));
        QCOMPARE(textOf(dialog, "field1"), QStringLiteral("15"));
    }

    void remarkHintGivesWay()
    {
        SalesAdd *dialog = WindowRegistry::open<SalesAdd>();
        // Activated so the focus event is handled as for the active window.
        dialog->activateWindow();
        auto *remark = dialog->findChild<QPlainTextEdit *>(QStringLiteral("HtContent"));
        QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
        // The first focus-in clears the hint.
        QApplication::sendEvent(remark, &in);
        QVERIFY(remark->toPlainText().isEmpty());
        remark->setPlainText(QStringLiteral("少糖"));
        // A second focus-in with real text leaves it: only the hint gives way.
        QApplication::sendEvent(remark, &in);
        QCOMPARE(remark->toPlainText(), QStringLiteral("少糖"));
    }

    void save_data()
    {
        QTest::addColumn<QString>("outcome");
        QTest::newRow("saved with its receipt") << "saved";
        QTest::newRow("saved, no receipt asked") << "unprinted";
        QTest::newRow("saved, no printer") << "noprinter";
        QTest::newRow("no member chosen") << "nomember";
        QTest::newRow("a quantity too large") << "toolarge";
        QTest::newRow("a number another sale holds") << "taken";
        QTest::newRow("the discounted amount no number") << "notanumber";
        QTest::newRow("the database refuses") << "failed";
    }
    void save()
    {
        QFETCH(QString, outcome);
        // The "nomember" case leaves CurrentRecordId unset, so the dialog opens with member 0.
        if (outcome != QLatin1String("nomember"))
            appState().CurrentRecordId = {RecordKind::Member, qint32(member)};
        // The trigger aborts any update of the member table, so the balance write fails mid-save;
        // the unchanged coffee stock checked below shows the stock change is undone too.
        if (outcome == QLatin1String("failed"))
            QVERIFY(Db::run(db, {QStringLiteral("create trigger refuse before update on company"
                                                " begin select raise(abort, 'disk is full'); end"),
                                 {}}));
        // Offline makes printing fail while the sale itself still stands.
        receipts->setOffline(outcome == QLatin1String("noprinter"));
        // A 21-digit quantity is far beyond the range the save accepts.
        const QString quantity = outcome == QLatin1String("toolarge") ? QStringLiteral("100000000000000000000") : QStringLiteral("3");
        const int held = outcome == QLatin1String("taken") ? 1 : 0;
        // A sale already holding this number; it is typed into Sal_NO below so the save hits an
        // existing number.
        if (held)
            QVERIFY(Db::run(db, {QStringLiteral("insert into sales (Sal_NO) values ('XF260530-0001')"), {}}));
        QPointer<SalesAdd> dialog = WindowRegistry::open<SalesAdd>();
        pick(dialog, 0, QStringLiteral("咖啡"));
        Kit::type(dialog, {{"num_0", quantity}, {"HtContent", "少糖"}, {"ckflag", outcome != QLatin1String("unprinted")}});
        if (held)
            Kit::type(dialog, {{"Sal_NO", "XF260530-0001"}});
        if (outcome == QLatin1String("notanumber"))
            Kit::type(dialog, {{"Text1", "abc"}});
        // Spies are set just before the click so they count only what the save emits.
        QSignalSpy lists(&notifier(), &Notifier::listRequested);
        QSignalSpy members(&notifier(), &Notifier::memberChanged);
        Kit::click(dialog, QStringLiteral("command1"));
        // The pre-inserted sale is subtracted, so 0 means the save wrote nothing.
        const int sales = value(db, QStringLiteral("select count(*) from sales")).toInt() - held;

        if (outcome == QLatin1String("saved") || outcome == QLatin1String("unprinted")
            || outcome == QLatin1String("noprinter")) {
            QStringList said{QStringLiteral("销售记录录入操作成功！\n消费单号：XF260531-0005")};
            // The sale stands; the operator learns the receipt did not come out.
            if (outcome == QLatin1String("noprinter"))
                said << QStringLiteral("没有可用的打印机，小票未打印");
            QCOMPARE(env->messages().texts(), said);
            QCOMPARE(env->messages().last().icon, Messages::Icon::None);
            QCOMPARE(sales, 1);
            // 3 x 10 x 0.85 = 25.5 is taken off the card as 26 (the LB_KK rounding in
            // chargedAsCounted): 100 - 26 = 74; stock 50 - 3 = 47.
            QCOMPARE(value(db, QStringLiteral("select HY_YE from company where HY_ID = ?"), {member}).toDouble(), 74.0);
            QCOMPARE(value(db, QStringLiteral("select kcl from product where product = '咖啡'")).toDouble(), 47.0);
            // One refresh request for the sales list and one change notice for the member.
            QCOMPARE(lists.size(), 1);
            QCOMPARE(lists.first().at(0).toString(), QStringLiteral("SalesList"));
            QCOMPARE(members.size(), 1);
            QCOMPARE(members.first().at(0).toLongLong(), member);
            // Lets the deferred close run before checking the dialog is gone.
            QTest::qWait(0);
            QVERIFY(!WindowRegistry::isOpen<SalesAdd>());
            if (outcome != QLatin1String("saved")) {
                QVERIFY(receipts->printed().isEmpty());
                return;
            }
            QCOMPARE(receipts->printed().size(), 1);
            QVERIFY(receipts->printed().first().contains(QStringLiteral("帐户余额：74 元  可用积分： 87 ")));
            // The PDF text is checked only when the tool returned text.
            const QString pdf = PdfReceipts::tool(QStringLiteral("pdftotext"), {receipts->file(1), QStringLiteral("-")});
            if (!pdf.isEmpty())
                QVERIFY2(pdf.contains(QStringLiteral("会员编号：A001")), qPrintable(pdf));
            return;
        }
        // Refused or failed: nothing written, nothing printed, the dialog
        // keeps what was entered.
        QCOMPARE(sales, 0);
        QVERIFY(receipts->printed().isEmpty());
        QCOMPARE(lists.size(), 0);
        // On any refusal the dialog stays open and keeps the quantity and remark entered.
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(textOf(dialog, "num_0"), quantity);
        QCOMPARE(textOf(dialog, "HtContent"), QStringLiteral("少糖"));
        QCOMPARE(env->messages().shown().size(), 1);
        const Messages::Box box = env->messages().last();
        if (outcome == QLatin1String("nomember")) {
            QCOMPARE(box.text, QStringLiteral("客户还没选选定"));
            // This refusal uses the program's title and no icon, unlike the others, which are
            // critical under 会员消费.
            QCOMPARE(box.title, QStringLiteral("澄岚会员管理系统"));
            QCOMPARE(box.icon, Messages::Icon::None);
        } else if (outcome == QLatin1String("toolarge") || outcome == QLatin1String("taken")
                   || outcome == QLatin1String("notanumber")) {
            const QString said = outcome == QLatin1String("toolarge") ? QStringLiteral("第1行数量超出范围（-21474836 至 21474836）")
                                 : outcome == QLatin1String("taken") ? QStringLiteral("消费单号已存在，请换一个")
                                                                     : QStringLiteral("折后金额不是数值");
            QCOMPARE(box.text, said);
            QCOMPARE(box.title, QStringLiteral("会员消费"));
            QCOMPARE(box.icon, Messages::Icon::Critical);
            // Stock 50 and balance 100 show nothing was booked.
            QCOMPARE(value(db, QStringLiteral("select kcl from product where product = '咖啡'")).toDouble(), 50.0);
            QCOMPARE(value(db, QStringLiteral("select HY_YE from company where HY_ID = ?"), {member}).toDouble(), 100.0);
            // Sal_NO keeps the typed number in the "taken" case and the proposal otherwise.
            QCOMPARE(textOf(dialog, "Sal_NO"), held ? QStringLiteral("XF260530-0001") : QStringLiteral("XF260531-0005"));
            if (outcome == QLatin1String("notanumber"))
                QCOMPARE(textOf(dialog, "Text1"), QStringLiteral("abc"));
        } else {
            // The text starts with the refusal and goes on with the database's own reason.
            QVERIFY2(box.text.startsWith(QStringLiteral("保存失败：数据库拒绝写入")), qPrintable(box.text));
            QCOMPARE(box.icon, Messages::Icon::Critical);
            QCOMPARE(value(db, QStringLiteral("select kcl from product where product = '咖啡'")).toDouble(), 50.0);
        }
    }

    // Points the window computed (points per unit x quantity) are taken as
    // the save counts them, never refused; so is a fraction typed into
    // 使用积分. What comes off the card and the points shows beside 折后金额
    // before the save, and the receipt prints it.
    void chargedAsCounted_data()
    {
        QTest::addColumn<QString>("product");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("typed"); // into 使用积分 afterwards; empty: as computed
        QTest::addColumn<QString>("points"); // 使用积分 as shown and stored
        QTest::addColumn<QString>("discounted");
        QTest::addColumn<QString>("charge"); // LB_KK
        QTest::addColumn<double>("balance");
        QTest::addColumn<double>("memberPoints");
        // Preferential prices and points: 饼干 4 and 2.5, 茶 6 and 1, 咖啡 10 and 5; at 85 %.
        QTest::newRow("2.5 x 1") << "饼干" << "1" << "" << "2.5" << "3.4" << "本次扣卡 3 元，扣积分 2" << 97.0 << 98.0;
        // Tea 6 x 1.5 x 0.85 = 7.65 is charged 8; points 1.5 x 1 = 1.5 give 2.
        QTest::newRow("1.5 x 1") << "茶" << "1.5" << "" << "1.5" << "7.65" << "本次扣卡 8 元，扣积分 2" << 92.0 << 98.0;
        // 4 x 2 x 0.85 = 6.8 is charged 7; points 5 stay 5.
        QTest::newRow("2.5 x 2") << "饼干" << "2" << "" << "5" << "6.8" << "本次扣卡 7 元，扣积分 5" << 93.0 << 95.0;
        // 12.5 typed over the computed 15; 25.5 is charged 26 and the points 12.5 give 12.
        QTest::newRow("12.5 typed, 25.5 charged") << "咖啡" << "3" << "12.5" << "12.5" << "25.5"
                                                  << "本次扣卡 26 元，扣积分 12" << 74.0 << 90.0;
    }
    void chargedAsCounted()
    {
        QFETCH(QString, product);
        QFETCH(QString, quantity);
        QFETCH(QString, typed);
        QFETCH(QString, points);
        QFETCH(QString, discounted);
        QFETCH(QString, charge);
        QFETCH(double, balance);
        QFETCH(double, memberPoints);
        // Biscuits are added per case; by the same argument order as tea, 4 and 4 are its prices
        // and 2.5 its points per unit.
        addProduct(db, QStringLiteral("饼干"), 4, 4, 2.5, 50);
        appState().CurrentRecordId = {RecordKind::Member, qint32(member)};
        SalesAdd *dialog = WindowRegistry::open<SalesAdd>();
        // Before any pick LB_KK is empty.
        QCOMPARE(textOf(dialog, "LB_KK"), QString()); // nothing picked, nothing taken
        pick(dialog, 0, product);
        Kit::type(dialog, {{"num_0", quantity}});
        if (!typed.isEmpty())
            Kit::type(dialog, {{"field1", typed}});
        QCOMPARE(textOf(dialog, "field1"), points);
        QCOMPARE(textOf(dialog, "Text1"), discounted);
        QCOMPARE(textOf(dialog, "LB_KK"), charge);
        QVERIFY(dialog->findChild<QLabel *>(QStringLiteral("LB_KK"))->isVisible());

        // save() called directly returns its outcome without going through the button.
        QCOMPARE(dialog->save(), SalesAdd::SaveOutcome::Saved);
        QCOMPARE(env->messages().texts(), QStringList{QStringLiteral("销售记录录入操作成功！\n消费单号：XF260531-0005")});
        const QSqlRecord sale = row(db, QStringLiteral("select field1, Sal_ZHJE from sales"));
        // field1 is stored as shown, fraction included, and Sal_ZHJE holds the discounted amount.
        QCOMPARE(sale.value(0).toDouble(), points.toDouble());
        QCOMPARE(sale.value(1).toDouble(), discounted.toDouble());
        const QSqlRecord m = row(db, QStringLiteral("select HY_YE, HY_JF from company where HY_ID = ?"), {member});
        // Balance and points are compared to the whole units the line announced.
        QCOMPARE(m.value(0).toDouble(), balance);
        QCOMPARE(m.value(1).toDouble(), memberPoints);
        QCOMPARE(receipts->printed().size(), 1);
        // The receipt carries the charge line between the amount line and the balance line.
        QVERIFY2(receipts->printed().first().contains(QStringLiteral(" 元 \n") + charge + QStringLiteral("\n帐户余额：")),
                 qPrintable(receipts->printed().first()));
    }

    // The line says what the save would book and nothing else: no member
    // (the 0 the dialog opens with) gives none, nor does a box the save
    // refuses; a key that names no member shows none.
    void theLineSaysOnlyWhatTheSaveBooks()
    {
        SalesAdd *dialog = WindowRegistry::open<SalesAdd>();
        pick(dialog, 0, QStringLiteral("咖啡"));
        Kit::type(dialog, {{"num_0", "3"}});
        // The points are computed even without a member, yet LB_KK stays empty because member 0
        // books nothing.
        QCOMPARE(textOf(dialog, "field1"), QStringLiteral("15"));
        QCOMPARE(textOf(dialog, "LB_KK"), QString());

        emit notifier().memberPicked(member, QStringLiteral("A001"), QStringLiteral("张三"));
        Kit::type(dialog, {{"Text1", "25.5"}});
        // 25.5 is charged as 26, with the 15 points.
        QCOMPARE(textOf(dialog, "LB_KK"), QStringLiteral("本次扣卡 26 元，扣积分 15"));
        // Five decimals: the line clears and the save refuses with "at most 4 decimals", so the
        // line never shows a charge the save would not book.
        Kit::type(dialog, {{"Text1", "12.34567"}});
        QCOMPARE(textOf(dialog, "LB_KK"), QString());
        QCOMPARE(dialog->save(), SalesAdd::SaveOutcome::Stopped);
        QCOMPARE(env->messages().texts(), QStringList{QStringLiteral("折后金额最多 4 位小数")});
        // A quantity that is no number clears the line too.
        Kit::type(dialog, {{"Text1", "25.5"}, {"num_0", "2.5x"}});
        QCOMPARE(textOf(dialog, "LB_KK"), QString());
        Kit::type(dialog, {{"num_0", "3"}});
        QCOMPARE(textOf(dialog, "LB_KK"), QStringLiteral("本次扣卡 26 元，扣积分 15"));

        // An id with no member row clears every member field and the line, and no sale is booked.
        emit notifier().memberPicked(member + 100, QStringLiteral("Z999"), QStringLiteral("无此人"));
        for (const char *cleared : {"CustName", "sales_connect", "LB_klx", "LB_ZKR", "LB_YE", "LB_JF", "LB_CS", "LB_KK"})
            QVERIFY2(textOf(dialog, cleared).isEmpty(), cleared);
        QCOMPARE(value(db, QStringLiteral("select count(*) from sales")).toInt(), 0);
    }

    // Another counter recharges the member onto a count card while the sale
    // is open: the save books nothing, says why and shows the member as it
    // found him with the new line; saved again, it books that line.
    void aMemberChangedMeanwhileIsShownBeforeAnythingIsBooked()
    {
        appState().CurrentRecordId = {RecordKind::Member, qint32(member)};
        SalesAdd *dialog = WindowRegistry::open<SalesAdd>();
        pick(dialog, 0, QStringLiteral("咖啡"));
        // Text2 2 is the count to take off a count card; ckflag false so no receipt is printed.
        Kit::type(dialog, {{"num_0", "3"}, {"Text2", "2"}, {"ckflag", false}});
        const QString shown = QStringLiteral("本次扣卡 26 元，扣积分 15");
        QCOMPARE(textOf(dialog, "LB_KK"), shown);
        // Changed on db, outside the dialog, so its shown member no longer matches the row: it is
        // now a count card with 20 counts.
        QVERIFY(Db::run(db, {QStringLiteral("update company set HY_KLX = '计次卡', HY_CS = 20 where HY_ID = ?"), {member}}));

        // The save computes the charge it would book now; it differs from the line shown, so it
        // stops, shows both through chargeChangedMessage and refreshes the member and the line.
        QCOMPARE(dialog->save(), SalesAdd::SaveOutcome::Stopped);
        const QString now = QStringLiteral("本次扣卡 2 次，扣积分 15");
        QCOMPARE(env->messages().texts(), QStringList{SaleRecord::chargeChangedMessage(QStringLiteral("计次卡"), shown, now)});
        QCOMPARE(env->messages().last().icon, Messages::Icon::Critical);
        QCOMPARE(textOf(dialog, "LB_klx"), QStringLiteral("计次卡"));
        QCOMPARE(textOf(dialog, "LB_CS"), QStringLiteral("20"));
        QCOMPARE(textOf(dialog, "LB_KK"), now);
        QCOMPARE(value(db, QStringLiteral("select count(*) from sales")).toInt(), 0);
        const QString memberRow = QStringLiteral("select HY_YE, HY_CS, HY_JF from company where HY_ID = ?");
        // Counts still 20: nothing was booked.
        QCOMPARE(row(db, memberRow, {member}).value(1).toDouble(), 20.0);

        env->messages().clear();
        // The second save matches what is shown and books: balance untouched at 100, counts 20 - 2
        // = 18, points 87.
        QCOMPARE(dialog->save(), SalesAdd::SaveOutcome::Saved);
        const QSqlRecord m = row(db, memberRow, {member});
        QCOMPARE(m.value(0).toDouble(), 100.0);
        QCOMPARE(m.value(1).toDouble(), 18.0);
        QCOMPARE(m.value(2).toDouble(), 87.0);
    }

    // Two counters with the dialog open at once are proposed the same number;
    // each sale is stored, told and printed under its own. A number the
    // operator typed is kept and takes none from the counter.
    void numberGivenAtTheSave_data()
    {
        QTest::addColumn<QString>("typed"); // empty: the proposal left as it is
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<int>("counter");
        QTest::newRow("both proposed") << "" << QStringList{"XF260531-0005", "XF260531-0006"} << 6;
        QTest::newRow("the second typed") << "手工-17" << QStringList{"XF260531-0005", "手工-17"} << 5;
    }
    void numberGivenAtTheSave()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, stored);
        QFETCH(int, counter);
        appState().CurrentRecordId = {RecordKind::Member, qint32(member)};
        // Both dialogs are built before either saves, so both propose the same number; QPointer
        // because a successful save deletes the dialog.
        QList<QPointer<SalesAdd>> dialogs = {new SalesAdd, new SalesAdd};
        for (SalesAdd *dialog : dialogs) {
            QCOMPARE(textOf(dialog, "Sal_NO"), QStringLiteral("XF260531-0005"));
            pick(dialog, 0, QStringLiteral("咖啡"));
        }
        if (!typed.isEmpty())
            Kit::type(dialogs.at(1), {{"Sal_NO", typed}});
        for (SalesAdd *dialog : dialogs)
            QCOMPARE(dialog->save(), SalesAdd::SaveOutcome::Saved);
        QCOMPARE(env->messages().texts(), (QStringList{QStringLiteral("销售记录录入操作成功！\n消费单号：") + stored.at(0),
                                                      QStringLiteral("销售记录录入操作成功！\n消费单号：") + stored.at(1)}));
        QCOMPARE(receipts->printed().size(), 2);
        for (int i = 0; i < 2; ++i) {
            QVERIFY2(receipts->printed().at(i).contains(QStringLiteral("\n消费单号：") + stored.at(i) + QLatin1Char('\n')),
                     qPrintable(receipts->printed().at(i)));
            // The i-th sale is taken as the smallest Sal_ID plus i, so the two rows must have
            // consecutive ids in save order.
            QCOMPARE(value(db, QStringLiteral("select Sal_NO from sales where Sal_ID = (select min(Sal_ID) from sales) + ?"), {i})
                         .toString(),
                     stored.at(i));
        }
        // The counter ends at 6 when both used proposals and at 5 when the second was typed, so a
        // typed number does not advance it.
        QCOMPARE(value(db, QStringLiteral("select LSH from JSQ")).toInt(), counter);
    }

    void reachedFromTheMainWindow_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("window");
        QTest::newRow("menu 新建消费记录") << "mnu56577" << "SalesAdd";
        QTest::newRow("pop-up 新建消费记录") << "frmsal" << "SalesAdd";
        QTest::newRow("tree 新建消费记录") << "tree" << "SalesAdd";
        QTest::newRow("menu 商品设置") << "mnuFileRename" << "productmgr";
        QTest::newRow("menu 积分规则设置") << "mnuFileFind" << "SetJiFen";
    }
    void reachedFromTheMainWindow()
    {
        QFETCH(QString, command);
        QFETCH(QString, window);
        // The main window is loaded; each command below opens its window through it.
        auto *main = WindowRegistry::load<frmMain>();
        // Only the pop-up item is expected to ask the member detail dialog to close.
        QSignalSpy detailClose(&notifier(), &Notifier::memberDetailCloseRequested);
        if (command == QLatin1String("tree")) {
            auto *tree = main->findChild<QTreeWidget *>(QStringLiteral("tvTreeView"));
            const auto found = tree->findItems(QStringLiteral("新建消费记录"), Qt::MatchExactly | Qt::MatchRecursive);
            QCOMPARE(found.size(), 1);
            // The signal is emitted directly instead of simulating a mouse click on the item.
            emit tree->itemClicked(found.first(), 0);
        } else {
            auto *action = main->findChild<QAction *>(command);
            // The action must exist and be enabled under the rights given in init.
            QVERIFY(action && action->isEnabled());
            action->trigger();
        }
        QWidget *opened = nullptr;
        // Each command's window is looked up by type in the registry.
        if (window == QLatin1String("SalesAdd"))
            opened = WindowRegistry::find<SalesAdd>();
        else if (window == QLatin1String("productmgr"))
            opened = WindowRegistry::find<productmgr>();
        else
            opened = WindowRegistry::find<SetJiFen>();
        QVERIFY(opened && opened->isVisible());
        // After the pop-up item the member detail dialog closes.
        QCOMPARE(detailClose.size(), command == QLatin1String("frmsal") ? 1 : 0);
    }
};

QTEST_MAIN(TestSalesAdd)
#include "tst_salesadd.moc"
