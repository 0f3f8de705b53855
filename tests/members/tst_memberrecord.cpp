#include "members/lookuplists.h"
#include "members/memberrecord.h"

#include "shared/database.h"

#include "support/testenvironment.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

namespace {

// A member that passes every check.
MemberRecord::Boxes validBoxes()
{
    MemberRecord::Boxes boxes;
    boxes.texts = {{QStringLiteral("HY_XM"), QStringLiteral("张三")}, {QStringLiteral("HY_YE"), QStringLiteral("0")},
                   {QStringLiteral("HY_JF"), QStringLiteral("0")},    {QStringLiteral("HY_ZJE"), QStringLiteral("0")},
                   {QStringLiteral("HY_CS"), QStringLiteral("0")}};
    return boxes;
}

QSqlRecord memberRow(QSqlDatabase db, qint64 id)
{
    QSqlQuery q(db);
    if (!Db::exec(q, {QStringLiteral("select * from company where HY_ID = ?"), {id}}) || !q.next())
        return {};
    return q.record();
}

} // namespace

class TestMemberRecord : public QObject
{
    Q_OBJECT
private slots:
    void typedValuesAreConvertedForTheirColumns_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("balance with blanks") << "HY_YE" << " 12.5 " << "HY_YE" << QVariant(12.5);
        QTest::newRow("balance to 4 places, half to even") << "HY_YE" << "0.00125" << "HY_YE" << QVariant(0.0012);
        QTest::newRow("grouped total") << "HY_ZJE" << "1,234.5" << "HY_ZJE" << QVariant(1234.5);
        QTest::newRow("balance not a number: default") << "HY_YE" << "abc" << "HY_YE" << QVariant(0);
        QTest::newRow("points empty: default") << "HY_JF" << "" << "HY_JF" << QVariant(0);
        QTest::newRow("uses not a number: default") << "HY_CS" << "3次" << "HY_CS" << QVariant(0);
        QTest::newRow("short date") << "HY_DQRQ" << "2026/3/5" << "HY_DQRQ" << QVariant("2026-03-05");
        QTest::newRow("dashed date") << "HY_SR" << "1990-5-1" << "HY_SR" << QVariant("1990-05-01");
        QTest::newRow("empty date") << "HY_BKRQ" << "" << "HY_BKRQ" << QVariant("");
        QTest::newRow("e-mail box into its column") << "HY_Email" << " a@b.cn " << "HY_email" << QVariant("a@b.cn");
        QTest::newRow("remark trimmed, lines kept") << "HY_BZ" << " a\nb " << "HY_BZ" << QVariant("a\nb");
    }
    void typedValuesAreConvertedForTheirColumns()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, column);
        QFETCH(QVariant, stored);
        TestEnvironment env;
        QSqlDatabase db = env.useLocalDatabase();
        MemberRecord::Boxes boxes = validBoxes();
        boxes.texts.insert(box, typed);
        const auto id = MemberRecord::insert(db, MemberRecord::columnWrite(boxes, QStringLiteral("anna"), QDate(2026, 5, 31)));
        QVERIFY(id.has_value());
        const QVariant value = memberRow(db, *id).value(column);
        if (stored.typeId() == QMetaType::QString)
            QCOMPARE(value.toString(), stored.toString());
        else
            QCOMPARE(value.toDouble(), stored.toDouble());
    }

    void detailDialogWithoutWorkRightKeepsCardColumns()
    {
        TestEnvironment env;
        QSqlDatabase db = env.useLocalDatabase();
        MemberRecord::Boxes boxes = validBoxes();
        boxes.texts.insert(QStringLiteral("HY_YE"), QStringLiteral("50"));
        boxes.texts.insert(QStringLiteral("HY_BKRQ"), QStringLiteral("2026/1/2"));
        const auto id = MemberRecord::insert(db, MemberRecord::columnWrite(boxes, QStringLiteral("anna"), QDate(2026, 1, 2)));
        QVERIFY(id.has_value());

        boxes.texts.insert(QStringLiteral("HY_YE"), QStringLiteral("0"));
        boxes.texts.insert(QStringLiteral("HY_BKRQ"), QString());
        boxes.texts.insert(QStringLiteral("HY_XM"), QStringLiteral("李四"));
        const RowValues row = MemberRecord::columnWrite(boxes, QStringLiteral("bob"), QDate(2026, 2, 3),
                                                        MemberRecord::CardColumns::Keep);
        QVERIFY(Db::run(db, row.updateSql({QStringLiteral("HY_ID = ?"), {*id}})));
        const QSqlRecord stored = memberRow(db, *id);
        QCOMPARE(stored.value(QStringLiteral("HY_YE")).toDouble(), 50.0);
        QCOMPARE(stored.value(QStringLiteral("HY_BKRQ")).toString(), QStringLiteral("2026-01-02"));
        QCOMPARE(stored.value(QStringLiteral("HY_XM")).toString(), QStringLiteral("李四"));
        QCOMPARE(stored.value(QStringLiteral("HY_CZZ")).toString(), QStringLiteral("bob"));
        QCOMPARE(stored.value(QStringLiteral("HY_CJSJ")).toString(), QStringLiteral("2026-02-03"));
    }

    void numbersWithQuotesAreFound_data()
    {
        QTest::addColumn<QString>("asked");
        QTest::addColumn<bool>("exists");
        QTest::newRow("same") << "O'1\"x" << true;
        QTest::newRow("blanks around") << "  O'1\"x " << true;
        QTest::newRow("other") << "O'2" << false;
        QTest::newRow("quote that would end the text") << "' or '1'='1" << false;
    }
    void numbersWithQuotesAreFound()
    {
        QFETCH(QString, asked);
        QFETCH(bool, exists);
        TestEnvironment env;
        QSqlDatabase db = env.useLocalDatabase();
        MemberRecord::Boxes boxes = validBoxes();
        boxes.texts.insert(QStringLiteral("HY_NO"), QStringLiteral("O'1\"x"));
        QVERIFY(MemberRecord::insert(db, MemberRecord::columnWrite(boxes, QStringLiteral("anna"), QDate(2026, 5, 31))));
        QCOMPARE(MemberRecord::numberExists(db, asked), exists);
    }

    void failedInsertSaysWhy()
    {
        TestEnvironment env;
        QSqlDatabase db = env.useLocalDatabase();
        QVERIFY(Db::run(db, {QStringLiteral("create trigger refuse before insert on company "
                                            "begin select raise(abort, 'disk is full'); end"),
                             {}}));
        QString error;
        QVERIFY(!MemberRecord::insert(db, MemberRecord::columnWrite(validBoxes(), QStringLiteral("anna"), QDate(2026, 5, 31)),
                                      &error));
        QVERIFY2(error.contains(QLatin1String("disk is full")), qPrintable(error));
    }

    void listsComeInStoredOrder()
    {
        TestEnvironment env;
        QSqlDatabase db = env.useLocalDatabase();
        for (const char *name : {"银卡", "金卡", "钻石卡"})
            QVERIFY(Db::run(db, {QStringLiteral("insert into client_type (client_type) values (?)"), {QString::fromUtf8(name)}}));
        QCOMPARE(LookupLists::names(db, LookupLists::List::MemberTypes),
                 (QStringList{QStringLiteral("银卡"), QStringLiteral("金卡"), QStringLiteral("钻石卡")}));
        QCOMPARE(Db::scalar(db, {QStringLiteral("select zkrate from client_type"), {}})->toDouble(), 100.0);
        QVERIFY(LookupLists::names(db, LookupLists::List::FeedbackTypes).isEmpty());
        QVERIFY(LookupLists::names(QSqlDatabase(), LookupLists::List::CardKinds).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestMemberRecord)
#include "tst_memberrecord.moc"
