// The points rules dialog: what it shows of the rules row and what it writes.

#include "sales/setjifen.h"

#include "shared/data/sessions/database.h"
#include "shared/ui/twips.h"
#include "shared/ui/windowregistry.h"

#include "support/formdriver.h"
#include "support/messagerecorder.h"
#include "support/testenvironment.h"

#include <QCheckBox>
#include <QSqlRecord>
#include <QTest>

namespace {

// Reads the rules row's three columns in the order the tests index them: 0 on/off, 1 unit, 2
// occasion.
QSqlRecord rules(Db::Connection db)
{
    Db::Query q(db);
    q.exec(QStringLiteral("select isJiFen, JFDW, CCK from setJiFen"));
    q.next();
    return q.record();
}

} // namespace

// Each test builds its own environment and database, so the rules row starts from its shipped
// values.
class TestSetJiFen : public QObject
{
    Q_OBJECT
private slots:
    void showsTheRow_data()
    {
        QTest::addColumn<QVariant>("on");
        QTest::addColumn<QVariant>("unit");
        QTest::addColumn<QVariant>("occasion");
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<QString>("unitShown");
        QTest::addColumn<QString>("occasionShown");
        // The shipped row: ticked, a unit of 10, points at top-up.
        QTest::newRow("as shipped") << QVariant("1") << QVariant("10") << QVariant("充值时积分") << true << "10" << "充值时积分";
        QTest::newRow("off, at consumption") << QVariant("0") << QVariant("5") << QVariant("消费时积分") << false << "5"
                                             << "消费时积分";
        // Stored text that is no number, and an occasion not among the items, are shown as stored.
        QTest::newRow("typed text kept") << QVariant("1") << QVariant("x") << QVariant("随便") << true << "x" << "随便";
        // An all-null row shows the box unticked, but with a unit of 10 and the top-up occasion.
        QTest::newRow("no values") << QVariant() << QVariant() << QVariant() << false << "10" << "充值时积分";
    }
    void showsTheRow()
    {
        QFETCH(QVariant, on);
        QFETCH(QVariant, unit);
        QFETCH(QVariant, occasion);
        QFETCH(bool, ticked);
        QFETCH(QString, unitShown);
        QFETCH(QString, occasionShown);
        TestEnvironment env;
        Db::Connection db = env.useLocalDatabase();
        // The values are bound as parameters, so the last row writes real nulls.
        QVERIFY(Db::run(db, {QStringLiteral("update setJiFen set isJiFen = ?, JFDW = ?, CCK = ?"), {on, unit, occasion}}));
        SetJiFen *dialog = WindowRegistry::open<SetJiFen>();
        QCOMPARE(dialog->windowTitle(), QStringLiteral("积分规则设置"));
        QCOMPARE(dialog->size(), Twips::innerSize(4845, 4140));
        QCOMPARE(dialog->findChild<QCheckBox *>(QStringLiteral("Check1"))->isChecked(), ticked);
        QCOMPARE(Kit::textOf(dialog, QStringLiteral("Text1")), unitShown);
        QCOMPARE(Kit::textOf(dialog, QStringLiteral("Combo1")), occasionShown);
        // The occasion list always offers these three items, in this order.
        QCOMPARE(Kit::items(dialog, QStringLiteral("Combo1")), (QStringList{"充值时积分", "消费时积分", "不积分"}));
    }

    void savesAndStaysOpen()
    {
        TestEnvironment env;
        Db::Connection db = env.useLocalDatabase();
        SetJiFen *dialog = WindowRegistry::open<SetJiFen>();
        // The unit is typed with surrounding spaces.
        Kit::type(dialog, {{"Check1", false}, {"Text1", " 20 "}, {"Combo1", "消费时积分"}});
        Kit::click(dialog, QStringLiteral("command1"));
        QCOMPARE(env.messages().texts(), QStringList{QStringLiteral("设置成功")});
        QCOMPARE(env.messages().last().icon, Messages::Icon::None);
        // The dialog stays open after a save, unlike the consumption editor.
        QVERIFY(WindowRegistry::isShown<SetJiFen>());
        QSqlRecord r = rules(db);
        QCOMPARE(r.value(0).toString(), QStringLiteral("0"));
        QCOMPARE(r.value(1).toString(), QStringLiteral("20")); // the number, not the text typed
        QCOMPARE(r.value(2).toString(), QStringLiteral("消费时积分"));

        // The occasion is written as typed, trailing space included, unlike the unit, which is
        // stored as a number.
        Kit::type(dialog, {{"Check1", true}, {"Combo1", "不积分 "}});
        Kit::click(dialog, QStringLiteral("command1"));
        r = rules(db);
        QCOMPARE(r.value(0).toString(), QStringLiteral("1"));
        QCOMPARE(r.value(2).toString(), QStringLiteral("不积分 "));

        // A unit that is no number is refused, naming the box; the row stays.
        Kit::type(dialog, {{"Text1", "十"}});
        Kit::click(dialog, QStringLiteral("command1"));
        QCOMPARE(env.messages().last().text, QStringLiteral("积分单位（元积1分）不是数值"));
        QCOMPARE(env.messages().last().icon, Messages::Icon::Critical);
        QCOMPARE(rules(db).value(1).toString(), QStringLiteral("20"));

        // The close button ends the dialog. The qWait(0) lets the close take effect before the
        // check.
        Kit::click(dialog, QStringLiteral("command4"));
        QTest::qWait(0);
        QVERIFY(!WindowRegistry::isOpen<SetJiFen>());
    }

    void aMissingRowIsReported()
    {
        TestEnvironment env;
        Db::Connection db = env.useLocalDatabase();
        // With the rules row deleted, the dialog still opens and shows a ticked box and a unit of
        // 10.
        QVERIFY(Db::run(db, {QStringLiteral("delete from setJiFen"), {}}));
        SetJiFen *dialog = WindowRegistry::open<SetJiFen>();
        QVERIFY(dialog->findChild<QCheckBox *>(QStringLiteral("Check1"))->isChecked());
        QCOMPARE(Kit::textOf(dialog, QStringLiteral("Text1")), QStringLiteral("10"));
        // The save has no row to write to and reports one critical failure message.
        Kit::click(dialog, QStringLiteral("command1"));
        QCOMPARE(env.messages().shown().size(), 1);
        QVERIFY(env.messages().last().text.startsWith(QStringLiteral("保存失败：")));
        QCOMPARE(env.messages().last().icon, Messages::Icon::Critical);
    }
};

QTEST_MAIN(TestSetJiFen)
#include "tst_setjifen.moc"
