/*
 * Tests the six history tabs of the member detail dialog and MemberHistory::rows behind them.
 * fillHistory seeds one member's rows beside rows that must stay out, openOn opens frmCustDetail
 * through its opener on appState().CurrentRecordId, and showTab clicks a tab and waits for its
 * rows before returning that tab's list. Call matching is checked directly against rows on SQLite
 * and, when a test server is available, PostgreSQL; the dialog tests then cover headers, key
 * order, rereading, a failed read, header sorting and double-click opening.
 */
#include "members/frmcustdetail.h"
#include "members/memberhistory.h"

#include "support/formdriver.h"
#include "support/tablerows.h"
#include "openers.h"
#include "shared/data/state/appstate.h"
#include "shared/data/sessions/database.h"
#include "shared/ui/openers.h"
#include "shared/ui/twips.h"
#include "shared/ui/windowregistry.h"

#include "support/messagerecorder.h"
#include "support/readfailure.h"
#include "support/testserver.h"
#include "support/testenvironment.h"

#include <QHeaderView>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

using TableRows::addMember;
using TableRows::insert;

namespace {

// A member with rows in every history table, beside another member's rows,
// owned by other operators and private, as every operator sees them here.
struct History
{
    qint64 member = 0;
    // Keys of the member's own rows per table; calls holds only the calls matching the member's
    // numbers.
    QList<qint64> lines, sales, interactions, recharges, feedback, calls; // in insertion order
};

// Inserts the member, then for each table the member's rows kept in h, plus rows that must stay
// off its tabs: one of the other member in SalesMX, sales, KH_ACT and service, and calls whose
// numbers are not the member's.
History fillHistory(Db::Connection db)
{
    History h;
    h.member = addMember(db, {{"HY_XM", "张三"}, {"HY_DH", "057188001234/057188005678"}, {"HY_Mobil", "13912345678"},
                              {"HY_CZZ", "bob"}, {"HY_GK", "0"}});
    // This telephone equals the number of the last call, which therefore belongs to no tab of the
    // member.
    const qint64 other = addMember(db, {{"HY_XM", "李四"}, {"HY_DH", "02166667777"}});
    // Date, product, price and quantity grow with i, so the highest key is the third line:
    // 2026-05-03, 产品3, 12.5 × 3 = 37.5 and quantity 3.
    for (int i = 1; i <= 3; ++i)
        h.lines << insert(db, QStringLiteral("SalesMX"), {{"companyid", h.member}, {"productname", QStringLiteral("产品%1").arg(i)},
                                                           {"salesdate", QStringLiteral("2026-05-0%1").arg(i)}, {"price", 12.5 * i},
                                                           {"num", i}, {"jifen", 2}, {"zk", 90}, {"unitprice", 11}});
    insert(db, QStringLiteral("SalesMX"), {{"companyid", other}, {"productname", "别人的"}});
    // Eleven sales make the sequence reach two digits, so sorting must compare "10" and "11" with
    // "9"; the eleventh is S11 with Sal_ZHJE 3.5 × 11 = 38.5.
    for (int i = 1; i <= 11; ++i)
        h.sales << insert(db, QStringLiteral("sales"), {{"companyid", h.member}, {"Sal_NO", QStringLiteral("S%1").arg(i, 2, 10, QLatin1Char('0'))},
                                                         {"Sal_date", "2026-05-02"}, {"Sal_ZJE", 5 * i}, {"Sal_SKJE", 4 * i},
                                                         {"Sal_ZHJE", 3.5 * i}, {"field1", 1}, {"Sal_CS", 0}, {"Sal_BZ", "备注"},
                                                         {"sal_CZZ", "bob"}, {"sal_gk", "0"}, {"field2", "x"}});
    insert(db, QStringLiteral("sales"), {{"companyid", other}, {"Sal_NO", "别人的"}});
    for (int i = 1; i <= 2; ++i)
        h.interactions << insert(db, QStringLiteral("KH_ACT"), {{"companyid", h.member}, {"BeginTime", "2026-05-03 09:30:00"},
                                                                 {"ActionType", "回访"}, {"Action_Connect", "张三"},
                                                                 {"Action_Discription", QStringLiteral("交往%1").arg(i)},
                                                                 {"Action_CZZ", "bob"}, {"public", "0"}, {"field1", "f1"}, {"field2", "f2"}});
    insert(db, QStringLiteral("KH_ACT"), {{"companyid", other}, {"Action_Discription", "别人的"}});
    for (int i = 1; i <= 2; ++i)
        h.recharges << insert(db, QStringLiteral("charge"), {{"companyid", h.member}, {"chr_time", "2026-04-01"}, {"HY_KLX", "储值卡"},
                                                              {"chr_JE", 100 * i}, {"chr_SJE", 10}, {"Chr_times", 0}, {"Chr_Stimes", 0},
                                                              {"description", "充值"}, {"DQtime", "2028-04-01"}, {"Chr_CZZ", "bob"}});
    for (int i = 1; i <= 2; ++i)
        h.feedback << insert(db, QStringLiteral("service"), {{"companyid", h.member}, {"service_Begintime", "2026-05-04 08:00:00"},
                                                              {"service_type", "投诉"}, {"service_end", "未完成"},
                                                              {"description", QStringLiteral("反馈%1").arg(i)},
                                                              {"service_CZZ", "bob"}, {"service_gk", "0"}});
    insert(db, QStringLiteral("service"), {{"companyid", other}, {"description", "别人的"}});
    // Calls carry no member key; they belong to a member only through the caller number.
    auto call = [db](const char *number) {
        return insert(db, QStringLiteral("CL_Cidlist"), {{"DateTime", "2026-05-01 10:00:00"}, {"CallerID", QString::fromUtf8(number)},
                                                         {"UserNO", "张三"}, {"Contant", "咨询"}, {"WavFile", "a.wav"}});
    };
    // The full first telephone, the second telephone without its area code, and the mobile.
    h.calls << call("057188001234") << call("88005678") << call("13912345678");
    call("567813912"); // across the end of the telephone and the start of the mobile
    // An empty number, contained in any text, which the tab must still leave out.
    call("");
    call("02166667777");
    return h;
}

// Takes the list by value; reversing insertion order gives highest key first because keys grow
// with each insert.
QList<qint64> reversed(QList<qint64> keys)
{
    std::reverse(keys.begin(), keys.end());
    return keys;
}

QStringList column(const QTreeWidget *list, int column)
{
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        out << list->topLevelItem(i)->text(column);
    return out;
}

QStringList asTexts(const QList<qint64> &keys)
{
    QStringList out;
    for (qint64 k : keys)
        out << QString::number(k);
    return out;
}

QStringList headers(const QTreeWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->columnCount(); ++i)
        out << list->headerItem()->text(i);
    return out;
}

