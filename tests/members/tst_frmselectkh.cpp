/*
 * Tests the member picker in two layers. MemberPicker's list and search queries are run straight
 * against the database to check the record scope and how keys are matched. The frmSelectKH dialog
 * shows those rows in DataGrid1, searches with its strField and strKey boxes and, on a choice,
 * emits Notifier::memberPicked and closes. PickTarget stands in for the dialogs of other
 * subsystems and fills its boxes from that signal only while shown. The dialog reads its rows away
 * from the window, so each open or search waits on Kit::waitForWork before reading rows.
 */
#include "members/frmselectkh.h"
#include "members/memberpicker.h"

#include "shared/data/sessions/database.h"
#include "support/tablerows.h"
#include "shared/data/state/appstate.h"
#include "shared/data/state/notifier.h"
#include "shared/ui/openers.h"
#include "shared/ui/skinneddialog.h"
#include "shared/ui/twips.h"
#include "shared/ui/windowregistry.h"

#include "support/formdriver.h"
#include "support/messagerecorder.h"
#include "support/readfailure.h"
#include "support/testenvironment.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

using TableRows::addMember;

namespace {

// Members of two operators, newest last:
//   张三 anna private, 李四 anna private, 张伟 bob public, 张敏 bob private,
//   O'Brien 张 bob public, 5折_会员 anna private.
void addMembers(Db::Connection db)
{
    // Added in this order, so newest-first lists reverse it. Logged in as anna, scope 2 sees her
    // three members and bob's two public ones, but not 张敏. The quote and the underscore serve the
    // search rows on quoting and literal wildcards.
    const QList<QVariantMap> members = {
        {{"HY_XM", "张三"}, {"HY_NO", "A001"}, {"HY_CZZ", "anna"}, {"HY_GK", "0"}, {"HY_KLX", "储值卡"}, {"HY_DH", "0571-1234"}},
        {{"HY_XM", "李四"}, {"HY_NO", "A002"}, {"HY_CZZ", "anna"}, {"HY_GK", "0"}, {"HY_KLX", "计次卡"}},
        {{"HY_XM", "张伟"}, {"HY_NO", "B001"}, {"HY_CZZ", "bob"}, {"HY_GK", "1"}, {"HY_KLX", "计次卡"}},
        {{"HY_XM", "张敏"}, {"HY_NO", "B002"}, {"HY_CZZ", "bob"}, {"HY_GK", "0"}, {"HY_KLX", "储值卡"}},
        {{"HY_XM", "O'Brien 张"}, {"HY_NO", "B003"}, {"HY_CZZ", "bob"}, {"HY_GK", "1"}},
        {{"HY_XM", "5折_会员"}, {"HY_NO", "A003"}, {"HY_CZZ", "anna"}, {"HY_GK", "0"}},
    };
    for (const QVariantMap &m : members)
        addMember(db, m);
}

// Collects column 2, the name column, in query order. A failed query yields a marker entry, so it
// can never pass for an empty expected list such as the no-scope row.
QStringList namesOf(Db::Connection db, const ListQuery &query)
{
    Db::Query q(db);
    QStringList out;
    if (!q.exec(query.sql()))
        return {QStringLiteral("<query failed>")};
    while (q.next())
        out << q.value(2).toString();
    return out;
}

// A dialog of another subsystem that takes the picked member into its boxes
// while it is shown, as the consumption and recharge dialogs do.
class PickTarget : public QWidget
{
public:
    // takesName chooses whether CustName gets the name or the number; KH_ID gets the id either
    // way.
    PickTarget(bool takesName)
    {
        custName = new QLineEdit(this);
        custName->setObjectName(QStringLiteral("CustName"));
        khId = new QLineEdit(this);
        khId->setObjectName(QStringLiteral("KH_ID"));
        connect(&notifier(), &Notifier::memberPicked, this, [this, takesName](qint64 id, const QString &number, const QString &name) {
            // A target that is not shown ignores the pick, so the hidden target in
            // aChoiceReachesEveryShownTarget keeps empty boxes.
            if (!isVisible())
                return;
            custName->setText(takesName ? name : number);
            khId->setText(QString::number(id));
        });
    }
    QLineEdit *custName;
    QLineEdit *khId;
};

// Returns null when the read does not finish, so a caller's check of the picker fails instead of
// reading a grid still loading.
frmSelectKH *openPicker()
{
    Openers::run(QStringLiteral("frmSelectKH"));
    frmSelectKH *picker = WindowRegistry::find<frmSelectKH>();
    // Its list is read away from the window.
    if (picker && !Kit::waitForWork(picker))
        return nullptr;
    return picker;
}

// Reads the name column of every row in grid order.
QStringList gridNames(frmSelectKH *picker)
{
    auto *grid = picker->findChild<QTableView *>(QStringLiteral("DataGrid1"));
    QStringList out;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        out << grid->model()->index(r, 2).data().toString();
    return out;
}

// Three rounds of deferred deletes and event processing, so a picker closed by a choice is gone
// before WindowRegistry is asked.
void settle()
{
    for (int i = 0; i < 3; ++i) {
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
}

} // namespace

class TestFrmSelectKH : public QObject
{
    Q_OBJECT
private slots:
    // Each row gives anna's scope value, the search field, the key and the names expected newest
    // first. An empty field means the plain list query.
    void searchKeepsToTheRecordScope_data()
    {
        QTest::addColumn<QString>("uright");
        QTest::addColumn<QString>("field"); // empty: the whole list
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("scope 1: everyone, newest first")
            << "1" << "" << "" << QStringList{"5折_会员", "O'Brien 张", "张敏", "张伟", "李四", "张三"};
        QTest::newRow("scope 2: own and public") << "2" << "" << "" << QStringList{"5折_会员", "O'Brien 张", "张伟", "李四", "张三"};
        QTest::newRow("scope 3: own only") << "3" << "" << "" << QStringList{"5折_会员", "李四", "张三"};
        // An empty scope value yields no rows at all, not everyone.
        QTest::newRow("no scope: nobody") << "" << "" << "" << QStringList{};
        QTest::newRow("scope 1 search") << "1" << "会员姓名" << "张" << QStringList{"O'Brien 张", "张敏", "张伟", "张三"};
        // Another's public member that matches shows; the own one that does
        // not match and another's private one never show.
        QTest::newRow("scope 2 search") << "2" << "会员姓名" << "张" << QStringList{"O'Brien 张", "张伟", "张三"};
        QTest::newRow("scope 3 search") << "3" << "会员姓名" << "张" << QStringList{"张三"};
        // A quote in the key must not break the SQL. Matching ignores letter case, and _ and %
        // match only themselves: _ finds only 5折_会员, and % finds nothing.
        QTest::newRow("quote in the key") << "1" << "会员姓名" << "O'B" << QStringList{"O'Brien 张"};
        QTest::newRow("letters of another case") << "1" << "会员姓名" << "o'brien" << QStringList{"O'Brien 张"};
        QTest::newRow("underscore stands for itself") << "1" << "会员姓名" << "_" << QStringList{"5折_会员"};
        QTest::newRow("percent stands for itself") << "1" << "会员姓名" << "%" << QStringList{};
        // Scope 2 with 计次 finds anna's 李四 and bob's public 张伟.
        QTest::newRow("fourth entry 卡类型") << "2" << "卡类型" << "计次" << QStringList{"张伟", "李四"};
        QTest::newRow("number") << "1" << "会员编号" << "B00" << QStringList{"O'Brien 张", "张敏", "张伟"};
        QTest::newRow("telephone") << "1" << "电话" << "1234" << QStringList{"张三"};
        QTest::newRow("operator") << "1" << "操作者" << "bob" << QStringList{"O'Brien 张", "张敏", "张伟"};
        // A field that is not one of the entries finds nothing rather than every row.
        QTest::newRow("a field that is no entry") << "1" << "姓名" << "张" << QStringList{};
    }
    void searchKeepsToTheRecordScope()
    {
        QFETCH(QString, uright);
        QFETCH(QString, field);
        QFETCH(QString, key);
        QFETCH(QStringList, names);
        TestEnvironment env;
        Db::Connection db = env.useLocalDatabase();
        addMembers(db);
        const QString rights = TestEnvironment::rights(uright);
        const ListQuery query = field.isEmpty() ? MemberPicker::listQuery(rights, QStringLiteral("anna"))
                                                : MemberPicker::searchQuery(rights, QStringLiteral("anna"), field, key);
        QCOMPARE(namesOf(db, query), names);
    }

