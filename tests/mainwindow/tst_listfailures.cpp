#include "mainwindow/frmmain.h"

#include "shared/data/sessions/database.h"

#include "support/formdriver.h"
#include "support/messagerecorder.h"
#include "support/readfailure.h"
#include "support/tablerows.h"
#include "support/testengines.h"
#include "support/testenvironment.h"

#include <QAbstractItemModel>
#include <QFile>
#include <QLabel>
#include <QTableView>
#include <QTest>

// The main window's lists when the database stops answering while the
// operator works: a stopped server, a damaged file.
class TestListFailures : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    Db::Connection db;
    const int members = 300;

    static QTableView *grid(frmMain &w) { return w.findChild<QTableView *>(QStringLiteral("DataGrid1")); }
    static QString count(frmMain &w) { return w.findChild<QLabel *>(QStringLiteral("Label2"))->text(); }

    void stopAnswering()
    {
        if (TestEngines::onServer()) {
            const QString name = db.databaseName();
            QVERIFY(TestServer::closeToSessions(name));
        } else {
            QFile file(db.databaseName());
            QVERIFY(file.open(QIODevice::ReadWrite));
            const qint64 size = file.size();
            QVERIFY(file.write(QByteArray(size, 'x')) == size);
        }
    }

private slots:
    void initTestCase_data() { TestEngines::addRows(); }
    void init()
    {
        if (TestEngines::skipUnavailable())
            return;
        env = std::make_unique<TestEnvironment>();
        db = env->useDatabase(TestEngines::current());
        QVERIFY(TableRows::addNumberedMembers(db, members));
        env->loginAs(QStringLiteral("anna"), TestEnvironment::rights("1"));
    }
    void cleanup()
    {
        Kit::closeAllWindows();
        db = Db::Connection();
        env.reset();
    }

    // Another list asked for: no rows under the count of the list before.
    void anotherListSaysSo()
    {
        frmMain w;
        QTRY_COMPARE(count(w), QStringLiteral("300 条记录"));
        stopAnswering();
        Kit::click(&w, QStringLiteral("mnuSalesList"));
        QVERIFY(Kit::waitForWork(&w));
        QCOMPARE(grid(w)->model()->rowCount(), 0);
        QCOMPARE(count(w), QStringLiteral("读取数据失败"));
        QCOMPARE(env->messages().shown().size(), 1);
        QVERIFY2(saysWhyNot(env->messages().last().text),
                 qPrintable(env->messages().last().text));
        QCOMPARE(env->messages().last().icon, Messages::Icon::Critical);

        // Asked again, once the database is known to be gone: why, as every
        // other window says it (a server that takes no new session, as a lost
        // connection).
        Kit::click(&w, QStringLiteral("mnuActionList"));
        QVERIFY(Kit::waitForWork(&w));
        QCOMPARE(env->messages().shown().size(), 2);
        const QString again = env->messages().last().text;
        QVERIFY2(saysWhyNot(again) && again != QStringLiteral("读取数据失败：数据库无法打开"), qPrintable(again));
        if (TestEngines::onServer())
            QVERIFY2(again.startsWith(QStringLiteral("读取数据失败：与数据库服务器的连接中断了（")), qPrintable(again));
        QCOMPARE(count(w), QStringLiteral("读取数据失败"));
    }

    // Scrolled on to rows not read yet: said once, and the count goes.
    void scrollingOnSaysSo()
    {
        frmMain w;
        QTRY_COMPARE(count(w), QStringLiteral("300 条记录"));
        stopAnswering();
        QAbstractItemModel *m = grid(w)->model();
        QVERIFY(!m->index(200, 1).data().isValid());
        QVERIFY(!m->index(280, 1).data().isValid());
        QTRY_COMPARE(env->messages().shown().size(), 1);
        QVERIFY2(saysWhyNot(env->messages().last().text),
                 qPrintable(env->messages().last().text));
        QCOMPARE(count(w), QStringLiteral("读取数据失败"));
        QTest::qWait(20);
        QCOMPARE(env->messages().shown().size(), 1);
        // The rows read before stay.
        QCOMPARE(m->index(0, 1).data().toString(), QStringLiteral("300"));
    }
};

QTEST_MAIN(TestListFailures)
#include "tst_listfailures.moc"