// The dialog takes its member from CurrentRecordId, so it is set before the opener runs; the key
// is narrowed to qint32 for the handoff.
frmCustDetail *openOn(qint64 memberId)
{
    appState().CurrentRecordId = {RecordKind::Member, qint32(memberId)};
    Openers::run(QStringLiteral("frmCustDetail"));
    return WindowRegistry::find<frmCustDetail>();
}

// Clicks the tab bar as a user would; lists are named from one, so tab 0 is ListView1, and a
// failed wait gives null.
QTreeWidget *showTab(frmCustDetail *dialog, int tab)
{
    auto *tabs = dialog->findChild<QTabWidget *>(QStringLiteral("SSTab1"));
    QTabBar *bar = tabs->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
    // Its rows are read away from the window.
    if (!Kit::waitForWork(dialog))
        return nullptr;
    return dialog->findChild<QTreeWidget *>(QStringLiteral("ListView%1").arg(tab + 1));
}

void clickHeader(QTreeWidget *list, int section)
{
    QHeaderView *header = list->header();
    // sectionViewportPosition places the section after any scroll, so the click hits its middle.
    const QPoint at(header->sectionViewportPosition(section) + header->sectionSize(section) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

} // namespace

class TestMemberHistory : public QObject
{
    Q_OBJECT
private slots:
    // A call is the member's when the member's numbers contain its number,
    // exactly as written, on either engine.
    void callsMatchTheMembersNumbers_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("mobile");
        QTest::addColumn<QString>("caller");
        QTest::addColumn<bool>("listed");
        // Ten telephones ending 00 to 09; "88001207" sits in the eighth, while "88001210" is in
        // none and no "/" join forms it.
        QStringList many;
        for (int i = 0; i < 10; ++i)
            many << QStringLiteral("0571-880012%1").arg(i, 2, 10, QLatin1Char('0'));
        struct Case
        {
            const char *name;
            QString phone, mobile, caller;
            bool listed;
        };
        // "1234*" is found, so the telephone is followed by a star in the searched text, yet
        // "123413912" across into the mobile is not; matching keeps case and characters beyond the
        // basic plane, an empty caller never matches, and a quote in a stored number still matches
        // itself.
        const QList<Case> cases = {
            {"the telephone", "057188001234", "", "057188001234", true},
            {"the second of two telephones", "057188001234/057188005678", "", "057188005678", true},
            {"without the area code", "057188001234", "", "88001234", true},
            {"the mobile", "057188001234", "13912345678", "13912345678", true},
            {"across telephone and mobile", "057188001234", "13912345678", "123413912", false},
            {"another number", "057188001234", "13912345678", "02166667777", false},
            {"a call without a number", "057188001234", "13912345678", "", false},
            {"a member without numbers", "", "", "057188001234", false},
            {"a number with a quote", "0571'1", "", "0571'1", true},
            {"a short number inside", "057188001234", "", "8800", true},
            {"with the dash as written", "0571-88001234", "", "0571-8800", true},
            {"the end of the telephone marked", "057188001234", "", "1234*", true},
            {"letters as written", "0571-88ABC", "", "88ABC", true},
            {"letters in another case", "0571-88ABC", "", "88abc", false},
            {"beyond the basic plane", "0571\U0001F600888", "", "\U0001F60088", true},
            {"one of many telephones", many.join(QLatin1Char('/')), "", "88001207", true},
            {"none of many telephones", many.join(QLatin1Char('/')), "", "88001210", false},
        };
        // Every case runs on both engines, so the two dialects must agree row by row.
        for (const char *engine : {"sqlite", "postgresql"}) {
            for (const Case &c : cases) {
                QTest::addRow("%s: %s", engine, c.name) << QString::fromLatin1(engine) << c.phone << c.mobile << c.caller << c.listed;
            }
        }
    }
    void callsMatchTheMembersNumbers()
    {
        QFETCH(QString, engine);
        QFETCH(QString, phone);
        QFETCH(QString, mobile);
        QFETCH(QString, caller);
        QFETCH(bool, listed);
        // PostgreSQL rows are skipped, not failed, when no test server is reachable.
        const bool server = engine == QLatin1String("postgresql");
        if (server && !TestServer::available())
            QSKIP(qPrintable(TestServer::missing()));
        TestEnvironment env;
        Db::Connection db = env.useDatabase(server ? Dialect::Engine::Postgres : Dialect::Engine::Sqlite);
        const qint64 member = addMember(db, {{"HY_XM", "张三"}, {"HY_DH", phone}, {"HY_Mobil", mobile}});
        const qint64 call = insert(db, QStringLiteral("CL_Cidlist"), {{"DateTime", "2026-05-01 10:00:00"}, {"CallerID", caller}});
        // A failed read gives a false result; otherwise each row ends with the record's key.
        const auto rows = MemberHistory::rows(db, MemberHistory::Tab::Calls, member);
        QVERIFY(rows);
        QCOMPARE(rows->size(), listed ? 1 : 0);
        if (listed)
            QCOMPARE(rows->first().last().toLongLong(), call);
    }

    // Among many calls, the tab lists those the member's numbers contain, as
    // a test of every call for containment finds them, highest key first.
    void callsAreThoseTheNumbersContain_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("phone");
        // A shop keeps several numbers and words in the telephone box: a
        // text past what is cut into every piece.
        const QString several = QStringLiteral("0571-88001234/0571-88005678 店里 0571-88009999 仓库 0571-86661111 "
                                               "老板手机 13800001111 夜间 0571-88112233 转 806 传真 0571-88445566");
        for (const char *engine : {"sqlite", "postgresql"}) {
            QTest::addRow("%s: two telephones", engine) << QString::fromLatin1(engine)
                                                        << QStringLiteral("0571-88001234/0571-88005678");
            QTest::addRow("%s: a text of several numbers and words", engine) << QString::fromLatin1(engine) << several;
        }
    }
    void callsAreThoseTheNumbersContain()
    {
        QFETCH(QString, engine);
        QFETCH(QString, phone);
        const bool server = engine == QLatin1String("postgresql");
        if (server && !TestServer::available())
            QSKIP(qPrintable(TestServer::missing()));
        TestEnvironment env;
        Db::Connection db = env.useDatabase(server ? Dialect::Engine::Postgres : Dialect::Engine::Sqlite);
        const QString mobile = QStringLiteral("13912345678");
        const qint64 member = addMember(db, {{"HY_XM", "张三"}, {"HY_DH", phone}, {"HY_Mobil", mobile}});
        addMember(db, {{"HY_XM", "李四"}, {"HY_DH", "021-66667777"}});
        // Every piece of the numbers, some pieces in another case or with a
        // digit changed, and other numbers.
        const QString text = MemberHistory::phoneText(phone, mobile);
        QStringList callers;
        // Pieces start at every third character with lengths 1, 5, 9 and so on to the end; from 0
        // in a 12-character text they are 1, 5 and 9 long.
        for (int from = 0; from < text.size(); from += 3) {
            for (int length = 1; from + length <= text.size(); length += 4)
                callers << text.mid(from, length);
        }
        // Long ones that begin as a piece does and then part from it.
        for (const int from : {0, 5, 14})
            callers << text.mid(from, 20) + QStringLiteral("0") << text.mid(from, 30).toUpper() + QStringLiteral("x");
        // Another member's number, the mobile and a telephone each with one digit changed, an
        // empty caller and a lone star.
        callers << QStringLiteral("02166667777") << QStringLiteral("13912345679") << QStringLiteral("88001235")
                << QString() << QStringLiteral("*") << QStringLiteral("0571-88001234/0571-88005678*13912345678**");
        for (int i = 0; i < callers.size(); ++i)
            insert(db, QStringLiteral("CL_Cidlist"), {{"DateTime", QStringLiteral("2026-05-01 10:%1:00").arg(i % 60, 2, 10, QLatin1Char('0'))},
                                                      {"CallerID", callers.at(i)}});
        Db::Query before(db);
        // The expectation uses the dialect's own containment test of each CallerID in the whole
        // text, empty callers left out and highest key first.
        QVERIFY(before.exec({QStringLiteral("select ID from CL_Cidlist where CallerID <> '' and ")
                                      + Dialect::of(db).contains(QStringLiteral("?"), QStringLiteral("CallerID"))
                                      + QStringLiteral(" order by ID desc"),
                                  {text}}));
        QList<qint64> expected;
        while (before.next())
            expected << before.value(0).toLongLong();
        // More than half but not all callers match, so the comparison below mixes found and
        // passed-over calls.
        QVERIFY(expected.size() > callers.size() / 2);
        QVERIFY(expected.size() < callers.size());

        const auto rows = MemberHistory::rows(db, MemberHistory::Tab::Calls, member);
        QVERIFY(rows);
        QList<qint64> listed;
        for (const QVariantList &row : *rows)
            listed << row.last().toLongLong();
        // The tab must give exactly these keys in this order.
        QCOMPARE(listed, expected);
    }

    void everyTabListsTheMembersRowsHighestKeyFirst()
    {
        TestEnvironment env;
        Db::Connection db = env.useLocalDatabase();
        // An operator who may see only their own records, and has no rights.
        env.loginAs(QStringLiteral("carol"), TestEnvironment::rights(QStringLiteral("3")));
        const History h = fillHistory(db);
        frmCustDetail *dialog = openOn(h.member);
        QVERIFY(dialog);

        struct Expected
        {
            QStringList headers;
            QList<qint64> keys;
        };
        // Per tab the expected captions and the member's keys, highest first; the last header,
        // "id", is the key column.
        const QList<Expected> expected = {
            {{"序号", "销售日期", "产品", "单价", "数量", "使用积分", "id"}, reversed(h.lines)},
            {{"序号", "销售日期", "消费单号", "市场价", "优惠价", "折后价", "使用积分", "次数", "备注", "操作者", "自定义2", "id"},
             reversed(h.sales)},
            {{"序号", "交往时间", "交往类型", "联系人", "细节", "操作者", "自定义字段1", "自定义字段2", "id"}, reversed(h.interactions)},
            {{"序号", "充值日期", "卡类型", "充值", "送值", "充次数", "送次数", "备注", "到期时间", "操作者", "id"}, reversed(h.recharges)},
            {{"序号", "反馈时间", "反馈类型", "是否结束", "结束时间", "细节", "id"}, reversed(h.feedback)},
            {{"序号", "来电时间", "来电号码", "对方姓名", "来电内容", "录音文件", "id"}, reversed(h.calls)},
        };
        const QStringList captions = {"消费明细", "消费记录", "交往记录", "充值记录", "服务记录", "来电记录"};
        auto *tabs = dialog->findChild<QTabWidget *>(QStringLiteral("SSTab1"));
        QCOMPARE(tabs->count(), 6);
        // Each tab shows its caption, the expected keys in the last column and the numbers 1 to n
        // in column 0.
        for (int tab = 0; tab < 6; ++tab) {
            QCOMPARE(tabs->tabText(tab), captions.at(tab));
            QTreeWidget *list = showTab(dialog, tab);
            QVERIFY(list);
            QCOMPARE(headers(list), expected.at(tab).headers);
            const int keyColumn = list->columnCount() - 1;
            QCOMPARE(column(list, keyColumn), asTexts(expected.at(tab).keys));
            QStringList numbers;
            for (int i = 1; i <= expected.at(tab).keys.size(); ++i)
                numbers << QString::number(i);
            QCOMPARE(column(list, 0), numbers);
        }

        // Cells as stored, dates in the short format.
        QTreeWidget *lines = dialog->findChild<QTreeWidget *>(QStringLiteral("ListView1"));
        // The top line is the third: 2026-05-03 shows as 2026/5/3 and 12.5 × 3 as 37.5.
        QCOMPARE(lines->topLevelItem(0)->text(1), QStringLiteral("2026/5/3"));
        QCOMPARE(lines->topLevelItem(0)->text(2), QStringLiteral("产品3"));
        QCOMPARE(lines->topLevelItem(0)->text(3), QStringLiteral("37.5"));
        QCOMPARE(lines->topLevelItem(0)->text(4), QStringLiteral("3"));
        QTreeWidget *sales = dialog->findChild<QTreeWidget *>(QStringLiteral("ListView2"));
        // Column 5, 折后价, is Sal_ZHJE of the eleventh sale, 3.5 × 11 = 38.5.
        QCOMPARE(column(sales, 2).first(), QStringLiteral("S11"));
        QCOMPARE(column(sales, 5).first(), QStringLiteral("38.5"));
        QCOMPARE(column(sales, 9).first(), QStringLiteral("bob"));
        QTreeWidget *calls = dialog->findChild<QTreeWidget *>(QStringLiteral("ListView6"));
        // The top call is the mobile call, the last of the member's calls inserted, shown with its
        // time.
        QCOMPARE(calls->topLevelItem(0)->text(1), QStringLiteral("2026/5/1 10:00:00"));
        QCOMPARE(calls->topLevelItem(0)->text(5), QStringLiteral("a.wav"));
        // The key shows readable in the interaction list, hidden in the call list.
        QVERIFY(calls->isColumnHidden(6));
        QTreeWidget *interactions = dialog->findChild<QTreeWidget *>(QStringLiteral("ListView3"));
        // Column 8 is the interaction list's key column, kept at its width in twips.
        QCOMPARE(interactions->columnWidth(8), Twips::px(1100));
        // No tab raised a message while it was read.
        QVERIFY(env.messages().shown().isEmpty());
    }

    void aTabChosenAgainShowsWhatWasAddedMeanwhile()
    {
        TestEnvironment env;
        Db::Connection db = env.useLocalDatabase();
        const qint64 member = addMember(db, {{"HY_XM", "张三"}});
        frmCustDetail *dialog = openOn(member);
        QTreeWidget *sales = showTab(dialog, 1);
        QCOMPARE(sales->topLevelItemCount(), 0);
        // The headers are set even when no rows come back.
        QCOMPARE(headers(sales).size(), 12);
        const qint64 sale = insert(db, QStringLiteral("sales"), {{"companyid", member}, {"Sal_NO", "S1"}});
        // The sales tab is already current, so this shows that choosing it again rereads the list,
        // not only a change of tab.
        showTab(dialog, 1);
        QCOMPARE(column(sales, 11), QStringList{QString::number(sale)});
    }

    // A list that cannot be read says so rather than show the member no rows.
    void aTabThatCannotBeReadSaysSo()
    {
        TestEnvironment env;
        Db::Connection db = env.useLocalDatabase();
        const qint64 member = addMember(db, {{"HY_XM", "张三"}});
        frmCustDetail *dialog = openOn(member);
        // Messages from opening are cleared so the count below holds only the failed read.
        env.messages().clear();
        // Renaming the table makes the sales read fail while the dialog is open.
        QVERIFY(Db::run(db, {QStringLiteral("alter table sales rename to sales_gone"), {}}));
        QTreeWidget *sales = showTab(dialog, 1);
        QCOMPARE(sales->topLevelItemCount(), 0);
        QCOMPARE(env.messages().shown().size(), 1);
        QVERIFY2(saysWhyNot(env.messages().last().text), qPrintable(env.messages().last().text));
        QCOMPARE(env.messages().last().icon, Messages::Icon::Critical);
    }

    void aHeaderClickSortsAndTheNextTurnsTheOrder()
    {
        TestEnvironment env;
        Db::Connection db = env.useLocalDatabase();
        const History h = fillHistory(db);
        frmCustDetail *dialog = openOn(h.member);
        QTreeWidget *sales = showTab(dialog, 1);

        clickHeader(sales, 0);
        // The first click on the sequence column turns it from ascending to descending; values
        // compare as numbers, since text order would put 9 ahead of 11.
        QCOMPARE(column(sales, 0), (QStringList{"11", "10", "9", "8", "7", "6", "5", "4", "3", "2", "1"}));
        clickHeader(sales, 3); // another header: ascending now
        // Sal_ZJE is 5 × i, so ascending runs from 5 to 55.
        QCOMPARE(column(sales, 3), (QStringList{"5", "10", "15", "20", "25", "30", "35", "40", "45", "50", "55"}));
        clickHeader(sales, 3);
        QCOMPARE(column(sales, 3).first(), QStringLiteral("55"));

        // The order stays when the list is read again.
        showTab(dialog, 1);
        QCOMPARE(column(sales, 3).first(), QStringLiteral("55"));
        QCOMPARE(column(sales, 3).last(), QStringLiteral("5"));
    }

    void aDoubleClickOpensTheRowsRecord_data()
    {
        // Each row names a tab, the opener a double-click must run, and the record kind handed to
        // it.
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("opener"); // empty: opens nothing
        QTest::addColumn<int>("kind");
        QTest::newRow("consumption lines") << 0 << "" << int(RecordKind::None);
        QTest::newRow("consumption records") << 1 << "SalesDetail" << int(RecordKind::Sale);
        QTest::newRow("interactions") << 2 << "ActionDetal" << int(RecordKind::Interaction);
        QTest::newRow("recharges") << 3 << "" << int(RecordKind::None);
        QTest::newRow("feedback") << 4 << "ServiceDetal" << int(RecordKind::Feedback);
        QTest::newRow("calls") << 5 << "frmComeing" << int(RecordKind::Call);
    }
    void aDoubleClickOpensTheRowsRecord()
    {
        QFETCH(int, tab);
        QFETCH(QString, opener);
        QFETCH(int, kind);
        TestEnvironment env;
        Db::Connection db = env.useLocalDatabase();
        const History h = fillHistory(db);

        struct Opened
        {
            QString opener;
            RecordHandoff record;
            qint32 openitem;
        };
        QList<Opened> opened;
        // Stand-ins ahead of the real detail dialogs: the first opener of a name serves.
        QList<Opener> openers;
        // productmgr is recorded too, so a double-click on a consumption line that opened it would
        // fail the empty check.
        for (const char *name : {"SalesDetail", "ActionDetal", "ServiceDetal", "frmComeing", "productmgr"}) {
            const QString n = QLatin1String(name);
            // Each recorder keeps the handoff and Openitem as they stand at the moment of opening.
            openers << Opener{n, [&opened, n] { opened << Opened{n, appState().CurrentRecordId, appState().Openitem}; }};
        }
        Openers::install(openers + ProgramOpeners::all());
        frmCustDetail *dialog = openOn(h.member);
        // Set after the dialog opened, so the check below shows whether a double-click on a call
        // clears it.
        appState().Openitem = 4711; // a call picked in the caller-ID window


        QTreeWidget *list = showTab(dialog, tab);
        // A click on a row of another list first: its key is never taken.
        if (tab != 1) {
            QTreeWidget *sales = showTab(dialog, 1);
            QTest::mouseClick(sales->viewport(), Qt::LeftButton, {}, sales->visualItemRect(sales->topLevelItem(0)).center());
            showTab(dialog, tab);
        }
        // fillHistory gives every tab at least two rows of the member.
        QVERIFY(list->topLevelItemCount() >= 2);
        // The second row, so a handler taking the first row would be caught.
        QTreeWidgetItem *row = list->topLevelItem(1);
        const QRect rect = list->visualItemRect(row);
        // A single click selects the row first, as before a user's double-click.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rect.center());

        if (opener.isEmpty()) {
            QVERIFY(opened.isEmpty());
            return;
        }
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.first().opener, opener);
        QCOMPARE(int(opened.first().record.kind), kind);
        // The handed key is the row's own, not that of the sales row clicked before.
        QCOMPARE(QString::number(opened.first().record.id), row->text(list->columnCount() - 1));
        // The call detail takes the call of the row, not one picked in the caller-ID window.
        if (opener == QLatin1String("frmComeing"))
            QCOMPARE(opened.first().openitem, 0);
        // The detail dialog still saves its own member.
        QCOMPARE(dialog->memberId(), h.member);
    }
};

// The dialog needs widgets, so a full application is started.
QTEST_MAIN(TestMemberHistory)
#include "tst_memberhistory.moc"