    void bothCardKindEntriesSearchTheCardKind()
    {
        const QStringList fields = MemberPicker::searchFields();
        // Twelve entries, with 卡类型 at both index 3 and index 8; each searches HY_KLX, while a name
        // outside the list maps to no column.
        QCOMPARE(fields.size(), 12);
        QCOMPARE(fields.at(3), QStringLiteral("卡类型"));
        QCOMPARE(fields.at(8), QStringLiteral("卡类型"));
        QCOMPARE(MemberPicker::searchedColumn(fields.at(8)), std::optional<QString>(QStringLiteral("HY_KLX")));
        QCOMPARE(MemberPicker::searchedColumn(QStringLiteral("EMAIL")), std::nullopt);
    }

    void opensOnTheWholeScope()
    {
        TestEnvironment env;
        Db::Connection db = env.useLocalDatabase();
        env.loginAs(QStringLiteral("anna"), TestEnvironment::rights(QStringLiteral("2")));
        addMembers(db);
        frmSelectKH *picker = openPicker();
        QVERIFY(picker && picker->isVisible());
        QCOMPARE(picker->windowTitle(), QStringLiteral("选取客户"));
        // The window takes its size from twips, and both buttons must lie fully inside it.
        QCOMPARE(picker->size(), Twips::innerSize(8295, 8760));
        for (const char *button : {"command1", "command2"})
            QVERIFY(picker->rect().contains(picker->findChild<QWidget *>(QLatin1String(button))->geometry()));
        QCOMPARE(gridNames(picker), (QStringList{"5折_会员", "O'Brien 张", "张伟", "李四", "张三"}));

        auto *grid = picker->findChild<QTableView *>(QStringLiteral("DataGrid1"));
        QStringList captions;
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            captions << grid->model()->headerData(c, Qt::Horizontal).toString();
        // Twenty-two columns in this order. The id column is hidden, the name column is 1000 twips
        // wide and the first row starts current.
        QCOMPARE(captions, (QStringList{"id", "编号", "姓名", "姓别", "电话", "手机", "会员卡类型", "等级", "余额", "积分", "总消费",
                                        "次数", "到期时间", "卡状态", "地址", "证件名", "证件号", "简介", "email", "邮编", "推荐人",
                                        "操作者"}));
        QVERIFY(grid->isColumnHidden(0));
        QCOMPARE(grid->columnWidth(2), Twips::px(1000));
        QCOMPARE(grid->currentIndex().row(), 0);
        QCOMPARE(Kit::items(picker, QStringLiteral("strField")), MemberPicker::searchFields());
        QCOMPARE(Kit::textOf(picker, QStringLiteral("strField")), QString());
        QCOMPARE(Kit::textOf(picker, QStringLiteral("strKey")), QString());
    }

