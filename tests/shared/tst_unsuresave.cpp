// A window's next 保存 after a save whose outcome was unknown: it finds out
// first. Stored, the window goes on with what that save gave and nothing is
// written; not stored, it saves; while the server cannot tell, it says so
// again and writes nothing.
#include "shared/data/database.h"
#include "shared/ui/unsuresave.h"

#include "support/messagerecorder.h"
#include "support/testenvironment.h"
#include "support/testserver.h"

#include <QTest>
#include <QWidget>

class TestUnsureSave : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        if (!TestServer::available())
            QSKIP(qPrintable(TestServer::missing()));
    }

    void theNextSaveFindsOutFirst_data()
    {
        QTest::addColumn<QString>("earlier"); // what became of the earlier save
        QTest::addColumn<bool>("goesOn");
        QTest::addColumn<QString>("given");   // what the window goes on with
        QTest::addColumn<int>("saves");       // the saves run by the click
        QTest::newRow("stored") << "stored" << true << "the earlier save" << 0;
        QTest::newRow("not stored") << "not stored" << true << "this save" << 1;
        QTest::newRow("the server cannot tell") << "unreachable" << false << "" << 0;
    }
    void theNextSaveFindsOutFirst()
    {
        QFETCH(QString, earlier);
        QFETCH(bool, goesOn);
        QFETCH(QString, given);
        QFETCH(int, saves);
        TestEnvironment env;
        const Db::Connection db = env.scratchDatabase(Dialect::Engine::Postgres, {});
        QVERIFY(db.isValid());
        {
            // The first transaction on a database makes the table of keys.
            Db::Transaction first(db);
            QVERIFY(first.isActive());
        }
        if (earlier == QLatin1String("stored"))
            QVERIFY(Db::run(db, {QStringLiteral("insert into commitkeys (commitkey) values ('k1')"), {}}));
        const QString where =
            earlier == QLatin1String("unreachable") ? TestServer::changed(db.location(), {}, 1) : db.location();

        QWidget window;
        UnsureSave::Pending::keep(&window, {{where, QStringLiteral("k1"), QStringLiteral("lost")}},
                                  QStringLiteral("the earlier save"));
        int ran = 0;
        QString outcome;
        const bool wentOn = UnsureSave::run(&window, outcome, [&] {
            ++ran;
            return QStringLiteral("this save");
        });
        QCOMPARE(wentOn, goesOn);
        QCOMPARE(ran, saves);
        if (goesOn) {
            QCOMPARE(outcome, given);
            QVERIFY(env.messages().shown().isEmpty());
            QVERIFY(!UnsureSave::Pending::of(&window));
            return;
        }
        QCOMPARE(env.messages().shown().size(), 1);
        const QString said = env.messages().last().text;
        QVERIFY2(said.startsWith(QStringLiteral("保存结果未知：数据库无法打开，数据库服务器没有响应")), qPrintable(said));
        // Asked again at the next click.
        QVERIFY(UnsureSave::Pending::of(&window));
    }
};

QTEST_MAIN(TestUnsureSave)
#include "tst_unsuresave.moc"
