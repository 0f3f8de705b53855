/*
 * Tests how Rights turns an operator's row into a rights string and reads single keys back from
 * it, and how MemberScopeClause limits a record kind's rows to what the operator's scope allows.
 * operatorRow builds the rows fed to buildUserRights. The scope tests compare each clause with the
 * owner's condition that NamedEntry::naming gives for the same column and operator.
 */
#include "shared/data/state/rights.h"
#include "shared/data/names/namedentry.h"
#include "shared/data/sessions/dialect.h"

#include "support/testenvironment.h"

#include <QSqlField>
#include <QTest>

// Builds a row with a text field for permission, Uright and every flag key, in that order; a
// column missing from values gets an empty QVariant.
static QSqlRecord operatorRow(const QHash<QString, QVariant> &values)
{
    QSqlRecord row;
    QStringList columns = {QStringLiteral("permission"), QStringLiteral("Uright")};
    columns += Rights::flagKeys();
    for (const QString &c : columns) {
        QSqlField f(c, QMetaType(QMetaType::QString));
        f.setValue(values.value(c));
        row.append(f);
    }
    return row;
}

class TestRights : public QObject
{
    Q_OBJECT
private slots:
    void stringHasEveryPairInOrder()
    {
        QHash<QString, QVariant> values = {{QStringLiteral("permission"), QStringLiteral("1")},
                                           {QStringLiteral("Uright"), QStringLiteral("2")}};
        for (const QString &k : Rights::flagKeys())
            values.insert(k, QStringLiteral("0"));
        values.insert(QStringLiteral("d_cust"), QStringLiteral("1"));
        // The permission column comes out under the key per, and the pairs follow the row's column
        // order, each ended by a semicolon; only d_cust=1 differs from the zeros.
        QCOMPARE(Rights::buildUserRights(operatorRow(values)),
                 QStringLiteral("per=1;Uright=2;e_cust=0;e_conn=0;e_acti=0;e_chan=0;e_sals=0;e_serv=0;d_cust=1;"
                                "d_conn=0;d_acti=0;d_chan=0;d_sals=0;d_serv=0;b_rept=0;b_work=0;b_hist=0;a_conn=0;"));
    }

    void onlyOneGrants_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("granted");
        for (const QString &key : Rights::flagKeys()) {
            const QByteArray k = key.toUtf8();
            // Each flag gets two rows: one stored as "1", which must grant, and one stored as "0",
            // which must not; rows are named from the key, e.g. "e_cust 1".
            QTest::newRow((k + " 1").constData()) << key << QVariant(QStringLiteral("1")) << true;
            QTest::newRow((k + " 0").constData()) << key << QVariant(QStringLiteral("0")) << false;
        }
        // Only the exact text 1 grants: empty, missing, "11" and "2" don't, and a value holding
        // ";a_conn=1" must not be read as a second pair.
        QTest::newRow("empty text") << "e_cust" << QVariant(QString()) << false;
        QTest::newRow("no value") << "d_cust" << QVariant() << false;
        QTest::newRow("11") << "b_rept" << QVariant(QStringLiteral("11")) << false;
        QTest::newRow("per 1") << "per" << QVariant(QStringLiteral("1")) << true;
        QTest::newRow("per 2") << "per" << QVariant(QStringLiteral("2")) << false;
        QTest::newRow("forged pair") << "per" << QVariant(QStringLiteral("0;a_conn=1")) << false;
    }
    void onlyOneGrants()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, stored);
        QFETCH(bool, granted);
        QHash<QString, QVariant> values;
        for (const QString &k : Rights::flagKeys())
            values.insert(k, QStringLiteral("0"));
        values.insert(QStringLiteral("Uright"), QStringLiteral("1"));
        // The per key lives in the permission column, so the value under test is written there;
        // every other flag stays "0" and Uright "1".
        values.insert(key == QLatin1String("per") ? QStringLiteral("permission") : key, stored);
        const QString rights = Rights::buildUserRights(operatorRow(values));
        QCOMPARE(Rights::has(rights, key), granted);
        // A forged value grants no other key either.
        QVERIFY(!Rights::has(rights, QStringLiteral("a_conn")) || key == QLatin1String("a_conn"));
    }

    void testIsCaseSensitive()
    {
        QVERIFY(!Rights::has(QStringLiteral("D_CUST=1;"), QStringLiteral("d_cust")));
        // A leading part with no = does not stop the lookup from finding the pair after it.
        QVERIFY(Rights::has(QStringLiteral("x;d_cust=1;"), QStringLiteral("d_cust")));
    }

    // The owner's test is the name rule's (NamedEntry::naming), on the
    // owner column of each kind; scope 2 adds the public flag.
    void scopeConditions_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("uright");
        QTest::addColumn<QString>("owner");    // empty: no owner's test
        QTest::addColumn<QString>("isPublic"); // empty: his own alone
        QTest::addColumn<QString>("sql");      // where there is no owner's test
        const int member = int(RecordKind::Member), sale = int(RecordKind::Sale);
        QTest::newRow("members all") << member << "1" << "" << "" << "";
        QTest::newRow("members own and public") << member << "2" << "HY_CZZ" << "HY_GK" << "";
        QTest::newRow("members own") << member << "3" << "HY_CZZ" << "" << "";
        QTest::newRow("members unknown scope") << member << "4" << "" << "" << "1=0";
        QTest::newRow("interactions") << int(RecordKind::Interaction) << "2" << "b.action_CZZ" << "b.public" << "";
        QTest::newRow("exchanges") << int(RecordKind::PointsExchange) << "2" << "b.Chance_CZZ" << "b.Chance_GK" << "";
        QTest::newRow("sales") << sale << "3" << "b.Sal_CZZ" << "" << "";
        QTest::newRow("feedback") << int(RecordKind::Feedback) << "2" << "b.service_CZZ" << "b.service_GK" << "";
    }
    void scopeConditions()
    {
        QFETCH(int, kind);
        QFETCH(QString, uright);
        QFETCH(QString, owner);
        QFETCH(QString, isPublic);
        QFETCH(QString, sql);
        // The apostrophe tests that the name is passed as a bound value: clause.values must
        // contain it.
        const QString op = QStringLiteral("O'Brien");
        const BoundSql clause = MemberScopeClause(RecordKind(kind), TestEnvironment::rights(uright), op);
        // An empty owner column means a fixed clause with no bound values: empty for scope 1,
        // which shows all rows, and 1=0 for an unknown scope.
        if (owner.isEmpty()) {
            QCOMPARE(clause.sql, sql);
            QCOMPARE(clause.values, QVariantList{});
            return;
        }
        const BoundSql own = NamedEntry::naming(Dialect::inUse(), NamedEntry::operators(), owner, op);
        // Scope 3 is the owner's condition alone; scope 2 wraps it with the public flag, e.g.
        // ((own) or HY_GK='1') for members.
        QCOMPARE(clause.sql, isPublic.isEmpty() ? own.sql : QStringLiteral("((%1) or %2='1')").arg(own.sql, isPublic));
        QCOMPARE(clause.values, own.values);
        QVERIFY(clause.values.contains(op));
    }
};

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestRights)
#include "tst_rights.moc"