    void aSearchWantsFieldAndKey()
    {
        TestEnvironment env;
        Db::Connection db = env.useLocalDatabase();
        env.loginAs(QStringLiteral("anna"), TestEnvironment::rights(QStringLiteral("1")));
        addMembers(db);
        frmSelectKH *picker = openPicker();
        const QStringList all = gridNames(picker);

        // A key of blanks only counts as no key: the insufficient-condition message appears and
        // the grid keeps its rows.
        Kit::type(picker, {{"strField", "会员姓名"}, {"strKey", "   "}});
        Kit::click(picker, QStringLiteral("command5"));
        QCOMPARE(env.messages().texts(), QStringList{QStringLiteral("查询条件不足！")});
        QCOMPARE(env.messages().last().title, Messages::programTitle());
        QCOMPARE(gridNames(picker), all);

        // Enter in the key box searches; the blanks round the key are not part of it.
        Kit::type(picker, {{"strKey", " 张 "}});
        // Enter in the key box searches with the key trimmed, while the box keeps its blanks; the
        // count shows no second message.
        QTest::keyClick(picker->findChild<QLineEdit *>(QStringLiteral("strKey")), Qt::Key_Return);
        QVERIFY(Kit::waitForWork(picker));
        QCOMPARE(gridNames(picker), (QStringList{"O'Brien 张", "张敏", "张伟", "张三"}));
        QCOMPARE(Kit::textOf(picker, QStringLiteral("strKey")), QStringLiteral(" 张 "));
        QCOMPARE(env.messages().shown().size(), 1);
    }

