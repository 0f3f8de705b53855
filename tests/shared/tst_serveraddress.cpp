#include "shared/data/sessions/serveraddress.h"

#include <QTest>

class TestServerAddress : public QObject
{
    Q_OBJECT
private slots:
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("database");
        QTest::newRow("full") << "postgresql://counter1@clserver:5433/clcrm" << true << "counter1" << "clserver" << 5433 << "clcrm";
        QTest::newRow("short scheme, blanks") << "  postgres://shop@10.0.0.5/clcrm " << true << "shop" << "10.0.0.5" << 5432 << "clcrm";
        QTest::newRow("no user") << "postgresql://clserver/clcrm" << true << "" << "clserver" << 5432 << "clcrm";
        QTest::newRow("socket folder encoded") << "postgresql://shop@%2Fvar%2Frun%2Fpostgresql/clcrm" << true << "shop"
                                               << "/var/run/postgresql" << 5432 << "clcrm";
        QTest::newRow("socket folder as parameter") << "postgresql:///clcrm?host=/tmp/pg&port=5444" << true << ""
                                                    << "/tmp/pg" << 5444 << "clcrm";
        QTest::newRow("IPv6") << "postgresql://shop@[fe80::1]:5432/clcrm" << true << "shop" << "fe80::1" << 5432 << "clcrm";
        QTest::newRow("Chinese database name") << "postgresql://shop@h/%E4%BC%9A%E5%91%98" << true << "shop" << "h" << 5432
                                               << "会员";
        QTest::newRow("password") << "postgresql://shop:secret@clserver/clcrm" << false << "" << "" << 0 << "";
        QTest::newRow("password as parameter") << "postgresql://shop@clserver/clcrm?password=secret" << false << "" << ""
                                               << 0 << "";
        QTest::newRow("no database") << "postgresql://shop@clserver" << false << "" << "" << 0 << "";
        QTest::newRow("port too large") << "postgresql://shop@clserver:70000/clcrm" << false << "" << "" << 0 << "";
        QTest::newRow("share") << "\\\\clserver\\clcrm$" << false << "" << "" << 0 << "";
        QTest::newRow("other scheme") << "mysql://shop@clserver/clcrm" << false << "" << "" << 0 << "";
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(QString, user);
        QFETCH(QString, host);
        QFETCH(int, port);
        QFETCH(QString, database);
        const auto a = ServerAddress::parse(text);
        QCOMPARE(a.has_value(), valid);
        if (!a)
            return;
        QCOMPARE(a->user, user);
        QCOMPARE(a->host, host);
        QCOMPARE(a->port, port);
        QCOMPARE(a->database, database);
        // Written out again, it reads back the same, without a password.
        QCOMPARE(ServerAddress::parse(a->text()), a);
    }

    void meantAsAddress()
    {
        QVERIFY(ServerAddress::looksLikeOne(QStringLiteral(" PostgreSQL://x")));
        QVERIFY(ServerAddress::looksLikeOne(QStringLiteral("postgresql://shop:secret@h/db")));
        QVERIFY(!ServerAddress::looksLikeOne(QStringLiteral("/srv/clcrm")));
    }

    void connectionStringQuotesItsValues()
    {
        const auto a = ServerAddress::parse(QStringLiteral("postgresql://o%27neil@h/shop%20db"));
        QVERIFY(a);
        QCOMPARE(a->conninfo(), QStringLiteral("dbname='shop db' port=5432 host='h' user='o\\'neil'"));
    }
};

QTEST_GUILESS_MAIN(TestServerAddress)
#include "tst_serveraddress.moc"