    // Rows not read yet when the database stops answering: said once, not
    // shown as empty rows.
    void rowsThatCannotBeReadAreSaid()
    {
        TestEnvironment env;
        Db::Connection db = env.useLocalDatabase();
        env.loginAs(QStringLiteral("anna"), TestEnvironment::rights(QStringLiteral("1")));
        // Two hundred numbered members, listed newest first, so row 0 is m200.
        QVERIFY(TableRows::addNumberedMembers(db, 200));
        frmSelectKH *picker = openPicker();
        QAbstractItemModel *model = picker->findChild<QTableView *>(QStringLiteral("DataGrid1"))->model();
        QCOMPARE(model->rowCount(), 200);
        QCOMPARE(model->index(0, 2).data().toString(), QStringLiteral("m200"));
        // After the table is renamed, reading those rows gives invalid data instead of empty rows.
        // QTRY_COMPARE waits for the one message, which must say why, under the picker's title.
        QVERIFY(Db::run(db, {QStringLiteral("alter table company rename to company_gone"), {}}));
        QVERIFY(!model->index(190, 2).data().isValid());
        QVERIFY(!model->index(195, 2).data().isValid());
        QTRY_COMPARE(env.messages().shown().size(), 1);
        QVERIFY2(saysWhyNot(env.messages().last().text), qPrintable(env.messages().last().text));
        QCOMPARE(env.messages().last().title, QStringLiteral("选取客户"));
    }

    void aChoiceReachesEveryShownTarget()
    {
        TestEnvironment env;
        Db::Connection db = env.useLocalDatabase();
        env.loginAs(QStringLiteral("anna"), TestEnvironment::rights(QStringLiteral("1")));
        addMembers(db);
        const qint64 zhangWei = Db::scalar(db, {QStringLiteral("select HY_ID from company where HY_XM = '张伟'"), {}})->toLongLong();
        // sale shows a number and recharge a name; hidden is never shown.
        PickTarget sale(false), recharge(true), hidden(false);
        sale.show();
        recharge.show();

        frmSelectKH *picker = openPicker();
        Kit::type(picker, {{"strField", "会员编号"}, {"strKey", "B001"}});
        Kit::click(picker, QStringLiteral("command5"));
        QVERIFY(Kit::waitForWork(picker));
        // Choosing the found row reaches both shown targets and closes the picker.
        Kit::click(picker, QStringLiteral("command1"));
        settle();

        QCOMPARE(sale.custName->text(), QStringLiteral("B001"));
        QCOMPARE(sale.khId->text(), QString::number(zhangWei));
        QCOMPARE(recharge.custName->text(), QStringLiteral("张伟"));
        QCOMPARE(recharge.khId->text(), QString::number(zhangWei));
        QVERIFY(hidden.khId->text().isEmpty());
        QVERIFY(!WindowRegistry::isOpen<frmSelectKH>());

        // Opened again: the whole scope, empty search; a double-click chooses its row.
        picker = openPicker();
        QCOMPARE(Kit::textOf(picker, QStringLiteral("strKey")), QString());
        QCOMPARE(gridNames(picker).size(), 6);
        auto *grid = picker->findChild<QTableView *>(QStringLiteral("DataGrid1"));
        const QModelIndex third = grid->model()->index(2, 2);
        QCOMPARE(third.data().toString(), QStringLiteral("张敏"));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(third).center());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(third).center());
        settle();
        QCOMPARE(recharge.custName->text(), QStringLiteral("张敏"));
        QVERIFY(!WindowRegistry::isOpen<frmSelectKH>());
    }

    void nothingIsWrittenWithoutAMember()
    {
        TestEnvironment env;
        Db::Connection db = env.useLocalDatabase();
        env.loginAs(QStringLiteral("anna"), TestEnvironment::rights(QStringLiteral("1")));
        addMembers(db);
        PickTarget target(true);
        target.show();
        int picks = 0;
        // The connection ends with guard, so the counter stops counting once this test returns.
        QObject guard;
        connect(&notifier(), &Notifier::memberPicked, &guard, [&picks] { ++picks; });

        // Closed after a row was selected.
        frmSelectKH *picker = openPicker();
        // Closing after the first row was selected emits no pick.
        Kit::click(picker, QStringLiteral("command2"));
        settle();
        QVERIFY(!WindowRegistry::isOpen<frmSelectKH>());

        // Chosen from an empty list.
        picker = openPicker();
        Kit::type(picker, {{"strField", "会员姓名"}, {"strKey", "无此人"}});
        Kit::click(picker, QStringLiteral("command5"));
        QVERIFY(Kit::waitForWork(picker));
        QVERIFY(gridNames(picker).isEmpty());
        // Choosing with no row emits nothing, leaves the target empty and still closes the picker.
        Kit::click(picker, QStringLiteral("command1"));
        settle();
        QCOMPARE(picks, 0);
        QVERIFY(target.khId->text().isEmpty());
        QVERIFY(!WindowRegistry::isOpen<frmSelectKH>());
    }
};

QTEST_MAIN(TestFrmSelectKH)
#include "tst_frmselectkh.moc"
